/*
 * Tests the base preferences object against a test host whose clock is fixed at noon UTC on
 * 2024-02-28 and whose file-creation mask is 027. Each test runs the host's start-up path,
 * resetToDefaults then loadPreferences, and then inspects the folders, the alerts the host
 * collected and the bytes of the preferences file. Saves from scheduleNextCheck, savePreferences
 * and preShutdown are traced through a save counter that each write raises by one. Parameterized
 * suites cover interval clamping, due-date comparison and start-ups that fail before the file is
 * read. A subclass logs the order of the welcome, read and write hooks.
 */
#include "base/qzBasePrefs.h"

#include "platform/core/date.h"
#include "platform/core/preferences.h"
#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Expected alert texts are compared whole against what the host recorded; the load-failure cases
// list them in the order they must appear.
const char* const kWelcome =
    "Welcome to Kestrin! \n\nPlugin successfully installed. Click the title image in the "
    "plugin's About Box to visit the web site for support.";
const char* const kCreateError =
    "There was an error creating the preferences directory. Please report this as a bug.";
const char* const kVerifyError =
    "There was an error verifying the preferences location. Please report this as a bug.";
const char* const kLoadError =
    "There was an error loading the preferences file. Please report this as a bug.";

// 2024-02-28 12:00:00 UTC.
constexpr int64_t kNoonLeapFebruary = 1709121600;

// Keeps the low twelve bits, so set-id and sticky bits count too. Returns 0 when stat fails, so a
// missing folder never matches an expected mode. stat follows links.
unsigned modeOf(const std::filesystem::path& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// What stands at a path (kind, mode, size) without opening it.
std::string describe(const std::filesystem::path& path)
{
    struct stat info;
    // lstat does not follow a link, so a link at the path is described as "other" and not as its
    // target.
    if (::lstat(path.c_str(), &info) != 0)
    {
        return "nothing";
    }
    std::ostringstream out;
    // The whole string is compared before and after a failed start-up, so any change of kind, mode
    // or size shows.
    out << (S_ISDIR(info.st_mode)   ? "folder"
            : S_ISREG(info.st_mode) ? "file"
                                    : "other")
        << " mode " << std::oct << (info.st_mode & 07777) << std::dec << " size " << info.st_size;
    return out.str();
}

// A host with a fixed clock (today is 2024-02-28) and a restrictive file-creation mask.
class BasePrefsTest : public testsupport::HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The mask is process-wide and is set before anything is created, so every folder and file
        // the start-up makes is subject to it.
        oldMask_ = ::umask(027);
        // setClock takes microseconds, hence the factor of a million on the seconds value.
        host().setClock(kNoonLeapFebruary * 1000000);
    }
    // Puts the process-wide mask back before the fixture's own teardown, so later tests in the
    // same process start with the mask they expect.
    void TearDown() override
    {
        ::umask(oldMask_);
        HostFixture::TearDown();
    }

    // These are the paths the code under test is expected to use, built from the host's
    // preferences folder; the tests read and write them directly.
    std::filesystem::path makerFolder() { return host().folders().preferences() / "Quazel"; }
    std::filesystem::path productFolder() { return makerFolder() / "Kestrin 16"; }
    std::filesystem::path file() { return productFolder() / "Preferences"; }
    void writeFile(const std::string& text)
    {
        std::filesystem::create_directories(productFolder());
        // Binary mode keeps the bytes exactly as given, so the parse tests see the text they pass.
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::string fileText() { return testsupport::readFileBytes(file()); }
    // For example, prefsWith of "\"vCheckFreq\":9" gives {"Prefs":{"vCheckFreq":9}}.
    std::string prefsWith(const std::string& members) { return "{\"Prefs\":{" + members + "}}"; }

    // What the host runs at start-up.
    void startUp(qz::qzBasePrefs& prefs)
    {
        // Defaults come first, so a load that finds nothing or fails leaves these values in place.
        prefs.resetToDefaults();
        prefs.loadPreferences();
    }

private:
    // Holds the mask in force before SetUp, restored by TearDown.
    mode_t oldMask_ = 0;
};

TEST_F(BasePrefsTest, FirstStartUpMakesTheFoldersWelcomesOnceAndWritesTheFile)
{
    // Removing the maker folder makes this a first launch whatever the host's preferences folder
    // held.
    std::filesystem::remove_all(host().folders().preferences() / "Quazel");
    qz::qzBasePrefs prefs;
    startUp(prefs);
    EXPECT_TRUE(prefs.firstLaunch);
    // The 027 mask clears group write, so 0770 and 0777 cannot come from the mask alone; these
    // modes show the folders get their modes set past it.
    EXPECT_EQ(modeOf(makerFolder()), 0770u) << host().dump();
    EXPECT_EQ(modeOf(productFolder()), 0777u) << host().dump();
    EXPECT_EQ(host().alerts(), std::vector<std::string>{kWelcome});
    EXPECT_EQ(prefs.prefsPath, file().string());
    // The expected layout uses tab indentation and orders members by the bytes of their names:
    // "SaveCount", then "__vn", then lowercase names. SaveCount is 1 for the single write of the
    // first start-up, and the due date is today.
    EXPECT_EQ(fileText(),
              "{\n\t\"Prefs\":\n\t{\n\t\t\"SaveCount\":1,\n\t\t\"__vn\":0,\n\t\t\"__vs\":\"\",\n\t\t"
              "\"autoVCheck\":true,\n\t\t\"vCheckDue\":\"2024-02-28\",\n\t\t\"vCheckFreq\":60\n\t}\n}");
    // The due date written is today, and a date on or before today counts as due.
    EXPECT_TRUE(prefs.checkDue);
}

TEST_F(BasePrefsTest, LaterStartUpsWelcomeNoMoreAndEverySaveCounts)
{
    {
        // The first object is destroyed before the second starts, so the second start-up finds the
        // file the first one wrote.
        qz::qzBasePrefs first;
        startUp(first);
    }
    qz::qzBasePrefs second;
    startUp(second);
    EXPECT_FALSE(second.firstLaunch);
    // There is still only one alert, the welcome from the first start-up.
    EXPECT_EQ(host().alerts().size(), 1u) << host().dump();
    // The counts go like this: the first start-up wrote 1 and this load writes 2.
    // scheduleNextCheck then writes 3 and preShutdown writes 4, so each of these calls writes the
    // file once.
    EXPECT_NE(fileText().find("\"SaveCount\":2,"), std::string::npos) << fileText();
    second.scheduleNextCheck();
    EXPECT_NE(fileText().find("\"SaveCount\":3,"), std::string::npos) << fileText();
    second.preShutdown();
    EXPECT_NE(fileText().find("\"SaveCount\":4,"), std::string::npos) << fileText();
}

// interval is what is set before scheduleNextCheck, stored is the clamped value expected back, and
// due is today plus the clamped number of days.
struct ScheduleCase
{
    const char* name;
    int32_t interval;
    int32_t stored;
    const char* due;
};

void PrintTo(const ScheduleCase& c, std::ostream* os)
{
    *os << c.name;
}

class Scheduling : public BasePrefsTest, public ::testing::WithParamInterface<ScheduleCase>
{
};

TEST_P(Scheduling, ClampsTheIntervalAndWritesTheDueDateAtOnce)
{
    qz::qzBasePrefs prefs;
    startUp(prefs);
    // Values below 1 become 1 and values above 180 become 180. Since 2024 is a leap year, from
    // 2024-02-28 one day gives 2024-02-29, 45 days gives 2024-04-13 and 180 days gives 2024-08-26.
    prefs.checkFrequencyDays = GetParam().interval;
    prefs.scheduleNextCheck();
    EXPECT_EQ(prefs.checkFrequencyDays, GetParam().stored);
    EXPECT_EQ(prefs.dueDateText, GetParam().due);
    // A freshly scheduled date lies after today, so the check is no longer due.
    EXPECT_FALSE(prefs.checkDue);
    const std::string text = fileText();
    // The trailing newline pins vCheckFreq as the last member and shows it was written as a whole
    // number.
    EXPECT_NE(text.find("\"vCheckFreq\":" + std::to_string(GetParam().stored) + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("\"vCheckDue\":\"") + GetParam().due + "\""), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Scheduling,
                         ::testing::Values(ScheduleCase{"zero", 0, 1, "2024-02-29"},
                                           ScheduleCase{"negative", -5, 1, "2024-02-29"},
                                           ScheduleCase{"in_range", 45, 45, "2024-04-13"},
                                           ScheduleCase{"just_over", 181, 180, "2024-08-26"},
                                           ScheduleCase{"far_over", 1000, 180, "2024-08-26"}),
                         [](const auto& info) { return std::string(info.param.name); });

// stored is the vCheckDue text written before start-up; due is whether the check should read as
// due on the fixed today.
struct DueCase
{
    const char* name;
    const char* stored;
    bool due;
};

void PrintTo(const DueCase& c, std::ostream* os)
{
    *os << c.name;
}

class DueDates : public BasePrefsTest, public ::testing::WithParamInterface<DueCase>
{
};

TEST_P(DueDates, AreDueOnOrAfterTheStoredDateAndTheTextStays)
{
    writeFile(prefsWith(std::string("\"vCheckDue\":\"") + GetParam().stored + "\""));
    qz::qzBasePrefs prefs;
    startUp(prefs);
    // Surrounding blanks are ignored when comparing, and text that is not a date ("soon") counts
    // as due. In every case the text itself is kept exactly as stored.
    EXPECT_EQ(prefs.checkDue, GetParam().due);
    EXPECT_EQ(prefs.dueDateText, GetParam().stored);
    // The save made by the load writes the stored text back unchanged, blanks included.
    EXPECT_NE(fileText().find(std::string("\"vCheckDue\":\"") + GetParam().stored + "\""), std::string::npos)
        << fileText();
}

INSTANTIATE_TEST_SUITE_P(Cases, DueDates,
                         ::testing::Values(DueCase{"today", "2024-02-28", true},
                                           DueCase{"yesterday", "2024-02-27", true},
                                           DueCase{"tomorrow", "2024-02-29", false},
                                           DueCase{"tomorrow_with_blanks", "  2024-02-29 ", false},
                                           DueCase{"a_word", "soon", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BasePrefsTest, ARealIntervalIsRoundedAndWrittenBackWhole)
{
    // A real 60.5 is read as 61, and the save after loading writes the whole number.
    writeFile(prefsWith("\"vCheckFreq\":60.5"));
    qz::qzBasePrefs prefs;
    startUp(prefs);
    EXPECT_EQ(prefs.checkFrequencyDays, 61);
    EXPECT_NE(fileText().find("\"vCheckFreq\":61\n"), std::string::npos) << fileText();
}

TEST_F(BasePrefsTest, AnIntervalStoredAsTextReadsAsTheDefaultAndStaysText)
{
    // A string interval and a number where a boolean belongs are both ignored on reading, so the
    // defaults 60 and true stand. The save still writes back the original members instead of the
    // defaults.
    writeFile(prefsWith("\"vCheckFreq\":\"30\",\"autoVCheck\":0"));
    qz::qzBasePrefs prefs;
    startUp(prefs);
    EXPECT_EQ(prefs.checkFrequencyDays, 60);
    EXPECT_TRUE(prefs.autoCheck);
    prefs.scheduleNextCheck();
    EXPECT_NE(fileText().find("\"vCheckFreq\":\"30\""), std::string::npos) << fileText();
    EXPECT_NE(fileText().find("\"autoVCheck\":0,"), std::string::npos) << fileText();
}

TEST_F(BasePrefsTest, UnknownMembersSurviveInNameOrder)
{
    // Members outside Prefs and unknown members inside it are kept. The expected text shows them
    // rewritten in name order at both levels: "Alpha", then "Prefs", then "zeta".
    writeFile(
        "{\"zeta\":[1,2],\"Prefs\":{\"x\":\"keep\",\"Other mode\":2,\"autoVCheck\":false},\"Alpha\":null}");
    qz::qzBasePrefs prefs;
    startUp(prefs);
    prefs.preShutdown();
    // SaveCount is 2 because the file had no counter: the load's write makes it 1 and preShutdown
    // makes it 2.
    EXPECT_EQ(fileText(),
              "{\n\t\"Alpha\":null,\n\t\"Prefs\":\n\t{\n\t\t\"Other mode\":2,\n\t\t\"SaveCount\":2,\n\t\t"
              "\"__vn\":0,\n\t\t\"__vs\":\"\",\n\t\t\"autoVCheck\":false,\n\t\t\"vCheckDue\":\"2024-02-"
              "28\",\n\t\t\"vCheckFreq\":60,\n\t\t\"x\":\"keep\"\n\t},\n\t\"zeta\":[1,2]\n}");
}

TEST_F(BasePrefsTest, ADueDateWithABackslashAndALineFeedSurvivesASaveAndAReload)
{
    qz::qzBasePrefs prefs;
    startUp(prefs);
    // The backslash, line feed and quotes must be escaped on write and unescaped on read for the
    // value to come back equal.
    prefs.dueDateText = "2024\\03\n01 \"x\"";
    prefs.savePreferences();
    qz::qzBasePrefs again;
    startUp(again);
    EXPECT_EQ(again.dueDateText, "2024\\03\n01 \"x\"") << fileText();
    // A count of 3 (start-up, explicit save, second start-up) shows the second start-up parsed the
    // file. Starting over would have written 1.
    EXPECT_NE(fileText().find("\"SaveCount\":3,"), std::string::npos) << "the file was lost: " << fileText();
}

// Start-ups that stop before the file is read.
struct FailureCase
{
    // arrange prepares the host or the file system before start-up; alerts lists the alerts
    // expected, in order.
    const char* name;
    void (*arrange)(BasePrefsTest&, standin::Host&, const std::filesystem::path& makerFolder);
    std::vector<std::string> alerts;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadFailures : public BasePrefsTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(LoadFailures, ShowTheirAlertsInOrderAndWriteNoFileAfterwards)
{
    GetParam().arrange(*this, host(), makerFolder());
    // A write-only file can still be read by a privileged process, so that case is skipped when
    // access reports the file readable.
    if (std::string(GetParam().name) == "file_without_read_permission" && ::access(file().c_str(), R_OK) == 0)
    {
        GTEST_SKIP() << "privileged: permissions do not stop this process from reading";
    }
    // The path is captured before start-up so the final comparison shows that neither the load nor
    // the later saves touched it.
    const std::string before = describe(file());
    qz::qzBasePrefs prefs;
    startUp(prefs);
    EXPECT_EQ(host().alerts(), GetParam().alerts) << host().dump();
    // The defaults stand after a failed load, and with no due date read the check counts as due.
    EXPECT_EQ(prefs.checkFrequencyDays, 60);
    EXPECT_TRUE(prefs.autoCheck);
    EXPECT_TRUE(prefs.checkDue);
    // The changed interval and the two saving calls give the code every chance to write; the path
    // must still stay as it was.
    prefs.checkFrequencyDays = 10;
    prefs.scheduleNextCheck();
    prefs.preShutdown();
    EXPECT_EQ(describe(file()), before) << host().dump();
}

// hide(0) takes the preferences folder away and ends start-up without an alert. A file in the
// maker folder's place gives the create and verify alerts. A withdrawn plugins suite, a folder at
// the file's path, and a file with mode 0200 each give the load alert.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailures,
    ::testing::Values(FailureCase{"no_preferences_folder",
                                  [](BasePrefsTest&, standin::Host& host, const std::filesystem::path&)
                                  { host.folders().hide(0); },
                                  {}},
                      FailureCase{"product_folder_cannot_be_made",
                                  [](BasePrefsTest&, standin::Host&, const std::filesystem::path& maker)
                                  {
                                      // A file where the maker folder should be.
                                      std::ofstream(maker) << "in the way";
                                  },
                                  {kCreateError, kVerifyError}},
                      FailureCase{"file_cannot_be_loaded",
                                  [](BasePrefsTest&, standin::Host& host, const std::filesystem::path&)
                                  { host.withdrawSuite(kSPPluginsSuite, kSPPluginsSuiteVersion); },
                                  {kLoadError}},
                      FailureCase{"file_cannot_be_read",
                                  [](BasePrefsTest&, standin::Host&, const std::filesystem::path& maker)
                                  {
                                      // Something that exists but cannot be read as a file.
                                      std::filesystem::create_directories(maker / "Kestrin 16" /
                                                                          "Preferences" / "inside");
                                  },
                                  {kLoadError}},
                      FailureCase{"file_without_read_permission",
                                  [](BasePrefsTest&, standin::Host&, const std::filesystem::path& maker)
                                  {
                                      std::filesystem::create_directories(maker / "Kestrin 16");
                                      const auto file = maker / "Kestrin 16" / "Preferences";
                                      // Mode 0200 is applied next, leaving only owner write, so
                                      // opening for reading fails unless the process is
                                      // privileged.
                                      std::ofstream(file) << "{\"Prefs\":{\"vCheckFreq\":9}}";
                                      ::chmod(file.c_str(), 0200);
                                  },
                                  {kLoadError}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BasePrefsTest, AnUnparsableFileStartsOverWithoutAWelcome)
{
    // The object is cut off mid-way, so it cannot be parsed.
    writeFile("{\"Prefs\": {\"vCheckFreq\": 9,");
    qz::qzBasePrefs prefs;
    startUp(prefs);
    // An unparsable file is not treated as a first launch, so no welcome is shown.
    EXPECT_TRUE(host().alerts().empty()) << host().dump();
    EXPECT_EQ(prefs.checkFrequencyDays, 60);
    // A count of 1 shows the stored bytes were set aside and not merged into the new file.
    EXPECT_NE(fileText().find("\"SaveCount\":1,"), std::string::npos) << fileText();
    // The old bytes are kept beside the file, so a slip in a hand edit can be mended.
    EXPECT_EQ(testsupport::readFileBytes(productFolder() / "Preferences.unreadable"),
              "{\"Prefs\": {\"vCheckFreq\": 9,");
}

// A preferences file kept elsewhere through a link (a synced folder): the link stays and its target
// is what start-ups read and write.
TEST_F(BasePrefsTest, APreferencesFileBehindALinkIsWrittenThroughIt)
{
    // The target lives outside the preferences folder; the product folder holds only the link.
    const std::filesystem::path target = root() / "synced" / "Kestrin";
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target) << prefsWith("\"vCheckFreq\":9,\"SaveCount\":3");
    std::filesystem::create_directories(productFolder());
    std::filesystem::create_symlink(target, file());
    qz::qzBasePrefs prefs;
    startUp(prefs);
    // An interval of 9 shows the load read through the link.
    EXPECT_EQ(prefs.checkFrequencyDays, 9);
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    const std::string written = testsupport::readFileBytes(target);
    // The target's SaveCount of 3 became 4, so the save wrote through the link and did not replace
    // it with a plain file.
    EXPECT_NE(written.find("\"SaveCount\":4,"), std::string::npos) << written;
}

TEST_F(BasePrefsTest, TheMakersPreferencesMenuIsSharedByName)
{
    qz::qzBasePrefs first;
    qz::qzBasePrefs second;
    // Two objects adding under different names share one item in the host's Preferences menu. Each
    // adds its own item, the name plus an ellipsis, to the maker's submenu in the order added.
    first.addMakerPrefsMenu("Kestrin");
    second.addMakerPrefsMenu("Other");
    EXPECT_EQ(host().menus().itemsIn("Preferences").size(), 1u) << host().dump();
    auto items = host().menus().itemsIn("Quazel Plugins");
    ASSERT_EQ(items.size(), 2u) << host().dump();
    EXPECT_EQ(items[0].text, "Kestrin...");
    EXPECT_EQ(items[1].text, "Other...");
    EXPECT_TRUE(host().menus().choose("Quazel Plugins", "Kestrin..."));
}

TEST_F(BasePrefsTest, TodayAndNowAreLocal)
{
    // 2024-02-28 23:59:30 UTC, five hours east of Greenwich.
    host().setClock(int64_t{1709164770} * 1000000 + 999999, 5 * 3600);
    // setClock's second argument is the zone offset in seconds. 23:59:30 UTC plus five hours is
    // 04:59:30 on the 29th, and the 999999 microseconds do not round the seconds up.
    EXPECT_EQ(qz::qzBasePrefs::todayAsText("Y-m-d"), "2024-02-29");
    EXPECT_EQ(qz::qzBasePrefs::nowAsText("Y-m-d H:i:s"), "2024-02-29 04:59:30");
    // Noon UTC less five hours is 07:00 on the 28th; "d.m.Y" puts day, month and year in that
    // order.
    host().setClock(kNoonLeapFebruary * 1000000, -5 * 3600);
    EXPECT_EQ(qz::qzBasePrefs::todayAsText("d.m.Y"), "28.02.2024");
}
// The due date is today in UTC wherever the machine's zone puts the local date. Two zones, 26 hours
// apart, so at any hour at least one of them is on another date than UTC.
TEST_F(BasePrefsTest, TheDueDateIsTodayInUtcWhateverTheLocalDate)
{
    // nullopt lets the clock follow real time, so the zone set through TZ decides the local date.
    host().setClock(std::nullopt);
    const char* oldZone = std::getenv("TZ");
    // TZ is copied before it is changed because the pointer from getenv may not survive setenv;
    // the copy is restored after the loop.
    const std::optional<std::string> savedZone = oldZone ? std::optional<std::string>(oldZone) : std::nullopt;
    // Returns today's date in UTC from the real clock, in the same form as the due date.
    auto utcDate = []
    {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        ::gmtime_r(&now, &utc);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
        return std::string(text);
    };
    bool localDateDiffered = false;
    // In POSIX TZ syntax, "KST-14" is fourteen hours east of UTC and "KST+12" is twelve hours
    // west.
    for (const char* zone : {"KST-14", "KST+12"})
    {
        SCOPED_TRACE(zone);
        ::setenv("TZ", zone, 1);
        ::tzset();
        // The file is removed so each start-up is a first launch and writes a fresh due date.
        std::filesystem::remove(file());
        // The UTC date is read on both sides of the start-up, so a midnight passing during it
        // still matches one of the two.
        const std::string before = utcDate();
        qz::qzBasePrefs prefs;
        startUp(prefs);
        const std::string after = utcDate();
        const std::string local = qz::qzBasePrefs::todayAsText("Y-m-d");
        // This counts only when the local date equals neither UTC reading.
        localDateDiffered = localDateDiffered || (local != before && local != after);
        EXPECT_TRUE(prefs.dueDateText == before || prefs.dueDateText == after) << prefs.dueDateText;
        EXPECT_NE(fileText().find("\"vCheckDue\":\"" + prefs.dueDateText + "\""), std::string::npos)
            << fileText();
    }
    if (savedZone)
    {
        ::setenv("TZ", savedZone->c_str(), 1);
    }
    else
    {
        ::unsetenv("TZ");
    }
    ::tzset();
    // Fails if neither zone's local date differed from UTC's, since the loop would then prove
    // nothing.
    EXPECT_TRUE(localDateDiffered) << "neither zone put the local date apart from UTC's";
}

// Records the order in which a start-up reaches the welcome, the read and the file.
class OrderRecordingPrefs : public qz::qzBasePrefs
{
public:
    // file_ is the path whose existence the welcome hook reports.
    explicit OrderRecordingPrefs(std::filesystem::path file) : file_(std::move(file)) {}
    std::vector<std::string> events;

    // Each override records an event and then calls the base, so behaviour is unchanged apart from
    // the log.
    void showWelcome() override
    {
        // The entry records whether the file exists yet and the interval at the moment of the
        // welcome, which shows whether the read had already run.
        events.push_back(std::string("welcome, file ") +
                         (std::filesystem::exists(file_) ? "written" : "absent") + ", interval " +
                         std::to_string(checkFrequencyDays));
        qz::qzBasePrefs::showWelcome();
    }
    void readPreferences() override
    {
        events.push_back("read");
        qz::qzBasePrefs::readPreferences();
    }
    void writePreferences() override
    {
        events.push_back("write");
        qz::qzBasePrefs::writePreferences();
    }

private:
    std::filesystem::path file_;
};

TEST_F(BasePrefsTest, TheWelcomeComesBeforeTheValuesAreReadAndTheFileIsFirstWritten)
{
    OrderRecordingPrefs prefs(file());
    prefs.resetToDefaults();
    prefs.checkFrequencyDays = 7; // what the read would put back to the stored 60
    prefs.loadPreferences();
    // The welcome comes while the file is absent and the interval is still the 7 set here, so
    // before the read; the first write comes last.
    EXPECT_EQ(prefs.events, (std::vector<std::string>{"welcome, file absent, interval 7", "read", "write"}));
    EXPECT_EQ(host().alerts(), std::vector<std::string>{kWelcome});
    // After the read, the interval is back to 60.
    EXPECT_EQ(prefs.checkFrequencyDays, 60);
}
} // namespace
