/*
 * Tests replaceThroughLinks and PendingReplace on real files in a temporary folder. Each test
 * builds what stands in the folder, runs a replace, then checks which file holds the new or old
 * bytes, its permission bits and every name left behind. A table of cases covers kept and given
 * bits, a symlinked target, a failing finish and a 255-byte name. Separate tests cover a loop of
 * links, the removal of temporaries whose writer is gone, pending replaces under SIGTERM, the
 * finish descriptor's flags and a finish that throws. The set-user-id cases replace the file as
 * another user and are skipped where this process cannot do that.
 */
#include "platform/host/replace_file.h"

#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using standin::ReplaceOutcome;
using testsupport::readFileBytes;

// Returns all permission bits, set-user-id, set-group-id and sticky included; the 07777 mask drops
// the file-type bits. stat follows links, so for a link this is its target's mode.
mode_t modeOf(const fs::path& path)
{
    // Value-initialised, so if stat fails the failure is reported and the function returns 0
    // rather than garbage.
    struct stat info
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Every name under the folder, so a failure shows what was left behind.
std::vector<std::string> namesUnder(const fs::path& folder)
{
    std::vector<std::string> names;
    // The walk goes into subfolders, so a file inside one appears as "real/out". A link to a file
    // is listed under its own name and is not followed.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    // Sorted so the comparison with a case's expected list does not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

// A name as long as a folder entry may be: the temporary file beside it carries a shorter one.
const std::string kLongestName(255, 'n');

struct ReplaceFileCase
{
    const char* name;
    // Makes what stands in the folder; returns the name to replace.
    std::function<fs::path(const fs::path& folder)> before;
    // The bits given for the new file (0: none), and whether its finish fails.
    mode_t givenMode;
    bool finishFails;
    // The expected result; it also decides whether the holder must read "new" or "old".
    ReplaceOutcome outcome;
    // The file that must hold "new" (on success) or "old" (on failure), its bits, and every name after.
    const char* holder;
    mode_t mode;
    // Sorted relative paths, compared exactly with namesUnder, so any extra temporary fails the
    // case.
    std::vector<std::string> names;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const ReplaceFileCase& c)
{
    return out << c.name;
}

class ReplaceFile : public ::testing::TestWithParam<ReplaceFileCase>
{
protected:
    // A fixture member, so it is constructed anew for every case.
    testsupport::TempDir dir_;
};

TEST_P(ReplaceFile, LeavesTheOldFileOrTheNewOne)
{
    const ReplaceFileCase& c = GetParam();
    const fs::path folder = dir_.path();
    const fs::path file = c.before(folder);
    standin::ReplaceOptions options;
    // 0 leaves options.mode at its default, and the case then expects the old file's bits to carry
    // over.
    if (c.givenMode != 0)
    {
        options.mode = c.givenMode;
    }
    if (c.finishFails)
    {
        // The finish gets the new file's descriptor. Returning false must make the replace report
        // notReplaced and leave the old file as it was.
        options.finish = [](int) { return false; };
    }
    EXPECT_EQ(standin::replaceThroughLinks(file, "new", options), c.outcome);
    // Resolves the marker: "long" means the 255-byte name, anything else is a path relative to the
    // folder.
    const fs::path holder = std::string(c.holder) == "long" ? folder / kLongestName : folder / c.holder;
    // A failed replace must leave the old contents untouched, not half-written.
    EXPECT_EQ(readFileBytes(holder), c.outcome == ReplaceOutcome::done ? "new" : "old");
    EXPECT_EQ(modeOf(holder), c.mode);
    std::vector<std::string> names = c.names;
    // Applies the same marker swap to the expected names before comparing.
    std::replace(names.begin(), names.end(), std::string("long"), kLongestName);
    EXPECT_EQ(namesUnder(folder), names) << "a temporary file left behind?";
}

// The chmod runs after the write, so the starting bits are exactly mode and do not depend on the
// umask.
fs::path oldFile(const fs::path& folder, mode_t mode)
{
    testsupport::writeFileBytes(folder / "out", "old");
    ::chmod((folder / "out").c_str(), mode);
    return folder / "out";
}

// The link's target "real/out" is relative and resolves against the link's folder. The case
// expects the target to be replaced while "link" stays a link.
fs::path linkToAnOldFile(const fs::path& folder)
{
    fs::create_directory(folder / "real");
    testsupport::writeFileBytes(folder / "real" / "out", "old");
    ::chmod((folder / "real" / "out").c_str(), 0604);
    fs::create_symlink("real/out", folder / "link");
    return folder / "link";
}

// At 255 bytes, no extra prefix or suffix fits in a temporary name, so this exercises the cut-name
// path.
fs::path oldFileWithTheLongestName(const fs::path& folder)
{
    testsupport::writeFileBytes(folder / kLongestName, "old");
    ::chmod((folder / kLongestName).c_str(), 0640);
    return folder / kLongestName;
}

// The last lambda names each instance after its case, so every name must be letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Replacing, ReplaceFile,
                         ::testing::Values(ReplaceFileCase{"PermissionBitsAreKept",
                                                           [](const fs::path& f) { return oldFile(f, 0640); },
                                                           0,
                                                           false,
                                                           ReplaceOutcome::done,
                                                           "out",
                                                           0640,
                                                           {"out"}},
                                           ReplaceFileCase{"GivenBitsTakeTheirPlace",
                                                           [](const fs::path& f) { return oldFile(f, 0600); },
                                                           0755,
                                                           false,
                                                           ReplaceOutcome::done,
                                                           "out",
                                                           0755,
                                                           {"out"}},
                                           ReplaceFileCase{"ALinkIsWrittenThroughToItsTarget",
                                                           linkToAnOldFile,
                                                           0,
                                                           false,
                                                           ReplaceOutcome::done,
                                                           "real/out",
                                                           0604,
                                                           {"link", "real", "real/out"}},
                                           ReplaceFileCase{"AFailedFinishLeavesTheOldFile",
                                                           [](const fs::path& f) { return oldFile(f, 0640); },
                                                           0,
                                                           true,
                                                           ReplaceOutcome::notReplaced,
                                                           "out",
                                                           0640,
                                                           {"out"}},
                                           ReplaceFileCase{"TheLongestNameIsReplacedThroughAShorterTemporary",
                                                           oldFileWithTheLongestName,
                                                           0,
                                                           false,
                                                           ReplaceOutcome::done,
                                                           "long",
                                                           0640,
                                                           {"long"}},
                                           ReplaceFileCase{"AFailureWithTheLongestNameLeavesTheOldFile",
                                                           oldFileWithTheLongestName,
                                                           0,
                                                           true,
                                                           ReplaceOutcome::notReplaced,
                                                           "long",
                                                           0640,
                                                           {"long"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// a points to b and b points back to a, so following the links never reaches a file.
TEST(ReplaceFileLinks, ALoopOfLinksIsNotReplaced)
{
    testsupport::TempDir dir;
    fs::create_symlink("b", dir.path() / "a");
    fs::create_symlink("a", dir.path() / "b");
    EXPECT_EQ(standin::replaceThroughLinks(dir.path() / "a", "new"), ReplaceOutcome::notReplaced);
    // followLinks gives an empty path for a loop, and the replace creates nothing: only the two
    // links remain.
    EXPECT_TRUE(standin::followLinks(dir.path() / "a").empty());
    EXPECT_EQ(namesUnder(dir.path()), (std::vector<std::string>{"a", "b"}));
}

// ---- what a replace leaves behind --------------------------------------------------------------

// What a replace killed where no handler runs left beside "out": the next replace of "out" removes
// its own temporaries whose writer is gone, and nothing else.
TEST(ReplaceFileLeftovers, OnlyTemporariesOfGoneWritersAreRemoved)
{
    testsupport::TempDir dir;
    // A process id the test treats as no longer running. The test's own id is a writer that is
    // still running.
    const std::string gone = std::to_string(testsupport::goneProcess());
    const std::string running = std::to_string(::getpid());
    // Only the first row has the full shape of a removable temporary: a dot, the target name, a
    // dot, a gone writer's id, a dot and six letters or digits. Each other row differs in one
    // respect: a running writer, no id, five letters, an underscore, a letter after the id,
    // another target, an extra part, no leading dot, or a folder instead of a file.
    const struct
    {
        std::string name;
        bool folder;
        bool kept;
    } cases[] = {
        {".out." + gone + ".aB3xYz", false, false},
        {".out." + running + ".aB3xYz", false, true},
        {".out.aB3xYz", false, true},
        {".out." + gone + ".aB3xY", false, true},
        {".out." + gone + ".aB3x_z", false, true},
        {".out." + gone + "x.aB3xYz", false, true},
        {".other." + gone + ".aB3xYz", false, true},
        {".out.tmp." + gone + ".aB3xYz", false, true},
        {"out." + gone + ".aB3xYz", false, true},
        {".out." + gone + ".aBcxYz", true, true},
    };
    // The target must exist with old contents so the replace has something to replace.
    testsupport::writeFileBytes(dir.path() / "out", "old");
    for (const auto& c : cases)
    {
        if (c.folder)
        {
            fs::create_directory(dir.path() / c.name);
        }
        else
        {
            testsupport::writeFileBytes(dir.path() / c.name, "left");
        }
    }
    // An assert, because the checks below mean nothing unless this replace was the one that ran.
    ASSERT_EQ(standin::replaceThroughLinks(dir.path() / "out", "new"), ReplaceOutcome::done);
    EXPECT_EQ(readFileBytes(dir.path() / "out"), "new");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(dir.path() / c.name), c.kept) << testing::PrintToString(namesUnder(dir.path()));
    }
}

// A name too long for a temporary beside it gets one with the name cut to fit: the next replace
// removes those of gone writers as exactly as the full ones, and nothing that only looks alike.
TEST(ReplaceFileLeftovers, TemporariesWithACutNameAreRemovedToo)
{
    testsupport::TempDir dir;
    const std::string gone = std::to_string(testsupport::goneProcess());
    const std::string running = std::to_string(::getpid());
    // For both lengths, the full temporary name would exceed 255 bytes. For example, 250 bytes
    // plus 9 plus a 5-digit id is 264.
    for (const size_t length : {size_t{250}, size_t{255}})
    {
        SCOPED_TRACE(length);
        const std::string target(length, 't');
        // What fits beside "." + "." + the writer + "." + six letters in 255 bytes.
        const auto cut = [&target](const std::string& writer)
        { return target.substr(0, 255 - 9 - writer.size()); };
        const struct
        {
            std::string name;
            bool kept;
        } cases[] = {
            {"." + cut(gone) + "." + gone + ".aB3xYz", false},
            {"." + cut(running) + "." + running + ".aB3xYz", true},
            {"." + cut(gone).substr(1) + "." + gone + ".aB3xYz", true},
            {"." + cut(gone).substr(1) + "u." + gone + ".aB3xYz", true},
            {"." + cut("0" + gone) + ".0" + gone + ".aB3xYz", true},
        };
        testsupport::writeFileBytes(dir.path() / target, "old");
        for (const auto& c : cases)
        {
            testsupport::writeFileBytes(dir.path() / c.name, "left");
        }
        ASSERT_EQ(standin::replaceThroughLinks(dir.path() / target, "new"), ReplaceOutcome::done);
        EXPECT_EQ(readFileBytes(dir.path() / target), "new");
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(fs::exists(dir.path() / c.name), c.kept)
                << testing::PrintToString(namesUnder(dir.path()));
            // Clears each row so the next length starts with none of them, while the earlier
            // target file stays.
            fs::remove(dir.path() / c.name);
        }
    }
}

// Two replaces written and waiting: neither target changes until each is put in place, one dropped
// leaves its target as it was, and a stop signal meanwhile removes both temporaries.
TEST(PendingReplaces, TakeTheirPlacesOnlyWhenPutThere)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.path() / "a", "old");
    testsupport::writeFileBytes(dir.path() / "b", "old");
    {
        // Each PendingReplace writes its temporary when constructed. The target itself changes
        // only in putInPlace.
        standin::PendingReplace a(dir.path() / "a", "new");
        standin::PendingReplace b(dir.path() / "b", "new");
        ASSERT_EQ(a.written(), ReplaceOutcome::done);
        ASSERT_EQ(b.written(), ReplaceOutcome::done);
        EXPECT_EQ(readFileBytes(dir.path() / "a"), "old");
        // Four names: both targets plus both temporaries.
        EXPECT_EQ(namesUnder(dir.path()).size(), 4u) << testing::PrintToString(namesUnder(dir.path()));
        EXPECT_TRUE(b.putInPlace());
    }
    EXPECT_EQ(readFileBytes(dir.path() / "a"), "old");
    EXPECT_EQ(readFileBytes(dir.path() / "b"), "new");
    EXPECT_EQ(namesUnder(dir.path()), (std::vector<std::string>{"a", "b"}));

    // Runs in a child process. The handler must remove both temporaries and then let SIGTERM end
    // the process. std::exit(0) runs only if the signal does not end it, which fails the
    // expectation.
    EXPECT_EXIT(
        {
            standin::removeUnfinishedSavesOnStopSignals();
            standin::PendingReplace a(dir.path() / "a", "newer");
            standin::PendingReplace b(dir.path() / "b", "newer");
            ::raise(SIGTERM);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(namesUnder(dir.path()), (std::vector<std::string>{"a", "b"}));
    // The child's "newer" never reached a.
    EXPECT_EQ(readFileBytes(dir.path() / "a"), "old");
}

// The descriptor the finish gets is closed on exec, so no program the host starts meanwhile holds
// the new file open.
TEST(ReplaceFileDescriptor, IsClosedOnExec)
{
    testsupport::TempDir dir;
    int flags = 0;
    standin::ReplaceOptions options;
    options.finish = [&flags](int fd)
    {
        // Reads the descriptor flags while the finish still holds the open new file.
        flags = ::fcntl(fd, F_GETFD);
        return true;
    };
    // No out exists beforehand, so the replace also works when it creates the target.
    ASSERT_EQ(standin::replaceThroughLinks(dir.path() / "out", "new", options), ReplaceOutcome::done);
    EXPECT_NE(flags & FD_CLOEXEC, 0) << flags;
}

TEST(ReplaceFileDescriptor, AFinishThatThrowsLeavesNoTemporaryAndNoDescriptor)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.path() / "out", "old");
    standin::ReplaceOptions options;
    // The exception must leave replaceThroughLinks, yet its open descriptor and its temporary must
    // both be gone.
    options.finish = [](int) -> bool { throw std::runtime_error("finish failed"); };
    // Counted before the call, so only descriptors the replace leaves open make a difference.
    const int before = testsupport::openDescriptors();
    EXPECT_THROW(standin::replaceThroughLinks(dir.path() / "out", "new", options), std::runtime_error);
    EXPECT_EQ(testsupport::openDescriptors(), before);
    EXPECT_EQ(namesUnder(dir.path()), std::vector<std::string>{"out"});
    EXPECT_EQ(readFileBytes(dir.path() / "out"), "old");
}

// ---- set-user-id and set-group-id ----------------------------------------------------------------

struct SpecialBitsCase
{
    const char* name;
    // The old file's owner and group is the one who replaces it, or the superuser.
    bool ownedByTheWriter;
    // The bits expected after the replace.
    mode_t mode;
};

std::ostream& operator<<(std::ostream& out, const SpecialBitsCase& c)
{
    return out << c.name;
}

class SpecialBits : public ::testing::TestWithParam<SpecialBitsCase>
{
protected:
    testsupport::TempDir dir_;
};

// As `cp -p` does, the bits that lend the owner's or the group's rights stay only where the owner and
// group do: an unprivileged user replacing the superuser's file must not get a set-user-id file.
TEST_P(SpecialBits, StayOnlyWhereTheOwnerAndGroupAreKept)
{
    const SpecialBitsCase& c = GetParam();
    const fs::path out = dir_.path() / "out";
    testsupport::writeFileBytes(out, "old");
    // The other user must be able to create the temporary beside out, so the folder is opened to
    // all.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
    // In the owned case the file goes to the other user and group, who will replace it, so owner
    // and group are kept. A failed chown skips the case.
    if (c.ownedByTheWriter && ::chown(out.c_str(), testsupport::kOtherUser, testsupport::kOtherGroup) != 0)
    {
        GTEST_SKIP() << "this process cannot give a file to another user";
    }
    // The chmod comes after the chown, since changing the owner may clear the set-user-id and
    // set-group-id bits.
    ASSERT_EQ(::chmod(out.c_str(), 06755), 0);
    const auto outcome = testsupport::runAsOtherUser(
        [&out] { return standin::replaceThroughLinks(out, "new") == ReplaceOutcome::done; });
    if (outcome == testsupport::AsOtherUser::impossible)
    {
        GTEST_SKIP() << "this process cannot act as another user";
    }
    ASSERT_EQ(outcome, testsupport::AsOtherUser::succeeded);
    EXPECT_EQ(readFileBytes(out), "new");
    // Printed in octal so a failure reads like the 06755 form.
    EXPECT_EQ(modeOf(out), c.mode) << std::oct << modeOf(out);
}

// The only difference between the two is the set-id bits: the other permission bits are 0755
// either way.
INSTANTIATE_TEST_SUITE_P(Replacing, SpecialBits,
                         ::testing::Values(SpecialBitsCase{"DroppedWhereTheOwnerIsNotKept", false, 0755},
                                           SpecialBitsCase{"KeptWithTheOwnerAndGroup", true, 06755}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
