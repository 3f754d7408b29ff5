// The squaring command: straightens the selected paths of the current document onto the mode's
// axis, lays their handles onto their anchors and tags each treated path with the axis angle.
#pragma once

#include "platform/core/document.h"
#include "platform/core/geometry.h"
#include "squaring/SquareMode.h"

#include <vector>

namespace squaring
{
// The command on the current document; does nothing without an open document.
void squareSelectedPaths(SquareMode mode);
// New art objects for the selected path art of the current document; the caller deletes them.
std::vector<hdi::core::Art*> selectedPaths();
// The centre of the art's combined bounds; (0, 0) for none.
hdi::core::ArtboardPoint selectionCenter(const std::vector<hdi::core::Art*>& arts);
} // namespace squaring
