// The framework's view of the running host application.
#pragma once

#include "platform/core/suites.h"

#include <cstdint>
#include <string>

namespace hdi::core
{
class CurrentDocument;
class MenuGroup;

// The host's own preference store, by prefix and name.
class HostPrefs
{
public:
    // True when the store answers the read (0 when it holds no value); false leaves out alone.
    bool getInteger(const std::string& prefix, const std::string& name, int32_t& out) const;
    bool putInteger(const std::string& prefix, const std::string& name, int32_t value);
    bool getReal(const std::string& prefix, const std::string& name, double& out) const;
    bool putReal(const std::string& prefix, const std::string& name, double value);
};

// Host folders, as folderPath takes them.
enum FolderKind : int32_t
{
    pluginsFolder = standin_api::kFolderPlugins,
    documentsFolder = standin_api::kFolderDocuments,
    pluginToolsFolder = standin_api::kFolderPluginTools,
    hostWorkFolder = standin_api::kFolderHostWork
};

class HostApp
{
public:
    static HostApp* instance();

    int32_t majorVersion() const;
    HostPrefs* preferences();

    // Documents.
    int32_t documentCount() const;
    CurrentDocument* currentDocument();

    // Menus: a new group object the caller deletes, or null.
    int32_t menuGroupCount() const;
    MenuGroup* menuGroupAt(int32_t index) const;

    void loadFontCache();
    void clearFontCache();

    bool openUrl(const std::string& url);
    void pushContext();
    void popContext();
    // A host folder by kind, ending with "/"; empty when the host has no such folder.
    std::string folderPath(int32_t kind) const;
    // The host's registered user name and organisation; empty when not available.
    std::string userInfo() const;
    std::string userInfoExtra() const;

private:
    HostApp() = default;
    HostPrefs prefs_;
};
} // namespace hdi::core
