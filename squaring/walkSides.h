// The walk along a path's sides that the squaring command and the dominant-axis estimate share:
// one segment read at a time, the closing side first on a closed path.
#pragma once

#include "platform/core/document.h"
#include "platform/core/geometry.h"

#include <cstdint>
#include <vector>

namespace squaring
{
// Two anchors closer than this on both axes make no side worth a direction.
constexpr double kSameAnchorTolerance = 0.5;

inline bool sameAnchor(const hdi::core::ArtboardPoint& p, const hdi::core::ArtboardPoint& q)
{
    return p.equalWithinTol(q, kSameAnchorTolerance);
}

// Calls side(previous, current, previousIndex, currentIndex) for each side of the path of n
// anchors, in order: on a closed path the side from the last anchor to the first comes first. The
// previous segment of each side is the current segment of the side before as that call left it.
// False when the host gave no segment for an index inside the path; the sides after it are left out.
template <typename Side>
bool walkSides(const hdi::core::Art& art, const hdi::core::ArtPath* path, int16_t n, bool closed,
               std::vector<hdi::core::ArtboardSegPoint>& segs, Side&& side)
{
    const int16_t last = static_cast<int16_t>(n - 1);
    if (!art.readPathSegments(path, closed ? last : 0, 1, segs) || segs.empty())
    {
        return false;
    }
    hdi::core::ArtboardSegPoint previous = segs.front();
    int16_t previousIndex = closed ? last : 0;
    for (int16_t i = closed ? 0 : 1; i < n; ++i)
    {
        if (!art.readPathSegments(path, i, 1, segs) || segs.empty())
        {
            return false;
        }
        hdi::core::ArtboardSegPoint current = segs.front();
        side(previous, current, previousIndex, i);
        previous = current;
        previousIndex = i;
    }
    return true;
}
} // namespace squaring
