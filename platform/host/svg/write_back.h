// Placed art written back to the elements it was placed from, as edits to the drawing's text: new
// path data for a shape whose art moved (a basic shape becoming a path), new art data for one whose
// art was tagged.
#pragma once

#include "platform/host/svg/placed_art.h"
#include "platform/host/svg/shape.h"
#include "platform/host/svg/source_edits.h"

#include <vector>

namespace standin::svg
{
// Edits each shape whose art changed since it was read or last written, takes the new geometry into
// `shapes` and marks what was written as what the next save measures against.
void writeBack(std::vector<Shape>& shapes, std::vector<PlacedArt>& placed, SourceEdits& edits);
} // namespace standin::svg
