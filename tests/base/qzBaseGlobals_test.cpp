/*
 * Exercises qzBaseGlobals against the host fixture, which records preferences, alerts and open
 * documents and can make chosen preference reads fail. The gate tests set the host's major version
 * and a stored launch marker, run initialize, and check the notice shown, the marker left behind,
 * and whether start-up values such as the help colour were loaded. Further tests cover the order
 * of replacements in the notice text, reading and writing the four help-colour channels, zoom
 * conversions against the current document, and resetting the tool members.
 */
#include "base/qzBaseGlobals.h"

#include "platform/host/documents.h"
#include "productSettings.h"
#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using hdi::core::Color;

namespace hdi::core
{
// Failure messages show the channels; internal to this test.
static void PrintTo(const Color& c, std::ostream* os)
{
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
} // namespace hdi::core

namespace
{
// Name of the marker preference; markerPrefix supplies its prefix, which ends in 20, the host
// version the notice text names as the build's target.
const std::string kMarkerName = "launchedThisVersion";

std::string markerPrefix()
{
    return std::string("Qz") + settings::productName + "-20";
}

class BaseGlobalsTest : public testsupport::HostFixture
{
protected:
    // Looks the marker up in the fixture's recorded preferences; nullopt means none is stored.
    std::optional<int32_t> marker() const
    {
        const auto& prefs = const_cast<BaseGlobalsTest*>(this)->host().prefs();
        auto it = prefs.find({markerPrefix(), kMarkerName});
        if (it == prefs.end())
        {
            return std::nullopt;
        }
        return it->second.integer;
    }
};

// ---- the host-version gate ----------------------------------------------------------------------

struct GateCase
{
    const char* name;
    int32_t hostVersion;
    std::optional<int32_t> storedMarker; // none: nothing stored
    // Makes the marker read fail even when a value is stored.
    bool markerUnreadable;
    // Whether exactly one alert is expected, rather than none.
    bool notice;
    std::optional<int32_t> markerAfter;
    // Expected hostVersionGate; initialized must match it too.
    bool gate;
};

std::ostream& operator<<(std::ostream& os, const GateCase& c)
{
    return os << c.name;
}

class HostVersionGate : public BaseGlobalsTest, public ::testing::WithParamInterface<GateCase>
{
};

TEST_P(HostVersionGate, DecidesOncePerLoad)
{
    const auto& c = GetParam();
    host().setMajorVersion(c.hostVersion);
    if (c.storedMarker)
    {
        host().putIntegerPref(markerPrefix(), kMarkerName, *c.storedMarker);
    }
    if (c.markerUnreadable)
    {
        host().failPrefReads(markerPrefix(), kMarkerName);
    }
    // Written before initialize so the test can tell whether initialize read it back; a load that
    // stops at the gate must leave the default Color().
    const Color stored(0.1, 0.2, 0.3, 0.4);
    qzBaseGlobals().writeHelpColor(stored);

    qzBaseGlobals globals;
    // Set to true so the test sees initialize clear it when the gate passes and leave it set when
    // the gate stops the load.
    globals.loadHostFonts = true;
    globals.initialize(settings::productName);

    EXPECT_EQ(host().alerts().size(), c.notice ? 1u : 0u) << host().dump();
    EXPECT_EQ(marker(), c.markerAfter) << host().dump();
    EXPECT_EQ(globals.hostVersionGate, c.gate);
    // A dormant plug-in stops before the start-up values: nothing set, no colour read.
    EXPECT_EQ(globals.initialized, c.gate);
    EXPECT_EQ(globals.loadHostFonts, !c.gate);
    EXPECT_EQ(globals.helpColor, c.gate ? stored : Color());
}

// On host 20 there is no notice and the marker is left as it was, or absent. On other hosts a
// marker of 2 makes the plug-in dormant, and any other readable nonzero marker, negatives
// included, passes silently. A missing, zero or unreadable marker brings the notice and leaves a
// marker of 1.
INSTANTIATE_TEST_SUITE_P(Cases, HostVersionGate,
                         ::testing::Values(GateCase{"targeted_host_ignores_marker", 20, 2, false, false, 2,
                                                    true},
                                           GateCase{"targeted_host_writes_no_marker", 20, std::nullopt, false,
                                                    false, std::nullopt, true},
                                           GateCase{"no_marker", 24, std::nullopt, false, true, 1, true},
                                           GateCase{"marker_zero", 24, 0, false, true, 1, true},
                                           GateCase{"marker_unreadable", 24, 5, true, true, 1, true},
                                           GateCase{"marker_two_is_dormant", 24, 2, false, false, 2, false},
                                           GateCase{"marker_one", 24, 1, false, false, 1, true},
                                           GateCase{"marker_seven", 24, 7, false, false, 7, true},
                                           GateCase{"marker_negative", 24, -1, false, false, -1, true},
                                           GateCase{"older_host", 19, std::nullopt, false, true, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseGlobalsTest, NoticeNamesBothVersionsAndIsShownOnce)
{
    host().setMajorVersion(24);
    std::optional<int32_t> markerWhileShown = -99;
    // The callback samples the marker while the notice is up; -99 differs from every outcome, so
    // an unchanged value would show the callback never ran.
    host().onAlert([&](const std::string&) { markerWhileShown = marker(); });

    qzBaseGlobals first;
    first.initialize(settings::productName);

    ASSERT_EQ(host().alerts().size(), 1u) << host().dump();
    // The text names the targeted version 20 and the host's 24, and ends with the downloads page
    // address and a full stop.
    EXPECT_EQ(
        host().alerts()[0],
        std::string("The ") + settings::productName +
            " plugin was built for Adobe Illustrator version 20; you are running version 24. You may "
            "remove it from the plugins folder if it fails to function properly. It is recommended that "
            "you download the correct version of this plugin at:\n" +
            settings::downloadsPageAddress + ".");
    // The marker is written only once the user has closed the notice.
    EXPECT_EQ(markerWhileShown, std::nullopt);
    EXPECT_EQ(marker(), 1);

    // The marker is now 1, so a second load on the same host passes the gate without a notice.
    qzBaseGlobals next;
    next.initialize(settings::productName);
    EXPECT_EQ(host().alerts().size(), 1u) << host().dump();
    EXPECT_TRUE(next.hostVersionGate);
}

TEST_F(BaseGlobalsTest, NoticeReplacesInOrderOnTheGrowingText)
{
    host().setMajorVersion(24);
    qzBaseGlobals globals;
    // The name is inserted first: its "$appVer" is replaced later, its "$PluginName" never again.
    globals.initialize("A$appVer$PluginName");

    ASSERT_EQ(host().alerts().size(), 1u) << host().dump();
    EXPECT_EQ(
        host().alerts()[0].rfind("The A24$PluginName plugin was built for Adobe Illustrator version 20;", 0),
        0u)
        << host().alerts()[0];
    // The marker prefix uses the raw name passed in, before any replacement.
    EXPECT_EQ(host().prefs().count({"QzA$appVer$PluginName-20", kMarkerName}), 1u) << host().dump();
}

// ---- the help colour --------------------------------------------------------------------------

TEST_F(BaseGlobalsTest, UnreadableHelpColorChannelsTakeRedsValues)
{
    qzBaseGlobals globals;
    globals.helpColor = Color(0.2, 0.2, 0.2, 0.2);
    for (const char* channel : {"HelpColorR", "HelpColorG", "HelpColorB", "HelpColorO"})
    {
        // Every channel is made unreadable, so none of the 0.2 values set above survives.
        host().failPrefReads("Qz", channel);
    }
    globals.readHelpColor();
    EXPECT_EQ(globals.helpColor, Color::red());
}

TEST_F(BaseGlobalsTest, OnlyReadableHelpColorChannelsChange)
{
    // Only G is readable, so R, B and O take red's channel values 1, 0 and 1 while G reads 0.5.
    host().putRealPref("Qz", "HelpColorG", 0.5);
    for (const char* channel : {"HelpColorR", "HelpColorB", "HelpColorO"})
    {
        host().failPrefReads("Qz", channel);
    }
    qzBaseGlobals globals;
    // initialize reads the help colour, so no separate readHelpColor call is needed here.
    globals.initialize(settings::productName);
    EXPECT_EQ(globals.helpColor, Color(1, 0.5, 0, 1));
}

TEST_F(BaseGlobalsTest, WrittenHelpColorReadsBack)
{
    const Color written(0.1, 0.2, 0.3, 0.4);
    qzBaseGlobals writer;
    // Sets the member as well as storing the channels, so a fresh object's readHelpColor gets back
    // all four.
    writer.writeHelpColor(written);
    EXPECT_EQ(writer.helpColor, written);

    qzBaseGlobals reader;
    reader.readHelpColor();
    EXPECT_EQ(reader.helpColor, written) << host().dump();
}

// ---- view zoom --------------------------------------------------------------------------------

TEST_F(BaseGlobalsTest, ZoomConversionsGiveOneWithoutADocument)
{
    // With no document open, both conversions give 1 whatever the input.
    EXPECT_DOUBLE_EQ(divideByViewZoom(10), 1.0);
    EXPECT_DOUBLE_EQ(multiplyByViewZoom(10), 1.0);
}

TEST_F(BaseGlobalsTest, ZoomConversionsUseTheCurrentView)
{
    // The second document, opened last, is the current view: 10 / 2 = 5 and 10 * 2 = 20, while the
    // first document's zoom of 4 plays no part.
    host().documents().open("first").setZoom(4);
    host().documents().open("second").setZoom(2);
    EXPECT_DOUBLE_EQ(divideByViewZoom(10), 5.0) << host().dump();
    EXPECT_DOUBLE_EQ(multiplyByViewZoom(10), 20.0) << host().dump();
}

// ---- tool state ---------------------------------------------------------------------------------

class ToolStateReset : public ::testing::Test
{
protected:
    // Every tool member away from its start value.
    void disturb()
    {
        globals.toolPoints.fill(hdi::core::ArtboardPoint(3, -4));
        globals.toolScalars.fill(9);
        globals.toolAngles.fill(hdi::core::Angle(1.5));
        globals.toolNumbers = {7, 8, {1, 2, 3, 4, 5}, {6, 7, 8}, 9};
    }

    // Compares every member with a fresh object except the second real, which the resets must
    // leave at the 8 that disturb gave it.
    void expectStartValuesButSecondReal() const
    {
        const qzBaseGlobals fresh;
        EXPECT_EQ(globals.toolPoints, fresh.toolPoints);
        EXPECT_EQ(globals.toolHits, fresh.toolHits);
        EXPECT_EQ(globals.toolScalars, fresh.toolScalars);
        EXPECT_EQ(globals.toolAngles, fresh.toolAngles);
        EXPECT_EQ(globals.toolNumbers.firstReal, 0.0);
        EXPECT_EQ(globals.toolNumbers.secondReal, 8.0);
        EXPECT_EQ(globals.toolNumbers.wholes, fresh.toolNumbers.wholes);
        EXPECT_EQ(globals.toolNumbers.shorts, (std::array<int16_t, 3>{0, 3, 0}));
        EXPECT_EQ(globals.toolNumbers.lastReal, 0.0);
    }

    qzBaseGlobals globals;
};

TEST_F(ToolStateReset, StartsWithTheSecondRealAtTwo)
{
    // A fresh object starts with the second real at 2, shorts {0, 3, 0} and an opaque black help
    // colour.
    EXPECT_EQ(globals.toolNumbers.secondReal, 2.0);
    EXPECT_EQ(globals.toolNumbers.shorts, (std::array<int16_t, 3>{0, 3, 0}));
    EXPECT_EQ(globals.helpColor, Color(0, 0, 0, 1));
}

TEST_F(ToolStateReset, SingleResetsLeaveTheSecondRealAlone)
{
    disturb();
    // All four single resets together must bring back every tool member except the second real.
    globals.resetToolScalars();
    globals.resetToolPoints();
    globals.resetToolAngles();
    globals.resetToolNumbers();
    expectStartValuesButSecondReal();
}

TEST_F(ToolStateReset, CombinedResetLeavesTheSecondRealAlone)
{
    disturb();
    // The combined reset alone must have the same effect as all four single resets.
    globals.resetBaseToolState();
    expectStartValuesButSecondReal();
}
} // namespace
