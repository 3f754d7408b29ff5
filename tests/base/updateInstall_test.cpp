// The update's download and install against the local HTTPS server, with archives made by libzip
// at test time. Each case is judged by what lies in the host's folders and the Trash afterwards,
// what the user was shown and which addresses went to the browser.
#include "tests/support/update_fixture.h"

#include "platform/core/host_link.h"
#include "platform/host/dialogs.h"
#include "productSettings.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace updatetest;
namespace fs = std::filesystem;
namespace user = standin::user;

// Name of the archive and of its top folder: the archive lies in the work folder as this name plus
// .zip and unpacks into a folder of the same name.
const std::string kBaseName = "Kestrin16-20Mac";
// Alert after a successful install; alert lists are compared to it exactly.
const std::string kDone =
    "Your Kestrin plugin has been updated. It will become active next time you launch Adobe "
    "Illustrator.\n\nThe read-me doc file is in the \u201CQuazel plugins\u201D folder found in "
    "your \u201CDocuments\u201D folder.";
// Alert when the Plug-ins folder is not writable by everyone; matched letter for letter.
const std::string kPermissions =
    "To enable automatic plugin istallation, please select your Plug-ins folder in the Finder and change its "
    "permissions to \u201CRead & Write\u201D for all users.";

// Folder states, as listing lines.
const std::string kOldInstalled = "Plug-ins/Kestrin.aip/Contents/MacOS/Kestrin=old";
const std::string kNewInstalled = "Plug-ins/Kestrin.aip/Contents/MacOS/Kestrin=new";
// The replaced plug-in is parked in the work folder rather than trashed, so a failed install can
// bring it back.
const std::string kOldParked = "Work/Kestrin.aip/Contents/MacOS/Kestrin=old";
const std::string kReadMeInstalled = "Documents/Quazel plugins/Kestrin - read me.pdf=read me";
// No "=content" part: files() never prints the contents of a .zip.
const std::string kArchiveKept = "Work/Kestrin16-20Mac.zip";
// extra.txt is never installed; it reaches the trash with the unpacked folder.
const std::string kExtraTrashed = "Trash/Kestrin16-20Mac/extra.txt=extra";
// The new plug-in lands in the trash only when the install fails after unpacking.
const std::string kNewTrashed = "Trash/Kestrin16-20Mac/Kestrin.aip/Contents/MacOS/Kestrin=new";
const std::string kReadMeTrashed = "Trash/Kestrin16-20Mac/Kestrin - read me.pdf=read me";

using Entry = testsupport::ZipEntry;
using testsupport::zipBytes;

// Creates missing parent folders first, so a file can be planted at any depth in one call.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    testsupport::writeFileBytes(path, bytes);
}

// The top folder entry comes first, then the plug-in binary whose contents are the version text,
// the read-me and an extra file; each mode carries the file type in its high bits as st_mode does,
// so the unpacker sees a folder or a regular file. The flags drop the plug-in or read-me to build
// incomplete archives.
std::vector<Entry> updateEntries(const std::string& version, bool withPlugin = true, bool withReadMe = true)
{
    std::vector<Entry> out{{kBaseName + "/", "", 040755}};
    if (withPlugin)
    {
        out.push_back({kBaseName + "/Kestrin.aip/Contents/MacOS/Kestrin", version, 0100755});
    }
    if (withReadMe)
    {
        out.push_back({kBaseName + "/Kestrin - read me.pdf", "read me", 0100644});
    }
    out.push_back({kBaseName + "/extra.txt", "extra", 0100644});
    return out;
}

// Every test starts with an old plug-in installed, the Plug-ins folder open to all, the download
// address and base name set, and a hook recording the state at each alert.
class UpdateInstallTest : public UpdateFixture
{
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        // Opened before anything is written so the permission check passes by default; exit cases
        // narrow it again.
        fs::permissions(folders().plugins(), fs::perms::all);
        writeFile(folders().plugins() / "Kestrin.aip" / "Contents" / "MacOS" / "Kestrin", "old");
        prefs->downloadBaseName = kBaseName;
        prefs->downloadUrl = std::string(settings::updateServerAddress) + kArchivePath;
        // Each alert notes how deep the host context is and how many addresses went to the browser.
        host().onAlert(
            [this](const std::string&) {
                atAlerts.push_back({host().contextDepth(), host().openedUrls().size()});
            });
    }

    standin::Folders& folders() { return host().folders(); }

    // Replaces the archive route; a non-zero trickleMs slows the body, 100 giving ten bytes a
    // second.
    void serveArchive(const std::string& body, int status = 200, int trickleMs = 0)
    {
        testsupport::HttpsServer::Route route;
        route.status = status;
        route.body = body;
        route.trickleMs = trickleMs;
        server().setRoute(kArchivePath, route);
    }

    // settle() runs the host loop so the request and the install it triggers are over before a
    // test lists the folders.
    void download()
    {
        prefs->downloadUpdate();
        settle();
    }

    // Every file under the host's folders as "folder/path=content" (content for short text files
    // only), plus empty folders as "folder/path/", sorted; the four folders of the install get
    // short names.
    std::vector<std::string> files()
    {
        const std::vector<std::pair<fs::path, std::string>> names{{folders().plugins(), "Plug-ins"},
                                                                  {folders().hostWork(), "Work"},
                                                                  {folders().trash(), "Trash"},
                                                                  {folders().documents(), "Documents"}};
        const fs::path top = host().root();
        std::vector<std::string> out;
        for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it)
        {
            const fs::path& p = it->path();
            // Links to folders count as entries, never as folders; recursive_directory_iterator
            // does not follow directory links by default, so their targets are not walked.
            const bool emptyFolder = it->is_directory() && !it->is_symlink() && fs::is_empty(p);
            // A non-empty folder is implied by its files and skipped.
            if (it->is_directory() && !it->is_symlink() && !emptyFolder)
            {
                continue;
            }
            std::string line = fs::relative(p, top).string();
            // A path outside a folder relates to it through "..", so it keeps its root-relative
            // form unless another install folder contains it; "." is the folder itself, shown as
            // its bare short name.
            for (const auto& [folder, name] : names)
            {
                const fs::path rel = fs::relative(p, folder);
                if (!rel.empty() && *rel.begin() != "..")
                {
                    line = rel == "." ? name : name + "/" + rel.string();
                }
            }
            if (it->is_symlink())
            {
                line += " -> ";
                line += fs::read_symlink(p).string();
            }
            else if (emptyFolder)
            {
                line += "/";
            }
            else if (fs::file_size(p) <= 16 && p.extension() != ".zip")
            {
                // Appended piecewise: "=" + text inserts at the front, which GCC 12 at -O3 misreads
                // as an overlapping copy.
                line += '=';
                line += testsupport::readFileBytes(p);
            }
            out.push_back(line);
        }
        // The host's own files and empty folders that no install touches.
        std::erase_if(out,
                      [](const std::string& l)
                      {
                          return l == "host-preferences" || l == "Plug-ins/Tools.localized/" ||
                                 l == "Trash/" || l == "Documents/" || l == "Work/" ||
                                 l.starts_with("Users/user/Library/");
                      });
        // Sorted so the result does not depend on directory iteration order.
        std::sort(out.begin(), out.end());
        return out;
    }

    // One indented line per entry, for failure messages.
    static std::string show(const std::vector<std::string>& lines)
    {
        std::string s;
        for (const auto& l : lines)
        {
            s += "  " + l + "\n";
        }
        return s;
    }

    // Depth back at zero and no pop without a matching push.
    void expectBalancedContext()
    {
        EXPECT_EQ(host().contextDepth(), 0) << host().dump();
        EXPECT_EQ(host().unbalancedPops(), 0) << host().dump();
    }

    // The browser must have received the download address exactly once, or nothing.
    void expectBrowser(bool opened)
    {
        EXPECT_EQ(host().openedUrls(),
                  opened ? std::vector<std::string>{prefs->downloadUrl} : std::vector<std::string>{})
            << host().dump();
    }

    // Captured at each alert by the SetUp hook; the exit tests require depth 1 and no browser
    // address yet.
    struct AtAlert
    {
        int contextDepth;
        std::size_t urlsOpened;
    };
    std::vector<AtAlert> atAlerts;
};

// ---- every exit of the install ----------------------------------------------------------------

enum class Archive
{
    valid,
    withoutReadMe,
    withoutPlugin,
    damaged,
    notAZip,
    parentEntry,
    absoluteEntry,
    symlinkEntry
};

enum class Shown
{
    nothing,
    done,
    permissions
};

// The archive served, the Plug-ins folder's mode, whether the Plug-ins or Documents folder is
// removed first, the alert expected, whether the browser opens, and the whole listing afterwards.
struct ExitCase
{
    const char* name;
    Archive archive;
    fs::perms pluginsMode;
    bool pluginsFolderMissing;
    bool documentsMissing;
    Shown shown;
    bool browser;
    std::vector<std::string> after;
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateInstallExits : public UpdateInstallTest, public ::testing::WithParamInterface<ExitCase>
{
protected:
    std::string archiveBytes(Archive kind)
    {
        switch (kind)
        {
        case Archive::valid:
            return zipBytes(updateEntries("new"));
        case Archive::withoutReadMe:
            return zipBytes(updateEntries("new", true, false));
        case Archive::withoutPlugin:
            return zipBytes(updateEntries("new", false, true));
        case Archive::damaged:
        {
            const std::string whole = zipBytes(updateEntries("new"));
            // The first half of a valid archive; the zip central directory sits at the end, so the
            // archive cannot be opened.
            return whole.substr(0, whole.size() / 2);
        }
        case Archive::notAZip:
            return "<html><body>Not Found</body></html>";
        case Archive::parentEntry:
        {
            auto entries = updateEntries("new");
            // An entry climbing two levels out of the top folder, which would land above the work
            // folder if unpacked as written.
            entries.push_back({kBaseName + "/../../escaped.txt", "escaped", 0100644});
            return zipBytes(entries);
        }
        case Archive::absoluteEntry:
        {
            auto entries = updateEntries("new");
            // An absolute path into the host's root.
            entries.push_back({(host().root() / "escaped.txt").string(), "escaped", 0100644});
            return zipBytes(entries);
        }
        case Archive::symlinkEntry:
        {
            // The plug-in itself as a link to the Plug-ins folder.
            auto entries = updateEntries("new", false, true);
            // Mode 0120777 marks a symbolic link whose target is the entry's contents.
            entries.push_back({kBaseName + "/Kestrin.aip", folders().plugins().string(), 0120777});
            return zipBytes(entries);
        }
        }
        // Reached only for a value outside the enumerators; returns an empty body.
        return {};
    }
};

TEST_P(UpdateInstallExits, LeaveTheFoldersTheTrashAndTheBrowserAsExpected)
{
    const ExitCase& c = GetParam();
    // Mode set before removal, so a missing Plug-ins folder case still runs it on a folder that
    // exists.
    fs::permissions(folders().plugins(), c.pluginsMode);
    if (c.pluginsFolderMissing)
    {
        fs::remove_all(folders().plugins());
    }
    if (c.documentsMissing)
    {
        fs::remove_all(folders().documents());
    }
    // The HTTP status is not examined: an error page is a body like any other.
    serveArchive(archiveBytes(c.archive), c.archive == Archive::notAZip ? 404 : 200);

    download();

    // files() runs a second time only to print the listing when the comparison fails.
    EXPECT_EQ(files(), c.after) << "got:\n" << show(files()) << host().dump();
    switch (c.shown)
    {
    case Shown::nothing:
        EXPECT_EQ(host().alerts(), std::vector<std::string>{}) << host().dump();
        break;
    case Shown::done:
        EXPECT_EQ(host().alerts(), std::vector<std::string>{kDone}) << host().dump();
        break;
    case Shown::permissions:
        EXPECT_EQ(host().alerts(), std::vector<std::string>{kPermissions}) << host().dump();
        break;
    }
    expectBrowser(c.browser);
    for (const AtAlert& a : atAlerts)
    {
        EXPECT_EQ(a.contextDepth, 1) << "alerts come inside the host context";
        EXPECT_EQ(a.urlsOpened, 0u) << "the browser opens only after the alert";
    }
    expectBalancedContext();
    // The request pointer is cleared once the download is over, on every exit.
    EXPECT_EQ(prefs->pendingRequest, nullptr);
}

constexpr fs::perms kOpen = fs::perms::all;                                 // 0777
constexpr fs::perms kGroupOnly = fs::perms::all & ~fs::perms::others_write; // 0775

// installed: the new plug-in replaces the old, which is parked in Work; the read-me goes to
// Documents, extra.txt to the trash and the archive is removed. When the read-me folder cannot be
// made the install fails before replacing anything: the old plug-in stays and the unpacked folder
// is trashed. When the Plug-ins folder is missing or not writable for everyone, the archive is
// kept in Work. Damaged, non-zip and refused archives leave only the old plug-in, and every
// failure opens the browser.
INSTANTIATE_TEST_SUITE_P(
    Exits, UpdateInstallExits,
    ::testing::Values(
        ExitCase{"installed",
                 Archive::valid,
                 kOpen,
                 false,
                 false,
                 Shown::done,
                 false,
                 {kReadMeInstalled, kNewInstalled, kExtraTrashed, kOldParked}},
        ExitCase{"installedWithoutReadMe",
                 Archive::withoutReadMe,
                 kOpen,
                 false,
                 false,
                 Shown::done,
                 false,
                 {"Documents/Quazel plugins/", kNewInstalled, kExtraTrashed, kOldParked}},
        ExitCase{"readMeFolderCannotBeMade",
                 Archive::valid,
                 kOpen,
                 false,
                 true,
                 Shown::nothing,
                 true,
                 {kOldInstalled, kReadMeTrashed, kNewTrashed, kExtraTrashed}},
        ExitCase{"pluginsFolderCannotBeExamined",
                 Archive::valid,
                 kOpen,
                 true,
                 false,
                 Shown::nothing,
                 true,
                 {kReadMeTrashed, kNewTrashed, kExtraTrashed, kArchiveKept}},
        ExitCase{"pluginsFolderNotWritableForEveryone",
                 Archive::valid,
                 kGroupOnly,
                 false,
                 false,
                 Shown::permissions,
                 true,
                 {kOldInstalled, kReadMeTrashed, kNewTrashed, kExtraTrashed, kArchiveKept}},
        ExitCase{"withoutThePluginTheInstalledOneGoesBack",
                 Archive::withoutPlugin,
                 kOpen,
                 false,
                 false,
                 Shown::nothing,
                 true,
                 {kReadMeInstalled, kOldInstalled, kExtraTrashed}},
        ExitCase{"damaged", Archive::damaged, kOpen, false, false, Shown::nothing, true, {kOldInstalled}},
        ExitCase{"errorPageInsteadOfAZip",
                 Archive::notAZip,
                 kOpen,
                 false,
                 false,
                 Shown::nothing,
                 true,
                 {kOldInstalled}},
        ExitCase{"errorPageAndPluginsFolderNotWritableForEveryone",
                 Archive::notAZip,
                 kGroupOnly,
                 false,
                 false,
                 Shown::permissions,
                 true,
                 {kOldInstalled, kArchiveKept}},
        ExitCase{"entryClimbingOutIsRefused",
                 Archive::parentEntry,
                 kOpen,
                 false,
                 false,
                 Shown::nothing,
                 true,
                 {kOldInstalled}},
        ExitCase{"absoluteEntryIsRefused",
                 Archive::absoluteEntry,
                 kOpen,
                 false,
                 false,
                 Shown::nothing,
                 true,
                 {kOldInstalled}},
        ExitCase{"symlinkEntryIsRefused",
                 Archive::symlinkEntry,
                 kOpen,
                 false,
                 false,
                 Shown::nothing,
                 true,
                 {kOldInstalled}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- installs over what earlier runs left -------------------------------------------------------

TEST_F(UpdateInstallTest, ALaterInstallTrashesTheEarlierParkedPluginBeforeParkingTheInstalledOne)
{
    // The second install finds the first one's parked plug-in in Work, trashes it, then parks the
    // installed one and installs newer. Clashing names in the trash get " 2" appended, as the
    // second unpacked folder shows.
    serveArchive(zipBytes(updateEntries("new")));
    download();
    serveArchive(zipBytes(updateEntries("newer")));
    download();

    EXPECT_EQ(files(),
              (std::vector<std::string>{kReadMeInstalled, "Plug-ins/Kestrin.aip/Contents/MacOS/Kestrin=newer",
                                        "Trash/Kestrin - read me.pdf=read me",
                                        "Trash/Kestrin.aip/Contents/MacOS/Kestrin=old",
                                        "Trash/Kestrin16-20Mac 2/extra.txt=extra", kExtraTrashed,
                                        "Work/Kestrin.aip/Contents/MacOS/Kestrin=new"}))
        << show(files()) << host().dump();
    EXPECT_EQ(host().alerts(), (std::vector<std::string>{kDone, kDone}));
    expectBrowser(false);
    expectBalancedContext();
}

TEST_F(UpdateInstallTest, LeftoversOfEarlierRunsGoToTheTrashAndTheReadMeFolderIsKept)
{
    const fs::path readMeFolder = folders().documents() / "Quazel plugins";
    fs::create_directories(readMeFolder);
    // Owner-only mode, to check that an existing read-me folder is used without changing its mode.
    fs::permissions(readMeFolder, fs::perms::owner_all);
    writeFile(readMeFolder / "Kestrin - read me.pdf", "old read me");
    // A user's own file in the read-me folder must survive the install.
    writeFile(readMeFolder / "notes.txt", "mine");
    // A copy of the plug-in in the tools folder goes to the trash.
    writeFile(folders().pluginTools() / "Kestrin.aip" / "Contents" / "MacOS" / "Kestrin", "tools");
    // A folder in Plug-ins named like the archive's top folder goes to the trash.
    writeFile(folders().plugins() / kBaseName / "stray.txt", "stray");
    // A plug-in parked earlier is trashed; its clashing name gets " 2" before the extension.
    writeFile(folders().hostWork() / "Kestrin.aip" / "Contents" / "MacOS" / "Kestrin", "older");
    // An unpacked folder from a run that stopped half-way: never unpacked over, trashed as it is.
    writeFile(folders().hostWork() / kBaseName / "stale.txt", "stale");
    writeFile(folders().hostWork() / kBaseName / "extra.txt", "stale extra");
    serveArchive(zipBytes(updateEntries("new")));

    download();

    EXPECT_EQ(files(), (std::vector<std::string>{kReadMeInstalled, "Documents/Quazel plugins/notes.txt=mine",
                                                 kNewInstalled, "Trash/Kestrin - read me.pdf=old read me",
                                                 "Trash/Kestrin 2.aip/Contents/MacOS/Kestrin=older",
                                                 "Trash/Kestrin.aip/Contents/MacOS/Kestrin=tools",
                                                 "Trash/Kestrin16-20Mac 2/extra.txt=extra",
                                                 "Trash/Kestrin16-20Mac 3/extra.txt=stale extra",
                                                 "Trash/Kestrin16-20Mac 3/stale.txt=stale",
                                                 "Trash/Kestrin16-20Mac/stray.txt=stray", kOldParked}))
        << show(files()) << host().dump();
    EXPECT_EQ(fs::status(readMeFolder).permissions(), fs::perms::owner_all)
        << "an existing folder is used as it is";
    EXPECT_EQ(host().alerts(), std::vector<std::string>{kDone});
    expectBrowser(false);
}

// A link left at the archive's place, pointing nowhere yet: the archive replaces the link and no
// copy of it lands where the link points.
TEST_F(UpdateInstallTest, TheArchiveIsNeverWrittenThroughALinkAtItsPlace)
{
    const fs::path outside = host().root() / "outside";
    fs::create_directories(outside);
    // A dangling link where the archive is written, pointing at a file not yet made in outside.
    fs::create_symlink(outside / "copy.zip", folders().hostWork() / (kBaseName + ".zip"));
    serveArchive(zipBytes(updateEntries("new")));

    download();

    // symlink_status, so even a dangling link would count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "copy.zip"))) << "written through the link";
    // outside/ listed as an empty folder shows nothing was written there.
    EXPECT_EQ(files(), (std::vector<std::string>{kReadMeInstalled, kNewInstalled, kExtraTrashed, kOldParked,
                                                 "outside/"}))
        << show(files()) << host().dump();
    EXPECT_EQ(host().alerts(), std::vector<std::string>{kDone});
    expectBrowser(false);
}

// An unpacked folder left by a run that stopped half-way holds a plug-in of its own: none of its
// files may be installed, alone or merged into the new plug-in.
struct StaleCase
{
    const char* name;
    bool withPlugin;
    std::vector<std::string> alerts;
    bool browser;
    std::vector<std::string> after;
};

void PrintTo(const StaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateInstallOverAStaleUnpackedFolder : public UpdateInstallTest,
                                              public ::testing::WithParamInterface<StaleCase>
{
};

TEST_P(UpdateInstallOverAStaleUnpackedFolder, InstallsNothingOfIt)
{
    const StaleCase& c = GetParam();
    // A stale plug-in with one more file inside, to catch merging as well as installing it.
    writeFile(folders().hostWork() / kBaseName / "Kestrin.aip" / "Contents" / "MacOS" / "Kestrin", "stale");
    writeFile(folders().hostWork() / kBaseName / "Kestrin.aip" / "Contents" / "stale.txt", "stale");
    serveArchive(zipBytes(updateEntries("new", c.withPlugin)));

    download();

    EXPECT_EQ(files(), c.after) << show(files()) << host().dump();
    EXPECT_EQ(host().alerts(), c.alerts) << host().dump();
    expectBrowser(c.browser);
    expectBalancedContext();
}

const std::string kStaleTrashed = "Trash/Kestrin16-20Mac 2/Kestrin.aip/Contents/MacOS/Kestrin=stale";
const std::string kStaleFileTrashed = "Trash/Kestrin16-20Mac 2/Kestrin.aip/Contents/stale.txt=stale";

// Without a plug-in in the archive the stale one must not be taken instead: the install fails, the
// old plug-in stays and the browser opens, while the read-me is still installed.
INSTANTIATE_TEST_SUITE_P(Stale, UpdateInstallOverAStaleUnpackedFolder,
                         ::testing::Values(StaleCase{"theArchivesPluginAloneIsInstalled",
                                                     true,
                                                     {kDone},
                                                     false,
                                                     {kReadMeInstalled, kNewInstalled, kStaleTrashed,
                                                      kStaleFileTrashed, kExtraTrashed, kOldParked}},
                                           StaleCase{"anArchiveWithoutAPluginInstallsNone",
                                                     false,
                                                     {},
                                                     true,
                                                     {kReadMeInstalled, kOldInstalled, kStaleTrashed,
                                                      kStaleFileTrashed, kExtraTrashed}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateInstallTest, TheReadMeFolderIsMadeWritableOnlyByItsOwner)
{
    serveArchive(zipBytes(updateEntries("new")));
    download();
    struct stat info;
    ASSERT_EQ(::stat((folders().documents() / "Quazel plugins").c_str(), &info), 0) << host().dump();
    // Masks off the file type; 0755 leaves write to the owner alone, read and enter to everyone.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST_F(UpdateInstallTest, AFirstInstallWithNothingToReplaceSucceeds)
{
    fs::remove_all(folders().plugins() / "Kestrin.aip");
    serveArchive(zipBytes(updateEntries("new")));
    download();
    EXPECT_EQ(files(), (std::vector<std::string>{kReadMeInstalled, kNewInstalled, kExtraTrashed}))
        << show(files()) << host().dump();
    EXPECT_EQ(host().alerts(), std::vector<std::string>{kDone});
    expectBrowser(false);
}

// An install that died half-way left its unpacking folder in the work folder: the next install
// removes it, and keeps one that a running process may still be using.
TEST_F(UpdateInstallTest, UnpackingFoldersOfRunsThatDiedAreRemoved)
{
    // Unpack folders are named after a process id; goneProcess() gives an id with no running
    // process, while the test's own id counts as running.
    const std::string gone = ".unpack-" + std::to_string(testsupport::goneProcess()) + "-aB3xYz";
    const std::string running = ".unpack-" + std::to_string(::getpid()) + "-aB3xYz";
    for (const std::string& folder : {gone, running})
    {
        writeFile(folders().hostWork() / folder / kBaseName / "Kestrin.aip" / "Contents" / "MacOS" /
                      "Kestrin",
                  "half");
    }
    serveArchive(zipBytes(updateEntries("new")));
    download();
    EXPECT_EQ(files(), (std::vector<std::string>{kReadMeInstalled, kNewInstalled, kExtraTrashed,
                                                 "Work/" + running + "/" + kBaseName +
                                                     "/Kestrin.aip/Contents/MacOS/Kestrin=half",
                                                 kOldParked}))
        << show(files()) << host().dump();
    EXPECT_EQ(host().alerts(), std::vector<std::string>{kDone});
}

// A failed install that parked nothing in this run still puts back the plug-in an earlier install
// parked, as long as the Plug-ins folder holds none: the move never replaces one.
TEST_F(UpdateInstallTest, AFailedInstallBringsBackAPluginParkedEarlierOnlyIntoAnEmptyPlace)
{
    const struct
    {
        const char* name;
        bool installed;
        std::vector<std::string> after;
    } cases[] = {
        {"no plug-in installed",
         false,
         {"Plug-ins/Kestrin.aip/Contents/MacOS/Kestrin=older", kReadMeTrashed, kNewTrashed, kExtraTrashed}},
        {"a plug-in installed",
         true,
         {kOldInstalled, kReadMeTrashed, kNewTrashed, kExtraTrashed,
          "Work/Kestrin.aip/Contents/MacOS/Kestrin=older"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each pass starts with no plug-in installed or parked and an empty trash.
        fs::remove_all(folders().plugins() / "Kestrin.aip");
        fs::remove_all(folders().hostWork() / "Kestrin.aip");
        fs::remove_all(folders().trash());
        fs::create_directories(folders().trash());
        if (c.installed)
        {
            writeFile(folders().plugins() / "Kestrin.aip" / "Contents" / "MacOS" / "Kestrin", "old");
        }
        // A plug-in parked by an earlier install.
        writeFile(folders().hostWork() / "Kestrin.aip" / "Contents" / "MacOS" / "Kestrin", "older");
        // The read-me folder cannot be made.
        fs::remove_all(folders().documents());
        serveArchive(zipBytes(updateEntries("new")));

        download();

        EXPECT_EQ(files(), c.after) << show(files()) << host().dump();
    }
    // Both passes fail silently: failures open the browser and show no alert.
    EXPECT_TRUE(host().alerts().empty()) << host().dump();
    expectBalancedContext();
}

// Entries beside the archive's top folder are never unpacked: one named like the plug-in would
// stand on the parked plug-in's place, and a failed install would move it into the Plug-ins folder.
TEST_F(UpdateInstallTest, EntriesBesideTheTopFolderLandNowhere)
{
    auto entries = updateEntries("new");
    // Entries at the archive's root, one named like the plug-in.
    entries.push_back({"Kestrin.aip/Contents/MacOS/Kestrin", "planted", 0100755});
    entries.push_back({"notes.txt", "beside", 0100644});
    const struct
    {
        const char* name;
        bool readMeFolderCanBeMade;
        std::vector<std::string> after;
    } cases[] = {
        {"installed", true, {kReadMeInstalled, kNewInstalled, kExtraTrashed, kOldParked}},
        {"failed with no plug-in installed", false, {kReadMeTrashed, kNewTrashed, kExtraTrashed}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The second pass resets to nothing installed or parked and takes Documents away, so the
        // install fails.
        if (!c.readMeFolderCanBeMade)
        {
            fs::remove_all(folders().plugins() / "Kestrin.aip");
            fs::remove_all(folders().hostWork() / "Kestrin.aip");
            fs::remove_all(folders().trash());
            fs::create_directories(folders().trash());
            fs::remove_all(folders().documents());
        }
        serveArchive(zipBytes(entries));

        download();

        EXPECT_EQ(files(), c.after) << show(files()) << host().dump();
    }
}

// A folder the host cannot give would turn every path into one relative to the process's working
// folder: there the install would write the archive, make a read-me folder and trash the user's
// own items of the same names. It does nothing but open the browser.
class UpdateInstallWithoutAFolder : public UpdateInstallTest, public ::testing::WithParamInterface<int32_t>
{
};

TEST_P(UpdateInstallWithoutAFolder, TouchesNothingAndOpensTheBrowser)
{
    testsupport::TempDir working;
    // Items named like everything the install writes, parks or trashes, placed in the working
    // folder.
    for (const char* item : {"Kestrin.aip/Contents/MacOS/Kestrin", "Kestrin16-20Mac/mine.txt",
                             "Tools.localized/Kestrin.aip/x", "Quazel plugins/Kestrin - read me.pdf"})
    {
        writeFile(working.path() / item, "mine");
    }
    const fs::path previous = fs::current_path();
    fs::current_path(working.path());
    // The host can no longer give the folder of this kind.
    folders().hide(GetParam());
    // Listed after hiding, so only changes made by the download count.
    const std::vector<std::string> before = files();
    serveArchive(zipBytes(updateEntries("new")));

    download();

    // Restored before the checks and before the temporary folder is removed at scope end.
    fs::current_path(previous);
    EXPECT_EQ(files(), before) << show(files()) << host().dump();
    std::vector<std::string> inWorking;
    for (const auto& e : fs::recursive_directory_iterator(working.path()))
    {
        inWorking.push_back(fs::relative(e.path(), working.path()).string());
    }
    std::sort(inWorking.begin(), inWorking.end());
    EXPECT_EQ(inWorking,
              (std::vector<std::string>{"Kestrin.aip", "Kestrin.aip/Contents", "Kestrin.aip/Contents/MacOS",
                                        "Kestrin.aip/Contents/MacOS/Kestrin", "Kestrin16-20Mac",
                                        "Kestrin16-20Mac/mine.txt", "Quazel plugins",
                                        "Quazel plugins/Kestrin - read me.pdf", "Tools.localized",
                                        "Tools.localized/Kestrin.aip", "Tools.localized/Kestrin.aip/x"}));
    EXPECT_TRUE(host().alerts().empty()) << host().dump();
    expectBrowser(true);
    expectBalancedContext();
}

INSTANTIATE_TEST_SUITE_P(Kinds, UpdateInstallWithoutAFolder,
                         ::testing::Values(standin_api::kFolderPlugins, standin_api::kFolderHostWork,
                                           standin_api::kFolderPluginTools, standin_api::kFolderDocuments),
                         [](const auto& info)
                         {
                             switch (info.param)
                             {
                             case standin_api::kFolderPlugins:
                                 return std::string("PlugIns");
                             case standin_api::kFolderHostWork:
                                 return std::string("Work");
                             case standin_api::kFolderPluginTools:
                                 return std::string("Tools");
                             default:
                                 return std::string("Documents");
                             }
                         });

// ---- the download -------------------------------------------------------------------------------

enum class Failure
{
    emptyBody,
    serverErrorWithoutBody,
    untrusted,
    neverAnswers,
    trickles,
    notHttps,
    noRequest
};

struct DownloadCase
{
    const char* name;
    Failure failure;
};

void PrintTo(const DownloadCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateDownloadFails : public UpdateInstallTest, public ::testing::WithParamInterface<DownloadCase>
{
};

TEST_P(UpdateDownloadFails, OpensTheAddressInTheBrowserAndWritesNothing)
{
    const Failure f = GetParam().failure;
    const std::vector<std::string> before = files();
    const void* loopSuite = nullptr;
    auto& net = host().networkSettings();
    switch (f)
    {
    case Failure::emptyBody:
        serveArchive("");
        break;
    case Failure::serverErrorWithoutBody:
        serveArchive("", 500);
        break;
    case Failure::untrusted:
        serveArchive(zipBytes(updateEntries("new")));
        // Without the extra trust anchor the local server's certificate cannot be verified.
        net.extraTrustAnchorFile.clear();
        break;
    case Failure::neverAnswers:
    {
        testsupport::HttpsServer::Route hang;
        hang.hang = true;
        server().setRoute(kArchivePath, hang);
        // 1.5 seconds overall and one second of low speed, so the hang ends quickly.
        net.totalTimeoutMs = 1500;
        net.lowSpeedSeconds = 1;
        break;
    }
    case Failure::trickles:
        // Ten bytes a second: below the archive's lowest rate, over a span the host shortens.
        serveArchive(zipBytes(updateEntries("new")), 200, 100);
        net.lowSpeedSeconds = 1;
        break;
    case Failure::notHttps:
        prefs->downloadUrl = "http://updates.quazel.example" + std::string(kArchivePath);
        break;
    case Failure::noRequest:
        // Without the host's main-thread loop the framework can make no request.
        host().acquire(standin_api::kLoopSuite, standin_api::kLoopSuiteVersion, &loopSuite);
        host().release(standin_api::kLoopSuite, standin_api::kLoopSuiteVersion);
        host().withdrawSuite(standin_api::kLoopSuite, standin_api::kLoopSuiteVersion);
        hdi::core::hostlink::detach();
        hdi::core::hostlink::attach(host().basicSuite());
        break;
    }

    prefs->downloadUpdate();
    // With no request made, downloadUpdate() must fall back to the browser before returning; the
    // suite is then offered back for the rest of the test.
    if (f == Failure::noRequest)
    {
        EXPECT_EQ(prefs->pendingRequest, nullptr);
        expectBrowser(true);
        host().offerSuite(standin_api::kLoopSuite, standin_api::kLoopSuiteVersion, loopSuite);
    }
    settle();

    EXPECT_EQ(files(), before) << show(files()) << host().dump();
    EXPECT_TRUE(host().alerts().empty()) << host().dump();
    expectBrowser(true);
    // No install ran, so the host context was never entered.
    expectBalancedContext();
    EXPECT_EQ(prefs->pendingRequest, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Failures, UpdateDownloadFails,
                         ::testing::Values(DownloadCase{"emptyBody", Failure::emptyBody},
                                           DownloadCase{"serverErrorWithoutBody",
                                                        Failure::serverErrorWithoutBody},
                                           DownloadCase{"untrustedCertificate", Failure::untrusted},
                                           DownloadCase{"serverNeverAnswers", Failure::neverAnswers},
                                           DownloadCase{"serverTrickles", Failure::trickles},
                                           DownloadCase{"plainHttpAddress", Failure::notHttps},
                                           DownloadCase{"requestCannotBeMade", Failure::noRequest}),
                         [](const auto& info) { return std::string(info.param.name); });

// A download asked for while another request runs leaves that request alone and sends the user to
// the browser at once.
TEST_F(UpdateInstallTest, ADownloadAskedForWhileARequestRunsGoesToTheBrowser)
{
    testsupport::HttpsServer::Route hang;
    hang.hang = true;
    // The version check hangs, so its request stays pending while the download is asked for.
    server().setRoute(kVersionPath, hang);
    prefs->checkForUpdate(false);
    hdi::core::InternetGET* running = prefs->pendingRequest;
    ASSERT_NE(running, nullptr);

    prefs->downloadUpdate();

    // The running request is left in place, not replaced.
    EXPECT_EQ(prefs->pendingRequest, running);
    expectBrowser(true);
    // Destroying the preferences object stops the running request.
    prefs.reset();
    settle();
    EXPECT_TRUE(host().alerts().empty()) << host().dump();
}

// The host quits while the archive is on its way: nothing may reach the destroyed object.
TEST_F(UpdateInstallTest, ADownloadStillRunningWhenThePreferencesGoDeliversNothing)
{
    testsupport::HttpsServer::Route hang;
    hang.hang = true;
    server().setRoute(kArchivePath, hang);
    prefs->downloadUpdate();
    ASSERT_NE(prefs->pendingRequest, nullptr);
    // Waits up to five seconds for the server to see the request, so it is in flight when the
    // preferences go.
    ASSERT_TRUE(host().loop().runUntil([] { return !server().requests().empty(); }, std::chrono::seconds(5)));

    prefs.reset();
    settle();

    EXPECT_TRUE(host().openedUrls().empty()) << host().dump();
    EXPECT_TRUE(host().alerts().empty()) << host().dump();
    expectBalancedContext();
}

// The whole way: the version check finds a newer version, the user clicks "Get Update", and the
// archive is downloaded and installed inside the version answer's callback.
TEST_F(UpdateInstallTest, GetUpdateInTheDialogDownloadsAndInstalls)
{
    buildDialog();
    // Cleared so the address and base name must come from the version answer.
    prefs->downloadUrl.clear();
    prefs->downloadBaseName.clear();
    answer(kVersionPath, "17");
    serveArchive(zipBytes(updateEntries("new")));
    // The click runs once the dialog with this title opens during the check.
    host().dialogs().scriptFor(kDialogTitle, {user::click("Get Update")});

    prefs->checkForUpdate(true);
    settle();

    // The version request comes first, then the archive, in one run.
    EXPECT_EQ(server().requests(), (std::vector<std::string>{kVersionPath, kArchivePath})) << host().dump();
    EXPECT_EQ(files(), (std::vector<std::string>{kReadMeInstalled, kNewInstalled, kExtraTrashed, kOldParked}))
        << show(files()) << host().dump();
    EXPECT_EQ(host().alerts(), std::vector<std::string>{kDone}) << host().dump();
    expectBrowser(false);
    expectBalancedContext();
}
} // namespace
