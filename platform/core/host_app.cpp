/*
 * Forwards the framework's questions about the running host to the host's app suite, and folder
 * lookups to its folder suite, both obtained through hostlink. Each method here looks the suite up
 * on every call, which hostlink answers from its cache, and falls back to 0, false, an empty
 * string or doing nothing when the host offers no suite. HostApp is one process-wide object that
 * holds the one HostPrefs.
 */
#include "platform/core/host_app.h"

#include "platform/core/host_link.h"

namespace hdi::core
{
HostApp* HostApp::instance()
{
    // A function-local static, built on the first call; the private constructor leaves this the
    // only instance.
    static HostApp app;
    return &app;
}

int32_t HostApp::majorVersion() const
{
    // Null while no basic suite is attached or the host lacks the app suite, so the version reads
    // 0.
    auto* app = hostlink::app();
    return app != nullptr ? app->majorVersion() : 0;
}

HostPrefs* HostApp::preferences()
{
    return &prefs_;
}

void HostApp::loadFontCache()
{
    if (auto* app = hostlink::app(); app != nullptr)
    {
        app->loadFontCache();
    }
}

void HostApp::clearFontCache()
{
    if (auto* app = hostlink::app(); app != nullptr)
    {
        app->clearFontCache();
    }
}

bool HostPrefs::getInteger(const std::string& prefix, const std::string& name, int32_t& out) const
{
    auto* app = hostlink::app();
    // The && short-circuits: with no suite, out is left untouched and false comes back.
    return app != nullptr && app->getIntegerPref(prefix, name, out);
}

bool HostPrefs::putInteger(const std::string& prefix, const std::string& name, int32_t value)
{
    auto* app = hostlink::app();
    return app != nullptr && app->putIntegerPref(prefix, name, value);
}

bool HostPrefs::getReal(const std::string& prefix, const std::string& name, double& out) const
{
    auto* app = hostlink::app();
    return app != nullptr && app->getRealPref(prefix, name, out);
}

bool HostPrefs::putReal(const std::string& prefix, const std::string& name, double value)
{
    auto* app = hostlink::app();
    return app != nullptr && app->putRealPref(prefix, name, value);
}

bool HostApp::openUrl(const std::string& url)
{
    auto* app = hostlink::app();
    return app != nullptr && app->openUrl(url);
}

void HostApp::pushContext()
{
    if (auto* app = hostlink::app(); app != nullptr)
    {
        app->pushContext();
    }
}

void HostApp::popContext()
{
    if (auto* app = hostlink::app(); app != nullptr)
    {
        app->popContext();
    }
}

std::string HostApp::userInfo() const
{
    auto* app = hostlink::app();
    return app != nullptr ? app->userName() : std::string();
}

std::string HostApp::userInfoExtra() const
{
    auto* app = hostlink::app();
    return app != nullptr ? app->userOrganization() : std::string();
}

std::string HostApp::folderPath(int32_t kind) const
{
    auto* folders = hostlink::suite<standin_api::FolderSuite>(standin_api::kFolderSuite,
                                                              standin_api::kFolderSuiteVersion);
    std::string path = folders != nullptr ? folders->folderPath(kind) : std::string();
    // For example, a folder reported without a trailing "/" gets one, and a path already ending in
    // "/" is left alone. An empty path stays empty so callers can tell the folder is missing.
    if (!path.empty() && path.back() != '/')
    {
        path += '/';
    }
    return path;
}
} // namespace hdi::core
