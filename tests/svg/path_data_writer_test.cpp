/*
 * Tests the writer that turns Subpath values into SVG path "d" text. Some cases check the exact
 * text written for straight sides, curves and closed shapes. Each result is then read back through
 * Drawing::fromText, and every anchor and handle is compared with the written doubles bit for bit.
 * One test writes what it read a second time and expects the same text, and a seeded random sweep
 * covers doubles of every magnitude.
 */
#include "platform/host/svg/path_data_writer.h"

#include "platform/host/svg/drawing.h"
#include "tests/support/doc_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <random>

namespace
{
using standin::svg::Drawing;

// Wraps the body in an svg root element in the SVG namespace, so Drawing::fromText gets a whole
// document.
std::string svg(const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

// Path data holds the shortest text of each number that reads back to the same double.
TEST(PathData, NumbersReadBackToTheSameDouble)
{
    // These values have no short exact decimal, or sit at the extremes (5e-324 is the smallest
    // positive subnormal), or carry a sign that == cannot see (-0.0).
    const double awkward[] = {0.1, 1.0 / 3.0, -2.5e-7, 123456789.123456789, 1e300, 5e-324, -0.0};
    for (double v : awkward)
    {
        // One open subpath of one segment whose anchor and both handles are (v, 2), so the text
        // begins "M " followed by v.
        const std::string d =
            standin::svg::pathData({standin::svg::Subpath{{{{v, 2}, {v, 2}, {v, 2}}}, false}});
        SCOPED_TRACE(d);
        ASSERT_EQ(d.rfind("M ", 0), 0u);
        // The number is the text from just after "M " up to the next space; for v = 0.1 the text
        // "M 0.1 2" gives "0.1".
        const std::string number = d.substr(2, d.find(' ', 2) - 2);
        // from_chars leaves the value untouched on failure, and 1 is not among the values, so a
        // failed parse cannot pass.
        double back = 1;
        const auto result = std::from_chars(number.data(), number.data() + number.size(), back);
        // The whole token must be consumed, so any trailing character fails the case.
        EXPECT_EQ(result.ptr, number.data() + number.size());
        EXPECT_EQ(back, v);
        // EXPECT_EQ holds for 0.0 against -0.0, so the sign bit is checked on its own.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
}

// Compares the bytes of the two doubles, so unlike == it tells 0.0 from -0.0.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A straight side along an axis gives only the coordinate it changes (the reader takes the other
// from where the side starts); read back, every anchor and handle is the very double it was.
TEST(PathData, AStraightSideAlongAnAxisGivesOnlyTheCoordinateItChanges)
{
    using standin_api::DocSegment;
    // Each case gives the builder's path text and the exact d text it must produce. H or V is
    // written only when the other coordinate is bit-identical. "ZeroThenMinusZero" therefore needs
    // L, because an H would let the reader take y = 0 from the start and lose the -0. Curves stay
    // C even when they end level, and a closing side that Z implies is not written.
    const struct
    {
        const char* name;
        const char* path; // in the path text of the test builder
        const char* d;
    } cases[] = {
        {"Horizontal", "0.1,0.3333333333333333 2.5,0.3333333333333333", "M 0.1 0.3333333333333333 H 2.5"},
        {"Vertical", "0.3333333333333333,0.1 0.3333333333333333,-7", "M 0.3333333333333333 0.1 V -7"},
        {"NoLength", "1,2 1,2", "M 1 2 L 1 2"},
        {"ZeroThenMinusZero", "5,0 9,-0", "M 5 0 L 9 -0"},
        {"Slanted", "0,0 0.3333333333333333,1", "M 0 0 L 0.3333333333333333 1"},
        {"CurveEndingLevel", "0,0>1,1 4,0<3,1", "M 0 0 C 1 1 3 1 4 0"},
        {"LevelAfterACurve", "0,0>1,1 4,0<3,1 9,0", "M 0 0 C 1 1 3 1 4 0 H 9"},
        {"ClosedRectangle",
         "0.3333333333333333,0.1 2,0.1 2,0.3333333333333333 0.3333333333333333,0.3333333333333333 z",
         "M 0.3333333333333333 0.1 H 2 V 0.3333333333333333 H 0.3333333333333333 Z"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // parsePath gives the builder's segments and whether the path is closed.
        const testsupport::ParsedPath path = testsupport::parsePath(c.path);
        const standin::svg::Subpath subpath{path.segments, path.closed};
        const std::string d = standin::svg::pathData({subpath});
        EXPECT_EQ(d, c.d);
        std::string error;
        const auto drawing = Drawing::fromText(svg("<path d='" + d + "'/>"), "d.svg", error);
        ASSERT_TRUE(drawing) << error;
        ASSERT_EQ(drawing->shapes().size(), 1u);
        ASSERT_EQ(drawing->shapes()[0].subpaths.size(), 1u);
        const standin::svg::Subpath& back = drawing->shapes()[0].subpaths[0];
        EXPECT_EQ(back.closed, subpath.closed);
        // The counts are checked first so the indexing below stays in range.
        ASSERT_EQ(back.segments.size(), subpath.segments.size()) << d;
        for (size_t i = 0; i < back.segments.size(); ++i)
        {
            const DocSegment& b = back.segments[i];
            const DocSegment& w = subpath.segments[i];
            EXPECT_TRUE(sameBits(b.p.x, w.p.x) && sameBits(b.p.y, w.p.y) && sameBits(b.in.x, w.in.x) &&
                        sameBits(b.in.y, w.in.y) && sameBits(b.out.x, w.out.x) && sameBits(b.out.y, w.out.y))
                << "anchor " << i << " of " << d;
        }
    }
}

// Written, read and written again: the same anchors and handles to the bit, and the same text.
TEST(PathData, ReadingWhatWasWrittenGivesBackEveryAnchorAndHandle)
{
    using standin_api::DocSegment;
    // These cases are the kinds a writer could merge, drop or alter. They include a last anchor on
    // the first anchor or 1e-12 from it, a curved closing side, repeated points, a one-anchor loop
    // and minus zeros in anchors and handles. The anchor count read back must equal the count
    // written.
    const struct
    {
        const char* name;
        const char* path; // in the path text of the test builder
    } cases[] = {
        {"LastAnchorOnTheFirst", "0,0 10,0 10,10 0,0 z"},
        {"LastAnchorAHairFromTheFirst", "0,0 10,0 10,10 1e-12,0 z"},
        {"LastAnchorOnTheFirstAfterACurve", "0,0 10,0>10,5 0,0<5,5 z"},
        {"CurvedClosingSideFromAnAnchorOnTheFirst", "0,0<-5,-5 10,0 0,0>-5,5 z"},
        {"TwoAnchorsOnePoint", "3,4 3,4 z"},
        {"ZeroLengthSides", "1,1 1,1 5,1 5,1 5,7"},
        {"AlongTheAxes", "0,0 10,0 10,10 0,10 z"},
        {"Curves", "0,0>0,5 10,0<10,5>10,-5~ 20,0<20,-5 z"},
        {"OneAnchorLoop", "0,0<-5,5>5,5 z"},
        {"MinusZero", "-0,0 10,-0 10,10 -0,-0 z"},
        {"MinusZeroHandle", "0,0>-0,0 5,0<5,-0 9,0"},
        {"MinusZeroOnTheFirst", "0,0 10,0 10,10 -0,-0 z"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const testsupport::ParsedPath path = testsupport::parsePath(c.path);
        const std::string d = standin::svg::pathData({standin::svg::Subpath{path.segments, path.closed}});
        std::string error;
        const auto drawing = Drawing::fromText(svg("<path d='" + d + "'/>"), "d.svg", error);
        ASSERT_TRUE(drawing) << error;
        ASSERT_EQ(drawing->shapes().size(), 1u) << d;
        ASSERT_EQ(drawing->shapes()[0].subpaths.size(), 1u) << d;
        const standin::svg::Subpath& back = drawing->shapes()[0].subpaths[0];
        EXPECT_EQ(back.closed, path.closed) << d;
        ASSERT_EQ(back.segments.size(), path.segments.size()) << d;
        for (size_t i = 0; i < back.segments.size(); ++i)
        {
            const DocSegment& b = back.segments[i];
            const DocSegment& w = path.segments[i];
            EXPECT_TRUE(sameBits(b.p.x, w.p.x) && sameBits(b.p.y, w.p.y) && sameBits(b.in.x, w.in.x) &&
                        sameBits(b.in.y, w.in.y) && sameBits(b.out.x, w.out.x) && sameBits(b.out.y, w.out.y))
                << "anchor " << i << " of " << d;
        }
        // Writing what was read must give the same text, so a second save of a loaded drawing does
        // not change it.
        EXPECT_EQ(standin::svg::pathData({back}), d);
    }
}
// A seeded sweep of doubles of every magnitude and of a drawing's own range: the path data written
// for them reads back as the very same doubles.
TEST(PathData, RandomDoublesWrittenReadBackBitForBit)
{
    // The fixed seed makes every run sweep the same doubles, so a failure can be repeated.
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> onCanvas(-2000.0, 2000.0);
    // Even indices draw from the canvas range, and odd ones reinterpret 64 random bits as a double
    // to reach every exponent. Infinities and NaNs are drawn again, so only finite values are
    // written.
    auto next = [&](size_t i)
    {
        double v = 0.0;
        do
        {
            v = i % 2 == 0 ? onCanvas(random) : std::bit_cast<double>(random());
        } while (!std::isfinite(v));
        return v;
    };
    standin::svg::Subpath written;
    for (size_t i = 0; i < 20000; ++i)
    {
        // x depends on the parity of i and y on the parity of i / 2. Over each four anchors this
        // yields all four pairings: i = 0 gives canvas for both, i = 1 random bits for x only, i =
        // 2 random bits for y only, and i = 3 random bits for both.
        const standin_api::DocPoint p{next(i), next(i / 2)};
        // The anchor and both handles share p, so only the anchor's two numbers are under test.
        written.segments.push_back(standin_api::DocSegment{p, p, p, true});
    }
    const std::string d = standin::svg::pathData({written});
    std::string error;
    const auto drawing = Drawing::fromText(svg("<path d='" + d + "'/>"), "d.svg", error);
    ASSERT_TRUE(drawing) << error;
    ASSERT_EQ(drawing->shapes().size(), 1u);
    ASSERT_EQ(drawing->shapes()[0].subpaths.size(), 1u);
    const auto& back = drawing->shapes()[0].subpaths[0].segments;
    ASSERT_EQ(back.size(), written.segments.size());
    // Reporting stops after five moved anchors, so one wrong rule does not flood the output with
    // thousands of failures.
    size_t moved = 0;
    for (size_t i = 0; i < back.size(); ++i)
    {
        const auto& want = written.segments[i].p;
        if (!sameBits(back[i].p.x, want.x) || !sameBits(back[i].p.y, want.y))
        {
            ADD_FAILURE_AT(__FILE__, __LINE__)
                << "anchor " << i << " moved" << std::setprecision(17) << ": " << want.x << "," << want.y
                << " read back as " << back[i].p.x << "," << back[i].p.y;
            if (++moved == 5)
            {
                break;
            }
        }
    }
}
} // namespace
