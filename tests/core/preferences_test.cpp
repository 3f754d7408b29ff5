/*
 * Tests how preferences load from and save to a file in a per-test folder. The cases cover the
 * exact text a save writes, how stored members convert when read through number, string and bool
 * handles, and what happens with missing, unreadable or foreign files. Saves are also checked for
 * leaving no temporary behind, removing temporaries that ended saves left, keeping permissions and
 * writing through symbolic links. Each test loads before it saves, and most read the file bytes
 * back for exact comparison.
 */
#include "platform/core/preferences.h"

#include "tests/support/host_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using hdi::core::BoolPref;
using hdi::core::NumberPref;
using hdi::core::Preferences;
using hdi::core::StringPref;

namespace
{
// Files beside the preferences file other than the file itself (left-over temporaries).
std::vector<std::string> strayFiles(const std::filesystem::path& file)
{
    // Lists every entry in the file's folder except the file itself (files, folders and links
    // alike), in the order the directory iterator yields them.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    {
        if (entry.path() != file)
        {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

class PrefsFileTest : public testsupport::HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The "prefs" folder exists before each test, so a test only has to create the preferences
        // file itself.
        std::filesystem::create_directories(root() / "prefs");
    }
    std::filesystem::path file() const { return root() / "prefs" / "Preferences"; }
    std::string path() const { return file().string(); }
};

// What one load and one save make of a file.
struct FormCase
{
    // The name shows up in test output through PrintTo and through the name generator of the
    // instantiation.
    const char* name;
    std::optional<std::string> before; // nullopt: no file
    std::string after;
    // The old text gave no document, so the save keeps its bytes once beside the file.
    bool keptAside = false;
};

// Lets googletest print a case as just its name rather than its raw bytes.
void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

// The text a single save writes when there was no usable document: tab indentation, each object's
// brace on its own line, SaveCount 1 and the two marker members at 0 and "".
const std::string kNewDocument =
    "{\n\t\"Prefs\":\n\t{\n\t\t\"SaveCount\":1,\n\t\t\"__vn\":0,\n\t\t\"__vs\":\"\"\n\t}\n}";

class PrefsForm : public PrefsFileTest, public ::testing::WithParamInterface<FormCase>
{
};

// Each case writes the "before" bytes (or no file), loads and saves once, then compares the whole
// file byte for byte.
TEST_P(PrefsForm, OneLoadAndSaveWritesTheFileInTheWritersForm)
{
    if (GetParam().before)
    {
        testsupport::writeFileBytes(file(), *GetParam().before);
    }
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    ASSERT_TRUE(prefs.save(path()));
    EXPECT_EQ(testsupport::readFileBytes(file()), GetParam().after) << host().dump();
    // Unreadable text is kept beside the file under the same name with ".unreadable" appended.
    const std::filesystem::path aside = path() + ".unreadable";
    if (GetParam().keptAside)
    {
        EXPECT_EQ(strayFiles(file()), std::vector<std::string>{"Preferences.unreadable"});
        EXPECT_EQ(testsupport::readFileBytes(aside), *GetParam().before);
        // Once: a later save leaves the kept copy alone.
        testsupport::writeFileBytes(aside, "edited by the user");
        ASSERT_TRUE(prefs.save(path()));
        EXPECT_EQ(testsupport::readFileBytes(aside), "edited by the user");
    }
    else
    {
        // Readable inputs, including a missing or empty file, leave nothing else in the folder.
        EXPECT_TRUE(strayFiles(file()).empty()) << strayFiles(file()).front();
    }
}

// A top-level value that is not an object, or a "Prefs" that is not an object, counts as
// unreadable, so even "Keep" is dropped. Names are written in byte order at every level: "B"
// before "SaveCount", "__vn" before "_u" because '_' sorts below 'u', and "Prefs" before "z".
// Reals get no exponent, so 1e2 gives 100 and 1e-20 gives 0. A loaded SaveCount of 41 is saved as
// 42.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsForm,
    ::testing::Values(
        FormCase{"missing_file", std::nullopt, kNewDocument}, FormCase{"empty_file", "", kNewDocument},
        FormCase{"unparsable", "{\"Prefs\":{", kNewDocument, true},
        FormCase{"invalid_utf8", "{\"Prefs\":{\"s\":\"\xff\"}}", kNewDocument, true},
        FormCase{"top_level_array", "[1,2]", kNewDocument, true},
        FormCase{"top_level_string", "\"Prefs\"", kNewDocument, true},
        FormCase{"prefs_not_an_object", "{\"Prefs\":[1],\"Keep\":1}", kNewDocument, true},
        FormCase{"no_prefs_member", "{\"Other\":true}",
                 "{\n\t\"Other\":true,\n\t\"Prefs\":\n\t{\n\t\t\"SaveCount\":1,\n\t\t\"__vn\":0,\n\t\t\"__"
                 "vs\":\"\"\n\t}\n}"},
        FormCase{"count_rises_and_marks_stay", "{\"Prefs\":{\"SaveCount\":41,\"__vn\":7,\"__vs\":\"x\"}}",
                 "{\n\t\"Prefs\":\n\t{\n\t\t\"SaveCount\":42,\n\t\t\"__vn\":7,\n\t\t\"__vs\":\"x\"\n\t}\n}"},
        FormCase{
            "byte_order_of_names_and_nesting",
            "{\"z\":{\"b\":null,\"a\":[1,{\"k\":2}]},\"Prefs\":{\"b\":1,\"_u\":2,\"B\":3,\"a b\":4}}",
            "{\n\t\"Prefs\":\n\t{\n\t\t\"B\":3,\n\t\t\"SaveCount\":1,\n\t\t\"__vn\":0,\n\t\t\"__vs\":\"\","
            "\n\t\t\"_u\":"
            "2,\n\t\t\"a "
            "b\":4,\n\t\t\"b\":1\n\t},\n\t\"z\":\n\t{\n\t\t\"a\":[1,\n\t\t\t{\n\t\t\t\t\"k\":2\n\t\t\t}],"
            "\n\t\t\"b\":null\n\t}\n}"},
        FormCase{"numbers_without_exponent",
                 "{\"Prefs\":{\"a\":1.5,\"b\":60.0,\"c\":1e2,\"d\":0.1,\"e\":-2.25,\"f\":1e-20}}",
                 "{\n\t\"Prefs\":\n\t{\n\t\t\"SaveCount\":1,\n\t\t\"__vn\":0,\n\t\t\"__vs\":\"\",\n\t\t\"a\":"
                 "1.5,\n\t\t\"b\":"
                 "60,\n\t\t\"c\":100,\n\t\t\"d\":0.1,\n\t\t\"e\":-2.25,\n\t\t\"f\":0\n\t}\n}"},
        // printf keeps the sign of a negative value that rounds to zero.
        FormCase{"negative_values_that_round_to_zero", "{\"Prefs\":{\"a\":-0.0,\"b\":-1e-20}}",
                 "{\n\t\"Prefs\":\n\t{\n\t\t\"SaveCount\":1,\n\t\t\"__vn\":0,\n\t\t\"__vs\":\"\",\n\t\t\"a\":"
                 "-0,\n\t\t\"b\":-0\n\t}\n}"},
        // Without a point "-0" reads as the integer 0.
        FormCase{"minus_zero_without_a_point", "{\"Prefs\":{\"a\":-0}}",
                 "{\n\t\"Prefs\":\n\t{\n\t\t\"SaveCount\":1,\n\t\t\"__vn\":0,\n\t\t\"__vs\":\"\",\n\t\t\"a\":"
                 "0\n\t}\n}"},
        FormCase{"strings_escaped_fully",
                 "{\"Prefs\":{\"s\":\"a\\\"b\\\\c\\nd\\te\\u0001f\\u00e9\",\"q\\\"k\":true}}",
                 "{\n\t\"Prefs\":\n\t{\n\t\t\"SaveCount\":1,\n\t\t\"__vn\":0,\n\t\t\"__vs\":\"\","
                 "\n\t\t\"q\\\"k\":true,"
                 "\n\t\t\"s\":\"a\\\"b\\\\c\\nd\\te\\u0001f\xc3\xa9\"\n\t}\n}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading a stored member into a handle of each kind.
struct ReadCase
{
    const char* name;
    const char* stored; // JSON text of the member "k", or null for none
    // What the three handles must read: the number with default 60, the text with "dflt", the flag
    // with true.
    int64_t number;
    const char* text;
    bool flag;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrefsReading : public PrefsFileTest, public ::testing::WithParamInterface<ReadCase>
{
};

// Reads the same member "k" through all three handle kinds; a member whose type does not fit a
// handle leaves that handle at its default.
TEST_P(PrefsReading, GivesTheValueOrTheDefault)
{
    if (GetParam().stored != nullptr)
    {
        testsupport::writeFileBytes(file(), std::string("{\"Prefs\":{\"k\":") + GetParam().stored + "}}");
    }
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    NumberPref number;
    StringPref text;
    BoolPref flag;
    prefs.getNumber("k", 60, number);
    prefs.getString("k", "dflt", text);
    prefs.getBool("k", true, flag);
    EXPECT_EQ(number.value(), GetParam().number);
    EXPECT_EQ(text.value(), GetParam().text);
    EXPECT_EQ(flag.value(), GetParam().flag);
}

// Reals round half away from zero: 60.5 gives 61, -2.5 gives -3 and 2.4 gives 2. The value 1e30
// lies beyond int64 and gives INT64_MAX. A null member gives every default.
INSTANTIATE_TEST_SUITE_P(Cases, PrefsReading,
                         ::testing::Values(ReadCase{"integer", "45", 45, "dflt", true},
                                           ReadCase{"half_up", "60.5", 61, "dflt", true},
                                           ReadCase{"negative_half_away_from_zero", "-2.5", -3, "dflt", true},
                                           ReadCase{"below_half", "2.4", 2, "dflt", true},
                                           ReadCase{"huge_real", "1e30", INT64_MAX, "dflt", true},
                                           ReadCase{"string", "\"60\"", 60, "60", true},
                                           ReadCase{"false", "false", 60, "dflt", false},
                                           ReadCase{"null", "null", 60, "dflt", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Asking for a key the document lacks stores the default in the document and reports success, so
// the next save writes "n":60.
TEST_F(PrefsFileTest, AMissingKeyIsCreatedWithTheDefaultAndSaved)
{
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    NumberPref number;
    EXPECT_TRUE(prefs.getNumber("n", 60, number));
    EXPECT_EQ(number.value(), 60);
    ASSERT_TRUE(prefs.save(path()));
    EXPECT_NE(testsupport::readFileBytes(file()).find("\"n\":60"), std::string::npos)
        << testsupport::readFileBytes(file());
}

// getNumber reports false for a string member, yet the handle still takes and returns 12. The save
// keeps the stored "sixty", so the handle is not tied to that member.
TEST_F(PrefsFileTest, AKeyOfAnotherTypeStaysAsStoredWhateverIsWrittenThroughTheHandle)
{
    testsupport::writeFileBytes(file(), "{\"Prefs\":{\"n\":\"sixty\"}}");
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    NumberPref number;
    EXPECT_FALSE(prefs.getNumber("n", 60, number));
    EXPECT_TRUE(number.setValue(12));
    EXPECT_EQ(number.value(), 12);
    ASSERT_TRUE(prefs.save(path()));
    EXPECT_NE(testsupport::readFileBytes(file()).find("\"n\":\"sixty\""), std::string::npos)
        << testsupport::readFileBytes(file());
}

// 60.5 reads as 61 and is written back as an integer; the "\n" after 61 in the search makes sure
// no fraction follows.
TEST_F(PrefsFileTest, ARealWrittenBackAsAnIntegerLosesItsPoint)
{
    testsupport::writeFileBytes(file(), "{\"Prefs\":{\"n\":60.5}}");
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    NumberPref number;
    prefs.getNumber("n", 60, number);
    number.setValue(number.value());
    ASSERT_TRUE(prefs.save(path()));
    EXPECT_NE(testsupport::readFileBytes(file()).find("\"n\":61\n"), std::string::npos)
        << testsupport::readFileBytes(file());
}

TEST_F(PrefsFileTest, TextWithEscapesSurvivesASaveAndAReload)
{
    // Backslashes, a newline, quotes, a tab and a control byte must all pass through escaping and
    // come back unchanged.
    const std::string tricky = "C:\\new\nline \"quoted\"\ttab \x01 end\\";
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    StringPref text;
    prefs.getString("s", "", text);
    text.setValue(tricky);
    ASSERT_TRUE(prefs.save(path()));

    Preferences again;
    ASSERT_TRUE(again.load(path()));
    StringPref read;
    EXPECT_TRUE(again.getString("s", "", read));
    EXPECT_EQ(read.value(), tricky) << testsupport::readFileBytes(file());
    // The first load found no file, so the one save wrote SaveCount 1, and the reload reads it
    // without adding to it.
    NumberPref count;
    again.getNumber("SaveCount", 0, count);
    EXPECT_EQ(count.value(), 1) << "the file was read as a new document";
}

// reload drops the loaded document and reads the file again. Setting 9 on the handle from before
// does not reach the reloaded document, and a new handle reads 5 from the file rather than its
// default 1.
TEST_F(PrefsFileTest, ReloadReadsTheFileAnewAndLeavesOldHandlesOutside)
{
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    NumberPref number;
    prefs.getNumber("n", 1, number);
    testsupport::writeFileBytes(file(), "{\"Prefs\":{\"n\":5}}");
    ASSERT_TRUE(prefs.reload(path()));
    number.setValue(9);
    NumberPref fresh;
    prefs.getNumber("n", 1, fresh);
    EXPECT_EQ(fresh.value(), 5);
}

// With the plugins suite withdrawn from the host, load fails and the preferences and handle stay
// empty. setValue then fails and leaves 0, and save fails without creating the file.
TEST_F(PrefsFileTest, WithoutAPluginContextNothingLoadsOrSaves)
{
    Preferences prefs;
    host().withdrawSuite(kSPPluginsSuite, kSPPluginsSuiteVersion);
    const bool loaded = prefs.load(path());
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(prefs.isEmpty());
    NumberPref number;
    EXPECT_FALSE(prefs.getNumber("n", 1, number));
    EXPECT_TRUE(number.isEmpty());
    EXPECT_FALSE(number.setValue(3));
    EXPECT_EQ(number.value(), 0);
    EXPECT_FALSE(prefs.save(path()));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

// The document loads while the path is free; a folder then takes the path, so the save must fail,
// keep the folder and its contents, and leave no temporary beside it.
TEST_F(PrefsFileTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    // A folder comes to stand where the file should go, so putting the new text in its place fails.
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    std::filesystem::create_directories(file() / "inside");
    EXPECT_FALSE(prefs.save(path()));
    EXPECT_TRUE(std::filesystem::is_directory(file() / "inside"));
    EXPECT_TRUE(strayFiles(file()).empty()) << strayFiles(file()).front();
}

// The id of a process that has ended.
pid_t endedProcess()
{
    // Forks a child that exits at once and reaps it with waitpid, so the returned id names a
    // process that has ended.
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A save must delete files named "Preferences.tmp-<pid>-<digits>" whose pid is an ended process or
// this process. It must keep every near-miss: the pid of a process still running, extra or missing
// parts, a non-numeric pid, other base names, and a folder or link whose name matches.
TEST_F(PrefsFileTest, ASaveRemovesTemporariesThatEarlierSavesLeftAndNothingElse)
{
    // What a save cut off between its temporary file and the rename leaves behind.
    const std::string ended = std::to_string(endedProcess());
    const std::string own = std::to_string(::getpid());
    const std::vector<std::string> leftovers = {"Preferences.tmp-" + ended + "-1",
                                                "Preferences.tmp-" + ended + "-12",
                                                "Preferences.tmp-" + own + "-999"};
    const std::vector<std::string> others = {
        // A save of another process still running may be under way.
        "Preferences.tmp-" + std::to_string(::getppid()) + "-1",
        "Preferences.tmp-" + ended + "-1.bak",
        "Preferences.tmp-" + ended + "-",
        "Preferences.tmp-" + ended,
        "Preferences.tmp-x-1",
        "Preferences.tmp--1",
        "Preferences.tmp-" + ended + "-1-2",
        "Preferences.tmp " + ended + "-1",
        "Other.tmp-" + ended + "-1",
        "Preferences.unreadable",
    };
    testsupport::writeFileBytes(file(), "{\"Prefs\":{\"k\":1}}");
    for (const auto& name : leftovers)
    {
        testsupport::writeFileBytes(file().parent_path() / name, "{\"Prefs\":");
    }
    for (const auto& name : others)
    {
        testsupport::writeFileBytes(file().parent_path() / name, "kept");
    }
    const std::string folderName = "Preferences.tmp-" + ended + "-2";
    std::filesystem::create_directory(file().parent_path() / folderName);
    // A link whose name matches the temporary pattern but whose target does not exist; the save
    // must leave it in place like the folder.
    std::filesystem::create_symlink(file().parent_path() / "Other.tmp-" / (ended + "-1"),
                                    file().parent_path() / ("Preferences.tmp-" + ended + "-3"));

    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    ASSERT_TRUE(prefs.save(path()));

    // Both lists are sorted, because the directory iterator gives no fixed order.
    std::vector<std::string> expected = others;
    expected.push_back(folderName);
    expected.push_back("Preferences.tmp-" + ended + "-3");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> stray = strayFiles(file());
    std::sort(stray.begin(), stray.end());
    EXPECT_EQ(stray, expected);
    for (const auto& name : others)
    {
        EXPECT_EQ(testsupport::readFileBytes(file().parent_path() / name), "kept") << name;
    }
    // The save wrote the loaded member back, so the file holds "k":1 and not the truncated text of
    // a leftover.
    EXPECT_NE(testsupport::readFileBytes(file()).find("\"k\":1"), std::string::npos);
}

// The file is set to 0640 before loading, and after the save its permission bits must still be
// exactly 0640.
TEST_F(PrefsFileTest, ASaveKeepsTheFilesPermissions)
{
    testsupport::writeFileBytes(file(), "{}");
    ::chmod(path().c_str(), 0640);
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    ASSERT_TRUE(prefs.save(path()));
    struct stat info;
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}
// Something stands at the path that exists but cannot be read: the load fails and the document
// loaded before stays, so nothing is saved over it.
TEST_F(PrefsFileTest, AnExistingFileThatCannotBeReadFailsTheLoad)
{
    // Each case rebuilds the path as a folder, a named pipe, a link to itself or a write-only
    // file. Load must fail and leave the preferences empty, and save must then refuse. Reloading a
    // document first loaded from elsewhere must fail without changing its text.
    const struct
    {
        const char* name;
        void (*arrange)(const std::filesystem::path& file);
    } cases[] = {
        {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f / "inside"); }},
        {"pipe", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"link_loop",
         [](const std::filesystem::path& f) { std::filesystem::create_symlink(f.filename(), f); }},
        {"no_read_permission",
         [](const std::filesystem::path& f)
         {
             testsupport::writeFileBytes(f, "{\"Prefs\":{\"n\":5}}");
             ::chmod(f.c_str(), 0200);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // remove_all clears whatever the previous case built at the path.
        std::filesystem::remove_all(file());
        c.arrange(file());
        if (std::string(c.name) == "no_read_permission" && ::access(path().c_str(), R_OK) == 0)
        {
            continue; // Privileged: permissions do not stop this process from reading.
        }
        Preferences prefs;
        EXPECT_FALSE(prefs.load(path()));
        EXPECT_TRUE(prefs.isEmpty());
        EXPECT_FALSE(prefs.save(path()));
        Preferences loaded;
        // A path with nothing at it loads as a new document, whose text is compared after the
        // failed reload.
        ASSERT_TRUE(loaded.load((root() / "other").string()));
        const std::string before = loaded.text();
        EXPECT_FALSE(loaded.reload(path()));
        EXPECT_EQ(loaded.text(), before);
    }
}

// A link at the path is written through: its target gets the new text, the link stays a link, and
// no temporary is left in either folder.
TEST_F(PrefsFileTest, ASaveWritesThroughALinkAtThePath)
{
    // Each case points the preferences path at a file in another folder: directly, by a path
    // relative to the link's own folder, through a second link, or at a target that does not exist
    // yet.
    const std::filesystem::path elsewhere = root() / "synced";
    std::filesystem::create_directories(elsewhere);
    const struct
    {
        const char* name;
        std::filesystem::path link;   // what the path's link points to
        std::filesystem::path target; // the file that must take the text
        bool targetExists;
    } cases[] = {
        {"absolute", elsewhere / "Preferences", elsewhere / "Preferences", true},
        {"relative", "../synced/Preferences", elsewhere / "Preferences", true},
        {"chain", elsewhere / "link", elsewhere / "Preferences", true},
        {"dangling", elsewhere / "Preferences", elsewhere / "Preferences", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, then recreates the chain link "link" pointing at
        // "Preferences" inside the other folder.
        std::filesystem::remove(file());
        std::filesystem::remove(elsewhere / "Preferences");
        std::filesystem::remove(elsewhere / "link");
        std::filesystem::create_symlink("Preferences", elsewhere / "link");
        if (c.targetExists)
        {
            testsupport::writeFileBytes(c.target, "{\"Prefs\":{\"SaveCount\":4,\"n\":5}}");
        }
        std::filesystem::create_symlink(c.link, file());
        Preferences prefs;
        ASSERT_TRUE(prefs.load(path()));
        ASSERT_TRUE(prefs.save(path()));
        EXPECT_TRUE(std::filesystem::is_symlink(file()));
        EXPECT_EQ(std::filesystem::read_symlink(file()), c.link);
        const std::string written = testsupport::readFileBytes(c.target);
        // An existing target held SaveCount 4 and is saved as 5; a dangling link gets a new
        // document with SaveCount 1, so the save created the target.
        EXPECT_NE(written.find(c.targetExists ? "\"SaveCount\":5" : "\"SaveCount\":1"), std::string::npos)
            << written;
        EXPECT_EQ(strayFiles(file()), std::vector<std::string>{}) << strayFiles(file()).front();
        std::vector<std::string> besideTarget = strayFiles(elsewhere / "Preferences");
        // Only the chain link sits beside the target, so no temporary was left in the target's
        // folder either.
        EXPECT_EQ(besideTarget, std::vector<std::string>{"link"});
    }
}

} // namespace
