/*
 * Tests zipExtract and zipExtractTopFolder by building archives with testsupport::writeZip inside
 * a temporary folder and comparing the sorted listing of the target folder afterwards. Each
 * fixture test gets a fresh out folder beside update.zip, and extract() unpacks the whole archive
 * there with the default size bound. Parameterised suites cover hostile entries that must fail the
 * whole archive with nothing written, leftovers in a stale folder that must be replaced without
 * writing through them, and damaged or foreign files that must give a negative result and leave no
 * partial file.
 */
#include "platform/core/zip_extract.h"
#include "tests/support/host_fixture.h"
#include "tests/support/zip_builder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using hdi::core::zipExtract;

namespace
{
using Item = testsupport::ZipEntry;

void writeAll(const fs::path& path, const std::string& bytes)
{
    // Truncates first, so shorter content fully replaces longer content; binary mode keeps the
    // bytes unchanged.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every path under the folder, relative to it, sorted; links shown as "name -> target".
std::vector<std::string> listing(const fs::path& folder)
{
    std::vector<std::string> out;
    // With default options the iterator does not descend into linked folders.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    {
        std::string line = fs::relative(it->path(), folder).string();
        // Checked before is_directory, which follows links, so a link to a folder is shown with
        // its target instead of a trailing slash.
        if (it->is_symlink())
        {
            line += " -> " + fs::read_symlink(it->path()).string();
        }
        else if (it->is_directory())
        {
            line += "/";
        }
        out.push_back(line);
    }
    // Sorted so comparisons don't depend on the order the file system yields entries.
    std::sort(out.begin(), out.end());
    return out;
}

std::string show(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
    {
        // One indented path per line, for failure messages.
        s += "  " + l + "\n";
    }
    return s;
}

class ZipExtractTest : public ::testing::Test
{
protected:
    // Each test starts with an existing, empty target, so a negative result can't come from a
    // missing folder unless a test passes another path.
    void SetUp() override { fs::create_directories(target()); }
    fs::path archive() const { return dir_.path() / "update.zip"; }
    fs::path target() const { return dir_.path() / "out"; }
    // Uses zipExtract's default total bound; PastTheTotalBoundNothingIsWritten passes its own.
    int extract() const { return zipExtract(archive().string(), target().string()); }

    testsupport::TempDir dir_;
};

TEST_F(ZipExtractTest, UnpacksFilesAndFoldersAtTheirPaths)
{
    // Modes are Unix file type plus permissions: 040755 a folder, 0100755 an executable file,
    // 0100644 a plain file; 0 means none recorded.
    testsupport::writeZip(archive(),
                          {{"Kestrin-16-20Mac/", "", 040755},
                           {"Kestrin-16-20Mac/Kestrin.aip/Contents/MacOS/Kestrin", "binary", 0100755},
                           {"Kestrin-16-20Mac/Kestrin - read me.pdf", "%PDF", 0100644},
                           // No folder entries and no Unix attributes, as some archivers write.
                           {"other/deep/note.txt", "note", 0},
                           {"empty/", "", 0}});
    // Parent folders with no entry of their own, such as other/ and other/deep/, must still be
    // created.
    ASSERT_EQ(extract(), hdi::core::kZipExtracted);
    EXPECT_EQ(
        listing(target()),
        (std::vector<std::string>{"Kestrin-16-20Mac/", "Kestrin-16-20Mac/Kestrin - read me.pdf",
                                  "Kestrin-16-20Mac/Kestrin.aip/", "Kestrin-16-20Mac/Kestrin.aip/Contents/",
                                  "Kestrin-16-20Mac/Kestrin.aip/Contents/MacOS/",
                                  "Kestrin-16-20Mac/Kestrin.aip/Contents/MacOS/Kestrin", "empty/", "other/",
                                  "other/deep/", "other/deep/note.txt"}))
        << show(listing(target()));
    EXPECT_EQ(testsupport::readFileBytes(target() / "Kestrin-16-20Mac/Kestrin.aip/Contents/MacOS/Kestrin"),
              "binary");
    EXPECT_EQ(testsupport::readFileBytes(target() / "other/deep/note.txt"), "note");
    struct stat st;
    ASSERT_EQ(stat((target() / "Kestrin-16-20Mac/Kestrin.aip/Contents/MacOS/Kestrin").c_str(), &st), 0);
    // Masking with 0111 checks that the owner, group and others execute bits from 0100755 all
    // survived.
    EXPECT_EQ(st.st_mode & 0111, 0111u) << "the plug-in's executable must stay executable";
}

// A stale unpacked folder from an earlier run: its files are replaced, others stay, and nothing
// of the writing is left behind.
TEST_F(ZipExtractTest, UnpacksOverAnEarlierFolder)
{
    fs::create_directories(target() / "K");
    // Old content longer than the new shows the file is replaced or truncated, not partly
    // overwritten.
    writeAll(target() / "K" / "a.txt", "old and longer");
    writeAll(target() / "K" / "stale.txt", "stale");
    testsupport::writeZip(archive(), {{"K/a.txt", "new", 0}});
    ASSERT_EQ(extract(), hdi::core::kZipExtracted);
    EXPECT_EQ(testsupport::readFileBytes(target() / "K" / "a.txt"), "new");
    // No extra names means no temporary file from the writing was left in the folder.
    EXPECT_EQ(listing(target()), (std::vector<std::string>{"K/", "K/a.txt", "K/stale.txt"}))
        << show(listing(target()));
}

// ---- archives that cannot be unpacked: negative, and nothing outside the target ------------------

struct RefusedCase
{
    const char* name;
    std::vector<Item> items;
    // Expected result code; every case here wants kZipUnsafeEntry.
    int expected;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZipExtractRefused : public ZipExtractTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(ZipExtractRefused, FailsWholeAndWritesNothing)
{
    testsupport::writeZip(archive(), GetParam().items);
    EXPECT_EQ(extract(), GetParam().expected);
    // Entries are checked before anything is written, so even the harmless ones are absent.
    EXPECT_TRUE(listing(target()).empty()) << show(listing(target()));
    // The temporary folder holding only out/ and update.zip shows nothing landed beside the target
    // either, as ../evil.txt would have.
    EXPECT_EQ(listing(dir_.path()), (std::vector<std::string>{"out/", "update.zip"}))
        << show(listing(dir_.path()));
}

// Listed first in every case, so its absence afterwards shows the whole archive was checked before
// any write.
const Item kHarmless{"Kestrin-16-20Mac/Kestrin.aip", "ok", 0100644};

// Refused entries: a parent component at the start or after descending, an absolute path,
// backslash separators, a symbolic link (0120777) whose content is its target, a FIFO (0010644),
// and a folder-mode entry that carries data.
INSTANTIATE_TEST_SUITE_P(
    Hostile, ZipExtractRefused,
    ::testing::Values(
        RefusedCase{"ParentComponent", {kHarmless, {"../evil.txt", "x", 0}}, hdi::core::kZipUnsafeEntry},
        RefusedCase{"ParentInsideThePath",
                    {kHarmless, {"a/b/../../../evil.txt", "x", 0}},
                    hdi::core::kZipUnsafeEntry},
        RefusedCase{"AbsolutePath", {kHarmless, {"/tmp/evil.txt", "x", 0}}, hdi::core::kZipUnsafeEntry},
        RefusedCase{"Backslash", {kHarmless, {"a\\..\\..\\evil.txt", "x", 0}}, hdi::core::kZipUnsafeEntry},
        RefusedCase{"SymbolicLink",
                    {kHarmless, {"Kestrin-16-20Mac/link", "/etc", 0120777}},
                    hdi::core::kZipUnsafeEntry},
        RefusedCase{"Fifo", {kHarmless, {"fifo", "", 0010644}}, hdi::core::kZipUnsafeEntry},
        RefusedCase{"FolderWithData", {kHarmless, {"dir", "x", 040755}}, hdi::core::kZipUnsafeEntry}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZipExtractTest, ALinkAlreadyInTheTargetIsNotFollowed)
{
    // A link already standing at K points outside; unpacking K/file.txt through it would write
    // into elsewhere, so the run must fail and leave elsewhere empty.
    const fs::path elsewhere = dir_.path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, target() / "K");
    testsupport::writeZip(archive(), {{"K/file.txt", "x", 0100644}});
    EXPECT_LT(extract(), 0);
    EXPECT_TRUE(fs::is_empty(elsewhere)) << show(listing(elsewhere));
}

// What an earlier run may have left at a file's place in a stale folder. It is replaced by the
// new file, never opened: writing through it would change a file outside the target or block.
struct LeftoverCase
{
    const char* name;
    // Puts the leftover at `at`; `outside` is a file outside the target holding "keep".
    void (*make)(const fs::path& at, const fs::path& outside);
};

void PrintTo(const LeftoverCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZipExtractOverLeftovers : public ZipExtractTest, public ::testing::WithParamInterface<LeftoverCase>
{
};

TEST_P(ZipExtractOverLeftovers, ReplacesThemWithoutWritingThrough)
{
    const fs::path outside = dir_.path() / "outside.txt";
    writeAll(outside, "keep");
    fs::create_directories(target() / "K");
    const fs::path at = target() / "K" / "file.txt";
    // make runs with K already present, so each leftover sits where the archive's file belongs.
    GetParam().make(at, outside);
    // A reader on a FIFO lets a writer through at once, so a write into it would show here
    // instead of blocking the test.
    const int reader = fs::is_fifo(fs::symlink_status(at)) ? open(at.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    testsupport::writeZip(archive(), {{"K/file.txt", "new", 0100644}});

    // Success is expected here: leftovers at a file's place are replaced, unlike the linked folder
    // in ALinkAlreadyInTheTargetIsNotFollowed.
    EXPECT_EQ(extract(), hdi::core::kZipExtracted);

    EXPECT_EQ(testsupport::readFileBytes(outside), "keep");
    // symlink_status, so a symbolic link left in place fails this even though its target is a
    // regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
    EXPECT_EQ(testsupport::readFileBytes(at), "new");
    // Catches a hard link kept in place, which would share the outside file's contents.
    EXPECT_FALSE(fs::equivalent(at, outside));
    if (reader >= 0)
    {
        char c;
        // A result of 0 or -1 means no byte arrived; 1 means the extractor wrote into the FIFO.
        EXPECT_LE(read(reader, &c, 1), 0) << "bytes went into what stood there";
        close(reader);
    }
    EXPECT_EQ(listing(target()), (std::vector<std::string>{"K/", "K/file.txt"})) << show(listing(target()));
}

// ASSERT inside the FIFO lambda returns from make on failure and reports it, but the test body
// still runs on.
INSTANTIATE_TEST_SUITE_P(
    StaleFolder, ZipExtractOverLeftovers,
    ::testing::Values(LeftoverCase{"HardLink", [](const fs::path& at, const fs::path& outside)
                                   { fs::create_hard_link(outside, at); }},
                      LeftoverCase{"SymbolicLink", [](const fs::path& at, const fs::path& outside)
                                   { fs::create_symlink(outside, at); }},
                      LeftoverCase{"Fifo", [](const fs::path& at, const fs::path&)
                                   { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- one top folder only ----------------------------------------------------------------------------

TEST_F(ZipExtractTest, OneTopFolderTakesOnlyWhatLiesInIt)
{
    // K2/ and KK/ start with K yet are left out, so only entries whose first path component is
    // exactly K are taken.
    testsupport::writeZip(archive(), {{"K/", "", 040755},
                                      {"K/Kestrin.aip/Contents/MacOS/Kestrin", "new", 0100755},
                                      {"K/read me.pdf", "read", 0100644},
                                      // Beside the top folder: left out, wherever they would land.
                                      {"Kestrin.aip/Contents/MacOS/Kestrin", "planted", 0100755},
                                      {"other.txt", "other", 0},
                                      {"K2/x.txt", "x", 0},
                                      {"KK/", "", 040755}});
    ASSERT_EQ(hdi::core::zipExtractTopFolder(archive().string(), "K", target().string()),
              hdi::core::kZipExtracted);
    // Taken entries keep their K/ prefix in the target.
    EXPECT_EQ(listing(target()),
              (std::vector<std::string>{"K/", "K/Kestrin.aip/", "K/Kestrin.aip/Contents/",
                                        "K/Kestrin.aip/Contents/MacOS/",
                                        "K/Kestrin.aip/Contents/MacOS/Kestrin", "K/read me.pdf"}))
        << show(listing(target()));
    // The planted copy outside K must not replace the one inside it.
    EXPECT_EQ(testsupport::readFileBytes(target() / "K/Kestrin.aip/Contents/MacOS/Kestrin"), "new");
}

TEST_F(ZipExtractTest, OneTopFolderStillRefusesAHostileEntryBesideIt)
{
    // Refusal covers the whole archive, not only the chosen folder, so nothing from K is written.
    testsupport::writeZip(archive(), {{"K/a.txt", "a", 0}, {"../evil.txt", "x", 0}});
    EXPECT_EQ(hdi::core::zipExtractTopFolder(archive().string(), "K", target().string()),
              hdi::core::kZipUnsafeEntry);
    EXPECT_TRUE(listing(target()).empty()) << show(listing(target()));
}

TEST_F(ZipExtractTest, OneTopFolderNeedsASingleSafeName)
{
    testsupport::writeZip(archive(), {{"K/a.txt", "a", 0}});
    // Empty, parent, two-component and absolute names are each refused before anything is written.
    for (const char* name : {"", "..", "K/a.txt", "/K"})
    {
        SCOPED_TRACE(name);
        EXPECT_LT(hdi::core::zipExtractTopFolder(archive().string(), name, target().string()), 0);
    }
    EXPECT_TRUE(listing(target()).empty()) << show(listing(target()));
}

TEST_F(ZipExtractTest, PastTheTotalBoundNothingIsWritten)
{
    // Two 600-byte entries total 1200, above the bound of 1000 passed below though either alone
    // fits; the sum is checked before writing, so a.bin is absent too.
    testsupport::writeZip(archive(),
                          {{"a.bin", std::string(600, 'a'), 0}, {"b.bin", std::string(600, 'b'), 0}});
    EXPECT_EQ(zipExtract(archive().string(), target().string(), 1000), hdi::core::kZipTooLarge);
    EXPECT_TRUE(listing(target()).empty()) << show(listing(target()));
}

// ---- damaged and foreign files -----------------------------------------------------------------------

std::string validZip(const fs::path& where)
{
    // 20003 bytes of mostly one letter; the name K/data.bin is 10 bytes long, which the
    // CorruptData offset relies on.
    testsupport::writeZip(where, {{"K/data.bin", std::string(20000, 'A') + "end", 0100644}});
    return testsupport::readFileBytes(where);
}

void putLE32(std::string& bytes, std::size_t at, uint32_t v)
{
    // Writes v least significant byte first, as ZIP stores its fields; 100 becomes 0x64 then three
    // zero bytes. Needs at + 4 within bytes.
    for (int i = 0; i < 4; ++i)
    {
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

struct DamageCase
{
    const char* name;
    // Turns a valid archive's bytes into the damaged ones.
    std::string (*damage)(std::string);
    // The result when it names the cause for sure; 0 for any negative one.
    int expected = 0;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZipExtractDamaged : public ZipExtractTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(ZipExtractDamaged, IsNegativeAndLeavesNoPartialFile)
{
    const std::string valid = validZip(archive());
    writeAll(archive(), GetParam().damage(valid));
    const int result = extract();
    EXPECT_LT(result, 0);
    if (GetParam().expected != 0)
    {
        EXPECT_EQ(result, GetParam().expected);
    }
    // No partial data.bin may remain, even when some data decoded before the damage was found.
    EXPECT_FALSE(fs::exists(target() / "K" / "data.bin"));
    // out/ still sorts first in the temporary folder, so nothing sorting ahead of it was left
    // beside the target.
    EXPECT_EQ(listing(dir_.path()).front(), "out/");
}

// Only NotAZipAtAll names a specific result; the others accept any negative code. CutInHalf drops
// the archive's end, central directory included; MoreDataThanDeclared sets both uncompressed-size
// fields to 100 while the data inflates to 20003 bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, ZipExtractDamaged,
    ::testing::Values(DamageCase{"NotAZipAtAll",
                                 [](std::string)
                                 { return std::string("<html><body>Not Found</body></html>"); },
                                 hdi::core::kZipCannotOpen},
                      DamageCase{"Empty", [](std::string) { return std::string(); }},
                      DamageCase{"CutInHalf", [](std::string b) { return b.substr(0, b.size() / 2); }},
                      DamageCase{"CorruptData",
                                 [](std::string b)
                                 {
                                     // Inside the first entry's compressed data, after its 30-byte header and
                                     // name.
                                     b[30 + 10 + 5] = static_cast<char>(b[30 + 10 + 5] ^ 0x5a);
                                     return b;
                                 }},
                      DamageCase{"MoreDataThanDeclared",
                                 [](std::string b)
                                 {
                                     // Both headers claim 100 bytes; the deflated data holds 20003.
                                     putLE32(b, 22, 100);
                                     // The central header follows the data, so the search finds
                                     // it; offset 24 in it, like offset 22 in the local header, is
                                     // the uncompressed size.
                                     const std::size_t central = b.find(std::string("PK\x01\x02", 4));
                                     putLE32(b, central + 24, 100);
                                     return b;
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZipExtractTest, MissingArchiveOrTargetIsNegative)
{
    // Three failures with nothing extracted: no archive yet, a target folder that was never
    // created, and an empty archive path.
    EXPECT_LT(extract(), 0) << "no archive yet";
    testsupport::writeZip(archive(), {{"a.txt", "a", 0}});
    EXPECT_LT(zipExtract(archive().string(), (dir_.path() / "absent").string()), 0);
    EXPECT_LT(zipExtract("", target().string()), 0);
}
} // namespace
