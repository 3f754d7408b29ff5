#include "platform/core/geometry.h"

#include <algorithm>
#include <cmath>

namespace hdi::core
{
void Point::offset(double dx, double dy)
{
    x += dx;
    y += dy;
}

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

bool ArtboardPoint::equalWithinTol(const ArtboardPoint& other, double tolerance) const
{
    return std::fabs(x - other.x) < tolerance && std::fabs(y - other.y) < tolerance;
}

double ArtboardPoint::distanceTo(const ArtboardPoint& other) const { return std::hypot(other.x - x, other.y - y); }

Angle ArtboardPoint::angleTo(const ArtboardPoint& other) const { return Angle(-std::atan2(other.y - y, other.x - x)); }

ArtboardRect ArtboardRect::unionWith(const ArtboardRect& other) const
{
    const double left = std::min(x, other.x);
    const double top = std::min(y, other.y);
    const double right = std::max(x + width, other.x + other.width);
    const double bottom = std::max(y + height, other.y + other.height);
    return ArtboardRect(left, top, right - left, bottom - top);
}
} // namespace hdi::core
