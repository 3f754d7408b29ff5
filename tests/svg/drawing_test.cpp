/*
 * Checks how an SVG drawing is read into host path art, written back and refused. The SvgDrawing
 * fixture parses text with Drawing::fromText, opens a host document and places the drawing into
 * it, selecting by id; tests then read or change arts(), and Drawing::text or saveAndReopen writes
 * the text and parses it again. Suites cover path data, shapes, transforms, nested viewports and
 * arcs, switch and definitions, elements left alone with a notice, exact numbers, bytes kept
 * outside changed attributes, squaring with squareSelectedPaths, size limits, entities, and bad
 * input or files.
 */
#include "platform/host/svg/drawing.h"

#include "platform/host/host.h"
#include "squaring/squareSelectedPaths.h"
#include "tests/support/doc_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iconv.h>
#include <iomanip>
#include <unistd.h>

namespace
{
using standin::HostArt;
using standin::svg::Drawing;
using testsupport::pathIs;

// The tag key that squared art carries after squareSelectedPaths, as SquaredTaggedSavedAndReopened
// checks.
constexpr const char* kTag = "RARevovEzurivoz";

std::string svg(const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

// The art has the segments within the tolerance; on failure prints both with every digit.
::testing::AssertionResult sameGeometry(const HostArt& art, const std::vector<standin_api::DocSegment>& want,
                                        double tolerance)
{
    // Each coordinate is compared on its own within the tolerance, so a tolerance of 0 asks for
    // exactly equal doubles.
    auto near = [&](const standin_api::DocPoint& a, const standin_api::DocPoint& b)
    { return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance; };
    // A length mismatch fails at once and skips the loop; the loop stops at the first segment that
    // differs.
    bool same = art.segments.size() == want.size();
    for (size_t i = 0; same && i < want.size(); ++i)
    {
        same = near(art.segments[i].p, want[i].p) && near(art.segments[i].in, want[i].in) &&
               near(art.segments[i].out, want[i].out);
    }
    if (same)
    {
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure() << "tolerance " << tolerance << "\n";
    // Seventeen significant digits print a double so that it reads back as the same value, so a
    // failure shows differences the default six digits would hide.
    failure.operator<<(std::setprecision(17));
    auto print = [&](const char* label, const std::vector<standin_api::DocSegment>& segments)
    {
        failure << label;
        for (const auto& s : segments)
        {
            // Each segment prints as its anchor, then its incoming handle after <, then its
            // outgoing handle after >.
            failure << " " << s.p.x << "," << s.p.y << "<" << s.in.x << "," << s.in.y << ">" << s.out.x << ","
                    << s.out.y;
        }
        failure << "\n";
    };
    print("expected:", want);
    print("actual:  ", art.segments);
    return failure;
}

// Keeps the last drawing and the document it was placed into, so saveAndReopen can write the one
// and replace the other.
class SvgDrawing : public testsupport::HostFixture
{
protected:
    // Opens the text as the host's current document; the test fails when it cannot.
    Drawing& open(const std::string& text, const std::vector<std::string>& ids = {})
    {
        std::string error;
        drawing_ = Drawing::fromText(text, "drawing.svg", error);
        EXPECT_TRUE(drawing_) << error << "\n" << text;
        if (!drawing_)
        {
            // Throwing ends the test after the failure is recorded, since callers hold the
            // returned reference and could not use a missing drawing.
            throw std::runtime_error(error);
        }
        if (doc_ != nullptr)
        {
            // The previous document is closed before the next opens under the same name, so arts()
            // refers only to the drawing just placed.
            host().documents().close(*doc_);
        }
        doc_ = &host().documents().open("drawing.svg");
        // placeInto puts the drawing's shapes into the document as art and selects the elements
        // with the given ids; the Reads cases, given no ids, expect every art selected.
        EXPECT_TRUE(drawing_->placeInto(*doc_, ids, error)) << error;
        return *drawing_;
    }

    // Saves, then opens what was saved (selecting the same ids).
    std::string saveAndReopen(const std::vector<std::string>& ids = {})
    {
        // text() is taken before open replaces drawing_, so the reopened drawing is built from the
        // previous one's output.
        const std::string saved = drawing_->text();
        open(saved, ids);
        return saved;
    }

    // Valid only after open, which sets doc_.
    standin::ArtStore& arts() { return doc_->arts(); }
    std::string dump() { return host().dump(); }

private:
    std::unique_ptr<Drawing> drawing_;
    standin::Document* doc_ = nullptr;
};

// ---- reading: each path-data form and shape ---------------------------------------------------

struct ReadCase
{
    const char* name;
    const char* body;
    std::vector<const char*> paths; // one per art, in the path text of the test builder
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c)
{
    return out << c.name;
}

class Reads : public SvgDrawing, public ::testing::WithParamInterface<ReadCase>
{
};

// Each subpath of each element is expected as one art, in document order, and all of them
// selected, since open is given no ids.
TEST_P(Reads, EachSubpathIsOnePathArt)
{
    open(svg(GetParam().body));
    ASSERT_EQ(arts().size(), GetParam().paths.size()) << dump();
    for (size_t i = 0; i < arts().size(); ++i)
    {
        SCOPED_TRACE("art " + std::to_string(i));
        // The printed expectations carry about ten significant digits, so 1e-6 absorbs their
        // rounding, for instance 6.666666667 against 20/3.
        EXPECT_TRUE(pathIs(arts()[i], GetParam().paths[i], 1e-6));
        EXPECT_TRUE(arts()[i].selected);
    }
}

const double t = 20.0 / 3.0; // two thirds of 10: a quadratic's control point as a cubic's
const std::string q1 = "0,0>" + std::to_string(t) + "," + std::to_string(t);

// In these strings a point after > is the anchor's outgoing handle and after < its incoming one,
// as Cubic shows: C0 10 10 10 10 0 puts 0,10 out of the first anchor and 10,10 into the second.
// Quadratic: Q10 10 20 0 from 0,0 gives handles 0 + 2/3 × 10 = 6.667 and 20 + 2/3 × (10 − 20) =
// 13.333.
INSTANTIATE_TEST_SUITE_P(
    PathData, Reads,
    ::testing::Values(
        ReadCase{"AbsoluteLines", "<path d='M0 0 L10 0 L10 10 Z'/>", {"0,0 10,0 10,10 z"}},
        ReadCase{"RelativeLines", "<path d='m5 5 l10 0 l0 10 z'/>", {"5,5 15,5 15,15 z"}},
        ReadCase{"ImplicitLinesAfterMove", "<path d='M0 0 10 0 10 10'/>", {"0,0 10,0 10,10"}},
        ReadCase{"ImplicitRelativeLines", "<path d='m1 1 10 0 0 10'/>", {"1,1 11,1 11,11"}},
        ReadCase{"HorizontalAndVertical", "<path d='M0 0 H10 V10 h-5 v-3'/>", {"0,0 10,0 10,10 5,10 5,7"}},
        ReadCase{"Cubic", "<path d='M0 0 C0 10 10 10 10 0'/>", {"0,0>0,10 10,0<10,10"}},
        ReadCase{"RelativeCubic", "<path d='M5 5 c0 10 10 10 10 0'/>", {"5,5>5,15 15,5<15,15"}},
        ReadCase{"SmoothCubic",
                 "<path d='M0 0 C0 10 10 10 10 0 S20 -10 20 0'/>",
                 {"0,0>0,10 10,0<10,10>10,-10~ 20,0<20,-10"}},
        ReadCase{"RelativeSmoothCubic",
                 "<path d='M0 0 C0 10 10 10 10 0 s10 -10 10 0'/>",
                 {"0,0>0,10 10,0<10,10>10,-10~ 20,0<20,-10"}},
        ReadCase{"Quadratic",
                 "<path d='M0 0 Q10 10 20 0'/>",
                 {"0,0>6.666666667,6.666666667 20,0<13.33333333,6.666666667"}},
        ReadCase{"SmoothQuadratic",
                 "<path d='M0 0 Q10 10 20 0 T40 0'/>",
                 {"0,0>6.666666667,6.666666667 20,0<13.33333333,6.666666667>26.66666667,-6.666666667~ "
                  "40,0<33.33333333,-6.666666667"}},
        ReadCase{"RelativeQuadratics",
                 "<path d='M0 0 q10 10 20 0 t20 0'/>",
                 {"0,0>6.666666667,6.666666667 20,0<13.33333333,6.666666667>26.66666667,-6.666666667~ "
                  "40,0<33.33333333,-6.666666667"}},
        ReadCase{"TwoSubpaths", "<path d='M0 0 L10 0 Z M20 20 L30 20'/>", {"0,0 10,0 z", "20,20 30,20"}},
        ReadCase{
            "DrawingOnAfterClose", "<path d='M0 0 L10 0 L10 10 Z l0 5'/>", {"0,0 10,0 10,10 z", "0,0 0,5"}},
        ReadCase{"ClosingSideDrawnOut", "<path d='M0 0 L10 0 L10 10 L0 0 Z'/>", {"0,0 10,0 10,10 z"}},
        ReadCase{"CurvedClosingSide", "<path d='M0 0 L10 0 C10 10 0 10 0 0 Z'/>", {"0,0<0,10 10,0>10,10 z"}},
        ReadCase{"MoveOnly", "<path d='M3 4'/>", {"3,4"}}, ReadCase{"NoData", "<path/>", {}}));

// Rect x=1 y=2 width=10 height=5 gives the closed corners 1,2 11,2 11,7 1,7; a rect of zero width
// makes no art at all.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Reads,
    ::testing::Values(ReadCase{"Rect", "<rect x='1' y='2' width='10' height='5'/>", {"1,2 11,2 11,7 1,7 z"}},
                      ReadCase{"Line", "<line x1='1' y1='2' x2='30' y2='4'/>", {"1,2 30,4"}},
                      ReadCase{"Polyline", "<polyline points='0,0 10,0 10,10'/>", {"0,0 10,0 10,10"}},
                      ReadCase{"Polygon", "<polygon points='0,0 10,0 10,10'/>", {"0,0 10,0 10,10 z"}},
                      ReadCase{"ZeroSizedRectIsNotDrawn", "<rect width='0' height='5'/>", {}}));

// NestedGroups applies the inner scale first: 1,1 doubles to 2,2 and then moves by 100 to 102,2;
// SeveralInOneAttribute likewise scales 1,1 to 2,3 before translating it to 12,3.
INSTANTIATE_TEST_SUITE_P(
    Transforms, Reads,
    ::testing::Values(
        ReadCase{"Translate", "<path transform='translate(5 6)' d='M0 0 L10 0'/>", {"5,6 15,6"}},
        ReadCase{"NestedGroups",
                 "<g transform='translate(100 0)'><g transform='scale(2)'><path d='M1 1 L2 1'/></g></g>",
                 {"102,2 104,2"}},
        ReadCase{
            "RotateAboutAPoint", "<path transform='rotate(90 10 10)' d='M10 0 L20 10'/>", {"20,10 10,20"}},
        ReadCase{"Matrix", "<g transform='matrix(0 1 -1 0 0 0)'><path d='M10 0 L10 5'/></g>", {"0,10 -5,10"}},
        ReadCase{"SeveralInOneAttribute",
                 "<path transform='translate(10 0) scale(2 3)' d='M1 1 L2 2'/>",
                 {"12,3 14,6"}},
        ReadCase{"InsideALink",
                 "<a href='#x'><path transform='translate(1 1)' d='M0 0 L1 0'/></a>",
                 {"1,1 2,1"}}));

// Shapes under defs, symbol and clipPath make no art, and elements or attributes of other
// namespaces are skipped while the path beside them is read.
INSTANTIATE_TEST_SUITE_P(
    NotArt, Reads,
    ::testing::Values(
        ReadCase{"Definitions", "<defs><path d='M0 0 L1 1'/></defs><path d='M0 0 L2 0'/>", {"0,0 2,0"}},
        ReadCase{"Symbols", "<symbol id='s'><path d='M0 0 L1 1'/></symbol>", {}},
        ReadCase{"ClipPaths", "<clipPath id='c'><rect width='5' height='5'/></clipPath>", {}},
        ReadCase{"ForeignElementsAndAttributes",
                 "<foo:bar xmlns:foo='urn:x'/><unknown/><path data-x='1' foo:y='2' xmlns:foo='urn:x' "
                 "d='M0 0 L1 0'/>",
                 {"0,0 1,0"}}));

// MeetCentres: a 10×10 viewBox in a 40×20 viewport scales by the smaller ratio, 2, and the 20-wide
// result is centred 10 from the left, so 0,0–10,10 becomes 10,0–30,20; with none each axis scales
// alone, by 4 and 2; slice takes the larger ratio, 4.
INSTANTIATE_TEST_SUITE_P(
    NestedViewports, Reads,
    ::testing::Values(
        ReadCase{"PlacedAtItsCorner", "<svg x='5' y='6'><path d='M0 0 L1 1'/></svg>", {"5,6 6,7"}},
        ReadCase{"ViewBoxScales",
                 "<svg x='10' width='20' height='20' viewBox='0 0 10 10'><path d='M0 0 L10 0'/></svg>",
                 {"10,0 30,0"}},
        ReadCase{"ViewBoxOrigin",
                 "<svg width='10' height='10' viewBox='5 5 10 10'><path d='M5 5 L15 5'/></svg>",
                 {"0,0 10,0"}},
        ReadCase{"MeetCentres",
                 "<svg width='40' height='20' viewBox='0 0 10 10'><path d='M0 0 L10 10'/></svg>",
                 {"10,0 30,20"}},
        ReadCase{"NoneStretches",
                 "<svg width='40' height='20' viewBox='0 0 10 10' preserveAspectRatio='none'>"
                 "<path d='M0 0 L10 10'/></svg>",
                 {"0,0 40,20"}},
        ReadCase{"SliceFromTheCorner",
                 "<svg width='40' height='20' viewBox='0 0 10 10' preserveAspectRatio='xMinYMin slice'>"
                 "<path d='M0 0 L10 10'/></svg>",
                 {"0,0 40,40"}},
        ReadCase{"PercentagesOfItsViewBox",
                 "<svg width='20' height='10' viewBox='0 0 200 100'><rect width='50%' height='50%'/></svg>",
                 {"0,0 10,0 10,5 0,5 z"}},
        ReadCase{
            "NestedInATransformedGroup",
            "<g transform='translate(100 0)'><svg x='1'><svg y='2'><path d='M0 0 L1 0'/></svg></svg></g>",
            {"101,2 102,2"}},
        ReadCase{
            "ClippingPlaysNoPart", "<svg width='1' height='1'><path d='M0 0 L10 0'/></svg>", {"0,0 10,0"}}));

// A quarter circle of radius 10 becomes one cubic whose handles lie 10 × 0.5522847498 along the
// tangents; an arc with a zero radius becomes a straight line, and one ending where it starts is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Arcs, Reads,
    ::testing::Values(
        ReadCase{"ZeroRadiiAreALine", "<path d='M 0 0 A 0 0 0 0 1 50 1 L 51 50'/>", {"0,0 50,1 51,50"}},
        ReadCase{"ZeroRxIsALine", "<path d='M 0 0 A 0 10 0 0 1 50 1'/>", {"0,0 50,1"}},
        ReadCase{"ZeroRyIsALine", "<path d='M 0 0 A 10 0 0 0 1 50 1'/>", {"0,0 50,1"}},
        ReadCase{"RelativeZeroRadius", "<path d='m 10 10 a 0 0 0 0 1 5 0'/>", {"10,10 15,10"}},
        ReadCase{"EndingWhereItStartsIsLeftOut", "<path d='M 0 0 A 10 10 0 0 1 0 0 L 5 5'/>", {"0,0 5,5"}},
        ReadCase{"OnlyAnArcBackToTheStart", "<path d='M 0 0 A 10 10 0 0 1 0 0'/>", {"0,0"}},
        ReadCase{"AfterACloseFromTheStart", "<path d='M 0 0 L 5 0 Z A 10 10 0 0 1 0 0'/>", {"0,0 5,0 z"}},
        ReadCase{"AQuarterIsOneCubic",
                 "<path d='M 10 0 A 10 10 0 0 1 0 10'/>",
                 {"10,0>10,5.522847498 0,10<5.522847498,10"}}));

// Each anchor must lie on the expected circle within 1e-9, and the curve half way along must reach
// the far side, which tells the two sweep flags apart.
TEST_F(SvgDrawing, ArcsBecomeCubicsOnTheirCircle)
{
    struct Case
    {
        const char* d;
        double cx, cy, r;
        double farY; // the y the arc reaches half way
    } cases[] = {
        {"M0 0 A10 10 0 0 1 20 0", 10, 0, 10, -10},
        {"M0 0 A10 10 0 0 0 20 0", 10, 0, 10, 10},
        {"M0 0 a10 10 0 0 1 20 0", 10, 0, 10, -10},
        {"M0 0 A10 10 0 1 1 0 20", 0, 10, 10, 0},
        {"M0 0 A5 5 0 0 1 20 0", 10, 0, 10, -10}, // too small a radius is scaled up
        // Negative radii count as positive.
        {"M0 0 A-10 -10 0 0 1 20 0", 10, 0, 10, -10},
        {"M0 0 A-10 10 0 0 0 20 0", 10, 0, 10, 10},
        // Radii whose squares underflow are scaled up all the same.
        {"M0 0 A1e-300 1e-300 0 0 1 10 0", 5, 0, 5, -5},
        {"M0 0 A1e-160 1e-160 0 0 1 10 0", 5, 0, 5, -5},
        {"M0 0 A5e-324 5e-324 0 0 1 10 0", 5, 0, 5, -5},
        {"M0 0 A1e-300 -1e-300 0 0 0 10 0", 5, 0, 5, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.d);
        open(svg(std::string("<path d='") + c.d + "'/>"));
        ASSERT_EQ(arts().size(), 1u);
        const auto& s = arts()[0].segments;
        // The arc runs between two distinct points, so at least its two ends are anchors.
        ASSERT_GE(s.size(), 2u) << dump();
        for (const auto& seg : s)
        {
            EXPECT_NEAR(std::hypot(seg.p.x - c.cx, seg.p.y - c.cy), c.r, 1e-9) << dump();
        }
        // The curve half way along passes the far side of the circle.
        const size_t mid = s.size() / 2;
        const auto& a = s[mid - 1];
        const auto& b = s[mid];
        // With an odd number of anchors the middle one is the halfway point; with an even number,
        // the middle cubic's point at t = 1/2 is (P0 + 3·P1 + 3·P2 + P3) / 8, of which only y is
        // taken.
        const double y = s.size() % 2 == 1 ? s[mid].p.y : (a.p.y + 3 * a.out.y + 3 * b.in.y + b.p.y) / 8;
        // In the first case the centre is (10, 0) and farY is −10, so the arc must pass y = −10
        // within 0.01.
        EXPECT_NEAR(y, c.cy + c.farY, 1e-2) << dump();
    }
}

TEST_F(SvgDrawing, CirclesAndEllipsesAreClosedCurvesAroundTheirCentre)
{
    // A circle and an ellipse with equal radii should both give a closed path of at least four
    // anchors, each 5 from (10, 20) and each with a handle off its anchor.
    for (const char* body : {"<circle cx='10' cy='20' r='5'/>", "<ellipse cx='10' cy='20' rx='5' ry='5'/>"})
    {
        SCOPED_TRACE(body);
        open(svg(body));
        ASSERT_EQ(arts().size(), 1u);
        const HostArt& art = arts()[0];
        EXPECT_TRUE(art.closed);
        ASSERT_GE(art.segments.size(), 4u);
        for (const auto& seg : art.segments)
        {
            EXPECT_NEAR(std::hypot(seg.p.x - 10, seg.p.y - 20), 5, 1e-9) << dump();
            EXPECT_TRUE(seg.in.x != seg.p.x || seg.in.y != seg.p.y) << "every anchor has handles\n" << dump();
        }
    }
}

// Whatever the path data, reading it makes no more anchors than it has bytes: memory grows with the
// file, never without bound (an arc with a zero radius once made anchors until memory ran out).
TEST_F(SvgDrawing, NoPathDataMakesMoreAnchorsThanItHasBytes)
{
    // Each case repeats its piece 2000 times, so d runs to thousands of bytes, and the number of
    // anchors read must not exceed that byte count.
    const struct
    {
        const char* name;
        const char* start;
        const char* repeated; // many times over
        const char* notice;   // null when the path is read
    } cases[] = {
        {"ZeroRadii", "M0 0", " A0 0 0 0 1 1 1", nullptr},
        {"ZeroRadiusRepeatedImplicitly", "M0 0 A", " 0 10 0 0 1 1 1", nullptr},
        {"BackToTheStart", "M0 0 A", " 10 10 0 0 1 0 0", nullptr},
        {"WholeTurnsPacked", "M0 0 a", " 1 1 0 1 1 0 1 1 1 0 1 1 0 -1", nullptr},
        {"FlagsWithoutSpaces", "M0 0 a", " 1 1 0 111 1", nullptr},
        {"TinySteps", "M0 0 h", ".1", nullptr},
        {"MovesOnly", "", "m0 0", nullptr},
        {"ClosesOnly", "M0 0", "z", nullptr},
        {"HugeRadii", "M0 0", " A1e308 1e308 0 1 1 1 1", nullptr},
        {"RadiiOfNoCommonScale", "M0 0", " A1e308 1e-308 0 1 1 1 1", "an arc out of range; left as it is"},
        {"HugeRotation", "M0 0", " A5 3 1e300 1 0 1 1", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string d = c.start;
        for (int i = 0; i < 2000; ++i)
        {
            d += c.repeated;
        }
        Drawing& drawing = open(svg("<path id='p' d='" + d + "'/>"));
        size_t anchors = 0;
        // Anchors are counted over the drawing's own shapes and their subpaths rather than over
        // the placed host art.
        for (const auto& shape : drawing.shapes())
        {
            for (const auto& subpath : shape.subpaths)
            {
                anchors += subpath.segments.size();
            }
        }
        EXPECT_LE(anchors, d.size());
        if (c.notice == nullptr)
        {
            // Where no notice is expected the path must be read as one shape; the notices are
            // printed otherwise.
            EXPECT_EQ(drawing.shapes().size(), 1u) << testing::PrintToString(drawing.notices());
        }
        else
        {
            // Radii of 1e308 and 1e-308 have no common scale, and the path is expected to be
            // refused with that single notice naming it by id.
            EXPECT_EQ(drawing.notices(), std::vector<std::string>{std::string("path \"p\": ") + c.notice});
        }
    }
}

// ---- switch, definitions and a root without its namespace -----------------------------------------

struct ChoiceCase
{
    const char* name;
    const char* body;
    std::vector<const char*> paths; // one per art, in the path text of the test builder
    // Shapes under definition elements, counted but not drawn; in EachKindOfDefinition there are
    // seven, two under defs and one each under symbol, clipPath, mask, pattern and marker.
    size_t inDefinitions;
    // Shapes inside switch children that were not drawn; in FirstChildWhoseConditionsHold the
    // fourth of five paths is drawn and the other four count.
    size_t notChosen;
};

std::ostream& operator<<(std::ostream& out, const ChoiceCase& c)
{
    return out << c.name;
}

class DrawsWhatSvgDraws : public SvgDrawing, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(DrawsWhatSvgDraws, AndCountsTheShapesLeft)
{
    Drawing& drawing = open(svg(GetParam().body));
    ASSERT_EQ(arts().size(), GetParam().paths.size()) << dump();
    for (size_t i = 0; i < arts().size(); ++i)
    {
        SCOPED_TRACE("art " + std::to_string(i));
        // These expectations are exact numbers, so the tolerance is tight.
        EXPECT_TRUE(pathIs(arts()[i], GetParam().paths[i], 1e-9));
    }
    EXPECT_EQ(drawing.shapesInDefinitions(), GetParam().inDefinitions);
    EXPECT_EQ(drawing.shapesNotChosen(), GetParam().notChosen);
    // A switch or a definition is nothing to report, so no notice is expected in any of these
    // cases.
    EXPECT_TRUE(drawing.notices().empty()) << testing::PrintToString(drawing.notices());
}

// NestedSwitches draws the inner switch's second path; the inner first path and the outer third
// path are not chosen, 2 in all; RequiredFeaturesAreNotConsulted draws the first path even though
// it names a feature.
INSTANTIATE_TEST_SUITE_P(
    Switch, DrawsWhatSvgDraws,
    ::testing::Values(
        ChoiceCase{
            "PrivateDataBesideTheArt",
            "<switch><foreignObject requiredExtensions='http://ns.example.com/Private/1.0/' width='1' "
            "height='1'><p:data xmlns:p='urn:private'/></foreignObject>"
            "<g transform='translate(5 0)'><path d='M0 0 L1 0'/><rect width='1' height='1'/></g></switch>",
            {"5,0 6,0", "5,0 6,0 6,1 5,1 z"},
            0,
            0},
        ChoiceCase{
            "FirstChildWhoseConditionsHold",
            "<switch><path requiredExtensions='' d='M1 0 L1 1'/><path systemLanguage='x-none' d='M2 0 L2 1'/>"
            "<path systemLanguage='' d='M3 0 L3 1'/><path d='M4 0 L4 1'/><path d='M5 0 L5 1'/></switch>",
            {"4,0 4,1"},
            0,
            4},
        ChoiceCase{"RequiredFeaturesAreNotConsulted",
                   "<switch><path requiredFeatures='http://www.w3.org/TR/SVG11/feature#Shape' d='M1 0 L1 1'/>"
                   "<path d='M2 0 L2 1'/></switch>",
                   {"1,0 1,1"},
                   0,
                   1},
        ChoiceCase{"TitlesAndOtherNamespacesAreNeverChosen",
                   "<switch><title>Plan</title><x:shape xmlns:x='urn:x'/><path d='M1 0 L1 1'/></switch>",
                   {"1,0 1,1"},
                   0,
                   0},
        ChoiceCase{"NoChildHolds",
                   "<switch><g requiredExtensions='urn:x'><path d='M1 0 L1 1'/><circle r='1'/></g></switch>"
                   "<path d='M2 0 L2 1'/>",
                   {"2,0 2,1"},
                   0,
                   2},
        ChoiceCase{"TheSwitchsTransform",
                   "<switch transform='scale(2)'><path d='M1 0 L1 1'/></switch>",
                   {"2,0 2,2"},
                   0,
                   0},
        ChoiceCase{
            "NestedSwitches",
            "<switch><switch><path requiredExtensions='urn:x' d='M1 0 L1 1'/><path d='M2 0 L2 1'/></switch>"
            "<path d='M3 0 L3 1'/></switch>",
            {"2,0 2,1"},
            0,
            2}));

// InASwitchsOtherChildCountedOnce: the defs path inside the switch's unchosen child counts once,
// as not chosen, and not also as a definition.
INSTANTIATE_TEST_SUITE_P(
    Definitions, DrawsWhatSvgDraws,
    ::testing::Values(
        ChoiceCase{"EachKindOfDefinition",
                   "<defs><path d='M0 0 L1 1'/><g><rect width='1' height='1'/></g></defs>"
                   "<symbol id='s'><circle r='1'/></symbol><clipPath id='c'><rect width='5' "
                   "height='5'/></clipPath><mask id='m'><ellipse rx='1' ry='2'/></mask>"
                   "<pattern id='p'><line x2='1'/></pattern><marker id='k'><polygon points='0,0 "
                   "1,1'/></marker><path d='M0 0 L2 0'/>",
                   {"0,0 2,0"},
                   7,
                   0},
        ChoiceCase{"InsideAGroup",
                   "<g><defs><path d='M0 0 L1 1'/></defs><path d='M0 0 L2 0'/></g>",
                   {"0,0 2,0"},
                   1,
                   0},
        ChoiceCase{"InASwitchsOtherChildCountedOnce",
                   "<switch><g><path d='M0 0 L2 0'/></g><g><defs><path d='M0 0 L1 1'/></defs></g>"
                   "</switch>",
                   {"0,0 2,0"},
                   0,
                   1}));

// A root without the SVG namespace is still read: translate(1 0) moves the path to 1,0–2,0, the
// switch draws the rect since its first child needs an extension, and the defs path and the
// unchosen path count once each.
TEST_F(SvgDrawing, AnSvgRootInNoNamespaceIsReadAsSvgWithANotice)
{
    const std::string text =
        "<svg width=\"10\"><g transform=\"translate(1 0)\"><path d=\"M0 0 L1 0\"/></g>"
        "<switch><path requiredExtensions=\"urn:x\" d=\"M0 0 L1 1\"/>"
        "<rect width=\"1\" height=\"2\"/></switch><defs><path d=\"M0 0 L1 1\"/></defs></svg>\n";
    Drawing& drawing = open(text);
    EXPECT_EQ(drawing.notices(),
              std::vector<std::string>{"the svg root names no namespace "
                                       "(xmlns=\"http://www.w3.org/2000/svg\" is missing); read as SVG"});
    ASSERT_EQ(arts().size(), 2u) << dump();
    EXPECT_TRUE(pathIs(arts()[0], "1,0 2,0"));
    EXPECT_TRUE(pathIs(arts()[1], "0,0 1,0 1,2 0,2 z"));
    EXPECT_EQ(drawing.shapesInDefinitions(), 1u);
    EXPECT_EQ(drawing.shapesNotChosen(), 1u);
    // Read as SVG, written as it came: no namespace is added.
    EXPECT_EQ(saveAndReopen(), text);
}

// ---- one element in error ------------------------------------------------------------------------

struct BadElementCase
{
    const char* name;
    const char* element; // written as libxml2 writes it back
    const char* notice;
};

std::ostream& operator<<(std::ostream& out, const BadElementCase& c)
{
    return out << c.name;
}

class LeavesABadElementAlone : public SvgDrawing, public ::testing::WithParamInterface<BadElementCase>
{
};

// The element is named in a notice and written back exactly as it was; the rest is squared.
TEST_P(LeavesABadElementAlone, AndSquaresTheRest)
{
    // The bad element comes first and a plain path named fine follows, so both the notice and the
    // squaring of the rest can be checked.
    Drawing& drawing = open(svg(std::string(GetParam().element) + "<path id=\"fine\" d=\"M0 0 L10 1\"/>"));
    EXPECT_EQ(drawing.notices(), std::vector<std::string>{GetParam().notice});
    ASSERT_EQ(arts().size(), 1u) << dump();
    EXPECT_TRUE(pathIs(arts()[0], "0,0 10,1"));
    // Squaring M0 0 L10 1 puts both anchors at their mean height, 0.5, and the save writes it as M
    // 0 0.5 H 10.
    squaring::squareSelectedPaths(VerticalAndHorizontal);
    const std::string saved = drawing.text();
    // The bad element's text must appear byte for byte in the save, as libxml2 writes it back.
    EXPECT_NE(saved.find(GetParam().element), std::string::npos) << saved;
    EXPECT_NE(saved.find("<path id=\"fine\" d=\"M 0 0.5 H 10\""), std::string::npos) << saved;
}

// Numbers that read as NaN or infinity, or overflow to infinity like 1e400, make the whole d
// unreadable; without an id the notice names the path by its line.
INSTANTIATE_TEST_SUITE_P(
    PathData, LeavesABadElementAlone,
    ::testing::Values(
        BadElementCase{"NotANumber", "<path id=\"bad\" d=\"M0 0 L NaN 1\"/>",
                       "path \"bad\": its d cannot be read: \"M0 0 L NaN 1\"; left as it is"},
        BadElementCase{"Infinity", "<path id=\"bad\" d=\"M0 0 L inf 1\"/>",
                       "path \"bad\": its d cannot be read: \"M0 0 L inf 1\"; left as it is"},
        BadElementCase{"Overflowing", "<path id=\"bad\" d=\"M0 0 L1e400 1\"/>",
                       "path \"bad\": its d cannot be read: \"M0 0 L1e400 1\"; left as it is"},
        BadElementCase{"CommandWithoutItsNumbers", "<path id=\"bad\" d=\"M0 0 L10 0 L\"/>",
                       "path \"bad\": its d cannot be read: \"M0 0 L10 0 L\"; left as it is"},
        BadElementCase{"UnknownCommand", "<path d=\"M0 0 L1 1 X\"/>",
                       "path on line 1: its d cannot be read: \"M0 0 L1 1 X\"; left as it is"},
        BadElementCase{"OutOfRangeAfterItsTransform",
                       "<path id=\"bad\" transform=\"scale(10)\" d=\"M0 0 L1e308 1\"/>",
                       "path \"bad\": a coordinate out of range after its transform; left as it is"},
        BadElementCase{
            "BeyondTheCanvas", "<path id=\"bad\" d=\"M0 0 L200000 1\"/>",
            "path \"bad\": a coordinate beyond the host's canvas (163830 points from the origin); left "
            "as it is"}));

// A product of two scales of 1e300 overflows though each reads; a skew by 90 or −270 degrees has
// an infinite tangent; a group's bad transform leaves its content alone too, since only the fine
// path becomes art.
INSTANTIATE_TEST_SUITE_P(
    Transforms, LeavesABadElementAlone,
    ::testing::Values(
        BadElementCase{
            "MatrixOfNotANumber", "<path id=\"bad\" transform=\"matrix(NaN 0 0 1 0 0)\" d=\"M0 0 L1 1\"/>",
            "path \"bad\": its transform cannot be read: \"matrix(NaN 0 0 1 0 0)\"; left as it is"},
        BadElementCase{"UnknownFunction", "<path id=\"bad\" transform=\"garbage(1)\" d=\"M0 0 L1 1\"/>",
                       "path \"bad\": its transform cannot be read: \"garbage(1)\"; left as it is"},
        BadElementCase{
            "OverflowingTranslation",
            "<path id=\"bad\" transform=\"matrix(1 0 0 1 1e400 0)\" d=\"M0 0 L1 1\"/>",
            "path \"bad\": its transform cannot be read: \"matrix(1 0 0 1 1e400 0)\"; left as it is"},
        BadElementCase{"OverflowingProduct",
                       "<path id=\"bad\" transform=\"scale(1e300) scale(1e300)\" d=\"M0 0 L1 1\"/>",
                       "path \"bad\": its transform is out of range; left as it is"},
        BadElementCase{"SkewByARightAngle", "<path id=\"bad\" transform=\"skewX(90)\" d=\"M0 0 L1 0\"/>",
                       "path \"bad\": its transform skews by a right angle; left as it is"},
        BadElementCase{"SkewYByThreeRightAngles",
                       "<path id=\"bad\" transform=\"skewY(-270)\" d=\"M0 0 L1 0\"/>",
                       "path \"bad\": its transform skews by a right angle; left as it is"},
        BadElementCase{"GroupWithItsContent",
                       "<g id=\"bad\" transform=\"garbage(1)\"><path d=\"M0 0 L1 1\"/><rect width=\"1\" "
                       "height=\"1\"/></g>",
                       "g \"bad\": its transform cannot be read: \"garbage(1)\"; left as it is"}));

// Negative sizes or radii and unreadable lengths or viewBoxes are reported on the element and
// leave it as written; a nested svg with a bad viewport keeps its path out of the art too.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LeavesABadElementAlone,
    ::testing::Values(BadElementCase{"RectWithANegativeRx",
                                     "<rect id=\"bad\" width=\"10\" height=\"5\" rx=\"-1\"/>",
                                     "rect \"bad\": a negative rx; left as it is"},
                      BadElementCase{"EllipseWithANegativeRy", "<ellipse id=\"bad\" rx=\"1\" ry=\"-2\"/>",
                                     "ellipse \"bad\": a negative ry; left as it is"},
                      BadElementCase{"NegativeWidth", "<rect id=\"bad\" width=\"-1\" height=\"1\"/>",
                                     "rect \"bad\": a negative width; left as it is"},
                      BadElementCase{"UnreadableLength", "<circle id=\"bad\" r=\"big\"/>",
                                     "circle \"bad\": its r cannot be read: \"big\"; left as it is"},
                      BadElementCase{"ViewportOfNegativeWidth",
                                     "<svg id=\"bad\" width=\"-1\"><path d=\"M0 0 L1 1\"/></svg>",
                                     "svg \"bad\": a negative width; left as it is"},
                      BadElementCase{"UnreadableViewBox",
                                     "<svg id=\"bad\" viewBox=\"0 0 x\"><path d=\"M0 0 L1 1\"/></svg>",
                                     "svg \"bad\": its viewBox cannot be read: \"0 0 x\"; left as it is"}));

// An unreadable data-kestrin, or one listing two entries for the path's single subpath, leaves the
// path alone like any other error.
INSTANTIATE_TEST_SUITE_P(
    ArtData, LeavesABadElementAlone,
    ::testing::Values(BadElementCase{"NotJson",
                                     "<path id=\"junk\" data-kestrin=\"not json\" d=\"M 0 0 L 10 1\"/>",
                                     "path \"junk\": its data-kestrin cannot be read; left as it is"},
                      BadElementCase{"MoreEntriesThanSubpaths",
                                     "<path id=\"junk\" data-kestrin=\"[{}, {}]\" d=\"M 0 0 L 10 1\"/>",
                                     "path \"junk\": its data-kestrin cannot be read; left as it is"}));

TEST_F(SvgDrawing, NoticesComeInFileOrder)
{
    // Four elements in error, one of each kind, lie around one good path; the notices must follow
    // document order, and only the good path becomes art.
    Drawing& drawing =
        open(svg("<path id='a' d='M0 0 L'/><path d='M0 0 L1 0'/><svg id='b' width='0'/>"
                 "<path id='c' transform='scale(0)' d='M0 0 L1 0'/><g id='d' transform='x'/>"));
    EXPECT_EQ(drawing.notices(), (std::vector<std::string>{
                                     "path \"a\": its d cannot be read: \"M0 0 L\"; left as it is",
                                     "svg \"b\": a viewport of no size; left as it is",
                                     "path \"c\": its transform cannot be inverted; left as it is",
                                     "g \"d\": its transform cannot be read: \"x\"; left as it is",
                                 }));
    EXPECT_EQ(arts().size(), 1u);
}

// ---- attributes an element does not take ---------------------------------------------------------

struct MisplacedCase
{
    const char* name;
    const char* text;
    const char* kept; // as it stands in the file, and in the saved file
};

std::ostream& operator<<(std::ostream& out, const MisplacedCase& c)
{
    return out << c.name;
}

class PassesOver : public SvgDrawing, public ::testing::WithParamInterface<MisplacedCase>
{
};

// SVG ignores an attribute its element does not take: the drawing is read and squared, and the
// attribute saved as it was.
TEST_P(PassesOver, AnAttributeItsElementDoesNotTake)
{
    // The last art is checked because in OnARect the rect comes first and becomes art as well.
    Drawing& drawing = open(GetParam().text);
    EXPECT_TRUE(drawing.notices().empty()) << testing::PrintToString(drawing.notices());
    ASSERT_FALSE(arts().empty()) << dump();
    EXPECT_TRUE(pathIs(arts()[arts().size() - 1], "0,0 10,1"));
    squaring::squareSelectedPaths(VerticalAndHorizontal);
    const std::string saved = drawing.text();
    EXPECT_NE(saved.find(GetParam().kept), std::string::npos) << saved;
    // The path squares as in the bad element cases, to M 0 0.5 H 10, while the attributes it does
    // not take stay in the text.
    EXPECT_NE(saved.find("d=\"M 0 0.5 H 10\""), std::string::npos) << saved;
}

// Attributes such as x, width, r or points mean nothing on a path or group; on a rect, d, r and cx
// are likewise passed over while its own width and height are read.
INSTANTIATE_TEST_SUITE_P(
    Misplaced, PassesOver,
    ::testing::Values(
        MisplacedCase{"TitleOnAPath",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L 10 1\" "
                      "title=\"x\"/></svg>",
                      "title=\"x\""},
        MisplacedCase{
            "ShapeAttributesOnAPath",
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><path x=\"1\" y=\"2\" width=\"3\" height=\"4\" "
            "r=\"5\" cx=\"6\" points=\"0,0\" type=\"t\" href=\"#h\" d=\"M0 0 L 10 1\"/></svg>",
            "x=\"1\" y=\"2\" width=\"3\" height=\"4\" r=\"5\" cx=\"6\" points=\"0,0\" type=\"t\" "
            "href=\"#h\""},
        MisplacedCase{"OnAGroup",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\"><g x=\"1\" width=\"3\" r=\"2\" "
                      "d=\"M 9 9\" points=\"1,1\" href=\"#h\"><path d=\"M0 0 L 10 1\"/></g></svg>",
                      "<g x=\"1\" width=\"3\" r=\"2\" d=\"M 9 9\" points=\"1,1\" href=\"#h\">"},
        MisplacedCase{"OnARect",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect d=\"M 5 5 L 9 9\" r=\"1\" cx=\"2\" "
                      "points=\"1,1\" href=\"#h\" type=\"t\" width=\"3\" height=\"1\"/>"
                      "<path d=\"M0 0 L 10 1\"/></svg>",
                      "<rect d=\"M 5 5 L 9 9\" r=\"1\" cx=\"2\" points=\"1,1\" href=\"#h\" type=\"t\" "
                      "width=\"3\" height=\"1\""},
        MisplacedCase{"OnTheRoot",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" r=\"2\" d=\"M 1 1\" points=\"1,1\" "
                      "type=\"t\" href=\"#h\" cx=\"3\"><path d=\"M0 0 L 10 1\"/></svg>",
                      "r=\"2\" d=\"M 1 1\" points=\"1,1\" type=\"t\" href=\"#h\" cx=\"3\""},
        // The root's own viewport places the drawing in a window: whatever it holds is passed over.
        MisplacedCase{"UnreadableViewportOnTheRoot",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"none\" width=\"wide\" "
                      "x=\"-\"><path d=\"M0 0 L 10 1\"/></svg>",
                      "viewBox=\"none\" width=\"wide\" x=\"-\""}));

// ---- numbers ------------------------------------------------------------------------------------

bool sameBits(double a, double b)
{
    // Comparing the bits tells −0 from +0, which == would call equal.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Each number, wherever it stands, reads as std::from_chars reads it: the double nearest its text.
TEST_F(SvgDrawing, EveryNumberReadsAsTheDoubleNearestItsText)
{
    // The list covers rounding at exact halfway points, the subnormal range and both its ends,
    // 1e-400 below it, negative zeros, the largest finite doubles, more digits than a double
    // holds, and forms without a leading digit.
    const char* numbers[] = {"5.042533164068331e-09",
                             "623.4894527975051",
                             "0.9763120008304985",
                             "0.1",
                             "-2.5e-7",
                             "9007199254740993", // halfway: to the even neighbour
                             "1.00000000000000011102230246251565404236316680908203125", // halfway: down to 1
                             "1.00000000000000011102230246251565404236316680908203126", // past halfway: up
                             "2.2250738585072011e-308",
                             "2.2250738585072012e-308", // the largest subnormal, the smallest normal
                             "4.9406564584124654e-324",
                             "2.4703282292062328e-324", // the smallest subnormal, rounded up to it
                             "1e-400",
                             "-0",
                             "-0.0e5",
                             "1.7976931348623157e308",
                             "-1.7976931348623157e308",
                             "123456789012345678901234567890",
                             "0.00000000000000000000000000000123456789012345678901",
                             "7e3",
                             ".5E+2"};
    struct Place
    {
        const char* before;
        const char* after;
        bool inTransform; // the map's translation; otherwise the first anchor's x
    } places[] = {{"<path d='M", " 0 L 1 1'/>", false},
                  {"<path d='M0 0 L", " 1'/>", false},
                  {"<rect width='1' height='1' x='", "'/>", false},
                  {"<polyline points='", ",0 1,1'/>", false},
                  {"<path transform='translate(", " 0)' d='M0 0 L1 1'/>", true},
                  {"<svg x='", "'><path d='M0 0 L1 1'/></svg>", true}};
    for (const Place& place : places)
    {
        for (const char* number : numbers)
        {
            const std::string text = std::string(place.before) + number + place.after;
            SCOPED_TRACE(text);
            double want = 0.0;
            const std::string_view n(number);
            // std::from_chars does not accept a leading plus sign, so one would be skipped before
            // asking it for the expected double.
            std::from_chars(n.data() + (n[0] == '+' ? 1 : 0), n.data() + n.size(), want);
            Drawing& drawing = open(svg(text));
            // Every place must give exactly one shape; otherwise the notices explain which number
            // was refused.
            ASSERT_EQ(drawing.shapes().size(), 1u) << testing::PrintToString(drawing.notices());
            const auto& shape = drawing.shapes()[0];
            if (place.inTransform)
            {
                // Added to the identity's zero: equal, though a negative zero comes out positive.
                EXPECT_EQ(shape.toDocument.e, want);
                continue;
            }
            // A number placed after " L" is the second anchor's x; in every other place it is the
            // first anchor's.
            const size_t anchor = std::string(place.before).find(" L") != std::string::npos ? 1 : 0;
            ASSERT_GT(shape.subpaths.at(0).segments.size(), anchor);
            const double got = shape.subpaths[0].segments[anchor].p.x;
            // Exact bits: 9007199254740993 must read as 9007199254740992, its even neighbour, and
            // -0 must stay negative.
            EXPECT_TRUE(sameBits(got, want)) << std::setprecision(17) << got << " != " << want;
        }
    }
}

// Handles collapsed, every anchor keeps its very double, and is written as it was read.
TEST_F(SvgDrawing, CollapsingHandlesKeepsEveryAnchorBitForBit)
{
    // The cubic from 0,0 to 3,0 has handles off the axis; once they are collapsed the segment lies
    // along y = 0 and is written as H 3, while the other numbers keep their exact text.
    Drawing& drawing = open(svg("<path d=\"M 5.042533164068331e-09 0 C 1 1 2 1 3 0 L 623.4894527975051 "
                                "0.9763120008304985\"/>"));
    squaring::squareSelectedPaths(JustCollapseControlHandles);
    const std::string saved = drawing.text();
    EXPECT_NE(saved.find("d=\"M 5.042533164068331e-09 0 H 3 L 623.4894527975051 0.9763120008304985\""),
              std::string::npos)
        << saved;
}

// ---- writing back ---------------------------------------------------------------------------------

TEST_F(SvgDrawing, AnUnchangedDrawingIsSavedAsItWas)
{
    // An XML declaration, a comment, a foreign namespace attribute, indentation and an entity
    // reference in text must all survive a save when no art changed.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!-- made by hand -->\n"
                             "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:x=\"urn:x\" width=\"100\">\n"
                             "  <title>Plan</title>\n"
                             "  <g id=\"walls\" transform=\"rotate(3)\" x:note=\"kept\">\n"
                             "    <rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" style=\"fill: none\"/>\n"
                             "    <path d=\"M0 0 l 10 0\" class=\"a\"/>\n"
                             "  </g>\n"
                             "  <text x=\"1\">Kitchen &amp; hall</text>\n"
                             "</svg>\n";
    open(text);
    ASSERT_EQ(arts().size(), 2u);
    EXPECT_EQ(saveAndReopen(), text);
}

TEST_F(SvgDrawing, OnlyTheChangedElementGetsNewData)
{
    const std::string before = "<svg xmlns=\"http://www.w3.org/2000/svg\">"
                               "<path id=\"a\" d=\"M0 0 L10 0\"/><path id=\"b\" d=\"M0 5 L10 5\"/></svg>\n";
    open(before);
    // Only b's second anchor moves, to 10,7, with its handles; b's d is rewritten with spaces
    // between the tokens while a keeps its original text.
    arts()[1].segments[1].p = {10, 7};
    arts()[1].segments[1].in = arts()[1].segments[1].out = {10, 7};
    EXPECT_EQ(saveAndReopen(),
              "<svg xmlns=\"http://www.w3.org/2000/svg\">"
              "<path id=\"a\" d=\"M0 0 L10 0\"/><path id=\"b\" d=\"M 0 5 L 10 7\"/></svg>\n");
}

// A save measures a change against what it last wrote; until a save writes the art, against the art as
// read, which the drawing holds once rather than once more for each save to come.
TEST_F(SvgDrawing, ASaveMeasuresAgainstWhatItLastWroteAndHoldsTheGeometryReadOnce)
{
    // Each z ends a subpath and the next h starts another, so the path gives 100 arts.
    std::string data = "M0 0";
    for (int i = 0; i < 100; ++i)
    {
        data += "h1z";
    }
    Drawing& drawing = open(svg("<path d=\"" + data + "\"/>"));
    ASSERT_EQ(arts().size(), 100u);
    // The shape holds what was read; its placed art none until a save rewrites it.
    for (const Drawing::Placed& p : drawing.placed())
    {
        // rewritten stays null until a save has written that art's geometry.
        EXPECT_EQ(p.rewritten, nullptr);
    }

    auto secondAnchorOfTheFirstSubpath = [](const std::string& text)
    {
        std::string error;
        const std::unique_ptr<Drawing> read = Drawing::fromText(text, "saved.svg", error);
        EXPECT_TRUE(read) << error;
        // Reads saved text afresh and returns the second anchor of the first shape's first
        // subpath, or a zero point if the text cannot be read.
        return read ? read->shapes()[0].subpaths[0].segments[1].p : standin_api::DocPoint{};
    };
    HostArt& first = arts()[0];
    const standin_api::DocSegment asRead = first.segments[1];
    first.segments[1].p = first.segments[1].in = first.segments[1].out = {1, 3};
    // The anchor moved to 1,3 is written, since it differs from what was read.
    EXPECT_EQ(secondAnchorOfTheFirstSubpath(drawing.text()).y, 3);
    // Back to what was read: a change from what was written, so written too.
    first.segments[1] = asRead;
    // Put back as read, the anchor still differs from the 1,3 just written, so it is written
    // again; afterwards geometryChanged finds no change against that save.
    EXPECT_EQ(secondAnchorOfTheFirstSubpath(drawing.text()).y, 0);
    EXPECT_FALSE(Drawing::geometryChanged(drawing.placed()[0]));
}

// Art tagged alike holds what a save wrote of its tags once between them, and a later change to one
// art's tags is still measured against what was written.
TEST_F(SvgDrawing, ArtTaggedAlikeHoldsWhatWasWrittenOnce)
{
    // Four unit subpaths in one path give four arts, all tagged alike below.
    Drawing& drawing = open(svg("<path d=\"M0 0h1zh1zh1zh1z\"/>"));
    ASSERT_EQ(arts().size(), 4u);
    for (HostArt& art : arts())
    {
        art.tags["turn"] = {"string", "0.5"};
        art.dictionary["turn"] = "0.5";
    }
    const std::string saved = drawing.text();
    const Drawing::Placed& first = drawing.placed()[0];
    // After the first save both pointers are set, holding what it wrote of the shared tags and
    // dictionary.
    ASSERT_NE(first.tagsBefore, nullptr);
    ASSERT_NE(first.dictionaryBefore, nullptr);
    for (const Drawing::Placed& p : drawing.placed())
    {
        // All four arts share one before-tags object and one before-dictionary object by pointer,
        // a single copy rather than four.
        EXPECT_EQ(p.tagsBefore.get(), first.tagsBefore.get());
        EXPECT_EQ(p.dictionaryBefore.get(), first.dictionaryBefore.get());
    }
    // A second save with nothing changed gives the same text.
    EXPECT_EQ(drawing.text(), saved);

    // Changing only the third art's tag value makes the next save differ and carry 0.25.
    arts()[2].tags["turn"].value = "0.25";
    const std::string again = drawing.text();
    EXPECT_NE(again, saved);
    EXPECT_NE(again.find("0.25"), std::string::npos) << again;
}

// Where the text is kept, a save's new attributes are written into the text only, not also into the
// parsed tree, which is written only where the text cannot be kept.
TEST_F(SvgDrawing, TheTreeTakesASavesAttributesOnlyWhenItIsWritten)
{
    // A rect whose second anchor moves to 11,1 can no longer be a rect and is written as a path in
    // the text.
    Drawing& kept = open(svg("<rect id=\"r\" x=\"1\" width=\"10\" height=\"5\"/>"));
    ASSERT_EQ(arts().size(), 1u) << dump();
    arts()[0].segments[1].p = arts()[0].segments[1].in = arts()[0].segments[1].out = {11, 1};
    EXPECT_NE(kept.text().find("<path id=\"r\" d=\""), std::string::npos);
    const xmlNode* node = kept.shapes()[0].node;
    // The parsed node keeps its rect attributes and gains no d, since the text, not the tree, took
    // the edit.
    EXPECT_NE(xmlHasProp(node, reinterpret_cast<const xmlChar*>("width")), nullptr);
    EXPECT_EQ(xmlHasProp(node, reinterpret_cast<const xmlChar*>("d")), nullptr);

    // A redundant escape sequence does not convert back: the tree is written, with the save's edits.
    Drawing& written = open(
        std::string(
            "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"") +
        "><!-- \x1B(B\x1B(Bx --><rect id=\"r\" x=\"1\" width=\"10\" height=\"5\"/></svg>\n");
    // Here the tree must be written: the comment's two redundant escape sequences drop out,
    // leaving <!-- x -->, and the rect becomes a path whose d has L 11 1 where the side is no
    // longer horizontal.
    ASSERT_EQ(arts().size(), 1u) << dump();
    arts()[0].segments[1].p = arts()[0].segments[1].in = arts()[0].segments[1].out = {11, 1};
    EXPECT_EQ(
        written.text(),
        std::string(
            "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"") +
            "><!-- x --><path id=\"r\" d=\"M 1 0 L 11 1 V 5 H 1 Z\"/></svg>\n");
}

// ---- every byte outside the changed attributes is kept ------------------------------------------

// The text in another encoding (the tests' texts are UTF-8).
std::string encoded(const std::string& text, const char* encoding)
{
    // An empty encoding name means the text is already UTF-8 and is returned as it is.
    if (encoding[0] == '\0')
    {
        return text;
    }
    iconv_t cd = ::iconv_open(encoding, "UTF-8");
    // Four output bytes per input byte leave room for two-byte units and escape sequences; the
    // string is cut down to the bytes written afterwards.
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* at = out.data();
    size_t outLeft = out.size();
    // iconv returns (size_t)-1 on a conversion error, which fails the test naming the encoding.
    EXPECT_NE(::iconv(cd, &in, &inLeft, &at, &outLeft), static_cast<size_t>(-1)) << encoding;
    ::iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

struct KeptCase
{
    const char* name;
    const char* encoding; // of the file; empty: UTF-8
    const char* mark;     // the byte order mark before the text
    std::string before;   // with one path art, whose last anchor moves down by one
    std::string after;
    bool tagged = false; // the art also gets the plug-in's tag
};

std::ostream& operator<<(std::ostream& out, const KeptCase& c)
{
    return out << c.name;
}

class KeepsTheFilesBytes : public SvgDrawing, public ::testing::WithParamInterface<KeptCase>
{
};

TEST_P(KeepsTheFilesBytes, OutsideTheChangedAttributes)
{
    const KeptCase& c = GetParam();
    const std::string mark = c.mark;
    // The byte order mark is put before the converted text because iconv with an explicit UTF-16LE
    // or UTF-16BE writes none.
    open(mark + encoded(c.before, c.encoding));
    ASSERT_EQ(arts().size(), 1u);
    auto& last = arts()[0].segments.back();
    for (auto* p : {&last.p, &last.in, &last.out})
    {
        p->y += 1;
    }
    // Tagged cases also add a tag and a dictionary entry holding é, which the expected text writes
    // as a character reference and which must read back as UTF-8.
    if (c.tagged)
    {
        arts()[0].tags[kTag] = {"string", "0.00000000"};
        arts()[0].dictionary["note"] = "caf\xC3\xA9";
    }
    const double moved = last.p.y;
    const std::string saved = saveAndReopen();
    // The whole file is compared: everything but the changed d, and any added data-kestrin, must
    // be the bytes that came in.
    EXPECT_EQ(saved, mark + encoded(c.after, c.encoding));
    ASSERT_EQ(arts().size(), 1u);
    EXPECT_EQ(arts()[0].segments.back().p.y, moved);
    if (c.tagged)
    {
        EXPECT_EQ(arts()[0].dictionary["note"], "caf\xC3\xA9");
    }
}

const std::string kNs = "xmlns=\"http://www.w3.org/2000/svg\"";

// Only the moved anchor changes d, from M0 0 L10 0 to M 0 0 L 10 1; the cases vary everything
// around it, from line endings and encodings to quotes, entities, end tags and renamed shapes.
INSTANTIATE_TEST_SUITE_P(
    Files, KeepsTheFilesBytes,
    ::testing::Values(
        KeptCase{"LineEndingsCrLf", "", "",
                 "<?xml version=\"1.0\"?>\r\n<svg " + kNs + ">\r\n  <path d=\"M0 0 L10 0\"/>\r\n</svg>\r\n",
                 "<?xml version=\"1.0\"?>\r\n<svg " + kNs +
                     ">\r\n  <path d=\"M 0 0 L 10 1\"/>\r\n</svg>\r\n"},
        KeptCase{"ByteOrderMark", "", "\xEF\xBB\xBF",
                 "<?xml version='1.0' encoding='utf-8'?>\n<svg " + kNs + "><path d='M0 0 L10 0'/></svg>\n",
                 "<?xml version='1.0' encoding='utf-8'?>\n<svg " + kNs + "><path d='M 0 0 L 10 1'/></svg>\n"},
        KeptCase{"Utf16LittleEndian", "UTF-16LE", "\xFF\xFE",
                 "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<svg " + kNs +
                     "><path d=\"M0 0 L10 0\"/></svg>\n",
                 "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<svg " + kNs +
                     "><path d=\"M 0 0 L 10 1\"/></svg>\n"},
        KeptCase{
            "Utf16BigEndianTagged", "UTF-16BE", "\xFE\xFF",
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<svg " + kNs +
                "><title>Caf\xC3\xA9</title><path d='M0 0 L10 0'/></svg>",
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<svg " + kNs +
                "><title>Caf\xC3\xA9</title><path d='M 0 0 L 10 1' data-kestrin='{\"dictionary\":{\"note\":"
                "\"caf&#xE9;\"},\"tags\":{\"RARevovEzurivoz\":{\"type\":\"string\",\"value\":\"0.00000000\"}}"
                "}'"
                "/></svg>",
            true},
        KeptCase{"Latin1", "ISO-8859-1", "",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<svg " + kNs +
                     "><title>Caf\xC3\xA9</title><path d=\"M0 0 L10 0\"/></svg>\n",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<svg " + kNs +
                     "><title>Caf\xC3\xA9</title><path d=\"M 0 0 L 10 1\"/></svg>\n"},
        KeptCase{"StatefulIso2022Jp", "ISO-2022-JP", "",
                 "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\n<svg " + kNs +
                     "><title>\xE6\x97\xA5\xE6\x9C\xAC</title><path d=\"M0 0 L10 "
                     "0\"/><desc>\xE6\x97\xA5</desc></svg>\n",
                 "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\n<svg " + kNs +
                     "><title>\xE6\x97\xA5\xE6\x9C\xAC</title><path d=\"M 0 0 L 10 "
                     "1\"/><desc>\xE6\x97\xA5</desc></svg>\n"},
        KeptCase{"AnEmptyElementWithItsEndTag", "", "",
                 "<svg " + kNs + "><path d=\"M0 0 L10 0\"></path></svg>",
                 "<svg " + kNs + "><path d=\"M 0 0 L 10 1\"></path></svg>"},
        KeptCase{"AShapeWithItsEndTagRenamed", "", "",
                 "<svg " + kNs +
                     "><rect id=\"e\" x=\"0\" y=\"0\" width=\"10\" height=\"5\" fill=\"red\" ></rect></svg>",
                 "<svg " + kNs + "><path id=\"e\" fill=\"red\" d=\"M 0 0 H 10 V 5 L 0 6 Z\" ></path></svg>"},
        KeptCase{"APrefixedShapeRenamed", "", "",
                 "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\"><s:line x1='0' y1='0' x2='10' y2='0'>"
                 "</s:line></s:svg>",
                 "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\"><s:path d='M 0 0 L 10 1'></s:path></s:svg>"},
        KeptCase{"SingleQuotesAndSpacesAroundTheEqualsSign", "", "",
                 "<svg " + kNs + "><path id='e' d = 'M0 0 L10 0' class='a'/></svg>",
                 "<svg " + kNs + "><path id='e' d = 'M 0 0 L 10 1' class='a'/></svg>"},
        KeptCase{"AttributesOnLinesOfTheirOwn", "", "",
                 "<svg " + kNs + ">\n  <path\n     id=\"e\"\n     d=\"M0 0 L10 0\"\n     />\n</svg>",
                 "<svg " + kNs + ">\n  <path\n     id=\"e\"\n     d=\"M 0 0 L 10 1\"\n     />\n</svg>"},
        KeptCase{"DoctypeEntitiesCommentsAndCdata", "", "",
                 "<?xml version=\"1.0\" standalone=\"no\"?>\n"
                 "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n"
                 "  \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
                 "  <!ENTITY mark \"<desc>a &amp; b</desc>\">\n"
                 "  <!ENTITY name 'Plan'>\n"
                 "]>\n"
                 "<!-- made by hand -->\n"
                 "<svg " +
                     kNs +
                     "><title>&name;</title>&mark;<?app keep?>"
                     "<style><![CDATA[ path > g { fill: none } ]]></style>"
                     "<!-- <path d='M9 9 L1 1'/> --><path d=\"M0 0 L10 0\"/></svg>\n",
                 "<?xml version=\"1.0\" standalone=\"no\"?>\n"
                 "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n"
                 "  \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
                 "  <!ENTITY mark \"<desc>a &amp; b</desc>\">\n"
                 "  <!ENTITY name 'Plan'>\n"
                 "]>\n"
                 "<!-- made by hand -->\n"
                 "<svg " +
                     kNs +
                     "><title>&name;</title>&mark;<?app keep?>"
                     "<style><![CDATA[ path > g { fill: none } ]]></style>"
                     "<!-- <path d='M9 9 L1 1'/> --><path d=\"M 0 0 L 10 1\"/></svg>\n"},
        KeptCase{"TagsAddedWithTheElementsQuotes", "", "",
                 "<svg " + kNs + "><path d=\"M0 0 L10 0\" data-kestrin=\"[{}]\"\n/></svg>",
                 "<svg " + kNs +
                     "><path d=\"M 0 0 L 10 1\" data-kestrin=\"{&quot;dictionary&quot;:{&quot;note&quot;:"
                     "&quot;caf&#xE9;&quot;},&quot;tags&quot;:{&quot;RARevovEzurivoz&quot;:{&quot;type&quot;:"
                     "&quot;"
                     "string&quot;,&quot;value&quot;:&quot;0.00000000&quot;}}}\"\n/></svg>",
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Past the pieces the parser is handed (a megabyte each), the places it gives are still the file's.
TEST_F(SvgDrawing, ALargeFileKeepsItsBytesAcrossTheParsersPieces)
{
    std::string paths;
    // About three million bytes of paths, with > inside comments, so the text spans several of the
    // parser's one-megabyte pieces before the path e.
    while (paths.size() < 3'000'000)
    {
        paths += "<path d='M0 0 L10 0' fill=\"none\"/>\r\n<!-- > -->";
    }
    // Only e is selected; the last art is e's, and its last anchor moves down to y 1.
    open("\xEF\xBB\xBF<svg " + kNs + ">\r\n" + paths + "<path id='e' d='M0 0 L10 0'/></svg>", {"e"});
    ASSERT_GT(arts().size(), 1u);
    auto& last = arts()[arts().size() - 1].segments.back();
    last.p.y = last.in.y = last.out.y = 1;
    EXPECT_EQ(saveAndReopen(),
              "\xEF\xBB\xBF<svg " + kNs + ">\r\n" + paths + "<path id='e' d='M 0 0 L 10 1'/></svg>");
}

struct FrameCase
{
    const char* name;
    const char* before; // an element with id "e", maybe inside groups
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c)
{
    return out << c.name;
}

class WritesInOwnFrame : public SvgDrawing, public ::testing::WithParamInterface<FrameCase>
{
};

// Moving every anchor by (3, -2) on the artboard reads back as the same move, whatever the transforms.
TEST_P(WritesInOwnFrame, AMoveOnTheArtboardReadsBackAsTheSameMove)
{
    // Every anchor and handle of every art moves by (3, −2) on the artboard; after saving and
    // reading back, the art must match within 1e-12, so the written data has to undo each
    // element's transforms.
    open(svg(GetParam().before));
    ASSERT_FALSE(arts().empty());
    std::vector<std::vector<standin_api::DocSegment>> expected;
    for (HostArt& art : arts())
    {
        for (auto& s : art.segments)
        {
            for (auto* p : {&s.p, &s.in, &s.out})
            {
                p->x += 3;
                p->y -= 2;
            }
        }
        // The moved segments, taken before the save, are what the reopened art must match.
        expected.push_back(art.segments);
    }
    const std::string saved = saveAndReopen();
    ASSERT_EQ(arts().size(), expected.size()) << saved;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_TRUE(sameGeometry(arts()[i], expected[i], 1e-12)) << saved;
    }
    // The transforms themselves are kept.
    const std::string original = GetParam().before;
    for (size_t at = original.find("transform="); at != std::string::npos;
         at = original.find("transform=", at + 1))
    {
        // The attribute runs from transform= to its closing single quote, the second quote after
        // it, since all these cases quote with single quotes.
        const auto end = original.find('\'', original.find('\'', at) + 1);
        std::string attr = original.substr(at, end - at + 1);
        EXPECT_NE(saved.find(attr), std::string::npos) << attr << "\n" << saved;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, WritesInOwnFrame,
    ::testing::Values(
        FrameCase{"None", "<path id='e' d='M0 0 L10 0 L10 10 Z'/>"},
        FrameCase{"Rotate", "<path id='e' transform='rotate(30)' d='M0 0 L10 0 C10 5 5 10 0 10'/>"},
        FrameCase{"Matrix", "<path id='e' transform='matrix(1 0.5 -0.3 2 7 -4)' d='M0 0 L10 0 L10 10 Z'/>"},
        FrameCase{"Scale", "<path id='e' transform='scale(2 -3)' d='M1 1 Q 5 5 9 1'/>"},
        FrameCase{"Nested",
                  "<g transform='translate(50 50)'><g transform='rotate(-12 5 5)'>"
                  "<path id='e' transform='scale(0.5)' d='M0 0 L10 0 L10 10 Z M20 20 L30 20'/></g></g>"},
        FrameCase{"RectInRotatedGroup",
                  "<g transform='rotate(45)'><rect id='e' x='1' y='1' width='10' height='4'/></g>"},
        FrameCase{"Circle", "<circle id='e' transform='skewX(10)' cx='5' cy='5' r='4'/>"}));

// A changed rect, polygon or polyline becomes a path: its geometry attributes are dropped, the
// others keep their order, and d comes last. The fourth anchor moves from 1,7 to 1,8, so the
// closing side is written as L 1 8.
TEST_F(SvgDrawing, AChangedShapeBecomesAPathWithTheSameAttributes)
{
    struct Case
    {
        const char* before;
        const char* after;
    } cases[] = {
        {"<rect id=\"r\" class=\"c\" x=\"1\" y=\"2\" width=\"10\" height=\"5\" style=\"fill:red\" "
         "transform=\"translate(1 0)\"/>",
         "<path id=\"r\" class=\"c\" style=\"fill:red\" transform=\"translate(1 0)\" d=\"M 1 2 H 11 V 7 L 1 "
         "8 "
         "Z\"/>"},
        {"<polygon id=\"p\" points=\"1,2 11,2 11,7 1,7\"/>", "<path id=\"p\" d=\"M 1 2 H 11 V 7 L 1 8 Z\"/>"},
        {"<polyline points=\"1,2 11,2 11,7 1,7\" stroke=\"blue\"/>",
         "<path stroke=\"blue\" d=\"M 1 2 H 11 V 7 L 1 8\"/>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        open(svg(c.before));
        ASSERT_EQ(arts().size(), 1u);
        auto& last = arts()[0].segments[3];
        last.p.y += 1;
        last.in.y += 1;
        last.out.y += 1;
        EXPECT_EQ(saveAndReopen(), svg(c.after));
    }
}

// ---- the plug-in's command on a drawing --------------------------------------------------------

TEST_F(SvgDrawing, SquaredTaggedSavedAndReopened)
{
    // Selecting plan places all three paths but selects only the two in the group; the room and
    // curve are squared and tagged while untouched keeps its text and gets no tag.
    open(svg("<g id='plan' transform='rotate(2)'>"
             "<polygon id='room' points='0,0 100,3 102,80 1,78'/>"
             "<path id='curve' d='M0 100 C 30 120 60 120 90 100'/></g>"
             "<path id='untouched' d='M0 200 L50 203' stroke='black'/>"),
         {"plan"});
    ASSERT_EQ(arts().size(), 3u);
    squaring::squareSelectedPaths(VerticalAndHorizontal);
    // The squared geometry is kept to compare against after the save and reopen.
    const std::vector<std::vector<standin_api::DocSegment>> squared = {arts()[0].segments,
                                                                       arts()[1].segments};

    const std::string saved = saveAndReopen({"plan"});
    ASSERT_EQ(arts().size(), 3u) << saved;
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(sameGeometry(arts()[i], squared[i], 1e-12)) << saved;
        EXPECT_EQ(testsupport::tagValue(arts()[i], kTag), "0.00000000") << saved;
        EXPECT_EQ(testsupport::tagType(arts()[i], kTag), "string") << saved;
        EXPECT_EQ(testsupport::dictionaryEntry(arts()[i], kTag), "0.00000000") << saved;
    }
    // Sides near an axis lie on it.
    const auto& room = arts()[0].segments;
    // On the artboard, the room's first two anchors share a y and its second and third share an x.
    EXPECT_NEAR(room[0].p.y, room[1].p.y, 1e-12) << saved;
    EXPECT_NEAR(room[1].p.x, room[2].p.x, 1e-12) << saved;
    // The curve's first outgoing handle sits on its anchor, so its handles were collapsed.
    EXPECT_TRUE(arts()[1].segments[0].out.x == arts()[1].segments[0].p.x) << "handles collapsed\n" << saved;
    EXPECT_EQ(testsupport::tagValue(arts()[2], kTag), "<none>");
    EXPECT_NE(saved.find("<path id='untouched' d='M0 200 L50 203' stroke='black'/>"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<g id='plan' transform='rotate(2)'>"), std::string::npos) << saved;

    // A second run moves nothing (beyond the rounding of the group's turn) and keeps the tags.
    squaring::squareSelectedPaths(VerticalAndHorizontal);
    // The second squaring and save reopen within 1e-9 of the first result; the group's rotation
    // adds rounding beyond 1e-12.
    const std::string again = saveAndReopen({"plan"});
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(sameGeometry(arts()[i], squared[i], 1e-9)) << again;
        EXPECT_EQ(testsupport::tagValue(arts()[i], kTag), "0.00000000") << again;
    }
    EXPECT_NE(again.find("<path id='untouched' d='M0 200 L50 203' stroke='black'/>"), std::string::npos)
        << again;
}

// Squared sides lie on the artboard's axes; they are written as H and V where those are the axes of
// the element's own frame too, and as L where the element is turned.
TEST_F(SvgDrawing, SquaredSidesAreWrittenAlongTheElementsOwnAxes)
{
    const struct
    {
        const char* name;
        const char* element;
        const char* d; // the saved path data; null where the numbers are not round
        bool axisForms;
        double tolerance; // of the geometry read back
    } cases[] = {
        {"Upright", "<path id='e' d='M0 0 L100 3 L102 80 L1 78 Z'/>", "M 0.5 1.5 H 101 V 79 H 0.5 Z", true,
         0},
        {"Moved", "<path id='e' transform='translate(5 7)' d='M0 0 L100 3 L102 80 L1 78 Z'/>",
         "M 0.5 1.5 H 101 V 79 H 0.5 Z", true, 1e-12},
        {"Turned", "<path id='e' transform='rotate(30)' d='M0 0 L100 3 L102 80 L1 78 Z'/>", nullptr, false,
         1e-9},
        {"TurnedGroup", "<g transform='rotate(-12)'><rect id='e' x='1' y='2' width='50' height='20'/></g>",
         nullptr, false, 1e-9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        open(svg(c.element));
        ASSERT_EQ(arts().size(), 1u);
        squaring::squareSelectedPaths(VerticalAndHorizontal);
        const auto squared = arts()[0].segments;
        const std::string saved = saveAndReopen();
        // The d value begins four characters after " d=", past its opening quote, and ends at the
        // next quote of the same kind.
        const size_t start = saved.find(" d=") + 4;
        const std::string d = saved.substr(start, saved.find(saved[start - 1], start) - start);
        if (c.d != nullptr)
        {
            // Upright: sides take the mean of their ends, left 0 and 1 to 0.5, top 0 and 3 to 1.5,
            // right 100 and 102 to 101, bottom 80 and 78 to 79, giving M 0.5 1.5 H 101 V 79 H 0.5
            // Z.
            EXPECT_EQ(d, c.d);
        }
        // Turned elements must not use H or V, since an artboard axis is not one of their own
        // axes.
        EXPECT_EQ(d.find_first_of("HV") != std::string::npos, c.axisForms) << d;
        ASSERT_EQ(arts().size(), 1u) << saved;
        EXPECT_TRUE(sameGeometry(arts()[0], squared, c.tolerance)) << saved;
    }
}

// Each shape's tags and entries are its own, whether its neighbours carry the same ones or not.
TEST_F(SvgDrawing, EachArtKeepsItsOwnTagsThroughSaveAndReopen)
{
    using Tags = std::map<std::string, standin::ArtTag>;
    using Entries = std::map<std::string, std::string>;
    const struct
    {
        const char* name;
        Tags tags;
        Entries dictionary;
    } want[] = {
        {"a", {{"t", {"string", "1"}}}, {}},
        {"b", {{"t", {"string", "1"}}}, {}},
        {"c", {{"t", {"string", "2"}}}, {}},
        {"d first", {{"t", {"string", "2"}}}, {}},
        {"d second", {}, {}},
        {"e first", {{"t", {"string", "2"}}}, {}},
        {"e second", {}, {{"t", "2"}}},
        {"f", {}, {}},
        {"g", {{"t", {"string", "2"}}}, {{"t", "2"}}},
    };
    // Seven paths give nine arts, since d and e each have two subpaths; f starts with a stored tag
    // that is set empty, so its data-kestrin is dropped on save.
    open(svg("<path id='a' d='M0 0 L1 0'/><path id='b' d='M0 0 L1 0'/><path id='c' d='M0 0 L1 0'/>"
             "<path id='d' d='M0 0 L1 0 M5 5 L6 5'/><path id='e' d='M0 0 L1 0 M5 5 L6 5'/>"
             "<path id='f' data-kestrin='[{\"tags\":{\"t\":{\"type\":\"string\",\"value\":\"0\"}}}]' "
             "d='M0 0 L1 0'/><path id='g' d='M0 0 L1 0'/>"));
    ASSERT_EQ(arts().size(), std::size(want));
    for (size_t i = 0; i < arts().size(); ++i)
    {
        arts()[i].tags = want[i].tags;
        arts()[i].dictionary = want[i].dictionary;
    }
    const std::string saved = saveAndReopen();
    ASSERT_EQ(arts().size(), std::size(want)) << saved;
    for (size_t i = 0; i < arts().size(); ++i)
    {
        SCOPED_TRACE(want[i].name);
        // Neighbours with the same or different tags, subpaths of one path with and without them,
        // and tags with or without dictionary entries must each come back as set.
        EXPECT_EQ(arts()[i].tags, want[i].tags) << saved;
        EXPECT_EQ(arts()[i].dictionary, want[i].dictionary) << saved;
    }
    EXPECT_NE(saved.find("<path id='f' d='M0 0 L1 0'/>"), std::string::npos) << saved;
}

TEST_F(SvgDrawing, SelectsByIdTheElementsAndWhatLiesInsideThem)
{
    open(svg("<path id='a' d='M0 0 L1 0'/><g id='g'><path d='M0 0 L1 0'/><path id='b' d='M0 0 L1 0 M5 5 L6 "
             "5'/></g>"
             "<path id='c' d='M0 0 L1 0'/>"),
         {"g", "c"});
    // Selecting g takes its unnamed path and both of b's subpaths; a is left unselected.
    ASSERT_EQ(arts().size(), 5u);
    EXPECT_FALSE(arts()[0].selected);
    EXPECT_TRUE(arts()[1].selected);
    EXPECT_TRUE(arts()[2].selected);
    EXPECT_TRUE(arts()[3].selected);
    EXPECT_TRUE(arts()[4].selected);

    std::string error;
    auto drawing = Drawing::fromText(svg("<path id='a' d='M0 0 L1 0'/>"), "d.svg", error);
    ASSERT_TRUE(drawing) << error;
    // An id that matches no element fails placeInto, and the error names that id.
    EXPECT_FALSE(drawing->placeInto(host().documents().open("other"), {"a", "nope"}, error));
    EXPECT_EQ(error, "no element with the id \"nope\"");
}

// ---- what is left alone ------------------------------------------------------------------------

TEST_F(SvgDrawing, APathWithMoreAnchorsThanAHostPathHoldsIsLeftAloneByName)
{
    std::string big = "M0 0";
    for (int i = 1; i <= 32767; ++i)
    {
        // M0 0 plus 32767 L commands makes 32768 anchors, one more than the limit in the notice.
        big += " L" + std::to_string(i) + " " + std::to_string(i % 2);
    }
    const std::string text = svg("<path id='huge' d='" + big + "'/><path id='fine' d='M0 0 L10 1'/>");
    Drawing& drawing = open(text);
    ASSERT_EQ(drawing.notices().size(), 1u);
    EXPECT_EQ(drawing.notices()[0],
              "path \"huge\": 32768 anchors, more than a path holds (32767); left as it is");
    ASSERT_EQ(arts().size(), 1u);
    EXPECT_TRUE(pathIs(arts()[0], "0,0 10,1"));
    squaring::squareSelectedPaths(VerticalAndHorizontal);
    const std::string saved = drawing.text();
    EXPECT_NE(saved.find("d='M 0 0.5 H 10'"), std::string::npos);
    // The oversized path is written back unchanged while fine is squared beside it.
    EXPECT_NE(saved.find(big), std::string::npos);
}

// One path of 50,000 small squares a little off the axes, every subpath squared and tagged: the
// output stays near its input's size and reopens here and in another reader (where installed).
TEST_F(SvgDrawing, APathOfManyTreatedSubpathsReopensHereAndInAnotherReader)
{
    std::string d;
    for (int i = 0; i < 50'000; ++i)
    {
        d += 'M';
        d += std::to_string(i % 250 * 2);
        d += ' ';
        d += std::to_string(i / 250 * 2);
        // Each square starts at a grid point 2 apart, 250 to a row, with its first side rising 0.1
        // so that squaring has something to change.
        d += "l1 .1 0 1-1 0z";
    }
    const std::string text = svg("<path id='many' d='" + d + "'/>");
    Drawing& drawing = open(text);
    ASSERT_EQ(arts().size(), 50'000u);
    squaring::squareSelectedPaths(VerticalAndHorizontal);
    const std::string saved = drawing.text();
    // Tags on all 50,000 subpaths must still leave the output under four times the input's size.
    EXPECT_LT(saved.size(), 4 * text.size());
    open(saved);
    ASSERT_EQ(arts().size(), 50'000u);
    for (const HostArt& art : arts())
    {
        // Every reopened art carries the tag, so no subpath lost its data through the save.
        ASSERT_EQ(art.tags.count(kTag), 1u);
    }

    // The check with another reader runs only when that program is installed; the test is skipped
    // otherwise.
    if (::access("/usr/bin/rsvg-convert", X_OK) != 0)
    {
        GTEST_SKIP() << "rsvg-convert is not installed (scripts/setup installs it)";
    }
    testsupport::TempDir dir;
    std::ofstream(dir.path() / "saved.svg", std::ios::binary) << saved;
    const std::string command =
        "/usr/bin/rsvg-convert -w 100 -h 100 -o '" + (dir.path() / "saved.png").string() + "' '" +
        (dir.path() / "saved.svg").string() + "' 2>'" + (dir.path() / "err.txt").string() + "'";
    // The converter's exit status must be 0; its error output is shown on failure.
    EXPECT_EQ(std::system(command.c_str()), 0) << testsupport::readFileBytes(dir.path() / "err.txt");
}

// No reader with libxml2's limits on would open it: the old file stays.
TEST_F(SvgDrawing, AnAttributeTooLongToReadBackIsNotSaved)
{
    Drawing& drawing = open(svg("<path id='p' d='M0 0 L10 0'/>"));
    // JSON writes each quote escaped as two characters, so nine million of them take data-kestrin
    // to some 18 MB, past the 10 MB limit.
    arts()[0].dictionary["note"] = std::string(9'000'000, '"');
    testsupport::TempDir dir;
    std::ofstream(dir.path() / "out.svg") << "old";
    std::string error;
    EXPECT_FALSE(drawing.save(dir.path() / "out.svg", error));
    EXPECT_EQ(error,
              (dir.path() / "out.svg").string() +
                  ": path \"p\": its new data-kestrin would be longer than a drawing reader takes (10 MB "
                  "in one attribute); not saved");
    // A refused save leaves the existing file as it was.
    EXPECT_EQ(testsupport::readFileBytes(dir.path() / "out.svg"), "old");
}

// libxml2 refuses a document handed to it whole beyond 10 MB unless its limits are lifted.
TEST_F(SvgDrawing, ADrawingOfMoreThanTenMegabytesOpensWithTheParsersLimitsOn)
{
    std::string d = "M0 0";
    for (int i = 0; i < 200; ++i)
    {
        d.append(" L100.25 0.5");
    }
    std::string paths;
    size_t count = 0;
    // Paths of 200 segments are appended until the text passes 12 MB, and count records how many.
    for (; paths.size() < 12'000'000; ++count)
    {
        paths.append("<path id='p").append(std::to_string(count)).append("' d='").append(d).append("'/>");
    }
    Drawing& drawing = open(svg(paths));
    // No notice and one art per path: the whole file was read despite its size.
    EXPECT_TRUE(drawing.notices().empty());
    EXPECT_EQ(arts().size(), count);
}

TEST_F(SvgDrawing, AnElementWhoseTransformCannotBeInvertedIsLeftAlone)
{
    const std::string text = svg("<g transform='scale(0 1)'><path id='flat' d='M0 0 L10 1'/></g>"
                                 "<path id='fine' d='M0 0 L10 1'/>");
    Drawing& drawing = open(text);
    ASSERT_EQ(drawing.notices().size(), 1u);
    // scale(0 1) maps every x to zero, so the group's map has no inverse and flat is left alone,
    // its text kept through the squaring of fine.
    EXPECT_EQ(drawing.notices()[0], "path \"flat\": its transform cannot be inverted; left as it is");
    ASSERT_EQ(arts().size(), 1u);
    squaring::squareSelectedPaths(VerticalAndHorizontal);
    EXPECT_NE(drawing.text().find("<path id='flat' d='M0 0 L10 1'/>"), std::string::npos);
}

// ---- internal entities ------------------------------------------------------------------------------

// The host's own export names its namespaces through entities.
const std::string kEntityHeader = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n"
                                  "  <!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
                                  "  <!ENTITY ns_extend \"http://ns.adobe.com/Extensibility/1.0/\">\n"
                                  "  <!ENTITY wall \"<path id='w1' d='M 0 0 L 50 3'/>\">\n"
                                  "  <!ENTITY swall \"<s:path id='w2' d='M 0 0 L 50 3'/>\">\n"
                                  "  <!ENTITY post \"<rect width='1' height='2'/>\">\n"
                                  "  <!ENTITY data \"M 0 0 L 10 1\">\n"
                                  "]>\n";

struct EntityCase
{
    const char* name;
    std::string body; // after kEntityHeader
    std::vector<const char*> paths;
    std::vector<std::string> notices;
};

std::ostream& operator<<(std::ostream& out, const EntityCase& c)
{
    return out << c.name;
}

class ReadsEntities : public SvgDrawing, public ::testing::WithParamInterface<EntityCase>
{
};

// What an entity stands for is read where it is used; a shape it writes is named, never skipped.
TEST_P(ReadsEntities, AsXmlHasThem)
{
    // kEntityHeader declares namespace names, shapes and path data as internal entities; each body
    // uses some of them.
    Drawing& drawing = open(kEntityHeader + GetParam().body);
    EXPECT_EQ(drawing.notices(), GetParam().notices);
    ASSERT_EQ(arts().size(), GetParam().paths.size()) << dump();
    for (size_t i = 0; i < arts().size(); ++i)
    {
        SCOPED_TRACE("art " + std::to_string(i));
        EXPECT_TRUE(pathIs(arts()[i], GetParam().paths[i], 1e-9));
    }
}

// Entity-written shapes give one notice per use, named by id or as rect in an entity when unnamed,
// and make no art; an entity inside an attribute value, like &data;, is read as ordinary data.
INSTANTIATE_TEST_SUITE_P(
    Entities, ReadsEntities,
    ::testing::Values(
        EntityCase{
            "NamespacesThroughEntities",
            "<svg xmlns=\"&ns_svg;\" xmlns:x=\"&ns_extend;\"><path x:note=\"a\" d=\"M0 0 L10 1\"/></svg>",
            {"0,0 10,1"},
            {}},
        EntityCase{
            "AnAttributeValue", "<svg xmlns=\"&ns_svg;\"><path d=\"&data;\"/></svg>", {"0,0 10,1"}, {}},
        EntityCase{"AShapeAnEntityWrites",
                   "<svg xmlns=\"&ns_svg;\"><path d=\"M0 0 L10 1\"/>&wall;</svg>",
                   {"0,0 10,1"},
                   {"path \"w1\": written by an entity, whose text a save does not change; left as it is"}},
        EntityCase{
            "ShapesAnEntityWritesInAGroupAndTwice",
            "<svg xmlns=\"&ns_svg;\"><g transform=\"translate(5 0)\">&post;</g>&post;</svg>",
            {},
            {"rect in an entity: written by an entity, whose text a save does not change; left as it is",
             "rect in an entity: written by an entity, whose text a save does not change; left as it "
             "is"}},
        EntityCase{"AShapeUnderAPrefix",
                   "<s:svg xmlns:s=\"&ns_svg;\">&swall;</s:svg>",
                   {},
                   {"path \"w2\": written by an entity, whose text a save does not change; left as it is"}}));

TEST_F(SvgDrawing, AShapeAnEntityWritesIsFoundByIdAndTheRestIsSquaredAndSaved)
{
    const std::string text = kEntityHeader + "<svg xmlns=\"&ns_svg;\">\n  <path id=\"own\" d=\"&data;\"/>\n"
                                             "  &wall;\n  <g id=\"g\">&wall;</g>\n</svg>\n";
    // Selecting w1 succeeds, since placeInto must not fail here, but the entity's shape is not
    // placed and own stays unselected.
    open(text, {"w1"});
    ASSERT_EQ(arts().size(), 1u) << dump();
    EXPECT_FALSE(arts()[0].selected);
    // Opened again with everything selected, own is the one art, and squaring changes it.
    Drawing& drawing = open(text);
    ASSERT_EQ(arts().size(), 1u) << dump();
    squaring::squareSelectedPaths(VerticalAndHorizontal);
    // The entity's shapes and the declarations stay as they were; the path whose data an entity gave
    // gets data of its own.
    const std::string saved = drawing.text();
    const size_t tag = saved.find(" data-kestrin=\"");
    ASSERT_NE(tag, std::string::npos) << saved;
    std::string want = text;
    // want is the input with d="&data;", 10 characters, replaced by the squared data and the
    // data-kestrin the save added, so every other byte must match.
    want.replace(want.find("d=\"&data;\""), 10,
                 "d=\"M 0 0.5 H 10\"" + saved.substr(tag, saved.find('"', tag + 15) + 1 - tag));
    EXPECT_EQ(saved, want);
    const std::string reopened = saveAndReopen();
    ASSERT_EQ(arts().size(), 1u) << reopened;
    EXPECT_TRUE(pathIs(arts()[0], "0,0.5 10,0.5"));
    EXPECT_EQ(arts()[0].tags.count(kTag), 1u) << reopened;
}

TEST_F(SvgDrawing, NoFileOutsideTheDrawingIsRead)
{
    testsupport::TempDir dir;
    const std::string url = "file://" + (dir.path() / "outside.ent").string();
    // Read, either would give the drawing a shape "secret"; the first declaration of an entity wins.
    std::ofstream(dir.path() / "outside.ent") << "<!ENTITY shape \"<path id='secret' d='M0 0 L5 5'/>\">";
    std::ofstream(dir.path() / "outside.svg") << "<path id='secret' d='M0 0 L5 5'/>";
    // The parameter entity from outside is referenced before shape is declared here, so reading it
    // would make its shape the one that wins; a second external entity is used in the body.
    const std::string text = "<!DOCTYPE svg [<!ENTITY % outside SYSTEM '" + url +
                             "'> %outside;"
                             "<!ENTITY shape \"<path id='own' d='M0 0 L5 5'/>\">"
                             "<!ENTITY inside SYSTEM 'file://" +
                             (dir.path() / "outside.svg").string() + "'>]>" +
                             svg("&shape;&inside;<path d='M0 0 L1 1'/>");
    Drawing& drawing = open(text);
    EXPECT_EQ(drawing.notices(),
              (std::vector<std::string>{
                  "an entity's text in " + url + ", outside the drawing, is not read",
                  "an entity's text in file://" + (dir.path() / "outside.svg").string() +
                      ", outside the drawing, is not read",
                  "path \"own\": written by an entity, whose text a save does not change; left as it is"}));
    EXPECT_EQ(arts().size(), 1u);
    std::string error;
    // No art came from the outside files, so secret is not an id the drawing holds.
    EXPECT_FALSE(drawing.placeInto(host().documents().open("again"), {"secret"}, error));

    // An external DTD is not read either: the entity it declares stays unknown.
    std::ofstream(dir.path() / "outside.dtd") << "<!ENTITY d 'M0 0 L1 1'>";
    EXPECT_FALSE(Drawing::fromText("<!DOCTYPE svg SYSTEM 'file://" + (dir.path() / "outside.dtd").string() +
                                       "'>" + svg("<path d='&d;'/>"),
                                   "in.svg", error));
    // With the external DTD unread, &d; is undefined and the file is refused as unreadable XML.
    EXPECT_EQ(error, "in.svg: not readable XML: Entity 'd' not defined (line 1)");
}

// ---- bad input ------------------------------------------------------------------------------------

struct BadCase
{
    const char* name;
    std::string text;
    const char* message; // the whole one-line message
};

std::ostream& operator<<(std::ostream& out, const BadCase& c)
{
    return out << c.name;
}

class RefusesBadInput : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(RefusesBadInput, WithOneLine)
{
    std::string error;
    // Each bad text fails fromText with exactly one message, prefixed by the file name given.
    EXPECT_FALSE(Drawing::fromText(GetParam().text, "in.svg", error));
    EXPECT_EQ(error, GetParam().message);
}

std::string bomb()
{
    // a0 holds 32 characters and each later entity ten references to the one before, so a9 stands
    // for 32 × 10^9 characters.
    std::string text = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>";
    for (int i = 1; i < 10; ++i)
    {
        text += "<!ENTITY a" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
        {
            text += "&a" + std::to_string(i - 1) + ";";
        }
        text += "'>";
    }
    return text + "]><svg xmlns='http://www.w3.org/2000/svg'><path class='&a9;' d='M0 0 L1 1'/></svg>";
}

// An entity of 100,000 characters, referenced `references` times in the class of each of `paths` paths.
std::string amplified(int references, int paths)
{
    // amplified(2000, 1) puts 2000 × 100,000 = 200 million characters into one class;
    // amplified(50, 10) puts 50 million across ten paths.
    std::string text = "<!DOCTYPE svg [<!ENTITY x '" + std::string(100'000, 'x') + "'>]>" +
                       "<svg xmlns='http://www.w3.org/2000/svg'>";
    for (int p = 0; p < paths; ++p)
    {
        text += "<path class='";
        for (int r = 0; r < references; ++r)
        {
            text += "&x;";
        }
        text += "' d='M0 0 L1 1'/>";
    }
    return text + "</svg>";
}

// Entities within entities, each naming the next, `depth` deep.
std::string entityChain(int depth, bool loop)
{
    std::string text = "<!DOCTYPE svg [";
    for (int i = 0; i < depth; ++i)
    {
        // With loop, the last entity names the first: depth 3 gives e0 → e1 → e2 → e0; without it,
        // the chain ends at e<depth>, which holds x.
        text += "<!ENTITY e" + std::to_string(i) + " '&e" + std::to_string(loop ? (i + 1) % depth : i + 1) +
                ";'>";
    }
    return text + "<!ENTITY e" + std::to_string(depth) + " 'x'>]>" + svg("<desc>&e0;</desc>");
}

// Groups nested `depth` deep.
std::string nested(int depth)
{
    std::string text = "<svg xmlns='http://www.w3.org/2000/svg'>";
    for (int i = 0; i < depth; ++i)
    {
        text += "<g>";
    }
    for (int i = 0; i < depth; ++i)
    {
        text += "</g>";
    }
    return text + "</svg>";
}

// <svg xmlns='http://www.w3.org/2000/svg'/> compressed by gzip, as an .svgz file holds it.
std::string gzipped()
{
    static const unsigned char bytes[] = {
        0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xb3, 0x29, 0x2e, 0x4b, 0x57,
        0xa8, 0xc8, 0xcd, 0xc9, 0x2b, 0xb6, 0x55, 0xcf, 0x28, 0x29, 0x29, 0xb0, 0xd2, 0xd7, 0x2f,
        0x2f, 0x2f, 0xd7, 0x2b, 0x37, 0xd6, 0xcb, 0x2f, 0x4a, 0xd7, 0x37, 0x32, 0x30, 0x30, 0xd0,
        0x07, 0xaa, 0x50, 0xd7, 0xb7, 0x03, 0x00, 0x07, 0x5a, 0xb9, 0x58, 0x29, 0x00, 0x00, 0x00};
    // The length is passed because the bytes hold zeros, which would end a C string early.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// OneAttributeExpandedPastTenMegabytes: eleven references to a 1,000,000-character entity make 11
// MB in one attribute, while the file of about 2 MB is expanded less than ten times, so the
// per-attribute limit is what refuses it.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusesBadInput,
    ::testing::Values(
        BadCase{"Empty", "", "in.svg: is empty"}, BadCase{"Blank", " \n\t", "in.svg: is empty"},
        BadCase{"NotXml", "hello", "in.svg: not readable XML: Start tag expected, '<' not found (line 1)"},
        BadCase{"Unclosed", svg("<path d='M0 0 L1 1'>"),
                "in.svg: not readable XML: Opening and ending tag mismatch: path line 1 and svg (line 1)"},
        BadCase{"CutShort", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0 L1 1'/>",
                "in.svg: not readable XML: Premature end of data in tag svg line 1 (line 1)"},
        BadCase{"NotSvg", "<html><body/></html>",
                "in.svg: not an SVG drawing (the root is not an svg element in the SVG namespace)"},
        BadCase{
            "EntityBomb", bomb(),
            "in.svg: not readable XML: entity references that expand to far more text than the file holds "
            "(line 1)"},
        BadCase{
            "EntityBombInText",
            std::string(bomb()).replace(bomb().find("<path class='&a9;'"), 18, "<desc>&a9;</desc><path"),
            "in.svg: not readable XML: entity references that expand to far more text than the file holds "
            "(line 1)"},
        BadCase{"OneAttributeAmplified", amplified(2000, 1),
                "in.svg: not readable XML: entity references that expand to more than 10 MB of text, over 10 "
                "times the file's size (line 1)"},
        BadCase{"AttributesAmplifiedTogether", amplified(50, 10),
                "in.svg: not readable XML: entity references that expand to more than 10 MB of text, over 10 "
                "times the file's size (line 1)"},
        BadCase{"OneAttributeExpandedPastTenMegabytes",
                "<!DOCTYPE svg [<!ENTITY x '" + std::string(1'000'000, 'x') + "'>]>" +
                    svg("<desc>" + std::string(1'000'000, 'd') + "</desc><path class='" +
                        "&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;' d='M0 0 L1 1'/>"),
                "in.svg: not readable XML: entity references that expand an attribute past the 10 MB this "
                "reader takes (line 1)"},
        BadCase{"EntityLoop", entityChain(3, true),
                "in.svg: not readable XML: an entity that refers to itself (&e0; -> &e1; -> &e2; -> &e0;) "
                "(line 1)"},
        BadCase{"EntitiesNestedTooDeep", entityChain(60, false),
                "in.svg: not readable XML: entities within entities nested 21 deep, deeper than the parser "
                "follows (line 1)"},
        BadCase{"BinaryBytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                "in.svg: not readable XML: binary data, not text"},
        BadCase{
            "ExternalEntity",
            "<!DOCTYPE svg [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><svg xmlns='http://www.w3.org/2000/svg'>"
            "<path class='&e;' d='M0 0 L1 1'/></svg>",
            "in.svg: not readable XML: Attribute references external entity 'e' (line 1)"},
        BadCase{"SvgInAnotherNamespace", "<svg xmlns='urn:not-svg'><path d='M0 0 L1 1'/></svg>",
                "in.svg: not an SVG drawing (the root is not an svg element in the SVG namespace)"},
        BadCase{"NestedTooDeep", nested(300),
                "in.svg: not readable XML: nested more than 256 levels deep (line 1)"},
        BadCase{"Compressed", gzipped(),
                "in.svg: is compressed (gzip, as an .svgz drawing is); unpack it first, for instance with: "
                "gunzip -c in.svg > unpacked.svg"},
        BadCase{"AttributeOfMoreThanTenMegabytes",
                svg("<image href='data:image/png;base64," + std::string(11'000'000, 'A') + "'/>"),
                "in.svg: not readable XML: an attribute longer than the 10 MB this reader takes (line 1)"},
        BadCase{"TextOfMoreThanTenMegabytes", svg("<desc>" + std::string(11'000'000, 'A') + "</desc>"),
                "in.svg: not readable XML: a text longer than the 10 MB this reader takes (line 1)"},
        BadCase{"LoneAmpersand", svg("<text>Salt & pepper</text>"),
                "in.svg: not readable XML: a & that begins no entity or character reference (a & by itself "
                "is written &amp;) (line 1)"},
        BadCase{
            "ForbiddenCharacter", svg("<text>&#0;</text>"),
            "in.svg: not readable XML: a character reference to a character XML does not allow (line 1)"}));

class BadFiles : public ::testing::Test
{
protected:
    // A fresh temporary folder for each test, removed with its files afterwards.
    testsupport::TempDir dir_;
};

TEST_F(BadFiles, MissingEmptyAFolderOrUnreadable)
{
    std::string error;
    // Each bad path is refused with the path and its reason in one message.
    EXPECT_FALSE(Drawing::open(dir_.path() / "missing.svg", error));
    EXPECT_EQ(error, (dir_.path() / "missing.svg").string() + ": no such file");

    EXPECT_FALSE(Drawing::open(dir_.path(), error));
    EXPECT_EQ(error, dir_.path().string() + ": is a folder, not a drawing");

    const auto empty = dir_.path() / "empty.svg";
    std::ofstream(empty).close();
    EXPECT_FALSE(Drawing::open(empty, error));
    EXPECT_EQ(error, empty.string() + ": is empty");

    // Checked only when not running as root, since root reads files whatever their permissions.
    if (::geteuid() != 0)
    {
        const auto locked = dir_.path() / "locked.svg";
        std::ofstream(locked) << svg("");
        // perms::none removes every permission, so the file cannot be opened for reading.
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        EXPECT_FALSE(Drawing::open(locked, error));
        EXPECT_EQ(error, locked.string() + ": cannot be read");
    }
}

TEST_F(BadFiles, ACompressedDrawingIsNamedWithHowToUnpackIt)
{
    const auto packed = dir_.path() / "icon.svgz";
    std::ofstream(packed, std::ios::binary) << gzipped();
    std::string error;
    EXPECT_FALSE(Drawing::open(packed, error));
    EXPECT_EQ(error, packed.string() +
                         ": is compressed (gzip, as an .svgz drawing is); unpack it first, for "
                         "instance with: gunzip -c " +
                         packed.string() + " > " + (dir_.path() / "icon.svg").string());
}

TEST_F(BadFiles, AFailedWriteLeavesNoFileBehind)
{
    std::string error;
    // Writing into a folder that does not exist fails and names the missing folder.
    EXPECT_FALSE(standin::svg::saveThroughLinks(dir_.path() / "no-such-folder" / "out.svg", "x", error));
    EXPECT_EQ(error, (dir_.path() / "no-such-folder" / "out.svg").string() + ": no folder " +
                         (dir_.path() / "no-such-folder").string() + " to write it in");

    const auto target = dir_.path() / "out.svg";
    std::ofstream(target) << "old";
    // Saving over an existing file replaces its content.
    ASSERT_TRUE(standin::svg::saveThroughLinks(target, "new", error)) << error;
    EXPECT_EQ(testsupport::readFileBytes(target), "new");
    // After the replacing save, out.svg must be the folder's only entry, so no temporary file from
    // the write remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
        << "no temporary file left";
}
} // namespace
