/*
 * Checks squaring::dominantAxisAngle on documents built from path text. It covers expected angles
 * for squares, turned squares, single sides and competing bins of directions, art without a path
 * part, a path whose segment read fails, and huge, infinite or NaN coordinates set straight into
 * the art. Paths come from the DocFixture's path helper, and artsOf wraps the host art for the
 * function. side and turnedSquare print with 17 significant digits, so every double coordinate
 * survives the round trip through text exactly.
 */
#include "squaring/dominantAxisAngle.h"

#include "tests/support/doc_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

namespace
{
// An open one-side path from the origin in the on-screen direction (degrees, counter-clockwise).
std::string side(double degrees, double length)
{
    const double r = degrees * std::numbers::pi / 180.0;
    std::ostringstream out;
    out.precision(17);
    // y is negated because the side's direction is measured on screen, counter-clockwise, with y
    // growing downward: 90 degrees at length 100 gives a point at about (0, -100).
    out << "0,0 " << length * std::cos(r) << "," << -length * std::sin(r);
    return out.str();
}

// The 100-point square with corner (10, 20), turned on screen by the angle about its first anchor.
std::string turnedSquare(double degrees, bool closed, bool reversed)
{
    const double r = degrees * std::numbers::pi / 180.0;
    const double xs[] = {0, 100, 100, 0};
    const double ys[] = {0, 0, 100, 100};
    std::ostringstream out;
    out.precision(17);
    for (int k = 0; k < 4; ++k)
    {
        // Reversed walks the corners in the opposite order, so every side runs the other way.
        const int i = reversed ? 3 - k : k;
        // Each corner offset (x, y) is turned about (10, 20) as x cos + y sin, y cos - x sin. At
        // 30 degrees, the corner (100, 0) lands at about (96.6, -30).
        out << 10 + xs[i] * std::cos(r) + ys[i] * std::sin(r) << ","
            << 20 + ys[i] * std::cos(r) - xs[i] * std::sin(r) << " ";
    }
    // With z, the path gains a closing side from the last corner back to the first.
    out << (closed ? "z" : "");
    return out.str();
}

struct AxisCase
{
    const char* name;
    std::vector<std::string> paths;
    double expected;
};

std::ostream& operator<<(std::ostream& out, const AxisCase& c)
{
    return out << c.name;
}

class DominantAxis : public testsupport::DocFixture, public ::testing::WithParamInterface<AxisCase>
{
};

TEST_P(DominantAxis, Estimate)
{
    std::vector<standin::HostArt*> arts;
    for (const std::string& text : GetParam().paths)
    {
        arts.push_back(&path(text));
    }
    EXPECT_NEAR(squaring::dominantAxisAngle(artsOf(arts)), GetParam().expected, 1e-4) << host().dump();
}

// Expected values as traced by the cases: 88 and 86 reduce by a quarter turn to -2 and -4, and
// their equal-weight bin's mean, -3, beats the lone side at 4. A 120-long side at 40 outweighs an
// earlier 50-long side at 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, DominantAxis,
    ::testing::Values(
        AxisCase{"Nothing", {}, 0.0}, AxisCase{"OnlyOneAnchorPaths", {"5,5", "7,7 z"}, 0.0},
        AxisCase{"SideShorterThanAPointWeighsNothing", {"0,0 0.6,0"}, 0.0},
        AxisCase{"SidesWithinHalfAPointAddNothing", {"0,0 0.4,-0.4 0.8,-0.8 1.2,-1.2"}, 0.0},
        AxisCase{"ClosedSquareStartsWithItsVerticalClosingSide", {"0,0 100,0 100,100 0,100 z"}, 90.0},
        AxisCase{"OpenSquareFoldsOntoItsFirstSide", {"0,0 100,0 100,100 0,100"}, 0.0},
        AxisCase{"ClosedTurnedSquare", {turnedSquare(30, true, false)}, 30.0},
        AxisCase{"ClosedTurnedSquareReversed", {turnedSquare(30, true, true)}, 30.0},
        AxisCase{"OpenTurnedSquare", {turnedSquare(30, false, false)}, 30.0},
        AxisCase{"OpenTurnedSquareReversed", {turnedSquare(30, false, true)}, 30.0},
        AxisCase{"SideBelowNinetyJoinsABinNearZero", {side(1, 100), side(89, 100)}, 0.0},
        AxisCase{"SideJustAboveZeroOpensItsOwnBinAgainstOneNearNinety", {side(89, 100), side(1, 100)}, 89.0},
        AxisCase{"NinthDirectionIsDroppedAndTheFirstOfEqualBinsWins",
                 {side(0, 100.5), side(10, 100.5), side(20, 100.5), side(30, 100.5), side(40, 100.5),
                  side(50, 100.5), side(60, 100.5), side(70, 100.5), side(80, 100.5)},
                 0.0},
        AxisCase{"ReducedDirectionOpensAndJoinsANegativeBin",
                 {side(4, 100.5), side(88, 100.5), side(86, 100.5)},
                 -3.0},
        AxisCase{"HeavierBinWinsOverEarlierBin", {side(10, 50), side(40, 120)}, 40.0},
        AxisCase{"LeftwardAndDownwardSidesFoldToNinety", {"0,0 -100,0", "0,0 0,100"}, 90.0}),
    [](const auto& info) { return std::string(info.param.name); });

class DominantAxisOf : public testsupport::DocFixture
{
};

// The group, the null entry and the bare Art give no path part, so only the vertical line counts,
// giving 90.
TEST_F(DominantAxisOf, PassesOverArtWithoutAPathPart)
{
    standin::HostArt& group = doc().addGroup(true);
    standin::HostArt& line = path("0,0 0,100");
    std::vector<hdi::core::Art*> arts = artsOf({&group, nullptr, &line});
    arts.push_back(keep(new hdi::core::Art()));
    EXPECT_NEAR(squaring::dominantAxisAngle(arts), 90.0, 1e-9);
}

// The open square is read once per anchor; the closed one takes one read more than its four
// anchors, and neither path is written.
TEST_F(DominantAxisOf, ReadsOneSegmentAtATimeAndChangesNothing)
{
    standin::HostArt& open = path("0,0 100,0 100,100 0,100");
    standin::HostArt& closed = path("0,0 100,0 100,100 0,100 z");
    const std::string before = standin::pathText(closed);
    squaring::dominantAxisAngle(artsOf({&open, &closed}));
    EXPECT_EQ(open.segmentReads, 4);
    EXPECT_EQ(closed.segmentReads, 5);
    EXPECT_EQ(open.segmentWrites + closed.segmentWrites, 0);
    EXPECT_TRUE(testsupport::pathIs(closed, before));
}

TEST_F(DominantAxisOf, LeavesOutThePathRestWhenTheHostGivesNoSegment)
{
    // The third anchor cannot be read: only the first, rightward side counts.
    standin::HostArt& broken = path("0,0 100,0 100,300 0,300");
    // The third read fails, so reading of this path stops after two reads and only the first,
    // rightward side is weighed.
    broken.failReadsAt = 2;
    EXPECT_EQ(squaring::dominantAxisAngle(artsOf({&broken})), 0.0);
    EXPECT_EQ(broken.segmentReads, 2);
}
// Lengths beyond any whole number of points, and coordinates that are not numbers, from a host that
// hands them out anyway (set straight into the art): the estimate stays defined.
struct EdgeAxisCase
{
    const char* name;
    std::vector<std::vector<standin_api::DocPoint>> paths;
    double expected;
};

std::ostream& operator<<(std::ostream& out, const EdgeAxisCase& c)
{
    return out << c.name;
}

class DominantAxisEdges : public testsupport::DocFixture, public ::testing::WithParamInterface<EdgeAxisCase>
{
};

TEST_P(DominantAxisEdges, Estimate)
{
    std::vector<standin::HostArt*> arts;
    for (const auto& anchors : GetParam().paths)
    {
        // A two-anchor path only supplies the art. Its segments are then replaced with every point
        // of each segment set to the anchor, so values that path text could not carry go in
        // unchanged.
        standin::HostArt& art = path("0,0 1,0");
        art.segments.clear();
        for (const standin_api::DocPoint& p : anchors)
        {
            art.segments.push_back(standin_api::DocSegment{p, p, p, true});
        }
        arts.push_back(&art);
    }
    // Exact equality: each edge case expects a precise angle, and a NaN result can never equal it.
    EXPECT_EQ(squaring::dominantAxisAngle(artsOf(arts)), GetParam().expected) << host().dump();
}

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A side 1e300 long, pointing up, outweighs a 100-point rightward side, hence 90. From -max to max
// the length overflows to infinity, yet the expected result is still 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DominantAxisEdges,
    ::testing::Values(
        // A length of 2^63 points or more, or an infinite one, was cast to a whole number unchecked.
        EdgeAxisCase{"LengthBeyondWholePoints", {{{0, 0}, {0, -1e300}}, {{0, 0}, {100, 0}}}, 90.0},
        EdgeAxisCase{"InfiniteLength", {{{-kMax, 0}, {kMax, 0}}, {{0, 0}, {0, 100}}}, 0.0},
        // The weights of one bin summed past the largest whole number.
        EdgeAxisCase{
            "WeightsSumPastTheLargest",
            {{{0, 0}, {1e300, 0}, {2e300, 0}, {3e300, 0}}, {{0, 0}, {0, 1e300}, {0, 2e300}, {0, 4e300}}},
            0.0},
        // A side without a direction adds nothing.
        EdgeAxisCase{"CoordinateNotANumber", {{{0, 0}, {kNaN, 5}, {0, 100}}, {{0, 0}, {kInf, kInf}}}, 45.0}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
