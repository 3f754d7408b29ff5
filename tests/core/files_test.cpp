/*
 * Tests for the file helpers in hdi::core and hdi::utils, run against a host fixture whose folders
 * object supplies the Trash, plug-in and other folders. They cover folder paths by kind, URL
 * recording and context push/pop counting, moving to the Trash or into a folder without replacing
 * anything, writing or replacing a file whole, following links, making and cleaning up per-process
 * fresh folders, and reading file modes. Each FilesTest starts with an empty place folder under
 * the fixture's root. Rows that share a path remove what they made before the next row runs.
 */
#include "platform/core/files.h"
#include "platform/core/host_app.h"
#include "platform/host/folders.h"
#include "tests/support/host_fixture.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;
using hdi::core::HostApp;

namespace
{
// Truncates the file and writes text; the stream is a temporary, so it is flushed and closed at
// the end of the statement, before any check reads the file.
void writeAll(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::trunc) << text;
}

// Sorted because directory_iterator gives entries in no set order, so tests can compare against a
// fixed list.
std::vector<std::string> names(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
    {
        out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class FilesTest : public testsupport::HostFixture
{
protected:
    standin::Folders& folders() { return host().folders(); }
    fs::path place() const { return root() / "place"; }
    void SetUp() override
    {
        // The base SetUp runs first so that root() exists before place is created under it.
        HostFixture::SetUp();
        fs::create_directories(place());
    }
};

// ---- folders by kind ---------------------------------------------------------------------------------

TEST_F(FilesTest, FolderPathsByKindEndWithASeparator)
{
    // Each kind code is paired with the folder the fixture reports for it; the codes are only
    // compared here.
    const std::pair<int32_t, fs::path> cases[] = {{20, folders().plugins()},
                                                  {1060, folders().hostWork()},
                                                  {1030, folders().pluginTools()},
                                                  {170, folders().documents()}};
    for (const auto& [kind, expected] : cases)
    {
        SCOPED_TRACE(kind);
        // folderPath ends every folder with a separator; the host dump is printed to show the
        // fixture's state on failure.
        EXPECT_EQ(HostApp::instance()->folderPath(kind), expected.string() + "/") << host().dump();
    }
    // The plug-in tools path is the plug-in folder's path with Tools.localized/ appended.
    EXPECT_EQ(HostApp::instance()->folderPath(1030),
              HostApp::instance()->folderPath(20) + "Tools.localized/");
    // A kind with no folder gives an empty string.
    EXPECT_EQ(HostApp::instance()->folderPath(12345), "");
    folders().hide(standin_api::kFolderPlugins);
    EXPECT_EQ(HostApp::instance()->folderPath(20), "") << "no folder gives an empty path, not \"/\"";
}

TEST_F(FilesTest, OpenUrlIsRecordedAndContextPushesArePaired)
{
    EXPECT_TRUE(HostApp::instance()->openUrl("https://updates.quazel.example/k.zip"));
    // An empty URL is refused and not recorded, so the list holds only the first URL.
    EXPECT_FALSE(HostApp::instance()->openUrl(""));
    EXPECT_EQ(host().openedUrls(), std::vector<std::string>{"https://updates.quazel.example/k.zip"});

    HostApp::instance()->pushContext();
    HostApp::instance()->pushContext();
    EXPECT_EQ(host().contextDepth(), 2);
    HostApp::instance()->popContext();
    HostApp::instance()->popContext();
    EXPECT_EQ(host().contextDepth(), 0);
    EXPECT_EQ(host().unbalancedPops(), 0);
    // A pop with no matching push is counted in unbalancedPops.
    HostApp::instance()->popContext();
    EXPECT_EQ(host().unbalancedPops(), 1) << host().dump();
}

// ---- the Trash ---------------------------------------------------------------------------------------

TEST_F(FilesTest, TrashKeepsEveryItemUnderAFreshName)
{
    // Each round writes a file of the same name and trashes it. The first keeps its name and later
    // ones get " 2" and " 3" before the extension, so no earlier item is overwritten.
    for (const char* text : {"first", "second", "third"})
    {
        writeAll(place() / "Example.aip", text);
        ASSERT_TRUE(hdi::core::moveToTrash((place() / "Example.aip").string())) << host().dump();
        EXPECT_FALSE(fs::exists(place() / "Example.aip"));
    }
    EXPECT_EQ(names(folders().trash()),
              (std::vector<std::string>{"Example 2.aip", "Example 3.aip", "Example.aip"}));
    // The contents tie each name to its round: the plain name holds the first file and "Example 3"
    // holds the third.
    EXPECT_EQ(testsupport::readFileBytes(folders().trash() / "Example.aip"), "first");
    EXPECT_EQ(testsupport::readFileBytes(folders().trash() / "Example 3.aip"), "third");
}

TEST_F(FilesTest, TrashTakesAFolderWithItsContentsAndATrailingSeparator)
{
    fs::create_directories(place() / "Example-16-20Mac" / "inner");
    writeAll(place() / "Example-16-20Mac" / "inner" / "f", "x");
    // The trailing separator on the source must not stop the move; the nested file arrives in the
    // Trash under the same relative path.
    ASSERT_TRUE(hdi::core::moveToTrash((place() / "Example-16-20Mac").string() + "/"));
    EXPECT_EQ(testsupport::readFileBytes(folders().trash() / "Example-16-20Mac" / "inner" / "f"), "x");
}

TEST_F(FilesTest, TrashRefusesWhatItCannotMove)
{
    EXPECT_FALSE(hdi::core::moveToTrash((place() / "missing").string()));
    EXPECT_FALSE(hdi::core::moveToTrash(""));
    writeAll(place() / "kept", "x");
    // hide(-1) is the call this test uses to leave the fixture without a Trash; the move must then
    // fail.
    folders().hide(-1);
    EXPECT_FALSE(hdi::core::moveToTrash((place() / "kept").string()));
    EXPECT_TRUE(fs::exists(place() / "kept")) << "without a Trash nothing may be lost";
}

// ---- moving into a folder ------------------------------------------------------------------------------

TEST_F(FilesTest, MoveIntoFolderKeepsTheName)
{
    fs::create_directories(place() / "Example.aip" / "Contents");
    fs::create_directories(root() / "to");
    // The destination is given with a trailing separator, and the moved folder keeps its name and
    // its inner Contents folder.
    ASSERT_TRUE(
        hdi::core::moveIntoFolder((place() / "Example.aip").string(), (root() / "to").string() + "/"));
    EXPECT_TRUE(fs::is_directory(root() / "to" / "Example.aip" / "Contents"));
    EXPECT_FALSE(fs::exists(place() / "Example.aip"));
}

struct CollisionCase
{
    const char* name;
    bool sourceIsFolder;
    bool existingIsFolder;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const CollisionCase& c, std::ostream* os)
{
    *os << c.name;
}

class MoveIntoFolderCollision : public FilesTest, public ::testing::WithParamInterface<CollisionCase>
{
};

// A plain rename would silently replace a file, or an empty folder, of the same name.
TEST_P(MoveIntoFolderCollision, NeverReplacesAnItemOfTheSameName)
{
    const fs::path to = root() / "to";
    fs::create_directories(to);
    const fs::path source = place() / "Example.aip";
    const fs::path existing = to / "Example.aip";
    // The four rows pair a file or a folder as the source with a file or a folder already waiting
    // at the destination.
    if (GetParam().sourceIsFolder)
    {
        fs::create_directories(source / "new");
    }
    else
    {
        writeAll(source, "new");
    }
    if (GetParam().existingIsFolder)
    {
        fs::create_directories(existing);
    }
    else
    {
        writeAll(existing, "old");
    }
    // The destination has no trailing separator here. The move must fail, and both sides stay as
    // they were: the source still exists, and an existing folder stays empty or an existing file
    // still holds "old".
    EXPECT_FALSE(hdi::core::moveIntoFolder(source.string(), to.string()));
    EXPECT_TRUE(fs::exists(source));
    if (GetParam().existingIsFolder)
    {
        EXPECT_TRUE(fs::is_empty(existing));
    }
    else
    {
        EXPECT_EQ(testsupport::readFileBytes(existing), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MoveIntoFolderCollision,
                         ::testing::Values(CollisionCase{"FileOverFile", false, false},
                                           CollisionCase{"FolderOverEmptyFolder", true, true},
                                           CollisionCase{"FileOverFolder", false, true},
                                           CollisionCase{"FolderOverFile", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, MoveIntoFolderRefusesEmptyAndMissingPaths)
{
    writeAll(place() / "a", "x");
    // An empty source, a missing source, a missing destination folder and an empty destination
    // each fail, and file a stays in place.
    EXPECT_FALSE(hdi::core::moveIntoFolder("", (root() / "to").string()));
    EXPECT_FALSE(hdi::core::moveIntoFolder((place() / "missing").string(), place().string()));
    EXPECT_FALSE(hdi::core::moveIntoFolder((place() / "a").string(), (root() / "absent").string()));
    EXPECT_FALSE(hdi::core::moveIntoFolder((place() / "a").string(), ""));
    EXPECT_TRUE(fs::exists(place() / "a"));
}

// ---- writing a new file and making a fresh folder -------------------------------------------------------

// Whatever stands at the place is replaced by the new file; what it leads to is left as it was.
TEST_F(FilesTest, ANewFileReplacesWhatStandsAtItsPlaceWithoutWritingThroughIt)
{
    // Planted links point at target, which lies outside the name being written, so whether it
    // survives shows whether the write went through a link.
    const fs::path target = place() / "elsewhere";
    const struct
    {
        const char* name;
        std::function<void(const fs::path&)> plant;
        bool targetExistsAfter;
    } cases[] = {
        {"nothing", [](const fs::path&) {}, false},
        {"a file", [](const fs::path& at) { writeAll(at, "old"); }, false},
        {"a dangling link", [&](const fs::path& at) { fs::create_symlink(target, at); }, false},
        {"a link to a file",
         [&](const fs::path& at)
         {
             writeAll(target, "theirs");
             fs::create_symlink(target, at);
         },
         true},
        {"a hard link",
         [&](const fs::path& at)
         {
             writeAll(target, "theirs");
             fs::create_hard_link(target, at);
         },
         true},
    };
    // Each row first plants nothing, a file, a dangling symlink, a symlink to a file, or a hard
    // link sharing target's data.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path at = place() / "archive.zip";
        c.plant(at);

        // The bytes hold an embedded NUL and are built with an explicit length of 9, so a writer
        // that stopped at the NUL would fail the check.
        ASSERT_TRUE(hdi::core::writeNewFile(at.string(), std::string("new\0bytes", 9)));

        EXPECT_FALSE(fs::is_symlink(at));
        EXPECT_EQ(testsupport::readFileBytes(at), std::string("new\0bytes", 9));
        // symlink_status looks at target without following links; in the hard-link row target
        // still reads "theirs", so the new file was not written into the shared data.
        EXPECT_EQ(fs::exists(fs::symlink_status(target)), c.targetExistsAfter);
        if (c.targetExistsAfter)
        {
            EXPECT_EQ(testsupport::readFileBytes(target), "theirs");
        }
        EXPECT_EQ(names(place()), (c.targetExistsAfter ? std::vector<std::string>{"archive.zip", "elsewhere"}
                                                       : std::vector<std::string>{"archive.zip"}))
            << "no temporary file stays";
        // Both names are removed so the next row starts from an empty place.
        fs::remove(at);
        fs::remove(target);
    }
}

TEST_F(FilesTest, ANewFileThatCannotBeWrittenLeavesNothing)
{
    // A missing parent folder and an empty path both fail.
    EXPECT_FALSE(hdi::core::writeNewFile((place() / "missing" / "archive.zip").string(), "x"));
    EXPECT_FALSE(hdi::core::writeNewFile("", "x"));
    // A folder at the place cannot be replaced by a file: it stays, and so does nothing else.
    fs::create_directories(place() / "archive.zip" / "inside");
    EXPECT_FALSE(hdi::core::writeNewFile((place() / "archive.zip").string(), "x"));
    // The listing shows that no temporary file is left beside the folder.
    EXPECT_EQ(names(place()), std::vector<std::string>{"archive.zip"});
    EXPECT_TRUE(fs::is_directory(place() / "archive.zip" / "inside"));
}

// The one safe replace every writer of the plug-in goes through: what stands at the place, the
// permission bits, and a failed write.
TEST_F(FilesTest, AReplacedFileTakesItsPlaceWholeOrNotAtAll)
{
    const fs::path at = place() / "Preferences";
    const fs::path elsewhere = place() / "elsewhere";
    // Writes "old" and sets the mode; an ASSERT inside the lambda returns only from the lambda, so
    // a failed chmod is recorded but the row goes on.
    const auto file = [](const fs::path& where, mode_t mode)
    {
        writeAll(where, "old");
        ASSERT_EQ(::chmod(where.c_str(), mode), 0);
    };
    const struct
    {
        const char* name;
        std::function<void()> plant;
        // By the rows, the first value is the mode given to the new file and the second says
        // whether an existing file's bits win: {0666, true} over a 0640 file yields 0640, and
        // {0600, false} yields 0600.
        hdi::core::ReplaceOptions options;
        bool throughLinks; // the caller follows the links first, as the preferences' save does
        bool writes;       // the writer fills the file, or gives up
        fs::path replaced; // where the new bytes must be, or the old stay
        // A mode of 0 means nothing may stand at the place afterwards, so the file checks are
        // skipped.
        mode_t mode;
        std::vector<std::string> names;
    } cases[] = {
        {"a file, its bits kept",
         [&] { file(at, 0640); },
         {0666, true, true},
         false,
         true,
         at,
         0640,
         {"Preferences"}},
        {"a file, the bits given",
         [&] { file(at, 0640); },
         {0600, false, true},
         false,
         true,
         at,
         0600,
         {"Preferences"}},
        {"a link replaced",
         [&]
         {
             file(elsewhere, 0644);
             fs::create_symlink(elsewhere, at);
         },
         {0600, true, true},
         false,
         true,
         at,
         0600,
         {"Preferences", "elsewhere"}},
        {"a dangling link replaced",
         [&] { fs::create_symlink(elsewhere, at); },
         {0600, true, true},
         false,
         true,
         at,
         0600,
         {"Preferences"}},
        {"a link written through, its target's bits kept",
         [&]
         {
             file(elsewhere, 0640);
             fs::create_symlink("elsewhere", at);
         },
         {0666, true, true},
         true,
         true,
         elsewhere,
         0640,
         {"Preferences", "elsewhere"}},
        {"a dangling link written through",
         [&] { fs::create_symlink("elsewhere", at); },
         {0600, true, false},
         true,
         true,
         elsewhere,
         0600,
         {"Preferences", "elsewhere"}},
        {"a failed write keeps the old file",
         [&] { file(at, 0640); },
         {0600, false, true},
         false,
         false,
         at,
         0640,
         {"Preferences"}},
        {"a failed write over nothing leaves nothing", [] {}, {0600, false, true}, false, false, at, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.plant();
        // With throughLinks the path is resolved first, so the bytes land in elsewhere and the
        // link at Preferences stays; otherwise the link itself is replaced by a regular file. The
        // relative link "elsewhere" resolves inside place.
        const std::string path = c.throughLinks ? hdi::core::followLinks(at.string()) : at.string();
        // Returning false stands for a failed write; replaceAtPath then returns false and the old
        // file, or nothing, stays.
        const auto write = [&](int fd)
        { return c.writes && hdi::core::writeAll(fd, std::string("new\0", 4)); };

        EXPECT_EQ(hdi::core::replaceAtPath(path, write, c.options), c.writes);

        EXPECT_EQ(names(place()), c.names) << "no temporary file stays";
        if (c.mode != 0)
        {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.replaced)));
            EXPECT_EQ(testsupport::readFileBytes(c.replaced), c.writes ? std::string("new\0", 4) : "old");
            struct stat info;
            ASSERT_EQ(::stat(c.replaced.c_str(), &info), 0);
            // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file
            // type.
            EXPECT_EQ(info.st_mode & 07777, c.mode);
        }
        // Whenever elsewhere exists but was not the target of the replace, it must still hold
        // "old".
        if (c.replaced != elsewhere && fs::exists(fs::symlink_status(elsewhere)))
        {
            EXPECT_EQ(testsupport::readFileBytes(elsewhere), "old") << "written through the link";
        }
        fs::remove(at);
        fs::remove(elsewhere);
    }
}

TEST_F(FilesTest, FollowingLinksEndsAtTheFirstNonLinkOrGivesUpOnALoop)
{
    // a is a relative link to b, and b is an absolute link to c; followLinks goes down the chain
    // to c's path, and a path that is not a link comes back unchanged.
    fs::create_symlink("b", place() / "a");
    fs::create_symlink((place() / "c").string(), place() / "b");
    EXPECT_EQ(hdi::core::followLinks((place() / "a").string()), (place() / "c").string());
    EXPECT_EQ(hdi::core::followLinks((place() / "c").string()), (place() / "c").string());
    // c now links back to a, which closes a loop, so followLinks returns an empty string.
    fs::create_symlink("a", place() / "c");
    EXPECT_EQ(hdi::core::followLinks((place() / "a").string()), "");
}

// A writer that throws: the old file stays, and neither the temporary nor its descriptor is left.
TEST_F(FilesTest, AWriterThatThrowsLeavesNoTemporaryAndNoDescriptor)
{
    const fs::path at = place() / "Preferences";
    writeAll(at, "old");
    // Comparing the descriptor count before and after shows the descriptor is closed even when the
    // writer throws; the exception still reaches the caller.
    const int before = testsupport::openDescriptors();
    EXPECT_THROW(hdi::core::replaceAtPath(at.string(), [](int) -> bool { throw std::runtime_error("full"); }),
                 std::runtime_error);
    EXPECT_EQ(testsupport::openDescriptors(), before);
    EXPECT_EQ(names(place()), std::vector<std::string>{"Preferences"});
    EXPECT_EQ(testsupport::readFileBytes(at), "old");
}

// As `cp -p` does, the bits that lend the owner's or the group's rights pass on only where the new
// file has the old one's owner and group: the superuser replacing another user's file makes no
// set-user-id file of its own. (A user's write clears the bits of its own file anyway.)
TEST_F(FilesTest, SetUserAndGroupIdPassOnOnlyWithTheOwnerAndGroup)
{
    const fs::path at = place() / "Preferences";
    const struct
    {
        const char* name;
        bool anotherUsersFile;
        mode_t mode;
    } cases[] = {{"another user's file", true, 0755}, {"the writer's own file", false, 06755}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeAll(at, "old");
        // The test needs root and, for the other-user row, a chown that succeeds; GTEST_SKIP
        // returns from the whole test, so the rows after it do not run either.
        if (::geteuid() != 0 || (c.anotherUsersFile &&
                                 ::chown(at.c_str(), testsupport::kOtherUser, testsupport::kOtherGroup) != 0))
        {
            GTEST_SKIP() << "only the superuser keeps these bits, and only where it may give a file away";
        }
        // 06755 sets set-user-id and set-group-id on top of 0755; another user's file comes back
        // as plain 0755, while the writer's own file keeps all 06755.
        ASSERT_EQ(::chmod(at.c_str(), 06755), 0);
        hdi::core::ReplaceOptions options;
        options.keepMode = true;
        // This overload takes the bytes directly instead of a writer callback.
        ASSERT_TRUE(hdi::core::replaceAtPath(at.string(), std::string_view("new"), options));
        struct stat info;
        ASSERT_EQ(::stat(at.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << (info.st_mode & 07777);
        fs::remove(at);
    }
}

TEST_F(FilesTest, EachFreshFolderIsNewEmptyAndTheUsersAlone)
{
    // One parent is given with a trailing separator and one without; both folders must land
    // directly under place.
    const std::string first = hdi::core::makeFreshFolder(place().string() + "/", ".unpack-");
    const std::string second = hdi::core::makeFreshFolder(place().string(), ".unpack-");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const std::string& folder : {first, second})
    {
        SCOPED_TRACE(folder);
        EXPECT_EQ(folder.back(), '/');
        // The returned path ends with a separator, so its parent_path is the folder itself and the
        // next parent_path is place.
        EXPECT_EQ(fs::path(folder).parent_path().parent_path(), place());
        const std::string name = fs::path(folder).parent_path().filename().string();
        // The name starts with the prefix, this process's id and a dash, which is what lets the
        // leftover cleanup tell whose folder it is.
        EXPECT_EQ(name.rfind(".unpack-" + std::to_string(::getpid()) + "-", 0), 0u) << "names its process";
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    }
    // A missing parent folder or an empty path gives an empty string.
    EXPECT_EQ(hdi::core::makeFreshFolder((place() / "missing").string(), ".unpack-"), "");
    EXPECT_EQ(hdi::core::makeFreshFolder("", ".unpack-"), "");
}

// Fresh folders that a run which died left behind: the next run removes those of its own prefix
// whose process is gone, with all they hold, and nothing else.
TEST_F(FilesTest, LeftoverFreshFoldersOfGoneProcessesAreRemoved)
{
    const std::string gone = std::to_string(testsupport::goneProcess());
    const std::string running = std::to_string(::getpid());
    const std::string made = hdi::core::makeFreshFolder(place().string(), ".unpack-");
    ASSERT_FALSE(made.empty());
    // Only the first row is removed: a folder named with the prefix, a gone process's id, a dash
    // and a six-character letters-and-digits suffix. Kept are this run's own folder, a running id,
    // no id, a five-character suffix, a suffix with a dot, extra characters after the id, another
    // or undotted prefix, and a plain file.
    const struct
    {
        std::string name;
        bool folder;
        bool kept;
    } cases[] = {
        {".unpack-" + gone + "-aB3xYz", true, false},
        {fs::path(made).parent_path().filename().string(), true, true},
        {".unpack-" + running + "-aB3xYz", true, true},
        {".unpack-aB3xYz", true, true},
        {".unpack-" + gone + "-aB3xY", true, true},
        {".unpack-" + gone + "-aB3x.z", true, true},
        {".unpack-" + gone + "x-aB3xYz", true, true},
        {".unpacked-" + gone + "-aB3xYz", true, true},
        {"unpack-" + gone + "-aB3xYz", true, true},
        {".unpack-" + gone + "-aBcxYz", false, true},
    };
    for (const auto& c : cases)
    {
        if (c.folder)
        {
            // Folders get nested content, so a removal has to take everything they hold.
            fs::create_directories(place() / c.name / "K" / "inner");
            writeAll(place() / c.name / "K" / "inner" / "file", "left");
        }
        else
        {
            writeAll(place() / c.name, "mine");
        }
    }
    hdi::core::removeLeftoverFolders(place().string() + "/", ".unpack-");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(place() / c.name), c.kept) << testing::PrintToString(names(place()));
    }
}

// ---- file mode -----------------------------------------------------------------------------------------

class FilePermissions : public FilesTest, public ::testing::WithParamInterface<mode_t>
{
};

TEST_P(FilePermissions, GivesTheFullModeOfAFolder)
{
    const fs::path folder = place() / "Plug-ins";
    fs::create_directories(folder);
    ASSERT_EQ(chmod(folder.c_str(), GetParam()), 0);
    uint16_t mode = 0;
    ASSERT_TRUE(hdi::utils::getFilePermissions(folder.string() + "/", mode));
    EXPECT_EQ(mode, S_IFDIR | GetParam()) << std::oct << mode;
    chmod(folder.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Modes, FilePermissions, ::testing::Values(0777, 0775, 0755, 01777, 0700));

TEST_F(FilesTest, FilePermissionsOfAFileAndOfNothing)
{
    writeAll(place() / "f", "x");
    ASSERT_EQ(chmod((place() / "f").c_str(), 0644), 0);
    uint16_t mode = 0;
    ASSERT_TRUE(hdi::utils::getFilePermissions((place() / "f").string(), mode));
    EXPECT_EQ(mode, S_IFREG | 0644);
    // The mode is set to a marker value before the failing calls so that any write to it would
    // show.
    mode = 1234;
    EXPECT_FALSE(hdi::utils::getFilePermissions((place() / "missing").string(), mode));
    EXPECT_FALSE(hdi::utils::getFilePermissions("", mode));
    EXPECT_EQ(mode, 1234) << "a failed read leaves the mode alone";
}
} // namespace
