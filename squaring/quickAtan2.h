// atan2 without the library: far quicker in a loop over many sides, and within a few units in the
// last place of the library's atan2, which the dominant-axis estimate relies on to know when the
// quick direction places a side exactly as the library's would.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace squaring
{
// The larger magnitude of x and y must lie in [kQuickAtan2Low, kQuickAtan2High] (NaN does not).
constexpr double kQuickAtan2Low = 0x1p-900;
constexpr double kQuickAtan2High = 0x1p900;

// Bound on |quickAtan2(y, x) - atan2(y, x)| where it applies, with a wide margin: both lie within a
// few units in the last place of the true angle, at most about 1e-15.
constexpr double kQuickAtan2Error = 1.0e-12;

namespace quick
{
constexpr int kSteps = 64;
// atan(i / 64) and the next six coefficients of its Taylor series about that point.
extern const std::array<std::array<double, 7>, kSteps + 1> kAtanTaylor;
// The octant's angle from the first octant's, by (y larger, x negative).
extern const double kOctantBase[4];
extern const double kOctantSign[4];
} // namespace quick

inline bool quickAtan2Applies(double y, double x)
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    return ax <= kQuickAtan2High && ay <= kQuickAtan2High && (ax >= kQuickAtan2Low || ay >= kQuickAtan2Low);
}

// The ratio of the smaller magnitude to the larger lies within 1/128 of one of the table's points:
// the Taylor polynomial about it, then the octant. Inline, so that a loop over sides runs its steps
// side by side.
inline double quickAtan2(double y, double x)
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double num = ay < ax ? ay : ax;
    const double den = ay < ax ? ax : ay;
    const double t = num / den;
    // t * 64 rounded to a whole number, found in the low bits of the sum.
    constexpr double kRound = 0x1.8p52;
    const double rounded = t * quick::kSteps + kRound;
    const double* a = quick::kAtanTaylor[std::bit_cast<uint64_t>(rounded) & 127u].data();
    const double h = t - (rounded - kRound) * (1.0 / quick::kSteps);
    const double h2 = h * h;
    const double angle =
        ((a[0] + a[1] * h) + h2 * (a[2] + a[3] * h)) + (h2 * h2) * ((a[4] + a[5] * h) + h2 * a[6]);
    const int octant = static_cast<int>(ay > ax) | static_cast<int>((std::bit_cast<uint64_t>(x) >> 63) << 1);
    return std::copysign(quick::kOctantBase[octant] + quick::kOctantSign[octant] * angle, y);
}
} // namespace squaring
