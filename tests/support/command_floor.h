// What a run of the squaring command cannot avoid: every host call it makes, in the same order and
// through the same framework API, with none of its own arithmetic. Benchmarks measure the command
// against it, and a test holds the two to the same calls.
#pragma once

#include "squaring/SquareMode.h"

namespace testsupport
{
// On the current document, for the mode: the document count, the selected-art query and its art
// objects (made and deleted), the bounds, the constrain angle's read (mode 1) or the estimate's
// segment reads (mode 2), and for each path of two or more anchors its count, in modes 1 and 2 the
// read of all its segments at once and the turn by minus the axis and back, its closed flag, every
// segment read and written as the command reads and writes them (each written back as it was
// read), the dictionary entry and the tag. The axis of mode 2 is given, as it comes from the
// command's own arithmetic; an axis of exactly 0 is no host call (neither the read nor the turns),
// as in the command.
void commandFloor(SquareMode mode, double dominantAxisDegrees = 0.0);
} // namespace testsupport
