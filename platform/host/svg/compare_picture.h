// A picture of what squaring changed in a drawing, for a person to see at a glance: the treated
// paths before and after in colours of their own, every anchor that moved ringed with a line from
// where it was, a legend and a caption with the counts and the largest move.
#pragma once

#include "platform/host/svg/drawing.h"

#include <string>

namespace standin::svg
{
// Moves shorter than this (in points) are rounding, not a change anybody could see.
inline constexpr double kLeastMove = 1e-3;

// An SVG picture in pixels, at least 800 wide however small the drawing.
std::string comparePicture(const Drawing& drawing);
} // namespace standin::svg
