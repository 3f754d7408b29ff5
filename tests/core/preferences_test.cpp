#include "platform/core/preferences.h"

#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>

using hdi::core::BoolPref;
using hdi::core::NumberPref;
using hdi::core::Preferences;
using hdi::core::StringPref;

namespace
{
void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Files beside the preferences file other than the file itself (left-over temporaries).
std::vector<std::string> strayFiles(const std::filesystem::path& file)
{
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
        std::filesystem::create_directories(root() / "prefs");
    }
    std::filesystem::path file() const { return root() / "prefs" / "Preferences"; }
    std::string path() const { return file().string(); }
};

// What one load and one save make of a file.
struct FormCase
{
    const char* name;
    std::optional<std::string> before; // nullopt: no file
    std::string after;
};

void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kNewDocument =
    "{\n\t\"Prefs\":\n\t{\n\t\t\"SaveCount\":1,\n\t\t\"__vn\":0,\n\t\t\"__vs\":\"\"\n\t}\n}";

class PrefsForm : public PrefsFileTest, public ::testing::WithParamInterface<FormCase>
{
};

TEST_P(PrefsForm, OneLoadAndSaveWritesTheFileInTheWritersForm)
{
    if (GetParam().before)
    {
        writeText(file(), *GetParam().before);
    }
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    ASSERT_TRUE(prefs.save(path()));
    EXPECT_EQ(testsupport::readFileBytes(file()), GetParam().after) << host().dump();
    EXPECT_TRUE(strayFiles(file()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsForm,
    ::testing::Values(
        FormCase{"missing_file", std::nullopt, kNewDocument}, FormCase{"empty_file", "", kNewDocument},
        FormCase{"unparsable", "{\"Prefs\":{", kNewDocument},
        FormCase{"top_level_array", "[1,2]", kNewDocument},
        FormCase{"top_level_string", "\"Prefs\"", kNewDocument},
        FormCase{"prefs_not_an_object", "{\"Prefs\":[1],\"Keep\":1}", kNewDocument},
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

TEST_P(PrefsReading, GivesTheValueOrTheDefault)
{
    if (GetParam().stored != nullptr)
    {
        writeText(file(), std::string("{\"Prefs\":{\"k\":") + GetParam().stored + "}}");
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

TEST_F(PrefsFileTest, AKeyOfAnotherTypeStaysAsStoredWhateverIsWrittenThroughTheHandle)
{
    writeText(file(), "{\"Prefs\":{\"n\":\"sixty\"}}");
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

TEST_F(PrefsFileTest, ARealWrittenBackAsAnIntegerLosesItsPoint)
{
    writeText(file(), "{\"Prefs\":{\"n\":60.5}}");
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
    NumberPref count;
    again.getNumber("SaveCount", 0, count);
    EXPECT_EQ(count.value(), 1) << "the file was read as a new document";
}

TEST_F(PrefsFileTest, ReloadReadsTheFileAnewAndLeavesOldHandlesOutside)
{
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    NumberPref number;
    prefs.getNumber("n", 1, number);
    writeText(file(), "{\"Prefs\":{\"n\":5}}");
    ASSERT_TRUE(prefs.reload(path()));
    number.setValue(9);
    NumberPref fresh;
    prefs.getNumber("n", 1, fresh);
    EXPECT_EQ(fresh.value(), 5);
}

TEST_F(PrefsFileTest, WithoutAPluginContextNothingLoadsOrSaves)
{
    Preferences prefs;
    Preferences::setContextLostForTesting(true);
    const bool loaded = prefs.load(path());
    Preferences::setContextLostForTesting(false);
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

TEST_F(PrefsFileTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    // A folder stands where the file should go, so putting the new text in its place fails.
    std::filesystem::create_directories(file() / "inside");
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    EXPECT_FALSE(prefs.save(path()));
    EXPECT_TRUE(std::filesystem::is_directory(file() / "inside"));
    EXPECT_TRUE(strayFiles(file()).empty()) << strayFiles(file()).front();
}

TEST_F(PrefsFileTest, ASaveKeepsTheFilesPermissions)
{
    writeText(file(), "{}");
    ::chmod(path().c_str(), 0640);
    Preferences prefs;
    ASSERT_TRUE(prefs.load(path()));
    ASSERT_TRUE(prefs.save(path()));
    struct stat info;
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}
} // namespace
