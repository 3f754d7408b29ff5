// The stand-in user's and host's folders, all under the host's root. They are made when the host
// starts and handed to the framework as "Stand-in Folder Suite".
#pragma once

#include "platform/core/suites.h"

#include <filesystem>
#include <string>

namespace standin
{
class Folders final : public standin_api::FolderSuite
{
public:
    explicit Folders(std::filesystem::path root);

    // ---- what the framework calls --------------------------------------------------------------
    std::string folderPath(int32_t kind) override;
    std::string userPreferencesFolder() override;
    std::string trashFolder() override;

    // ---- what tests use --------------------------------------------------------------------------
    std::filesystem::path home() const { return root_ / "Users" / "user"; }
    std::filesystem::path preferences() const { return home() / "Library" / "Preferences"; }
    std::filesystem::path documents() const { return home() / "Documents"; }
    std::filesystem::path trash() const { return home() / ".Trash"; }
    std::filesystem::path plugins() const { return root_ / "Applications" / "Illustrator" / "Plug-ins"; }
    std::filesystem::path pluginTools() const { return plugins() / "Tools.localized"; }
    std::filesystem::path hostWork() const { return root_ / "Applications" / "Illustrator" / "Work"; }
    // Makes the host answer no folder for a kind (0 for the Preferences folder, -1 for the Trash).
    void hide(int32_t kind) { hidden_ = kind; }

    std::string dump() const;

private:
    std::filesystem::path root_;
    int32_t hidden_ = -1000;
};
} // namespace standin
