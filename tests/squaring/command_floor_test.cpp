// The benchmark's floor makes the very host calls the command makes, so that a ratio against it
// measures only the command's own work.
#include "tests/support/command_floor.h"

#include "platform/core/host_link.h"
#include "platform/host/documents.h"
#include "squaring/dominantAxisAngle.h"
#include "squaring/squareSelectedPaths.h"
#include "tests/support/doc_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// A basic suite in front of the host's that counts every acquisition and release by suite name.
std::map<std::string, int> gAcquired;
std::map<std::string, int> gReleased;
// The host's own basic suite, saved in SetUp before the counting suite is attached; both counting
// functions forward to it, so it must be set before any acquisition goes through kCountingBasic.
const SPBasicSuite* gHostBasic = nullptr;

SPErr countedAcquire(const char* name, int32_t version, const void** suite)
{
    ++gAcquired[name];
    return gHostBasic->AcquireSuite(name, version, suite);
}

SPErr countedRelease(const char* name, int32_t version)
{
    ++gReleased[name];
    return gHostBasic->ReleaseSuite(name, version);
}

// Only the acquire and release entries are filled; once attached through the host link,
// acquisitions and releases made that way pass the two counters before reaching the host.
const SPBasicSuite kCountingBasic = {&countedAcquire, &countedRelease};

// The tallies of one run: the document's call counts plus tag-suite acquisitions and releases,
// compared between the command and the floor.
struct Calls
{
    standin::DocCallCounts doc;
    int tagAcquired = 0;
    int tagReleased = 0;
};

class CommandFloor : public testsupport::DocFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        gHostBasic = host().basicSuite();
        // Attached only after gHostBasic is read, since the counters forward to it; TearDown puts
        // the host's suite back.
        hdi::core::hostlink::attach(&kCountingBasic);
        host().putRealPref("", "constrain/angle", 30.0);
        // Open and closed paths with curves, a path too short to treat, an unselected path and a group.
        path("0,0>30,-20 100,3<70,-20>110,30~ 102,80<120,60 1,78 z");
        path("0,0 100,3 102,80 1,78");
        path("0,0 1,100 3,200 50,150");
        path("5,5<1,1>9,9");
        path("0,0 100,3", false);
        doc().addGroup(true);
    }

    void TearDown() override
    {
        hdi::core::hostlink::attach(gHostBasic);
        DocFixture::TearDown();
    }

    // Resets the document's call counts and both maps, runs the callable, then reads the tallies;
    // operator[] yields zero for a suite never acquired in that run.
    template <typename Run> Calls callsOf(Run run)
    {
        host().documents().resetCalls();
        gAcquired.clear();
        gReleased.clear();
        run();
        return Calls{host().documents().calls(), gAcquired[kAITagSuite], gReleased[kAITagSuite]};
    }
};

TEST_P(CommandFloor, MakesTheSameHostCallsAsTheCommand)
{
    // The parameter is cast straight to SquareMode, and the instantiation supplies only 0 to 3.
    const auto mode = static_cast<SquareMode>(GetParam());
    double axis = 0.0;
    // The dominant axis is measured once, before both runs, and handed to the floor; the Art
    // wrappers from selectedPaths are deleted here, since nothing else frees them.
    if (mode == ObjectsDominantAxis)
    {
        std::vector<hdi::core::Art*> arts = squaring::selectedPaths();
        axis = squaring::dominantAxisAngle(arts);
        for (hdi::core::Art* art : arts)
        {
            delete art;
        }
    }
    // Each run starts from the document that the previous calls left, and the floor must match the
    // command on both runs.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        const Calls command = callsOf([&] { squaring::squareSelectedPaths(mode); });
        const Calls floor = callsOf([&] { testsupport::commandFloor(mode, axis); });
        EXPECT_EQ(floor.doc, command.doc) << "floor:   " << floor.doc << "\ncommand: " << command.doc;
        EXPECT_EQ(floor.tagAcquired, command.tagAcquired);
        EXPECT_EQ(floor.tagReleased, command.tagReleased);
        EXPECT_GT(command.doc.getSegments, 0);
        // Only the two modes that turn the art call rotate, six times in this document; the other
        // modes make no rotate call.
        EXPECT_EQ(command.doc.rotate,
                  mode == PreferencesConstrainAngle || mode == ObjectsDominantAxis ? 6 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CommandFloor, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });
} // namespace
