#include "squaring/Plugin.h"

#include "base/About.h"
#include "platform/core/hooks.h"
#include "platform/core/plugin.h"
#include "squaring/qzPrefs.h"
#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

namespace
{
// One run of the host: its version, and whether the user asked to leave the plug-in dormant there.
struct RunCase
{
    const char* name;
    int32_t hostVersion;
    int32_t launchedMarker; // -1: none stored
    bool awake;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class PluginRun : public testsupport::HostFixture, public ::testing::WithParamInterface<RunCase>
{
protected:
    void TearDown() override
    {
        hdi::core::Plugin::destroy();
        HostFixture::TearDown();
    }
};

// A dormant plug-in makes neither the About box nor the preferences, so none is left behind after
// its run, and no file is written.
TEST_P(PluginRun, MakesTheAboutBoxAndThePreferencesOnlyWhenAwake)
{
    const RunCase& c = GetParam();
    host().setMajorVersion(c.hostVersion);
    if (c.launchedMarker >= 0)
    {
        host().putIntegerPref("QzKestrin-20", "launchedThisVersion", c.launchedMarker);
    }
    hdi::core::Plugin* kit = hdi::core::Plugin::create("Kestrin", nullptr);
    ASSERT_TRUE(pluginSetup(kit));
    EXPECT_EQ(theAbout != nullptr, c.awake);
    EXPECT_EQ(thePrefs != nullptr, c.awake);
    if (c.awake)
    {
        EXPECT_EQ(theAbout->prefs, thePrefs);
    }

    kit->startup();
    kit->postStartup();
    kit->preShutdown();
    kit->shutdown();
    EXPECT_EQ(theAbout, nullptr);
    EXPECT_EQ(thePrefs, nullptr);
    pluginDestroy();
    EXPECT_EQ(
        std::filesystem::exists(host().folders().preferences() / "Quazel" / "Kestrin 16" / "Preferences"),
        c.awake)
        << host().dump();
}

INSTANTIATE_TEST_SUITE_P(Cases, PluginRun,
                         ::testing::Values(RunCase{"targeted_host", 20, -1, true},
                                           RunCase{"other_host_first_launch", 21, -1, true},
                                           RunCase{"other_host_dormant", 21, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
