/*
 * Exercises the host's document store through the document suite, which each test acquires from
 * the basic suite. It covers which document stays current as others close, finding art by kind and
 * state, rotating and bounding paths, ranged segment reads and writes, tagging art, and the canvas
 * limit that refuses out-of-range coordinates. Each test opens its own document, calls the suite,
 * and then compares the answers with the HostArt records it holds directly. The counters on those
 * records (rotations, segmentReads, segmentWrites) show whether a refused call touched the art.
 * Parameterised cases list the off-canvas segments and the refused turns.
 */
#include "platform/host/documents.h"

#include "tests/support/host_only_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace
{
using standin::Document;
using standin::HostArt;
using standin_api::DocSegment;

// Builds a segment with both handles on the anchor, so the path runs straight into and out of (x,
// y).
DocSegment corner(double x, double y)
{
    return DocSegment{{x, y}, {x, y}, {x, y}, true};
}

class DocumentsTest : public testsupport::HostOnlyFixture
{
protected:
    // Acquires the suite anew on each call; EXPECT is used rather than ASSERT because gtest's
    // ASSERT macros can only return from functions returning void, not from one returning a
    // reference.
    standin_api::DocumentSuite& suite()
    {
        const void* s = nullptr;
        EXPECT_EQ(host().basicSuite()->AcquireSuite(standin_api::kDocumentSuite,
                                                    standin_api::kDocumentSuiteVersion, &s),
                  kSPNoError);
        return *static_cast<standin_api::DocumentSuite*>(const_cast<void*>(s));
    }
};

TEST_F(DocumentsTest, ClosingTheCurrentDocumentFallsBackToTheLastOpened)
{
    auto& docs = host().documents();
    Document& a = docs.open("a");
    Document& b = docs.open("b");
    Document& c = docs.open("c");
    docs.makeCurrent(a);
    EXPECT_EQ(suite().documentCount(), 3);
    // Documents were opened in the order a, b, c; closing the current a leaves b and c, and the
    // fallback is c, the most recently opened of those, not the next one in line.
    docs.close(a);
    EXPECT_EQ(docs.current(), &c);
    docs.close(c);
    EXPECT_EQ(docs.current(), &b);
    docs.close(b);
    // With no document left, the suite's queries still answer, with a count of zero, no selection
    // and a zoom of 0.0.
    EXPECT_EQ(docs.current(), nullptr);
    EXPECT_EQ(suite().documentCount(), 0);
    EXPECT_FALSE(suite().hasSelectedArt());
    EXPECT_EQ(suite().viewZoom(), 0.0);
}

TEST_F(DocumentsTest, MatchingArtKeepsDocumentOrderAndHonoursTheWantedState)
{
    Document& doc = host().documents().open("doc");
    HostArt& p1 = doc.addPath({corner(0, 0), corner(1, 0)}, false, true);
    doc.addPath({corner(0, 0), corner(1, 0)}, false, false);
    doc.addGroup(true);
    HostArt& p4 = doc.addPath({corner(0, 0)}, true, true);

    std::vector<AIArtHandle> found;
    // The spec gives the kind, the state flags to check and the value wanted for them, here paths
    // whose selected flag is set. The selected group is dropped by kind and the unselected path by
    // state, leaving p1 and p4 in the order they were added.
    standin_api::DocMatchSpec selectedPaths{standin_api::kDocArtPath, standin_api::kDocArtSelected,
                                            standin_api::kDocArtSelected};
    suite().matchingArt(&selectedPaths, 1, found);
    EXPECT_EQ(found, (std::vector<AIArtHandle>{p1.handle(), p4.handle()})) << host().dump();

    found.clear();
    // The same mask with a wanted value of 0 asks for paths whose selected flag is clear; only the
    // second path, added unselected, qualifies.
    standin_api::DocMatchSpec unselected{standin_api::kDocArtPath, standin_api::kDocArtSelected, 0};
    suite().matchingArt(&unselected, 1, found);
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(DocumentsTest, RotationIsCounterClockwiseOnScreenAndTurnsHandles)
{
    Document& doc = host().documents().open("doc");
    // y grows downwards: a quarter turn takes a point to the right of the pivot to one above it.
    HostArt& art = doc.addPath({DocSegment{{20, 10}, {20, 15}, {20, 5}, false}, corner(10, 0)}, false, true);
    // About the pivot (10, 10) each offset (dx, dy) becomes (dy, -dx). The anchor's (10, 0)
    // becomes (0, -10), so (10, 0); the in handle's (10, 5) becomes (5, -10), so (15, 0); the
    // corner's (0, -10) becomes (-10, 0), so (0, 10).
    ASSERT_EQ(suite().rotate(art.handle(), std::numbers::pi / 2, 10, 10), kSPNoError);
    const auto& s = art.segments;
    EXPECT_NEAR(s[0].p.x, 10, 1e-12);
    EXPECT_NEAR(s[0].p.y, 0, 1e-12);
    EXPECT_NEAR(s[0].in.x, 15, 1e-12);
    EXPECT_NEAR(s[0].in.y, 0, 1e-12);
    EXPECT_NEAR(s[1].p.x, 0, 1e-12);
    EXPECT_NEAR(s[1].p.y, 10, 1e-12);
    // The rotation counter is what the refused-turn cases below use to show that nothing was
    // applied.
    EXPECT_EQ(art.rotations, 1);
}

TEST_F(DocumentsTest, BoundsFollowTheCurveNotItsHandles)
{
    Document& doc = host().documents().open("doc");
    // A symmetric arch: handles reach y = -40, the curve itself only y = -30.
    HostArt& art = doc.addPath(
        {DocSegment{{0, 0}, {0, 0}, {0, -40}, true}, DocSegment{{100, 0}, {100, -40}, {100, 0}, true}}, false,
        true);
    // The control points' y values are 0, -40, -40, 0, so the curve's y is -120·t·(1−t). That
    // peaks at t = 0.5 as -30, so the top bound is -30; a box around the handles would give -40.
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(suite().bounds(art.handle(), l, t, r, b), kSPNoError);
    EXPECT_NEAR(l, 0, 1e-9);
    EXPECT_NEAR(r, 100, 1e-9);
    EXPECT_NEAR(t, -30, 1e-9);
    EXPECT_NEAR(b, 0, 1e-9);
}

TEST_F(DocumentsTest, SegmentCallsStayInsideThePathAndAreCounted)
{
    Document& doc = host().documents().open("doc");
    HostArt& art = doc.addPath({corner(0, 0), corner(1, 0), corner(2, 0)}, false, true);
    HostArt& group = doc.addGroup(true);
    DocSegment seg;
    EXPECT_EQ(suite().getSegments(art.handle(), 2, 1, &seg), kSPNoError);
    // Index 3 equals the count, so this range starts past the end; index -1 and a write of two
    // segments from index 2 (needing indices 2 and 3) are refused the same way.
    EXPECT_EQ(suite().getSegments(art.handle(), 3, 1, &seg), kSPBadParameterError);
    EXPECT_EQ(suite().getSegments(art.handle(), -1, 1, &seg), kSPBadParameterError);
    EXPECT_EQ(suite().setSegments(art.handle(), 2, 2, &seg), kSPBadParameterError);
    // A group is art but not a path, so segment calls on it are refused and its count is 0.
    EXPECT_EQ(suite().getSegments(group.handle(), 0, 1, &seg), kSPBadParameterError);
    EXPECT_EQ(suite().segmentCount(group.handle()), 0);
    // Only the one read that succeeded is counted; refused reads and writes leave the counters
    // untouched.
    EXPECT_EQ(art.segmentReads, 1);
    EXPECT_EQ(art.segmentWrites, 0);
}

TEST_F(DocumentsTest, TagSuiteTagsLiveArtOnlyAndCanBeWithdrawn)
{
    Document& doc = host().documents().open("doc");
    HostArt& art = doc.addPath({corner(0, 0), corner(1, 0)}, false, true);
    const void* s = nullptr;
    ASSERT_EQ(host().basicSuite()->AcquireSuite(kAITagSuite, kAITagSuiteVersion, &s), kSPNoError);
    auto* tags = static_cast<const AITagSuite*>(s);
    EXPECT_EQ(tags->SetTag(art.handle(), "name", "string", "v"), kSPNoError);
    // A HostArt made outside any document is not live art in the store, so tagging it is refused.
    HostArt stray;
    EXPECT_EQ(tags->SetTag(stray.handle(), "name", "string", "v"), kSPBadParameterError);
    EXPECT_EQ(art.tags.at("name").value, "v");
    EXPECT_NE(host().dump().find("tag name (string) = \"v\""), std::string::npos) << host().dump();
    host().basicSuite()->ReleaseSuite(kAITagSuite, kAITagSuiteVersion);

    // Withdrawing removes the suite from what the basic suite offers, so the same name and version
    // now report not found.
    host().withdrawSuite(kAITagSuite, kAITagSuiteVersion);
    EXPECT_EQ(host().basicSuite()->AcquireSuite(kAITagSuite, kAITagSuiteVersion, &s), kSPSuiteNotFound);
}
TEST_F(DocumentsTest, OnlyTheAddressOfALiveRecordIsTagged)
{
    Document& doc = host().documents().open("doc");
    // Enough art to fill several of the store's blocks.
    std::vector<HostArt*> made;
    // 700 paths so that the records span several of the store's blocks; the pointers kept here
    // must stay valid as later paths are added, and the checks below rely on that.
    for (int i = 0; i < 700; ++i)
    {
        made.push_back(&doc.addPath({corner(0, i), corner(1, i)}, false, true));
    }
    // In order, and back and forth across the blocks.
    for (HostArt* art : made)
    {
        ASSERT_TRUE(host().documents().isLive(art->handle()));
    }
    for (size_t i = 0; i < made.size(); ++i)
    {
        // Even i reads from the front and odd i from the back (made.size() - i), so lookups jump
        // between the first and last blocks; at i = 1 that is index 699.
        ASSERT_TRUE(host().documents().isLive(made[i % 2 == 0 ? i : made.size() - i]->handle()));
    }
    // Art is stored in document order: the first and last paths added are the first and last
    // elements of arts().
    EXPECT_EQ(&doc.arts()[0], made.front());
    EXPECT_EQ(&doc.arts()[699], made.back());

    auto* last = made.back();
    // Each address is near or inside live art but is not the start of a record: 8 bytes into the
    // last record, the slot right after it, the slot before the first, the Document itself, and
    // null.
    const struct
    {
        const char* name;
        const void* address;
    } notArt[] = {
        {"inside a record", reinterpret_cast<const char*>(last) + 8},
        {"the next slot, not yet art", last + 1},
        {"before the first record", made.front() - 1},
        {"another object", &doc},
        {"none", nullptr},
    };
    for (const auto& c : notArt)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(host().documents().isLive(reinterpret_cast<AIArtHandle>(const_cast<void*>(c.address))));
    }

    // A second document's art is live while it is open, and closing that document leaves the first
    // document's records live.
    Document& other = host().documents().open("other");
    HostArt& elsewhere = other.addPath({corner(0, 0), corner(1, 0)}, false, true);
    EXPECT_TRUE(host().documents().isLive(elsewhere.handle()));
    host().documents().close(other);
    EXPECT_TRUE(host().documents().isLive(last->handle()));
}

TEST_F(DocumentsTest, SuitesAreFoundByTheNameNotByItsBuffer)
{
    host().documents().open("doc");
    // One buffer holding one name and then another, as a plug-in's reused buffer would.
    char name[64];
    const void* s = nullptr;
    // The same buffer is overwritten with each name, so the lookup must compare the text on every
    // call; if it kept the pointer, the second acquire would find the tag suite again.
    std::snprintf(name, sizeof name, "%s", kAITagSuite);
    ASSERT_EQ(host().basicSuite()->AcquireSuite(name, kAITagSuiteVersion, &s), kSPNoError);
    const void* tags = s;
    std::snprintf(name, sizeof name, "%s", standin_api::kDocumentSuite);
    ASSERT_EQ(host().basicSuite()->AcquireSuite(name, standin_api::kDocumentSuiteVersion, &s), kSPNoError);
    EXPECT_NE(s, tags);
    std::snprintf(name, sizeof name, "%s", "No Such Suite");
    EXPECT_EQ(host().basicSuite()->AcquireSuite(name, 1, &s), kSPSuiteNotFound);
    EXPECT_EQ(host().basicSuite()->ReleaseSuite(name, 1), kSPSuiteNotFound);
    std::snprintf(name, sizeof name, "%s", kAITagSuite);
    // The right name with a version one above the offered one is not found. The single release
    // then balances the one successful tag acquire, leaving the count at zero.
    EXPECT_EQ(host().basicSuite()->AcquireSuite(name, kAITagSuiteVersion + 1, &s), kSPSuiteNotFound);
    EXPECT_EQ(host().basicSuite()->ReleaseSuite(name, kAITagSuiteVersion), kSPNoError);
    EXPECT_EQ(host().acquiredCount(kAITagSuite), 0);
}
// ---- the canvas ------------------------------------------------------------------------------------

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Coordinates exactly at this limit, or at its negative, are accepted; the cases below show that
// anything past it is refused.
constexpr double kEdge = standin_api::kDocCanvasLimit;

struct OffCanvasCase
{
    const char* name;
    DocSegment segment;
};

std::ostream& operator<<(std::ostream& out, const OffCanvasCase& c)
{
    return out << c.name;
}

class OffCanvas : public DocumentsTest, public ::testing::WithParamInterface<OffCanvasCase>
{
};

TEST_P(OffCanvas, ArtIsNeitherMadeNorWritten)
{
    Document& doc = host().documents().open("doc");
    const DocSegment bad = GetParam().segment;
    // addPath throws on an off-canvas segment, and the throw leaves no half-made art in the
    // document.
    EXPECT_THROW(doc.addPath({corner(0, 0), bad}, false, true), std::invalid_argument);
    EXPECT_TRUE(doc.arts().empty());

    // A path reaching the corner (kEdge, -kEdge) is accepted, so the limit itself lies on the
    // canvas.
    HostArt& art = doc.addPath({corner(0, 0), corner(kEdge, -kEdge)}, false, true);
    // Writing the bad segment over segment 1 is refused before anything is stored: x stays at
    // kEdge and no write is counted.
    EXPECT_EQ(suite().setSegments(art.handle(), 1, 1, &bad), kSPBadParameterError);
    EXPECT_EQ(art.segments[1].p.x, kEdge);
    EXPECT_EQ(art.segmentWrites, 0);
}

// HandleOffCanvas keeps the anchor at the origin and puts only the out handle at y = 1e308, so
// handles are checked as well as anchors; the last lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, OffCanvas,
    ::testing::Values(OffCanvasCase{"LargestDouble", corner(kMax, 0)},
                      OffCanvasCase{"NegativeLargestDouble", corner(0, -kMax)},
                      OffCanvasCase{"JustPastTheEdge", corner(std::nextafter(kEdge, kInf), 0)},
                      OffCanvasCase{"Infinite", corner(-kInf, 0)},
                      OffCanvasCase{"NotANumber", corner(0, kNaN)},
                      OffCanvasCase{"HandleOffCanvas", DocSegment{{0, 0}, {0, 0}, {0, 1e308}, true}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TurnCase
{
    const char* name;
    double radians, pivotX, pivotY;
};

std::ostream& operator<<(std::ostream& out, const TurnCase& c)
{
    return out << c.name;
}

class RefusedTurn : public DocumentsTest, public ::testing::WithParamInterface<TurnCase>
{
};

TEST_P(RefusedTurn, LeavesTheArtAsItWas)
{
    Document& doc = host().documents().open("doc");
    HostArt& art = doc.addPath(
        {corner(kEdge - 10, 0), DocSegment{{kEdge, 5}, {kEdge - 1, 5}, {kEdge, 6}, true}}, false, true);
    const std::vector<DocSegment> before = art.segments;
    const auto& c = GetParam();
    EXPECT_EQ(suite().rotate(art.handle(), c.radians, c.pivotX, c.pivotY), kSPBadParameterError);
    EXPECT_EQ(art.rotations, 0);
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(art.segments[i].p.x, before[i].p.x) << i;
        EXPECT_EQ(art.segments[i].p.y, before[i].p.y) << i;
        EXPECT_EQ(art.segments[i].out.y, before[i].out.y) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTurn,
    ::testing::Values(TurnCase{"InfiniteAngle", -kInf, 0, 0}, TurnCase{"AngleNotANumber", kNaN, 0, 0},
                      TurnCase{"InfinitePivot", 0.5, kInf, 0}, TurnCase{"PivotNotANumber", 0.5, 0, kNaN},
                      TurnCase{"PivotFarOffTheCanvas", 0.5, 1e308, -1e308},
                      // A quarter turn about the origin takes x at the edge to y past it.
                      TurnCase{"TurnOffTheCanvas", std::numbers::pi / 2, -kEdge, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentsTest, ATurnThatStaysOnTheCanvasIsMade)
{
    Document& doc = host().documents().open("doc");
    HostArt& art = doc.addPath({corner(kEdge, 0), corner(kEdge - 10, 0)}, false, true);
    // A half turn about (kEdge/2, 0) swaps the ends across the pivot: kEdge goes to 0 and kEdge -
    // 10 goes to 10. Both stay on the canvas, so the turn is made.
    EXPECT_EQ(suite().rotate(art.handle(), std::numbers::pi, kEdge / 2, 0), kSPNoError);
    EXPECT_EQ(art.rotations, 1);
    EXPECT_NEAR(art.segments[0].p.x, 0, 1e-9);
}
} // namespace
