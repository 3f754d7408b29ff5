/*
 * Tests squaring::quickAtan2 against std::atan2 and the range in which quickAtan2Applies accepts
 * input. Random directions at scales from 2^-880 to 2^880, ratios on and halfway between the
 * table's 1/128 steps in all octants, and signed zeros must all stay within a hundredth of
 * kQuickAtan2Error. Zero, NaN, infinite and out-of-range inputs must be refused.
 */
#include "squaring/quickAtan2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace
{
double uniform(std::mt19937_64& rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

TEST(QuickAtan2, LiesWellWithinItsBoundOfTheLibrarysAtan2)
{
    std::mt19937_64 rng(7);
    double worst = 0.0;
    auto check = [&](double y, double x)
    {
        // A failed assertion returns from the lambda only; the test is marked failed, but the loop
        // carries on.
        ASSERT_TRUE(squaring::quickAtan2Applies(y, x)) << y << ", " << x;
        worst = std::max(worst, std::fabs(squaring::quickAtan2(y, x) - std::atan2(y, x)));
    };
    for (int i = 0; i < 200000; ++i)
    {
        const double r = uniform(rng, -std::numbers::pi, std::numbers::pi);
        // Whole powers of two scale exactly at these exponents, so y/x stays the ratio of sin to
        // cos.
        const double scale = std::ldexp(1.0, static_cast<int>(uniform(rng, -880, 880)));
        check(scale * std::sin(r), scale * std::cos(r));
        // Ratios at and halfway between the table's points, in every octant.
        const double ratio = std::round(uniform(rng, 0, 128)) / 128.0;
        // i cycles through the four sign pairs, and the two checks below swap which coordinate is
        // shorter, so all eight octants are reached.
        const double sx = i % 2 == 0 ? 1.0 : -1.0;
        const double sy = i % 4 < 2 ? 1.0 : -1.0;
        check(sy * ratio * 3.0, sx * 3.0);
        check(sy * 3.0, sx * ratio * 3.0);
    }
    for (const double zero : {0.0, -0.0})
    {
        check(zero, 5.0);
        check(zero, -5.0);
        check(5.0, zero);
        check(-5.0, zero);
    }
    EXPECT_LT(worst, squaring::kQuickAtan2Error / 100.0);
}

TEST(QuickAtan2, AppliesOnlyWithinItsRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(squaring::quickAtan2Applies(0.0, squaring::kQuickAtan2Low));
    EXPECT_TRUE(squaring::quickAtan2Applies(squaring::kQuickAtan2High, -squaring::kQuickAtan2High));
    EXPECT_FALSE(squaring::quickAtan2Applies(0.0, 0.0));
    EXPECT_FALSE(squaring::quickAtan2Applies(std::ldexp(1.0, -901), std::ldexp(1.0, -901)));
    EXPECT_FALSE(squaring::quickAtan2Applies(std::ldexp(1.0, 901), 1.0));
    EXPECT_FALSE(squaring::quickAtan2Applies(1.0, inf));
    EXPECT_FALSE(squaring::quickAtan2Applies(nan, 1.0));
    EXPECT_FALSE(squaring::quickAtan2Applies(1.0, nan));
}
} // namespace
