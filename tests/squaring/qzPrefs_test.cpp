/*
 * Tests how qz::qzPrefs reads and writes the "Kestrin mode" preference in the preferences file,
 * with the host clock fixed so the version check's due date is known. Each start-up is
 * resetToDefaults then loadPreferences. The file is written during start-up, at preShutdown and by
 * scheduleNextCheck, and the tests inspect its text. Cases cover stored values of every JSON kind,
 * a reset, a reload, a load that stops early, and the host font list, which follows
 * theGlobals.loadHostFonts.
 */
#include "squaring/qzPrefs.h"

#include "platform/core/date.h"
#include "squaring/SquareMode.h"
#include "squaring/qzGlobals.h"
#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace
{
// 2024-02-28 12:00:00 UTC.
constexpr int64_t kNoonLeapFebruary = 1709121600;

class PrefsModeTest : public testsupport::HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The seconds are scaled by 1000000 for setClock.
        host().setClock(kNoonLeapFebruary * 1000000);
    }
    void TearDown() override
    {
        // loadHostFonts is global and outlives the test, so it is switched off again before the
        // next one.
        theGlobals.loadHostFonts = false;
        HostFixture::TearDown();
    }

    std::filesystem::path file()
    {
        return host().folders().preferences() / "Quazel" / "Kestrin 16" / "Preferences";
    }
    void writeFile(const std::string& text)
    {
        std::filesystem::create_directories(file().parent_path());
        // Binary mode writes the text byte for byte, with no newline translation.
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::string fileText() { return testsupport::readFileBytes(file()); }
    void startUp(qz::qzPrefs& prefs)
    {
        // Defaults first, then the file's values over them; resetToDefaults leaves the mode alone,
        // so a mode set beforehand survives until loading.
        prefs.resetToDefaults();
        prefs.loadPreferences();
    }
};

TEST_F(PrefsModeTest, FirstStartUpWritesTheTwelveLineFile)
{
    qz::qzPrefs prefs;
    startUp(prefs);
    EXPECT_EQ(prefs.mode, VerticalAndHorizontal);
    // Keys come out in byte order, one per line with tab indents and no final newline. SaveCount
    // is 1 after the first save, and vCheckDue is the fixed clock's date.
    EXPECT_EQ(fileText(), "{\n"
                          "\t\"Prefs\":\n"
                          "\t{\n"
                          "\t\t\"Kestrin mode\":0,\n"
                          "\t\t\"SaveCount\":1,\n"
                          "\t\t\"__vn\":0,\n"
                          "\t\t\"__vs\":\"\",\n"
                          "\t\t\"autoVCheck\":true,\n"
                          "\t\t\"vCheckDue\":\"2024-02-28\",\n"
                          "\t\t\"vCheckFreq\":60\n"
                          "\t}\n"
                          "}")
        << host().dump();
}

struct ModeCase
{
    const char* name;
    const char* stored; // JSON text of "Kestrin mode", or null for none
    int32_t mode;
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredMode : public PrefsModeTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(StoredMode, IsReadAtStartUpAndWrittenBackInTheSameSave)
{
    std::string members = "\"vCheckFreq\":30";
    if (GetParam().stored != nullptr)
    {
        // The stored text is spliced in raw, so the parser sees real JSON strings, booleans, null,
        // objects and arrays.
        members += std::string(",\"Kestrin mode\":") + GetParam().stored;
    }
    writeFile("{\"Prefs\":{" + members + "}}");
    qz::qzPrefs prefs;
    startUp(prefs);
    EXPECT_EQ(prefs.mode, GetParam().mode);
    // The read value must already be in the start-up save, followed by a comma and a newline
    // because more keys follow.
    EXPECT_NE(fileText().find("\"Kestrin mode\":" + std::to_string(GetParam().mode) + ",\n"),
              std::string::npos)
        << fileText();
    // A later pick reaches the file too.
    prefs.mode = JustCollapseControlHandles;
    prefs.preShutdown();
    EXPECT_NE(fileText().find("\"Kestrin mode\":3,\n"), std::string::npos) << fileText();
}

// A number is rounded, 1.5 to 2, and kept even when out of range like 7; any other JSON kind
// leaves the mode at 0, as if missing.
INSTANTIATE_TEST_SUITE_P(Cases, StoredMode,
                         ::testing::Values(ModeCase{"missing", nullptr, 0}, ModeCase{"dominant_axis", "2", 2},
                                           ModeCase{"half_rounds_up", "1.5", 2},
                                           ModeCase{"out_of_range_kept", "7", 7},
                                           // Of another kind: as if missing.
                                           ModeCase{"a_string", "\"2\"", 0}, ModeCase{"a_boolean", "true", 0},
                                           ModeCase{"null", "null", 0}, ModeCase{"an_object", "{\"m\":2}", 0},
                                           ModeCase{"an_array", "[2]", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsModeTest, APickedModeReachesTheFileWithTheScheduledCheck)
{
    qz::qzPrefs prefs;
    startUp(prefs);
    prefs.mode = JustCollapseControlHandles;
    prefs.checkFrequencyDays = 1;
    // With a one-day frequency the due date moves to the day after the fixed clock's date; this is
    // the second save, so SaveCount is 2, and it carries the picked mode.
    prefs.scheduleNextCheck();
    const std::string text = fileText();
    EXPECT_NE(text.find("\"Kestrin mode\":3,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"vCheckDue\":\"2024-02-29\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"SaveCount\":2,"), std::string::npos) << text;
}

TEST_F(PrefsModeTest, ResetToDefaultsLeavesTheModeAlone)
{
    writeFile("{\"Prefs\":{\"Kestrin mode\":2}}");
    qz::qzPrefs prefs;
    startUp(prefs);
    prefs.checkFrequencyDays = 5;
    // Puts the check frequency back to 60 but keeps the mode read from the file.
    prefs.resetToDefaults();
    EXPECT_EQ(prefs.mode, 2);
    EXPECT_EQ(prefs.checkFrequencyDays, 60);
}

TEST_F(PrefsModeTest, ReloadReadsTheModeAgain)
{
    qz::qzPrefs prefs;
    startUp(prefs);
    writeFile("{\"Prefs\":{\"Kestrin mode\":1}}");
    // Reload reads the file again and picks up the 1 written after start-up.
    prefs.reloadPreferences();
    EXPECT_EQ(prefs.mode, 1);
}

TEST_F(PrefsModeTest, WhenTheLoadStopsEarlyTheModeIsNeitherReadNorWritten)
{
    // With folder 0 hidden the load stops early: the mode set beforehand survives start-up and
    // preShutdown, and modePref is never filled.
    host().folders().hide(0);
    qz::qzPrefs prefs;
    prefs.mode = 3;
    startUp(prefs);
    prefs.preShutdown();
    EXPECT_EQ(prefs.mode, 3);
    EXPECT_TRUE(prefs.modePref.isEmpty());
}

TEST_F(PrefsModeTest, TheHostFontListFollowsTheGlobalFlagEvenWhenTheLoadStopsEarly)
{
    theGlobals.loadHostFonts = true;
    host().folders().hide(0);
    qz::qzPrefs prefs;
    startUp(prefs);
    // Fonts load once at start-up and clear once at preShutdown even though the load stopped; with
    // the flag off, the second object neither loads nor clears, so both counts stay at 1.
    EXPECT_EQ(host().fontCacheLoads(), 1);
    prefs.preShutdown();
    EXPECT_EQ(host().fontCacheClears(), 1);
    theGlobals.loadHostFonts = false;
    qz::qzPrefs quiet;
    startUp(quiet);
    quiet.preShutdown();
    EXPECT_EQ(host().fontCacheLoads(), 1);
    EXPECT_EQ(host().fontCacheClears(), 1);
}
} // namespace
