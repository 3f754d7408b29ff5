/*
 * Tests qzGlobals, the global tool state. A value-initialized object is the reference for every
 * member, disturb moves members off it, and expectSameState compares field by field, nested
 * aggregates included. The tests cover assignment from a fresh object, copy assignment that shares
 * owned objects, and the two reset methods, which restore different subsets. Tracked counts its
 * destructor calls through a reference, showing when the last shared_ptr to an owned object lets
 * it go.
 */
#include "squaring/qzGlobals.h"

#include <gtest/gtest.h>

#include <memory>

using hdi::core::Angle;
using hdi::core::ArtboardPoint;
using hdi::core::Color;

namespace
{
// Counts its own destruction, to see when an owned object is let go.
struct Tracked
{
    // Holds a reference to the counter, so the counter must outlive the object; each test declares
    // it before any qzGlobals that could own a Tracked.
    explicit Tracked(int& deletions) : deletions(deletions) {}
    ~Tracked() { ++deletions; }
    int& deletions;
};

// Every member away from its start value.
void disturb(qzGlobals& g, int& deletions)
{
    g.toolPoints.fill(ArtboardPoint(1, 2));
    g.toolScalars.fill(1);
    g.toolAngles.fill(Angle(0.5));
    g.spareAngles.fill(Angle(0.25));
    g.toolNumbers = {1, 5, {1, 1, 1, 1, 1}, {1, 1, 1}, 1};
    g.hostVersionGate = true;
    g.spareValue = 4;
    g.initialized = true;
    g.loadHostFonts = true;
    g.spareFlag = 1;
    g.helpColor = Color(0.5, 0.5, 0.5, 0.5);

    g.leadingSpares = {{1, 2}, {1, 1}, {3, 4, 5}};
    g.pointLists[0].push_back(ArtboardPoint(1, 1));
    g.pointLists[1].push_back(ArtboardPoint(2, 2));
    // The one owned object; its release shows as deletions reaching 1.
    g.ownedObjects.push_back(std::make_shared<Tracked>(deletions));
    g.extraPoints.fill(ArtboardPoint(3, 3));
    g.toolFlags.fill(true);
    g.toolMetrics.reals.fill(9);
    g.toolMetrics.flags.fill(true);
    g.toolValues = {{1, 1}, {1, 1, 1, 1}, {1, 1, 1}, 1};
    g.toolSwitches = {{true, true, true, true}, 1};
    g.trailingSpare = 6;
}

void expectSameState(const qzGlobals& got, const qzGlobals& want)
{
    EXPECT_EQ(got.toolPoints, want.toolPoints);
    EXPECT_EQ(got.toolHits, want.toolHits);
    EXPECT_EQ(got.toolScalars, want.toolScalars);
    EXPECT_EQ(got.toolAngles, want.toolAngles);
    EXPECT_EQ(got.spareAngles, want.spareAngles);
    EXPECT_EQ(got.toolNumbers.firstReal, want.toolNumbers.firstReal);
    EXPECT_EQ(got.toolNumbers.secondReal, want.toolNumbers.secondReal);
    EXPECT_EQ(got.toolNumbers.wholes, want.toolNumbers.wholes);
    EXPECT_EQ(got.toolNumbers.shorts, want.toolNumbers.shorts);
    EXPECT_EQ(got.toolNumbers.lastReal, want.toolNumbers.lastReal);
    EXPECT_EQ(got.hostVersionGate, want.hostVersionGate);
    EXPECT_EQ(got.spareValue, want.spareValue);
    EXPECT_EQ(got.initialized, want.initialized);
    EXPECT_EQ(got.loadHostFonts, want.loadHostFonts);
    EXPECT_EQ(got.spareFlag, want.spareFlag);
    EXPECT_EQ(got.helpColor, want.helpColor);

    EXPECT_EQ(got.leadingSpares.reals, want.leadingSpares.reals);
    EXPECT_EQ(got.leadingSpares.flags, want.leadingSpares.flags);
    EXPECT_EQ(got.leadingSpares.moreReals, want.leadingSpares.moreReals);
    EXPECT_EQ(got.pointLists, want.pointLists);
    EXPECT_EQ(got.ownedObjects, want.ownedObjects);
    EXPECT_EQ(got.extraPoints, want.extraPoints);
    EXPECT_EQ(got.extraHit, want.extraHit);
    EXPECT_EQ(got.toolFlags, want.toolFlags);
    EXPECT_EQ(got.toolMetrics.reals, want.toolMetrics.reals);
    EXPECT_EQ(got.toolMetrics.flags, want.toolMetrics.flags);
    EXPECT_EQ(got.toolValues.reals, want.toolValues.reals);
    EXPECT_EQ(got.toolValues.wholes, want.toolValues.wholes);
    EXPECT_EQ(got.toolValues.shorts, want.toolValues.shorts);
    EXPECT_EQ(got.toolValues.lastReal, want.toolValues.lastReal);
    EXPECT_EQ(got.toolSwitches.flags, want.toolSwitches.flags);
    EXPECT_EQ(got.toolSwitches.value, want.toolSwitches.value);
    EXPECT_EQ(got.trailingSpare, want.trailingSpare);
}

TEST(QzGlobals, AssigningAFreshObjectBringsEveryMemberBack)
{
    int deletions = 0;
    disturb(theGlobals, deletions);
    // Assignment drops the only shared_ptr to the Tracked, giving exactly one deletion, and leaves
    // theGlobals in its start state.
    theGlobals = qzGlobals();
    expectSameState(theGlobals, qzGlobals());
    EXPECT_EQ(deletions, 1);
}

TEST(QzGlobals, CopiedOwnedObjectsAreDeletedOnce)
{
    int deletions = 0;
    qzGlobals original;
    disturb(original, deletions);
    qzGlobals copy;
    // Copying the vector of shared_ptr shares the Tracked rather than cloning it. Clearing the
    // original deletes nothing, and clearing the copy drops the last reference.
    copy = original;
    expectSameState(copy, original);

    original.clearToolLists();
    EXPECT_EQ(deletions, 0);
    copy.clearToolLists();
    EXPECT_EQ(deletions, 1);
}

TEST(QzGlobals, ResetToolStateSetsValuesAndListsOnly)
{
    int deletions = 0;
    qzGlobals g;
    disturb(g, deletions);
    // Empties both point lists and the owned objects, and sets flags, extra points and tool values
    // to the values checked below.
    g.resetToolState();

    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(g.pointLists[0].empty() && g.pointLists[1].empty());
    EXPECT_TRUE(g.ownedObjects.empty());
    EXPECT_EQ(g.toolFlags, (std::array<bool, 5>{false, true, false, false, false}));
    EXPECT_EQ(g.extraPoints, qzGlobals().extraPoints);
    EXPECT_EQ(g.toolValues.shorts, (std::array<int16_t, 3>{0, 3, 0}));
    EXPECT_EQ(g.toolValues.wholes, qzGlobals().toolValues.wholes);
    // Metrics and switches are left alone.
    EXPECT_EQ(g.toolMetrics.reals[0], 9.0);
    EXPECT_EQ(g.toolSwitches.value, 1);
}

TEST(QzGlobals, ResetAllToolStateAlsoSetsMetricsAndSwitches)
{
    int deletions = 0;
    qzGlobals g;
    disturb(g, deletions);
    g.resetAllToolState();

    // The metric reals are checked against fixed numbers, while metric flags and switch flags must
    // match a fresh object and the switch value goes to 0.
    EXPECT_EQ((std::array<double, 6>{0.25, 2.0, 6.0, 24.0, 18.0, 24.0}), g.toolMetrics.reals);
    EXPECT_EQ(g.toolMetrics.flags, qzGlobals().toolMetrics.flags);
    EXPECT_EQ(g.toolSwitches.flags, qzGlobals().toolSwitches.flags);
    EXPECT_EQ(g.toolSwitches.value, 0);
    EXPECT_EQ(g.toolValues.shorts, (std::array<int16_t, 3>{0, 3, 0}));
    EXPECT_EQ(g.extraPoints, qzGlobals().extraPoints);
}
} // namespace
