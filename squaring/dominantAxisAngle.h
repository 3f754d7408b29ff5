// The prevailing side direction of a set of paths, for the squaring command's dominant-axis mode.
#pragma once

#include "platform/core/document.h"

#include <vector>

namespace squaring
{
// The direction in degrees (above -5 up to 90) of the heaviest bin of pooled side directions,
// weighted by whole-point side lengths; 0 for none. Reads the paths and changes nothing.
double dominantAxisAngle(const std::vector<hdi::core::Art*>& arts);
} // namespace squaring
