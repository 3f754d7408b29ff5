// Download and install of an update: the archive is fetched, unpacked in the host's work folder
// and the new plug-in put in place of the installed one. Whatever cannot be done automatically
// ends with the archive's address opened in the browser, so the user can install it by hand.
#include "base/qzBasePrefs.h"
#include "platform/core/alerts.h"
#include "platform/core/files.h"
#include "platform/core/folders.h"
#include "platform/core/host_app.h"
#include "platform/core/internet_get.h"
#include "platform/core/zip_extract.h"
#include "productSettings.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace qz
{
namespace
{
using Callback = hdi::core::__Callback<qzBasePrefs>;

// The only Plug-ins folder mode the automatic install writes into.
constexpr uint16_t kOpenFolderMode = 040777;
// The read-me folder lies in the user's own Documents: nobody else needs to write there.
constexpr unsigned int kReadMeFolderMode = 0755;
// What each run's own unpacking folder in the work folder is named after.
constexpr const char* kUnpackPrefix = ".unpack-";

// The archive is held whole in memory; it may take minutes on a slow line, but not a trickle.
hdi::core::InternetGET::Limits archiveLimits()
{
    hdi::core::InternetGET::Limits limits;
    limits.maxBodyBytes = int64_t{256} * 1024 * 1024;
    limits.totalTimeoutMs = 15 * 60 * 1000;
    limits.lowSpeedBytesPerSecond = 4 * 1024;
    limits.lowSpeedSeconds = 30;
    return limits;
}

void openInBrowser(const std::string& url)
{
    hdi::core::HostApp::instance()->openUrl(url);
}

void trashIfThere(const std::string& path)
{
    if (hdi::core::pathExists(path))
    {
        hdi::core::moveToTrash(path);
    }
}

struct InstallPaths
{
    std::string pluginsFolder;
    std::string workFolder;
    std::string toolsFolder;
    std::string readMeFolder;
    std::string archiveFile;
    std::string unpackedFolder;
    std::string installedPlugin;
    std::string newPlugin;
    std::string parkedPlugin;
    std::string readMeName;
    std::string doneMessage;
};

// The steps from the permission test to the new plug-in's move. False when a plug-in parked in
// the work folder should go back to the Plug-ins folder.
bool placeNewPlugin(const InstallPaths& p, const std::string& downloadUrl,
                    const std::string& downloadBaseName, int extracted)
{
    using hdi::core::pathExists;
    uint16_t mode = 0;
    if (!hdi::utils::getFilePermissions(p.pluginsFolder, mode))
    {
        openInBrowser(downloadUrl);
        return false;
    }
    if (mode != kOpenFolderMode)
    {
        hdi::core::showAlert(
            "To enable automatic plugin istallation, please select your Plug-ins folder in the "
            "Finder and change its permissions to \u201CRead & Write\u201D for all users.");
        openInBrowser(downloadUrl);
        return true;
    }
    std::remove(p.archiveFile.c_str());
    if (extracted < 0)
    {
        openInBrowser(downloadUrl);
        return true;
    }
    if (!pathExists(p.readMeFolder) && !hdi::utils::makeDirectory(p.readMeFolder, kReadMeFolderMode))
    {
        openInBrowser(downloadUrl);
        return false;
    }
    if (pathExists(p.unpackedFolder + p.readMeName))
    {
        trashIfThere(p.readMeFolder + p.readMeName);
        hdi::core::moveIntoFolder(p.unpackedFolder + p.readMeName, p.readMeFolder);
    }
    trashIfThere(p.toolsFolder + settings::productName + ".aip");
    trashIfThere(p.pluginsFolder + downloadBaseName);
    trashIfThere(p.parkedPlugin);
    hdi::core::moveIntoFolder(p.installedPlugin, p.workFolder);
    const bool moved = hdi::core::moveIntoFolder(p.newPlugin, p.pluginsFolder);
    if (moved && pathExists(p.installedPlugin))
    {
        hdi::core::showAlert(p.doneMessage);
    }
    else
    {
        openInBrowser(downloadUrl);
    }
    return moved;
}
} // namespace

void qzBasePrefs::downloadUpdate()
{
    // One request at a time, and the running one is never dropped: the user still gets the
    // update, by hand.
    if (pendingRequest != nullptr)
    {
        openInBrowser(downloadUrl);
        return;
    }
    pendingRequest =
        hdi::core::InternetGET::create(downloadUrl, Callback(this, &qzBasePrefs::onDownloadResponse),
                                       Callback(this, &qzBasePrefs::onDownloadError), archiveLimits());
    if (pendingRequest != nullptr)
    {
        pendingRequest->start();
    }
    else
    {
        openInBrowser(downloadUrl);
    }
}

void qzBasePrefs::onDownloadResponse()
{
    hdi::core::InternetGET* delivered = hdi::core::InternetGET::current();
    std::string body = delivered != nullptr ? delivered->responseBody() : std::string();
    releaseDeliveredRequest(delivered);
    if (body.empty())
    {
        openInBrowser(downloadUrl);
    }
    else
    {
        installUpdate(std::move(body));
    }
}

void qzBasePrefs::onDownloadError()
{
    releaseDeliveredRequest(hdi::core::InternetGET::current());
    openInBrowser(downloadUrl);
}

void qzBasePrefs::installUpdate(std::string body)
{
    using hdi::core::pathExists;
    hdi::core::HostApp* app = hdi::core::HostApp::instance();
    app->pushContext();

    const std::string product = settings::productName;
    InstallPaths p;
    p.pluginsFolder = app->folderPath(hdi::core::pluginsFolder);
    p.workFolder = app->folderPath(hdi::core::hostWorkFolder);
    p.toolsFolder = app->folderPath(hdi::core::pluginToolsFolder);
    const std::string documentsFolder = app->folderPath(hdi::core::documentsFolder);
    // Without one of its folders every path below would be relative to the process's working
    // folder, where the install would write, make and trash things of the user's: nothing is done.
    if (p.pluginsFolder.empty() || p.workFolder.empty() || p.toolsFolder.empty() || documentsFolder.empty())
    {
        openInBrowser(downloadUrl);
        app->popContext();
        return;
    }
    p.readMeFolder = documentsFolder + "Quazel plugins/";
    p.doneMessage =
        "Your " + product +
        " plugin has been updated. It will become active next time you launch Adobe Illustrator.\n\n"
        "The read-me doc file is in the \u201CQuazel plugins\u201D folder found in your "
        "\u201CDocuments\u201D folder.";
    p.archiveFile = p.workFolder + downloadBaseName + ".zip";
    p.installedPlugin = p.pluginsFolder + product + ".aip";
    p.parkedPlugin = p.workFolder + product + ".aip";
    p.readMeName = product + " - read me.pdf";

    // An unpacked folder left in the work folder by a run that stopped half-way: removed when
    // empty, otherwise trashed at the end. Nothing of it is ever installed.
    const std::string staleUnpackedFolder = p.workFolder + downloadBaseName + "/";
    if (pathExists(staleUnpackedFolder))
    {
        std::remove(staleUnpackedFolder.c_str());
    }
    if (pathExists(p.archiveFile))
    {
        std::remove(p.archiveFile.c_str());
    }
    // A new file renamed into place: a link standing there is replaced, never written through.
    hdi::core::writeNewFile(p.archiveFile, body);
    // Each run unpacks into a folder of its own that did not exist before, so only this archive's
    // files can be installed. Only the archive's top folder is taken. Such folders of runs that died
    // half-way are removed first.
    hdi::core::removeLeftoverFolders(p.workFolder, kUnpackPrefix);
    const std::string runFolder = hdi::core::makeFreshFolder(p.workFolder, kUnpackPrefix);
    p.unpackedFolder = runFolder.empty() ? std::string() : runFolder + downloadBaseName + "/";
    p.newPlugin = runFolder.empty() ? std::string() : p.unpackedFolder + product + ".aip";
    const int extracted = runFolder.empty()
                              ? hdi::core::kZipCannotWrite
                              : hdi::core::zipExtractTopFolder(p.archiveFile, downloadBaseName, runFolder);

    // The parked plug-in goes back whether this run or an earlier install parked it; the move
    // never replaces a plug-in that stands in the Plug-ins folder.
    if (!placeNewPlugin(p, downloadUrl, downloadBaseName, extracted))
    {
        hdi::core::moveIntoFolder(p.parkedPlugin, p.pluginsFolder);
    }
    if (!runFolder.empty())
    {
        trashIfThere(p.unpackedFolder);
        // Empty once the unpacked folder is gone; anything else left in it goes the same way.
        if (std::remove(runFolder.c_str()) != 0)
        {
            trashIfThere(runFolder);
        }
    }
    trashIfThere(staleUnpackedFolder);
    app->popContext();
}
} // namespace qz
