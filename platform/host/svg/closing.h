// Whether a closed subpath's last point lies on its start: read, a closing side drawn out to the
// start is the close itself (one anchor, not two); written, a last anchor on the start is followed by
// the closing side drawn out, so that it reads back as an anchor of its own.
#pragma once

#include <algorithm>
#include <cmath>

namespace standin::svg
{
// Equal but for the rounding of a side drawn back to its start in relative steps.
inline bool closesOnStart(double x, double y, double startX, double startY)
{
    const double scale = std::max({1.0, std::fabs(x), std::fabs(y)});
    return std::fabs(x - startX) <= 1e-9 * scale && std::fabs(y - startY) <= 1e-9 * scale;
}
} // namespace standin::svg
