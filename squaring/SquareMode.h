// The squaring modes, numbered in the order of the panel's popup. The value is stored as a plain
// integer, so it is a 32-bit enumeration rather than a scoped one.
#pragma once

#include <cstdint>

enum SquareMode : int32_t
{
    VerticalAndHorizontal = 0,
    PreferencesConstrainAngle = 1,
    ObjectsDominantAxis = 2,
    JustCollapseControlHandles = 3
};
