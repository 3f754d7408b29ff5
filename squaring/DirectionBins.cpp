#include "squaring/DirectionBins.h"

#include "platform/core/angle.h"
#include "squaring/quickAtan2.h"

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace squaring
{
namespace
{
constexpr double kTolerance = 5.0;

// How far the measured direction may lie from the quick one, in degrees: the two atan2s' error
// bound in degrees, plus far more than the roundings of the conversion.
constexpr double kQuickMargin = kQuickAtan2Error * (180.0 / std::numbers::pi) + 1.0e-12;

// Below this length a double still holds fractions of a point, so the quick length's whole part can
// be trusted away from whole numbers.
constexpr double kQuickLengthLimit = 1.0e15;
// Bound on the quick length's relative distance from the framework's, with a wide margin.
constexpr double kQuickLengthError = 1.0e-12;

// A length truncated to whole points; lengths beyond the integer's range count as its largest
// value, and one that is not a number counts as none.
int64_t wholePoints(double length)
{
    constexpr double kBeyond = 9223372036854775808.0; // 2^63
    if (!(length >= 0.0))
    {
        return 0;
    }
    return length < kBeyond ? static_cast<int64_t>(length) : std::numeric_limits<int64_t>::max();
}

// The side's length in whole points, as wholePoints of the framework's distance gives it. The
// square root of the summed squares is much quicker and within a few units in the last place of
// that distance, so it truncates alike unless it lies that close to a whole number (or overflows).
int64_t sideWeight(const hdi::core::ArtboardPoint& p, const hdi::core::ArtboardPoint& q)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double quick = std::sqrt(dx * dx + dy * dy);
    if (quick < kQuickLengthLimit)
    {
        const double whole = std::trunc(quick);
        const double margin = quick * kQuickLengthError;
        if (quick - whole > margin && whole + 1.0 - quick > margin)
        {
            return static_cast<int64_t>(whole);
        }
    }
    return wholePoints(p.distanceTo(q));
}

int64_t saturatingSum(int64_t a, int64_t b)
{
    return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}

bool sameFloat(double a, double b)
{
    return std::bit_cast<uint32_t>(static_cast<float>(a)) == std::bit_cast<uint32_t>(static_cast<float>(b));
}
} // namespace

// Every step from the direction to the mean keeps the order of directions (each is a comparison
// or a rounded sum, difference or quotient), and moves the directions within the margin by no
// more than the margin (the roundings' share is far below it). So when no comparison lies within
// the margin of its threshold and no rounding to float within it of a change, every direction
// within the margin is placed alike. Inline, like pool: out of line, the pooling loop runs markedly
// slower.
inline DirectionBins::Placement DirectionBins::place(double d, double margin) const
{
    Placement out;
    auto clear = [&](double value, double threshold) { out.sure &= std::fabs(value - threshold) > margin; };
    clear(d, 0.0);
    if (d < 0.0)
    {
        d += 360.0;
    }
    clear(d, 90.0);
    while (d > 90.0)
    {
        d -= 90.0;
        clear(d, 90.0);
    }
    for (int k = 0; k < kBinCount; ++k)
    {
        if (k == inUse_)
        {
            out.bin = k;
            out.created = true;
            out.angle = static_cast<float>(d);
            out.sure &= sameFloat(d - margin, d + margin);
            return out;
        }
        const Bin& bin = bins_[k];
        const float a = bin.angle;
        // A bin near 0 draws in a side just below 90 as a small negative direction.
        if (a <= kTolerance)
        {
            clear(d + kTolerance, 90.0);
            if (d + kTolerance > 90.0)
            {
                d -= 90.0;
            }
        }
        const double apart = std::fabs(static_cast<double>(a) - d);
        clear(apart, kTolerance);
        if (apart <= kTolerance)
        {
            const double mean = a + (d - a) / static_cast<double>(bin.count + 1);
            out.bin = k;
            out.angle = static_cast<float>(mean);
            out.sure &= sameFloat(mean - margin, mean + margin);
            return out;
        }
    }
    return out;
}

inline void DirectionBins::pool(const Placement& at, int64_t weight)
{
    if (at.bin < 0)
    {
        return;
    }
    Bin& bin = bins_[at.bin];
    bin.angle = at.angle;
    if (at.created)
    {
        bin.count = 1;
        bin.weight = weight;
        ++inUse_;
        return;
    }
    ++bin.count;
    bin.weight = saturatingSum(bin.weight, weight);
}

void DirectionBins::addSides(const std::vector<Side>& sides)
{
    measures_.resize(sides.size());
    for (size_t i = 0; i < sides.size(); ++i)
    {
        const hdi::core::ArtboardPoint& p = sides[i].p;
        const hdi::core::ArtboardPoint& q = sides[i].q;
        Measure& m = measures_[i];
        m.weight = sideWeight(p, q);
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        m.quick = quickAtan2Applies(dy, dx);
        // As angleTo and asDegrees measure it, with the quick atan2. Only where it applies: a
        // difference that is not a number would pick the table's row from its payload.
        m.degrees = m.quick ? hdi::core::Angle(-quickAtan2(dy, dx)).asDegrees() : 0.0;
    }
    for (size_t i = 0; i < sides.size(); ++i)
    {
        const Measure& m = measures_[i];
        if (m.quick)
        {
            const Placement at = place(m.degrees, kQuickMargin);
            if (at.sure)
            {
                pool(at, m.weight);
                continue;
            }
        }
        addMeasured(sides[i]);
    }
}

void DirectionBins::addMeasured(const Side& side)
{
    const double d = side.p.angleTo(side.q).asDegrees();
    if (std::isnan(d))
    {
        return;
    }
    pool(place(d, 0.0), sideWeight(side.p, side.q));
}

double DirectionBins::dominant() const
{
    double result = 0.0;
    int64_t best = 0;
    for (const Bin& bin : bins_)
    {
        if (bin.weight > best)
        {
            result = static_cast<double>(bin.angle);
            best = bin.weight;
        }
    }
    return result;
}

bool DirectionBins::operator==(const DirectionBins& other) const
{
    if (inUse_ != other.inUse_)
    {
        return false;
    }
    for (int k = 0; k < kBinCount; ++k)
    {
        const Bin& a = bins_[k];
        const Bin& b = other.bins_[k];
        if (std::bit_cast<uint32_t>(a.angle) != std::bit_cast<uint32_t>(b.angle) || a.count != b.count ||
            a.weight != b.weight)
        {
            return false;
        }
    }
    return true;
}
} // namespace squaring
