#include "squaring/DirectionBins.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{
using hdi::core::ArtboardPoint;
using squaring::Side;

// A side from (x, y) in the on-screen direction (degrees, counter-clockwise), as angleTo measures.
Side sideAt(double degrees, double length, double x = 10.0, double y = 20.0)
{
    const double r = degrees * std::numbers::pi / 180.0;
    return Side{ArtboardPoint(x, y), ArtboardPoint(x + length * std::cos(r), y - length * std::sin(r))};
}

struct SidesCase
{
    std::string name;
    std::function<std::vector<Side>(std::mt19937_64&)> make;
};

std::ostream& operator<<(std::ostream& out, const SidesCase& c)
{
    return out << c.name;
}

double uniform(std::mt19937_64& rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// A few degrees either way of each of the values, by up to the spread: where a bin's tolerance, the
// fold near 90, a quarter turn or a float's rounding changes what happens to a side.
std::vector<Side> around(std::mt19937_64& rng, const std::vector<double>& degrees, double spread)
{
    std::vector<Side> sides;
    for (int i = 0; i < 400; ++i)
    {
        const double at = degrees[static_cast<size_t>(i) % degrees.size()];
        sides.push_back(sideAt(at + uniform(rng, -spread, spread), uniform(rng, 0.6, 300.0)));
    }
    return sides;
}

const SidesCase kSidesCases[] = {
    {"any_direction",
     [](std::mt19937_64& rng)
     {
         std::vector<Side> sides;
         for (int i = 0; i < 400; ++i)
         {
             sides.push_back(sideAt(uniform(rng, -360.0, 360.0), uniform(rng, 0.6, 1000.0),
                                    uniform(rng, -1e4, 1e4), uniform(rng, -1e4, 1e4)));
         }
         return sides;
     }},
    {"near_the_axes_and_the_diagonals",
     [](std::mt19937_64& rng) {
         return around(rng, {0, 45, 90, 135, 180, 225, 270, 315}, 4.0);
     }},
    {"exactly_level_and_upright",
     [](std::mt19937_64&)
     {
         const double zero = 0.0;
         return std::vector<Side>{{ArtboardPoint(0, 0), ArtboardPoint(10, 0)},
                                  {ArtboardPoint(0, 0), ArtboardPoint(-10, 0)},
                                  {ArtboardPoint(0, 0), ArtboardPoint(0, 10)},
                                  {ArtboardPoint(0, 0), ArtboardPoint(0, -10)},
                                  {ArtboardPoint(0, -zero), ArtboardPoint(10, zero)},
                                  {ArtboardPoint(0, zero), ArtboardPoint(-10, -zero)},
                                  {ArtboardPoint(5, 5), ArtboardPoint(15, 15)},
                                  {ArtboardPoint(5, 5), ArtboardPoint(-5, 15)}};
     }},
    // Beyond the quick direction's range, or with no direction at all.
    {"tiny_huge_and_not_a_number",
     [](std::mt19937_64&)
     {
         const double nan = std::numeric_limits<double>::quiet_NaN();
         const double huge = std::ldexp(1.0, 1000);
         return std::vector<Side>{{ArtboardPoint(0, 0), ArtboardPoint(1e-280, 3e-280)},
                                  {ArtboardPoint(0, 0), ArtboardPoint(huge, huge / 3)},
                                  {ArtboardPoint(0, 0), ArtboardPoint(1e300, -1e299)},
                                  {ArtboardPoint(0, 0), ArtboardPoint(10, 1e-300)},
                                  {ArtboardPoint(0, 0), ArtboardPoint(nan, 1)},
                                  {ArtboardPoint(0, 0), ArtboardPoint(1, nan)},
                                  {ArtboardPoint(0, 0), ArtboardPoint(10, 0.2)}};
     }},
};

class PooledSides : public ::testing::TestWithParam<SidesCase>
{
};

// Every side pools bit for bit as its measured direction would, one side at a time and a whole
// path's sides together.
TEST_P(PooledSides, AsTheirMeasuredDirections)
{
    std::mt19937_64 rng(20261217);
    const std::vector<Side> sides = GetParam().make(rng);
    squaring::DirectionBins measured;
    squaring::DirectionBins oneByOne;
    for (size_t i = 0; i < sides.size(); ++i)
    {
        measured.addMeasured(sides[i]);
        oneByOne.addSides({sides[i]});
        ASSERT_TRUE(oneByOne == measured) << "side " << i;
    }
    squaring::DirectionBins together;
    together.addSides(sides);
    EXPECT_TRUE(together == measured);
    EXPECT_EQ(together.dominant(), measured.dominant());
}

INSTANTIATE_TEST_SUITE_P(Cases, PooledSides, ::testing::ValuesIn(kSidesCases),
                         [](const auto& info) { return info.param.name; });

// A first side makes a bin at a (its direction as a float); the second lies where a threshold or a
// float's rounding changes what happens to it, give or take a few units in the last place.
struct ThresholdCase
{
    std::string name;
    double firstLow;
    double firstHigh;
    std::function<double(float a)> second;
};

std::ostream& operator<<(std::ostream& out, const ThresholdCase& c)
{
    return out << c.name;
}

const ThresholdCase kThresholdCases[] = {
    {"bins_tolerance_above", 0.5, 80.0, [](float a) { return a + 5.0; }},
    {"bins_tolerance_below", 10.0, 80.0, [](float a) { return a - 5.0; }},
    {"fold_near_90", 0.5, 4.5, [](float) { return 85.0; }},
    {"quarter_turn", 0.5, 80.0, [](float) { return 90.0; }},
    // The mean of a and this lies on the midpoint between a and the next float.
    {"mean_at_float_midpoint", 0.5, 80.0,
     [](float a) { return static_cast<double>(std::nextafter(a, 100.0f)); }},
};

class PairedSides : public ::testing::TestWithParam<ThresholdCase>
{
};

TEST_P(PairedSides, AtAThresholdPoolAsTheirMeasuredDirections)
{
    std::mt19937_64 rng(1217);
    for (int trial = 0; trial < 20000; ++trial)
    {
        const Side first = sideAt(uniform(rng, GetParam().firstLow, GetParam().firstHigh), 50.0);
        const auto a = static_cast<float>(first.p.angleTo(first.q).asDegrees());
        const double at = GetParam().second(a);
        const std::vector<Side> sides{first, sideAt(at + at * uniform(rng, -2e-15, 2e-15), 50.0)};
        squaring::DirectionBins measured;
        for (const Side& side : sides)
        {
            measured.addMeasured(side);
        }
        squaring::DirectionBins together;
        together.addSides(sides);
        ASSERT_TRUE(together == measured) << "trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PairedSides, ::testing::ValuesIn(kThresholdCases),
                         [](const auto& info) { return info.param.name; });

// A faulty host may hand out coordinates that are not numbers, with any payload and sign: such a
// side adds nothing, and measuring it stays within the quick atan2's table (the sanitizer build
// checks), whose row a NaN would otherwise take from the low bits of its payload.
TEST(DirectionBins, ASideWithANaNOfAnyPayloadAddsNothing)
{
    const uint64_t nans[] = {0x7ff8000000000000u, 0x7ff8000000000041u, 0x7ff8000000000064u,
                             0x7ff800000000007fu, 0xfff8000000000041u, 0x7ff0000000000041u};
    squaring::DirectionBins reference;
    reference.addSides({sideAt(30, 100)});
    for (const uint64_t bits : nans)
    {
        for (int coordinate = 0; coordinate < 4; ++coordinate)
        {
            SCOPED_TRACE(::testing::Message()
                         << std::hex << bits << std::dec << " as coordinate " << coordinate);
            Side faulty{ArtboardPoint(10, 20), ArtboardPoint(110, 20)};
            double* at[] = {&faulty.p.x, &faulty.p.y, &faulty.q.x, &faulty.q.y};
            *at[coordinate] = std::bit_cast<double>(bits);
            squaring::DirectionBins bins;
            bins.addSides({faulty, sideAt(30, 100)});
            EXPECT_TRUE(bins == reference);
        }
    }
}
} // namespace
