#include "squaring/squareSelectedPaths.h"

#include "platform/host/host.h"
#include "squaring/qzPrefs.h"
#include "tests/support/doc_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <numbers>
#include <sstream>

namespace
{
using testsupport::dictionaryEntry;
using testsupport::pathIs;
using testsupport::tagType;
using testsupport::tagValue;

constexpr const char* kTag = "RARevovEzurivoz";

class SquareCommand : public testsupport::DocFixture
{
protected:
    void run(int mode) { squaring::squareSelectedPaths(static_cast<SquareMode>(mode)); }

    // The art carries the same tag value as tag (of type "string") and as dictionary entry.
    ::testing::AssertionResult taggedWith(const standin::HostArt& art, const std::string& value)
    {
        if (tagValue(art, kTag) == value && tagType(art, kTag) == "string" &&
            dictionaryEntry(art, kTag) == value)
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "expected tag and entry \"" << value << "\"\n"
                                             << host().dump();
    }
};

// ---- exact results ------------------------------------------------------------------------------

struct ShapeCase
{
    const char* name;
    int mode;
    const char* before;
    const char* after;
};

std::ostream& operator<<(std::ostream& out, const ShapeCase& c)
{
    return out << c.name;
}

class SquareShapes : public SquareCommand, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P(SquareShapes, EndsAsExpectedAndIsTaggedWithZero)
{
    standin::HostArt& art = path(GetParam().before);
    run(GetParam().mode);
    EXPECT_TRUE(pathIs(art, GetParam().after));
    EXPECT_TRUE(taggedWith(art, "0.00000000"));
    EXPECT_EQ(art.rotations, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareShapes,
    ::testing::Values(
        // The closing side goes first, and the last side starts from the anchor it moved.
        ShapeCase{"ClosedFourAnchors", 0, "0,0 100,3 102,80 1,78 z", "0.5,1.5 101,1.5 101,79 0.5,79 z"},
        ShapeCase{"OpenFourAnchors", 0, "0,0 100,3 102,80 1,78", "0,1.5 101,1.5 101,79 1,79"},
        // The second side moves the shared anchor again and leaves the first off the vertical.
        ShapeCase{"LaterSideWinsTheSharedAnchor", 0, "0,0 1,100 3,200", "0.5,0 1.75,100 1.75,200"},
        ShapeCase{"DiagonalSideKeepsItsAnchorsButLosesItsHandles", 0, "0,0>10,-5 50,-50<45,-40~",
                  "0,0 50,-50~"},
        ShapeCase{"SideWithinHalfAPointIsNotStraightened", 0, "0,0 0.45,0.05<0.1,0.1 1.45,50",
                  "0,0 0.95,0.05 0.95,50"},
        ShapeCase{"LeftwardAndUpwardSides", 0, "100,2 0,0 1,-100", "100,1 0.5,1 0.5,-100"},
        ShapeCase{"ModeOutsideTheRangeActsAsVerticalAndHorizontal", 7, "0,0 100,3 102,80 1,78 z",
                  "0.5,1.5 101,1.5 101,79 0.5,79 z"},
        ShapeCase{"NegativeModeActsAsVerticalAndHorizontal", -1, "0,0 100,3", "0,1.5 100,1.5"},
        // Only the handles go: curves become straight, anchors and corner flags stay.
        ShapeCase{"JustCollapseOnACurvedClosedPath", 3,
                  "0,0>30,-20 100,3<70,-20>110,30~ 102,80<120,60>90,100 1,78<20,100>-10,40~ z",
                  "0,0 100,3~ 102,80 1,78~ z"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- octant boundaries --------------------------------------------------------------------------

// A side from the origin whose direction, as the framework measures it, is the smallest value at
// or above the boundary (at = true), or a billionth of a degree below it.
hdi::core::ArtboardPoint sideEnd(double boundary, bool at)
{
    auto end = [](double t) { return hdi::core::ArtboardPoint(200 * std::cos(t), -200 * std::sin(t)); };
    if (!at)
    {
        return end((boundary - 1e-9) * std::numbers::pi / 180);
    }
    auto dirOf = [&](double t)
    {
        double d = hdi::core::ArtboardPoint(0, 0).angleTo(end(t)).asDegrees();
        return d < 0 ? d + 360 : d;
    };
    double lo = (boundary - 1e-6) * std::numbers::pi / 180;
    double hi = (boundary + 1e-6) * std::numbers::pi / 180;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = lo + (hi - lo) / 2;
        (dirOf(mid) >= boundary ? hi : lo) = mid;
    }
    return end(hi);
}

enum class Moves
{
    Nothing,
    BothYToTheMean,
    BothXToTheMean
};

// The side from the origin to (dx, dy) as the command should leave it.
std::string sideAfter(double dx, double dy, Moves moves)
{
    std::ostringstream want;
    want.precision(17);
    switch (moves)
    {
    case Moves::Nothing:
        want << "0,0 " << dx << "," << dy;
        break;
    case Moves::BothYToTheMean:
        want << "0," << dy / 2 << " " << dx << "," << dy / 2;
        break;
    case Moves::BothXToTheMean:
        want << dx / 2 << ",0 " << dx / 2 << "," << dy;
        break;
    }
    return want.str();
}

struct BoundaryCase
{
    const char* name;
    double boundary;
    bool at;
    Moves moves;
};

std::ostream& operator<<(std::ostream& out, const BoundaryCase& c)
{
    return out << c.name;
}

class OctantBoundaries : public SquareCommand, public ::testing::WithParamInterface<BoundaryCase>
{
};

TEST_P(OctantBoundaries, BelongToTheHigherOctant)
{
    const hdi::core::ArtboardPoint q = sideEnd(GetParam().boundary, GetParam().at);
    standin::HostArt& art = doc().addPath({standin_api::DocSegment{{0, 0}, {0, 0}, {0, 0}, true},
                                           standin_api::DocSegment{{q.x, q.y}, {q.x, q.y}, {q.x, q.y}, true}},
                                          false, true);
    run(0);
    EXPECT_TRUE(pathIs(art, sideAfter(q.x, q.y, GetParam().moves), 1e-12));
}

INSTANTIATE_TEST_SUITE_P(Cases, OctantBoundaries,
                         ::testing::Values(BoundaryCase{"At22_5", 22.5, true, Moves::Nothing},
                                           BoundaryCase{"Below22_5", 22.5, false, Moves::BothYToTheMean},
                                           BoundaryCase{"At67_5", 67.5, true, Moves::BothXToTheMean},
                                           BoundaryCase{"Below67_5", 67.5, false, Moves::Nothing},
                                           BoundaryCase{"At157_5", 157.5, true, Moves::BothYToTheMean},
                                           BoundaryCase{"Below157_5", 157.5, false, Moves::Nothing},
                                           BoundaryCase{"At337_5", 337.5, true, Moves::BothYToTheMean},
                                           BoundaryCase{"Below337_5", 337.5, false, Moves::Nothing},
                                           BoundaryCase{"At112_5", 112.5, true, Moves::Nothing},
                                           BoundaryCase{"Below112_5", 112.5, false, Moves::BothXToTheMean},
                                           BoundaryCase{"At202_5", 202.5, true, Moves::Nothing},
                                           BoundaryCase{"Below202_5", 202.5, false, Moves::BothYToTheMean},
                                           BoundaryCase{"At247_5", 247.5, true, Moves::BothXToTheMean},
                                           BoundaryCase{"Below247_5", 247.5, false, Moves::Nothing},
                                           BoundaryCase{"At292_5", 292.5, true, Moves::Nothing},
                                           BoundaryCase{"Below292_5", 292.5, false, Moves::BothXToTheMean}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sides whose slope is well inside an octant are classed without measuring their direction; these
// lie on the edges of that shortcut (rise over run 0.4, 0.43, 2.3 and 2.5, on screen in every
// quadrant) and end as the octant of their measured direction says.
struct SlopeCase
{
    const char* name;
    double dx, dy; // from the origin, y down
    Moves moves;
};

std::ostream& operator<<(std::ostream& out, const SlopeCase& c)
{
    return out << c.name;
}

class OctantBySlope : public SquareCommand, public ::testing::WithParamInterface<SlopeCase>
{
};

TEST_P(OctantBySlope, AgreesWithTheMeasuredDirection)
{
    const auto& c = GetParam();
    standin::HostArt& art =
        doc().addPath({standin_api::DocSegment{{0, 0}, {0, 0}, {0, 0}, true},
                       standin_api::DocSegment{{c.dx, c.dy}, {c.dx, c.dy}, {c.dx, c.dy}, true}},
                      false, true);
    run(0);
    EXPECT_TRUE(pathIs(art, sideAfter(c.dx, c.dy, c.moves), 1e-12));
}

INSTANTIATE_TEST_SUITE_P(Cases, OctantBySlope,
                         ::testing::Values(SlopeCase{"Rise0_40Right", 100, -40, Moves::BothYToTheMean},
                                           SlopeCase{"Rise0_40LeftDown", -100, 40, Moves::BothYToTheMean},
                                           SlopeCase{"Rise0_43Right", 100, -43, Moves::Nothing},
                                           SlopeCase{"Rise0_43LeftUp", -100, -43, Moves::Nothing},
                                           SlopeCase{"Rise0_42Right", 100, -42, Moves::Nothing},
                                           SlopeCase{"Rise0_41RightDown", 100, 41, Moves::BothYToTheMean},
                                           SlopeCase{"Rise2_30Up", 100, -230, Moves::Nothing},
                                           SlopeCase{"Rise2_30LeftDown", -100, 230, Moves::Nothing},
                                           SlopeCase{"Rise2_40Up", 100, -240, Moves::Nothing},
                                           SlopeCase{"Rise2_42Down", -100, 242, Moves::BothXToTheMean},
                                           SlopeCase{"Rise2_50Up", 100, -250, Moves::BothXToTheMean},
                                           SlopeCase{"Rise2_50LeftDown", -100, 250, Moves::BothXToTheMean},
                                           SlopeCase{"StraightDown", 0, 100, Moves::BothXToTheMean},
                                           SlopeCase{"StraightLeft", -100, 0, Moves::BothYToTheMean}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- turned frames ------------------------------------------------------------------------------

// The 100 by 60 rectangle turned on screen by the angle about (200, 300).
std::string turnedRectangle(double degrees, const double (&disturb)[8])
{
    const double r = degrees * std::numbers::pi / 180.0;
    const double xs[] = {0, 100, 100, 0};
    const double ys[] = {0, 0, 60, 60};
    std::ostringstream out;
    out.precision(17);
    for (int i = 0; i < 4; ++i)
    {
        out << 200 + xs[i] * std::cos(r) + ys[i] * std::sin(r) + disturb[2 * i] << ","
            << 300 + ys[i] * std::cos(r) - xs[i] * std::sin(r) + disturb[2 * i + 1] << " ";
    }
    out << "z";
    return out.str();
}

// Every side lies along the angle or across it.
::testing::AssertionResult sidesOnAxes(const standin::HostArt& art, double degrees)
{
    const auto& s = art.segments;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const auto& a = s[i].p;
        const auto& b = s[(i + 1) % s.size()].p;
        const double d =
            hdi::core::ArtboardPoint(a.x, a.y).angleTo(hdi::core::ArtboardPoint(b.x, b.y)).asDegrees();
        const double off = std::remainder(d - degrees, 90.0);
        if (std::fabs(off) > 1e-9)
        {
            return ::testing::AssertionFailure() << "side " << i << " at " << d << " degrees\n"
                                                 << standin::pathText(art);
        }
    }
    return ::testing::AssertionSuccess();
}

// Every coordinate and corner flag the same, bit for bit.
::testing::AssertionResult sameBits(const std::vector<standin_api::DocSegment>& after,
                                    const std::vector<standin_api::DocSegment>& before)
{
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    auto same = [&](const standin_api::DocPoint& a, const standin_api::DocPoint& b)
    { return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y); };
    if (after.size() != before.size())
    {
        return ::testing::AssertionFailure() << after.size() << " segments, not " << before.size();
    }
    for (size_t i = 0; i < after.size(); ++i)
    {
        const auto& a = after[i];
        const auto& b = before[i];
        if (!same(a.p, b.p) || !same(a.in, b.in) || !same(a.out, b.out) || a.corner != b.corner)
        {
            return ::testing::AssertionFailure()
                   << std::setprecision(17) << "segment " << i << " is at " << a.p.x << "," << a.p.y
                   << ", was " << b.p.x << "," << b.p.y;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(SquareCommand, ConstrainAngleModeSquaresATurnedRectangleInItsFrame)
{
    host().putRealPref("", "constrain/angle", 30.0);
    const double disturb[8] = {1, -1, -2, 0.5, 0.5, 2, -1, 1.5};
    standin::HostArt& art = path(turnedRectangle(30, disturb));
    run(PreferencesConstrainAngle);
    EXPECT_TRUE(sidesOnAxes(art, 30));
    EXPECT_TRUE(taggedWith(art, "0.52359878"));
    EXPECT_EQ(art.rotations, 2);
    // Sides near the axis become parallel to it; a second run finds nothing more to move.
    const std::vector<standin_api::DocSegment> once = art.segments;
    run(PreferencesConstrainAngle);
    for (size_t i = 0; i < once.size(); ++i)
    {
        EXPECT_NEAR(art.segments[i].p.x, once[i].p.x, 1e-9) << i;
        EXPECT_NEAR(art.segments[i].p.y, once[i].p.y, 1e-9) << i;
    }
}

TEST_F(SquareCommand, DominantAxisModeTurnsTheSquareByItsEstimateAndBack)
{
    standin::HostArt& art = path("0,0 100,0 100,100 0,100 z");
    run(ObjectsDominantAxis);
    EXPECT_TRUE(pathIs(art, "0,0 100,0 100,100 0,100 z", 1e-9));
    EXPECT_TRUE(taggedWith(art, "1.57079633"));
    EXPECT_EQ(art.rotations, 2);
}

TEST_F(SquareCommand, DominantAxisOfALeftToRightLineIsMinusZeroAndTurnsNothing)
{
    standin::HostArt& art = path("0,0 100,0");
    run(ObjectsDominantAxis);
    EXPECT_TRUE(pathIs(art, "0,0 100,0"));
    EXPECT_TRUE(taggedWith(art, "-0.00000000"));
    EXPECT_EQ(art.rotations, 0);
}

TEST_F(SquareCommand, EachPathIsTaggedWithTheAxisAloneNotASum)
{
    standin::HostArt& first = path("0,0 100,0 100,100 0,100 z");
    standin::HostArt& second = path("200,0 300,0 300,100 200,100 z");
    run(ObjectsDominantAxis);
    EXPECT_TRUE(taggedWith(first, "1.57079633"));
    EXPECT_TRUE(taggedWith(second, "1.57079633"));
    EXPECT_TRUE(pathIs(second, "200,0 300,0 300,100 200,100 z", 1e-9));
}

// ---- what is passed over ------------------------------------------------------------------------

TEST_F(SquareCommand, PathsBelowTwoAnchorsAndUnselectedPathsAreLeftAlone)
{
    standin::HostArt& single = path("5,5<1,1>9,9");
    standin::HostArt& closedSingle = path("7,7<1,1 z");
    standin::HostArt& unselected = path("0,0 100,3>110,3", false);
    standin::HostArt& treated = path("0,0 100,3");
    doc().addGroup(true);
    run(0);
    for (const standin::HostArt* art : {&single, &closedSingle, &unselected})
    {
        EXPECT_EQ(art->segmentWrites, 0) << host().dump();
        EXPECT_TRUE(art->tags.empty());
        EXPECT_TRUE(art->dictionary.empty());
    }
    EXPECT_TRUE(pathIs(single, "5,5<1,1>9,9"));
    EXPECT_TRUE(pathIs(treated, "0,1.5 100,1.5"));
    EXPECT_TRUE(taggedWith(treated, "0.00000000"));
}

TEST_F(SquareCommand, APathWithoutADictionaryIsStillTagged)
{
    standin::HostArt& art = path("0,0 100,3");
    art.hasDictionary = false;
    run(0);
    EXPECT_EQ(tagValue(art, kTag), "0.00000000");
    EXPECT_TRUE(art.dictionary.empty());
}

TEST_F(SquareCommand, WithoutTheTagSuiteThePathIsSquaredAndOnlyItsEntrySet)
{
    host().withdrawSuite(kAITagSuite, kAITagSuiteVersion);
    standin::HostArt& art = path("0,0 100,3");
    run(0);
    EXPECT_TRUE(pathIs(art, "0,1.5 100,1.5"));
    EXPECT_TRUE(art.tags.empty());
    EXPECT_EQ(dictionaryEntry(art, kTag), "0.00000000");
}

// The automatic update check is considered by a run on an open document, selection or not, and
// never without one. Automatic checks are off here, so nothing goes to the network.
class SquareCommandWithPrefs : public SquareCommand
{
protected:
    void SetUp() override
    {
        SquareCommand::SetUp();
        prefs_ = std::make_unique<qz::qzPrefs>();
        prefs_->autoCheck = false;
        thePrefs = prefs_.get();
    }
    void TearDown() override
    {
        thePrefs = nullptr;
        prefs_.reset();
        SquareCommand::TearDown();
    }
    std::unique_ptr<qz::qzPrefs> prefs_;
};

TEST_F(SquareCommandWithPrefs, NoOpenDocumentDoesNothingAndLeavesTheAutomaticCheckAlone)
{
    host().documents().close(doc());
    standin::Document other("not open");
    standin::HostArt& art = testsupport::addPath(other, "0,0 100,3");
    run(0);
    EXPECT_TRUE(pathIs(art, "0,0 100,3"));
    EXPECT_EQ(art.segmentReads, 0);
    EXPECT_FALSE(thePrefs->autoCheckTriggered);
}

TEST_F(SquareCommandWithPrefs, ADocumentWithoutSelectedPathsOnlyConsidersTheAutomaticCheck)
{
    standin::HostArt& art = path("0,0 100,3", false);
    run(0);
    EXPECT_TRUE(thePrefs->autoCheckTriggered);
    EXPECT_TRUE(pathIs(art, "0,0 100,3"));
    EXPECT_TRUE(art.tags.empty());
}

TEST_F(SquareCommand, AHostThatGivesNoSegmentLeavesTheRestOfThePathAndTheTagAlone)
{
    standin::HostArt& art = path("0,0 100,3 102,80 1,78 z");
    art.failReadsAt = 2;
    run(VerticalAndHorizontal);
    EXPECT_TRUE(art.tags.empty());
    EXPECT_TRUE(art.dictionary.empty());
    // The anchor after the failed read is where it was.
    EXPECT_EQ(art.segments[2].p.x, 102);
    EXPECT_EQ(art.segments[2].p.y, 80);
}

TEST_F(SquareCommand, AHostThatCannotGiveEverySegmentLeavesATurningPathAsItWas)
{
    host().putRealPref("", "constrain/angle", 30.0);
    standin::HostArt& art = path("0,0 100,3 102,80 1,78 z");
    const std::vector<standin_api::DocSegment> before = art.segments;
    art.failReadsAt = 2;
    run(PreferencesConstrainAngle);
    EXPECT_EQ(art.rotations, 0);
    EXPECT_TRUE(sameBits(art.segments, before)) << host().dump();
    EXPECT_TRUE(art.tags.empty());
    EXPECT_TRUE(art.dictionary.empty());
}

// ---- values at the edges ---------------------------------------------------------------------------

// Our host keeps every coordinate on its canvas, so these values reach the command only from a host
// that hands them out anyway: set straight into the art here. Whatever the host does with them, the
// command's own arithmetic stays defined (the sanitizer build checks) and no coordinate turns into
// something that is not a number.
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct EdgeCase
{
    const char* name;
    int mode;
    std::vector<standin_api::DocPoint> anchors;
    bool closed;
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c)
{
    return out << c.name;
}

class SquareEdgeValues : public SquareCommand, public ::testing::WithParamInterface<EdgeCase>
{
};

TEST_P(SquareEdgeValues, StayDefinedAndLeaveAnchorsAsTheyWereOrOnTheCanvas)
{
    host().putRealPref("", "constrain/angle", 30.0);
    standin::HostArt& art = path("0,0 1,0");
    art.segments.clear();
    for (const standin_api::DocPoint& p : GetParam().anchors)
    {
        art.segments.push_back(standin_api::DocSegment{p, p, p, true});
    }
    art.closed = GetParam().closed;
    const std::vector<standin_api::DocSegment> before = art.segments;
    run(GetParam().mode);
    for (size_t i = 0; i < before.size(); ++i)
    {
        const standin_api::DocPoint& p = art.segments[i].p;
        const bool kept = p.x == before[i].p.x && p.y == before[i].p.y;
        EXPECT_TRUE(kept || standin::onCanvas(p)) << i << "\n" << host().dump();
    }
    EXPECT_EQ(art.rotations, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareEdgeValues,
    ::testing::Values(
        // The mean of two near-horizontal anchors overflowed, and the next side's direction was
        // not a number when it was cast to an octant. The host refuses the writes.
        EdgeCase{"MidpointNearTheLargestDouble", 0, {{-kMax, kMax}, {kMax, kMax * 0.9}, {kMax, -kMax}}, true},
        EdgeCase{
            "MidpointNearTheNegativeLargestDouble", 0, {{-kMax, -kMax}, {kMax, -kMax * 0.9}, {0, 0}}, false},
        // Two infinite coordinates make a side without a direction, which was cast to an octant.
        EdgeCase{"InfiniteCoordinates", 0, {{0, kInf}, {100, kInf}, {200, 0}, {-kInf, -kInf}}, true},
        // The bounds' centre is not finite: the host refuses the turn and the path is passed over.
        EdgeCase{
            "PivotOverflowsInConstrainMode", 1, {{-1e308, -1e308}, {1e308, 1e308}, {1e308, -1e308}}, true},
        EdgeCase{"PivotOverflowsInDominantAxisMode", 2, {{-1e308, 0}, {1e308, 3}, {1e308, 1e308}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConstrainCase
{
    const char* name;
    double stored;
    double axis; // degrees the rectangle ends squared to
    const char* tag;
};

std::ostream& operator<<(std::ostream& out, const ConstrainCase& c)
{
    return out << c.name;
}

class StoredConstrainAngles : public SquareCommand, public ::testing::WithParamInterface<ConstrainCase>
{
};

// Any value a user can store as the constrain angle squares the rectangle in some frame, with every
// coordinate on the canvas.
TEST_P(StoredConstrainAngles, SquareInAFrameTheHostCanTurnTo)
{
    host().putRealPref("", "constrain/angle", GetParam().stored);
    const double disturb[8] = {1, -1, -2, 0.5, 0.5, 2, -1, 1.5};
    standin::HostArt& art = path(turnedRectangle(GetParam().axis, disturb));
    run(PreferencesConstrainAngle);
    EXPECT_TRUE(sidesOnAxes(art, GetParam().axis));
    if (GetParam().tag != nullptr)
    {
        EXPECT_TRUE(taggedWith(art, GetParam().tag));
    }
    EXPECT_TRUE(standin::onCanvas(art.segments)) << host().dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredConstrainAngles,
    ::testing::Values(
        // Turned into an infinite rotation before, after which every coordinate was not a number.
        ConstrainCase{"LargestDouble", kMax, std::fmod(kMax, 360.0), nullptr},
        ConstrainCase{"NegativeLargestDouble", -kMax, std::fmod(-kMax, 360.0), nullptr},
        ConstrainCase{"Infinite", kInf, 0, "0.00000000"},
        ConstrainCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0, "0.00000000"},
        // Large but convertible values turn by the value as stored, as any other angle.
        ConstrainCase{"MoreThanATurn", 390, 30, "6.80678408"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SquareCommand, APathTheHostCannotTurnIsPassedOverUntagged)
{
    host().putRealPref("", "constrain/angle", 45.0);
    const double e = standin_api::kDocCanvasLimit;
    // A long side along the canvas edge: turned by 45 degrees about its middle it leaves the canvas.
    const std::string n = std::to_string(e);
    // Appended piece by piece: GCC's optimiser misreads a prepending concatenation as an overlap.
    standin::HostArt& art = path(std::string("-")
                                     .append(n)
                                     .append(",-")
                                     .append(n)
                                     .append(" ")
                                     .append(n)
                                     .append(",-")
                                     .append(n)
                                     .append(" ")
                                     .append(n)
                                     .append(",")
                                     .append(n));
    const std::string before = standin::pathText(art);
    run(PreferencesConstrainAngle);
    EXPECT_TRUE(pathIs(art, before));
    EXPECT_EQ(art.rotations, 0);
    EXPECT_EQ(art.segmentWrites, 0);
    EXPECT_TRUE(art.tags.empty());
}

// Turned by 45 degrees this diamond fits the canvas; straightened there, it would not fit turned
// back.
class TurnBackRefused : public SquareCommand, public ::testing::WithParamInterface<int>
{
};

TEST_P(TurnBackRefused, LeavesThePathAsItWasAndUntagged)
{
    host().putRealPref("", "constrain/angle", 45.0);
    standin::HostArt& art = path("163828,-4 -1,163827 -163829,-4 -5,-163829 z");
    const std::vector<standin_api::DocSegment> before = art.segments;
    run(GetParam());
    EXPECT_TRUE(sameBits(art.segments, before)) << host().dump();
    EXPECT_TRUE(art.tags.empty()) << host().dump();
    EXPECT_TRUE(art.dictionary.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, TurnBackRefused, ::testing::Values(1, 2),
                         [](const auto& info) {
                             return info.param == 1 ? std::string("ConstrainAngle")
                                                    : std::string("DominantAxis");
                         });

// A diamond of 28-point sides with a corner on one edge of the canvas, its sides along the case's
// angle, but for the corner on the edge, which lies a point nearer the middle. In the frame turned
// by the angle its sides are near the axes, and straightening them moves that corner out: turned
// back, it would lie past the edge, and the host refuses the turn back.
enum class Edge
{
    Right,
    Left,
    Bottom,
    Top
};

struct EdgeDiamondCase
{
    Edge edge;
    double degrees;
    int mode;
};

std::ostream& operator<<(std::ostream& out, const EdgeDiamondCase& c)
{
    const char* edges[] = {"Right", "Left", "Bottom", "Top"};
    return out << edges[static_cast<int>(c.edge)] << "Edge" << c.degrees << "DegreesMode" << c.mode;
}

std::vector<standin_api::DocSegment> edgeDiamond(const EdgeDiamondCase& c)
{
    const bool alongX = c.edge == Edge::Right || c.edge == Edge::Left;
    const double sign = c.edge == Edge::Right || c.edge == Edge::Bottom ? 1.0 : -1.0;
    auto coordinate = [alongX](standin_api::DocPoint& p) -> double& { return alongX ? p.x : p.y; };
    std::vector<standin_api::DocPoint> corners;
    size_t outer = 0;
    for (int k = 0; k < 4; ++k)
    {
        const double r = (c.degrees + 45.0 + 90.0 * k) * std::numbers::pi / 180.0;
        corners.push_back({20.0 * std::cos(r), -20.0 * std::sin(r)});
        if (sign * coordinate(corners.back()) > sign * coordinate(corners[outer]))
        {
            outer = corners.size() - 1;
        }
    }
    corners[outer].x *= 19.0 / 20.0;
    corners[outer].y *= 19.0 / 20.0;
    const double e = standin_api::kDocCanvasLimit;
    const double shift = sign * e - coordinate(corners[outer]);
    std::vector<standin_api::DocSegment> segs;
    for (size_t k = 0; k < corners.size(); ++k)
    {
        standin_api::DocPoint p = corners[k];
        coordinate(p) = k == outer ? sign * e : coordinate(p) + shift;
        segs.push_back(standin_api::DocSegment{p, p, p, true});
    }
    return segs;
}

class EdgeDiamonds : public SquareCommand, public ::testing::WithParamInterface<EdgeDiamondCase>
{
};

TEST_P(EdgeDiamonds, TheHostWillNotTurnBackEndExactlyAsTheyWereAndUntagged)
{
    host().putRealPref("", "constrain/angle", GetParam().degrees);
    standin::HostArt& art = path("0,0 1,0 z");
    art.segments = edgeDiamond(GetParam());
    const std::vector<standin_api::DocSegment> before = art.segments;
    run(GetParam().mode);
    EXPECT_EQ(art.rotations, 1) << host().dump();
    EXPECT_TRUE(sameBits(art.segments, before)) << host().dump();
    EXPECT_TRUE(art.tags.empty()) << host().dump();
    EXPECT_TRUE(art.dictionary.empty());
}

std::vector<EdgeDiamondCase> edgeDiamondCases()
{
    std::vector<EdgeDiamondCase> cases;
    for (Edge edge : {Edge::Right, Edge::Left, Edge::Bottom, Edge::Top})
    {
        for (double degrees : {10.0, 45.0, 80.0})
        {
            for (int mode : {PreferencesConstrainAngle, ObjectsDominantAxis})
            {
                cases.push_back({edge, degrees, mode});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeDiamonds, ::testing::ValuesIn(edgeDiamondCases()),
                         [](const auto& info)
                         {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });

TEST_F(SquareCommand, ADiamondTheHostWillNotTurnBackKeepsEveryBit)
{
    host().putRealPref("", "constrain/angle", 10.0);
    standin::HostArt& art = path("163830,0 163810,20 163790,0 163810,-20 z");
    const std::vector<standin_api::DocSegment> before = art.segments;
    run(PreferencesConstrainAngle);
    // Turned by -10 degrees and back, the corner on the edge would land past it.
    EXPECT_EQ(art.rotations, 1);
    EXPECT_TRUE(sameBits(art.segments, before)) << host().dump();
    EXPECT_TRUE(art.tags.empty());
    EXPECT_TRUE(art.dictionary.empty());
}

// ---- cost ---------------------------------------------------------------------------------------

struct CostCase
{
    const char* name;
    const char* path;
    int64_t reads;
    int64_t writes;
};

std::ostream& operator<<(std::ostream& out, const CostCase& c)
{
    return out << c.name;
}

class SquareCost : public SquareCommand, public ::testing::WithParamInterface<std::tuple<CostCase, int>>
{
};

TEST_P(SquareCost, OneSegmentPerCallAndOneTagSuiteAcquisitionPerPath)
{
    const auto& [c, mode] = GetParam();
    host().putRealPref("", "constrain/angle", 30.0);
    standin::HostArt& art = path(c.path);
    run(mode);
    const int64_t estimateReads = mode == ObjectsDominantAxis ? c.reads : 0;
    // A path that turns is first read whole, once, to put it back should it not turn back.
    const int64_t wholeReads = mode == PreferencesConstrainAngle || mode == ObjectsDominantAxis ? 1 : 0;
    EXPECT_EQ(art.segmentReads, c.reads + estimateReads + wholeReads) << host().dump();
    EXPECT_EQ(art.segmentWrites, c.writes) << host().dump();
    EXPECT_EQ(art.tagCalls, 1);
    EXPECT_EQ(host().acquiredCount(kAITagSuite), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareCost,
    ::testing::Combine(::testing::Values(CostCase{"OpenTwo", "0,0 100,3", 2, 2},
                                         CostCase{"OpenFour", "0,0 100,3 102,80 1,78", 4, 6},
                                         CostCase{"ClosedTwo", "0,0 100,3 z", 3, 4},
                                         CostCase{"ClosedFour", "0,0 100,3 102,80 1,78 z", 5, 8}),
                       ::testing::Values(0, 1, 2, 3)),
    [](const auto& info)
    { return std::string(std::get<0>(info.param).name) + "Mode" + std::to_string(std::get<1>(info.param)); });

// ---- the pivot ------------------------------------------------------------------------------------

TEST_F(SquareCommand, SelectionCenterIsTheMiddleOfTheUnitedBounds)
{
    EXPECT_EQ(squaring::selectionCenter({}), hdi::core::ArtboardPoint(0, 0));
    standin::HostArt& a = path("10,20 30,40");
    standin::HostArt& b = path("-50,100 0,60");
    EXPECT_EQ(squaring::selectionCenter(artsOf({&a, &b})), hdi::core::ArtboardPoint(-10, 60));
}
} // namespace
