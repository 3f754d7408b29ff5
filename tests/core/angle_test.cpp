/*
 * Tests for Angle: a table checks equalWithinTol on pairs given in degrees, and two plain tests
 * check that ordering compares angles within one turn while sums and read-back values keep their
 * raw size.
 */
#include "platform/core/angle.h"

#include <gtest/gtest.h>

#include <ostream>

#include <numbers>

using hdi::core::Angle;

namespace
{
// Builds an Angle from degrees so each table row can stay in plain numbers.
Angle deg(double d)
{
    return Angle(d, hdi::geo::Angle::Units_Degrees);
}

struct TolCase
{
    const char* name;
    double a, b, tol;
    bool equal;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const TolCase& c, std::ostream* os)
{
    *os << c.name;
}

class AngleTolerance : public ::testing::TestWithParam<TolCase>
{
};

TEST_P(AngleTolerance, ComparesTheShortWayRoundInOneTurn)
{
    const auto& c = GetParam();
    EXPECT_EQ(deg(c.a).equalWithinTol(deg(c.b), deg(c.tol)), c.equal);
}

// 359 and 1 are 2 apart the short way round, so tolerance 3 makes them equal; 0 and 45 at
// tolerance 45 are unequal, so the bound is strict; -90 and 270 differ by one full turn and are
// equal even at zero tolerance.
INSTANTIATE_TEST_SUITE_P(Cases, AngleTolerance,
                         ::testing::Values(TolCase{"across_zero", 359, 1, 3, true},
                                           TolCase{"strict_at_tolerance", 0, 45, 45, false},
                                           TolCase{"full_turn_apart", -90, 270, 0, true},
                                           TolCase{"zero_tolerance_unequal", 10, 10.5, 0, false},
                                           TolCase{"far", 10, 200, 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Angle, OrderComparesAfterBringingIntoOneTurn)
{
    EXPECT_TRUE(deg(-10) > deg(300)); // -10 is 350
    EXPECT_TRUE(deg(370) < deg(20));  // 370 is 10
    EXPECT_FALSE(deg(0) < deg(360));  // both 0
}

TEST(Angle, SumIsNotBroughtIntoOneTurn)
{
    EXPECT_DOUBLE_EQ((deg(350) + deg(20)).asDegrees(), 370.0);
    EXPECT_DOUBLE_EQ(deg(-30).asDegrees(), -30.0);
    EXPECT_DOUBLE_EQ((Angle::pi() / 2).asRadians(), std::numbers::pi / 2);
}
} // namespace
