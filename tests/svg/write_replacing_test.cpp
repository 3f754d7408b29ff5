/*
 * Tests saveThroughLinks and canReplace, which write "new" to out.svg in a fresh temporary folder
 * set up in various ways. Each case checks the returned result, the error and notice texts, the
 * resulting file contents, mode and group, and whether symbolic links were followed. Links in
 * sticky, world-writable folders are checked against the kernel's rule.
 * setBeforeReplaceHookForTesting stops a save just before the temporary file takes the output's
 * place, so the tests can check what signals and kills leave behind. After every save, no name
 * starting with '.' may remain, since those are taken to be temporary files.
 */
#include "platform/host/svg/write_replacing.h"

#include "platform/host/replace_file.h"

#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using standin::svg::saveThroughLinks;
using testsupport::readFileBytes;

// lstat reports a link's own mode rather than its target's. The zeroed info makes a failed call
// return mode 0 after the recorded failure.
mode_t modeOf(const fs::path& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// Every name in the folder, so a failure shows what was left behind.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    // Sorting makes the list comparable with an expected vector whatever order the directory
    // returns.
    std::sort(names.begin(), names.end());
    return names;
}

// A group the file's owner may give a file, other than the one it gets: any for the superuser,
// otherwise one of the user's own. Zero when there is none.
gid_t anotherGroup()
{
    // The superuser may give a file any group, so a fixed id is returned without checking
    // membership.
    if (::geteuid() == 0)
    {
        return 4242;
    }
    // getgroups with size 0 returns the count, and a negative error is clamped to an empty list.
    // The second call fills the list, and the resize keeps only the entries it actually returned.
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(
        static_cast<size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    for (gid_t g : groups)
    {
        // The effective group is skipped because, per the comment above, that is the group the
        // file gets anyway.
        if (g != ::getegid())
        {
            return g;
        }
    }
    return 0;
}

// One saving scenario: how the folder is prepared, the expected error and notice, and the checks
// made on the folder afterwards.
struct ReplaceCase
{
    const char* name;
    // Makes what stands in the folder before the save of "out.svg" (the drawing's old text is "old").
    std::function<void(const fs::path& folder)> before;
    // Both texts are suffixes expected after the output's full path.
    const char* error;  // empty when the save succeeds; then the text is "new"
    const char* notice; // what the user is told besides
    // Checks the folder after the save.
    std::function<void(const fs::path& folder)> after;
};

// Printing the name lets gtest show which case failed instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const ReplaceCase& c)
{
    return out << c.name;
}

class Replaces : public ::testing::TestWithParam<ReplaceCase>
{
protected:
    testsupport::TempDir dir_;
};

TEST_P(Replaces, KeepingWhatTheUserGaveTheOldFile)
{
    const fs::path folder = dir_.path();
    const ReplaceCase& c = GetParam();
    c.before(folder);
    std::string error;
    std::string notice;
    // This form also returns the notice, which the cases check even when the save succeeds.
    const bool saved = saveThroughLinks(folder / "out.svg", "new", error, notice);
    if (std::string(c.error).empty())
    {
        EXPECT_TRUE(saved) << error;
    }
    else
    {
        EXPECT_FALSE(saved);
        // For example, the folder case expects "<folder>/out.svg: is a folder".
        EXPECT_EQ(error, (folder / "out.svg").string() + c.error);
    }
    EXPECT_EQ(notice, std::string(c.notice).empty() ? "" : (folder / "out.svg").string() + c.notice);
    c.after(folder);
    // Checked whether the save succeeded or failed, so a refused save must also clean up.
    for (const std::string& name : namesIn(folder))
    {
        EXPECT_NE(name[0], '.') << "a temporary file left: " << name;
    }
}

// The ninth argument names each test after its case. The cases cover the mode a new file gets,
// modes kept from the old file, refusal of a read-only file, a link written through to an existing
// or missing target, a link loop, a hard-linked file, and a folder in the output's place.
INSTANTIATE_TEST_SUITE_P(
    Saving, Replaces,
    ::testing::Values(
        ReplaceCase{"ANewFileFollowsTheUmask", [](const fs::path&) {}, "", "",
                    [](const fs::path& f)
                    {
                        // umask can only be read by setting it, so it is set to 0 and put back at
                        // once.
                        const mode_t mask = ::umask(0);
                        ::umask(mask);
                        // With a umask of 022, for example, the new file must be 0666 & ~022 =
                        // 0644.
                        EXPECT_EQ(modeOf(f / "out.svg") & 07777, 0666 & ~mask);
                        EXPECT_EQ(readFileBytes(f / "out.svg"), "new");
                    }},
        ReplaceCase{"APrivateFileStaysPrivate",
                    [](const fs::path& f)
                    {
                        testsupport::writeFileBytes(f / "out.svg", "old");
                        ::chmod((f / "out.svg").c_str(), 0600);
                    },
                    "", "", [](const fs::path& f) { EXPECT_EQ(modeOf(f / "out.svg") & 07777, 0600u); }},
        ReplaceCase{"AGroupWritableFileStaysSo",
                    [](const fs::path& f)
                    {
                        testsupport::writeFileBytes(f / "out.svg", "old");
                        ::chmod((f / "out.svg").c_str(), 0664);
                    },
                    "", "", [](const fs::path& f) { EXPECT_EQ(modeOf(f / "out.svg") & 07777, 0664u); }},
        ReplaceCase{"AReadOnlyFileIsRefusedAndKept",
                    [](const fs::path& f)
                    {
                        // A mode of 0444 must make the save refuse, leaving both the old contents
                        // and the old mode in place.
                        testsupport::writeFileBytes(f / "out.svg", "old");
                        ::chmod((f / "out.svg").c_str(), 0444);
                    },
                    ": is read-only; not replaced", "",
                    [](const fs::path& f)
                    {
                        EXPECT_EQ(modeOf(f / "out.svg") & 07777, 0444u);
                        EXPECT_EQ(readFileBytes(f / "out.svg"), "old");
                    }},
        ReplaceCase{"ALinkIsWrittenThroughToItsTarget",
                    [](const fs::path& f)
                    {
                        fs::create_directory(f / "real");
                        testsupport::writeFileBytes(f / "real" / "drawing.svg", "old");
                        ::chmod((f / "real" / "drawing.svg").c_str(), 0640);
                        // The relative target resolves from the link's folder, and the link itself
                        // must still be a link after the save.
                        fs::create_symlink("real/drawing.svg", f / "out.svg");
                    },
                    "", "",
                    [](const fs::path& f)
                    {
                        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f / "out.svg")));
                        EXPECT_EQ(fs::read_symlink(f / "out.svg"), "real/drawing.svg");
                        EXPECT_EQ(readFileBytes(f / "real" / "drawing.svg"), "new");
                        EXPECT_EQ(modeOf(f / "real" / "drawing.svg") & 07777, 0640u);
                        // The temporary file is made beside the target, so the target's folder is
                        // also checked for leftovers.
                        for (const std::string& name : namesIn(f / "real"))
                        {
                            EXPECT_NE(name[0], '.') << "a temporary file left beside the target: " << name;
                        }
                    }},
        ReplaceCase{"ALinkToAMissingFileMakesIt",
                    [](const fs::path& f) { fs::create_symlink("made.svg", f / "out.svg"); }, "", "",
                    [](const fs::path& f)
                    {
                        // The missing target is created relative to the link's folder, and the
                        // link is kept.
                        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f / "out.svg")));
                        EXPECT_EQ(readFileBytes(f / "made.svg"), "new");
                    }},
        ReplaceCase{"ALoopOfLinksIsRefused",
                    [](const fs::path& f)
                    {
                        // out.svg and b.svg point at each other, so following them never reaches a
                        // file.
                        fs::create_symlink("b.svg", f / "out.svg");
                        fs::create_symlink("out.svg", f / "b.svg");
                    },
                    ": a loop of symbolic links", "",
                    [](const fs::path& f)
                    { EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f / "out.svg"))); }},
        ReplaceCase{"AHardLinkedFileIsReplacedWholeAndTheUserTold",
                    [](const fs::path& f)
                    {
                        testsupport::writeFileBytes(f / "out.svg", "old");
                        ::chmod((f / "out.svg").c_str(), 0600);
                        // A second name for the same file: replacing out.svg leaves other.svg on
                        // the old contents. The notice counts that one other link, and the mode
                        // 0600 is still carried over.
                        fs::create_hard_link(f / "out.svg", f / "other.svg");
                    },
                    "", ": saved as a new file; 1 other hard link(s) to the old file keep the old drawing",
                    [](const fs::path& f)
                    {
                        EXPECT_EQ(readFileBytes(f / "out.svg"), "new");
                        EXPECT_EQ(readFileBytes(f / "other.svg"), "old");
                        EXPECT_EQ(modeOf(f / "out.svg") & 07777, 0600u);
                    }},
        ReplaceCase{"AFolderIsRefused", [](const fs::path& f) { fs::create_directory(f / "out.svg"); },
                    ": is a folder", "",
                    [](const fs::path& f) { EXPECT_TRUE(fs::is_directory(f / "out.svg")); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplacesGroup, TheOldFilesGroupIsKeptWhereTheUserMaySetIt)
{
    const gid_t group = anotherGroup();
    // Zero is what anotherGroup returns when it finds no other group.
    if (group == 0)
    {
        GTEST_SKIP() << "the user belongs to no second group";
    }
    testsupport::TempDir dir;
    const fs::path out = dir.path() / "out.svg";
    testsupport::writeFileBytes(out, "old");
    // The superuser of a user namespace may give a file only a group the namespace maps.
    if (::chown(out.c_str(), static_cast<uid_t>(-1), group) != 0)
    {
        GTEST_SKIP() << "the system refuses the file group " << group;
    }
    ::chmod(out.c_str(), 0640);
    std::string error;
    // The three-argument form, with no notice wanted.
    ASSERT_TRUE(saveThroughLinks(out, "new", error)) << error;
    struct stat info
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    // The save replaces the file, yet the new file must carry the old file's group and mode.
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A link in a sticky, world-writable folder is followed as the kernel follows it where it protects
// symbolic links: only when it is the user's or the folder owner's. Another user's could send the
// save to any file the user may write.
struct SharedFolderLinkCase
{
    const char* name;
    // The mode set on the shared folder, for example 01777 for sticky and world-writable.
    mode_t folderMode;
    // Who owns the folder and the link: the user running the save, or another.
    bool folderIsAnotherUsers;
    bool linkIsAnotherUsers;
    // The link is reached through one of the user's own first.
    bool throughAnotherLink;
    // The expected result of both canReplace and saveThroughLinks, and whether the target's text
    // changes.
    bool followed;
};

std::ostream& operator<<(std::ostream& out, const SharedFolderLinkCase& c)
{
    return out << c.name;
}

class SharedFolderLinks : public ::testing::TestWithParam<SharedFolderLinkCase>
{
protected:
    testsupport::TempDir dir_;
};

TEST_P(SharedFolderLinks, AreFollowedOnlyAsTheKernelWould)
{
    const SharedFolderLinkCase& c = GetParam();
    const fs::path shared = dir_.path() / "shared";
    const fs::path real = dir_.path() / "real";
    fs::create_directory(shared);
    fs::create_directory(real);
    testsupport::writeFileBytes(real / "drawing.svg", "old");
    // The planted link points by absolute path to real/drawing.svg.
    fs::create_symlink(real / "drawing.svg", shared / "planted.svg");
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    // lchown gives the link itself, not its target, to the other user. Both changes need
    // privileges, so the case is skipped where they fail.
    if ((c.linkIsAnotherUsers && ::lchown((shared / "planted.svg").c_str(), testsupport::kOtherUser,
                                          testsupport::kOtherGroup) != 0) ||
        (c.folderIsAnotherUsers &&
         ::chown(shared.c_str(), testsupport::kOtherUser, testsupport::kOtherGroup) != 0))
    {
        GTEST_SKIP() << "this process cannot give a link or a folder to another user";
    }
    // The mode is set again after the ownership changes, so the folder has exactly the case's
    // mode.
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    fs::path out = shared / "planted.svg";
    // mine.svg sits in the plain temporary folder and points at the planted link. This tests that
    // the rule applies to every link along a chain, not only the first.
    if (c.throughAnotherLink)
    {
        fs::create_symlink(out, dir_.path() / "mine.svg");
        out = dir_.path() / "mine.svg";
    }
    std::string error;
    std::string checked;
    // The check alone and the full save must agree, and a refused save must leave the target's
    // text unchanged.
    EXPECT_EQ(standin::svg::canReplace(out, checked), c.followed) << checked;
    EXPECT_EQ(saveThroughLinks(out, "new", error), c.followed) << error;
    EXPECT_EQ(readFileBytes(real / "drawing.svg"), c.followed ? "new" : "old");
    if (!c.followed)
    {
        // The message names the offending link rather than the path the save was given, so a chain
        // still points at the planted link.
        const std::string expected =
            out.string() + ": the symbolic link " + (shared / "planted.svg").string() +
            " belongs to another user in a sticky, world-writable folder; not followed";
        EXPECT_EQ(error, expected);
        EXPECT_EQ(checked, expected);
    }
    // Leftovers are looked for beside the path given, beside the link and beside the target.
    for (const fs::path& folder : {dir_.path(), shared, real})
    {
        for (const std::string& name : namesIn(folder))
        {
            EXPECT_NE(name[0], '.') << "a temporary file left: " << folder / name;
        }
    }
}

// The fields are the folder mode, whether the folder is another user's, whether the link is,
// whether it is reached through mine.svg, and whether it is followed. A link is refused only in a
// sticky folder with mode 01777 when its owner is neither the user nor the folder's owner.
INSTANTIATE_TEST_SUITE_P(
    Saving, SharedFolderLinks,
    ::testing::Values(SharedFolderLinkCase{"AnotherUsersInAStickyWorldWritableFolderIsRefused", 01777, false,
                                           true, false, false},
                      SharedFolderLinkCase{"AnotherUsersFurtherAlongAChainIsRefused", 01777, false, true,
                                           true, false},
                      SharedFolderLinkCase{"TheUsersOwnIsFollowed", 01777, true, false, false, true},
                      SharedFolderLinkCase{"TheFolderOwnersIsFollowed", 01777, true, true, false, true},
                      SharedFolderLinkCase{"AnotherUsersInAFolderThatIsNotStickyIsFollowed", 0777, false,
                                           true, false, true},
                      SharedFolderLinkCase{"AnotherUsersInAStickyFolderOnlyItsOwnerWritesIsFollowed", 01775,
                                           false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop signal that arrives when the temporary file holds the whole drawing, just before it takes
// the output's place: the process ends by that signal, the temporary file is gone and the output
// is the old file.
class StopSignalDuringTheSave : public ::testing::TestWithParam<int>
{
protected:
    testsupport::TempDir dir_;
};

// One case per signal in the list at the end of the file.
TEST_P(StopSignalDuringTheSave, LeavesTheOldFileAndNoTemporary)
{
    const fs::path out = dir_.path() / "out.svg";
    testsupport::writeFileBytes(out, "old");
    const int signal = GetParam();
    // EXPECT_EXIT runs the block in a child process, so the signal ends only the child and the
    // parent then inspects the folder.
    EXPECT_EXIT(
        {
            standin::removeUnfinishedSavesOnStopSignals();
            standin::setBeforeReplaceHookForTesting(
                [signal](const fs::path& temporary)
                {
                    // The hook fires only when the temporary holds all three bytes of "new", so
                    // the signal lands on a complete but not yet placed file.
                    if (fs::file_size(temporary) == 3)
                    {
                        ::raise(signal);
                    }
                });
            std::string error;
            saveThroughLinks(out, "new", error);
            std::exit(0);
        },
        ::testing::KilledBySignal(signal), "");
    // Only out.svg remains, so the signal handling removed the temporary file before the child
    // ended.
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"out.svg"});
    EXPECT_EQ(readFileBytes(out), "old");
}

// A save killed where no handler runs leaves its temporary file behind; the next save to the same
// place removes it.
TEST(KilledSave, ItsTemporaryIsRemovedByTheNextSave)
{
    testsupport::TempDir dir;
    const fs::path out = dir.path() / "out.svg";
    testsupport::writeFileBytes(out, "old");
    // SIGKILL cannot be caught, so no handler gets a chance to remove the temporary file.
    EXPECT_EXIT(
        {
            standin::setBeforeReplaceHookForTesting([](const fs::path&) { ::raise(SIGKILL); });
            std::string error;
            saveThroughLinks(out, "new", error);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // Two names are expected here: out.svg and the leftover temporary file.
    ASSERT_EQ(namesIn(dir.path()).size(), 2u) << "the killed save left no temporary file";
    std::string error;
    ASSERT_TRUE(saveThroughLinks(out, "newer", error)) << error;
    // The second save removed the earlier leftover as well as its own temporary.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.svg"});
    EXPECT_EQ(readFileBytes(out), "newer");
}

// Started under nohup, the program is not ended by a hang-up, during a save or not.
TEST(StopSignals, ASignalIgnoredFromTheStartStaysIgnored)
{
    testsupport::TempDir dir;
    const fs::path out = dir.path() / "out.svg";
    testsupport::writeFileBytes(out, "old");
    // The child ignores SIGHUP before the handlers are installed. The installation must keep it
    // ignored, so the hang-up raised in the hook does nothing and the save finishes with exit code
    // 0.
    EXPECT_EXIT(
        {
            ::signal(SIGHUP, SIG_IGN);
            standin::removeUnfinishedSavesOnStopSignals();
            standin::setBeforeReplaceHookForTesting([](const fs::path&) { ::raise(SIGHUP); });
            std::string error;
            std::exit(saveThroughLinks(out, "new", error) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFileBytes(out), "new");
}

// Each case is named by the signal's abbreviation from sigabbrev_np, for example INT for SIGINT.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignalDuringTheSave, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(::sigabbrev_np(info.param)); });
} // namespace
