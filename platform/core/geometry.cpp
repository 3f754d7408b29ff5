/*
 * Out-of-line members of the artboard values: a point scaled or moved in place, and the smallest
 * rectangle holding two rectangles.
 */
#include "platform/core/geometry.h"

#include <algorithm>
#include <cmath>

namespace hdi::core
{
void ArtboardPoint::scale(double horizontal, double vertical)
{
    x *= horizontal;
    y *= vertical;
}

void ArtboardPoint::offset(double dx, double dy)
{
    x += dx;
    y += dy;
}

// Takes the outer edges of both, so (0,0,10,10) with (5,5,10,10) gives (0,0,15,15); top is the
// smaller y since y grows downwards.
ArtboardRect ArtboardRect::unionWith(const ArtboardRect& other) const
{
    const double left = std::min(x, other.x);
    const double top = std::min(y, other.y);
    const double right = std::max(x + width, other.x + other.width);
    const double bottom = std::max(y + height, other.y + other.height);
    return ArtboardRect(left, top, right - left, bottom - top);
}
} // namespace hdi::core
