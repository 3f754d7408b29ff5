#include "platform/host/folders.h"

#include <sstream>
#include <utility>

namespace standin
{
Folders::Folders(std::filesystem::path root) : root_(std::move(root))
{
    // create_directories also makes missing parents, so plugins() exists as the parent of
    // pluginTools() without being listed, and folders that already exist are not an error.
    for (const auto& folder : {preferences(), documents(), trash(), pluginTools(), hostWork()})
    {
        std::filesystem::create_directories(folder);
    }
}

std::string Folders::folderPath(int32_t kind)
{
    // A hidden kind answers empty before the switch is reached.
    if (kind == hidden_)
    {
        return {};
    }
    switch (kind)
    {
    case standin_api::kFolderPlugins:
        return plugins().string();
    case standin_api::kFolderDocuments:
        return documents().string();
    case standin_api::kFolderPluginTools:
        return pluginTools().string();
    case standin_api::kFolderHostWork:
        return hostWork().string();
    default:
        return {};
    }
}

std::string Folders::userPreferencesFolder()
{
    // Hiding 0 hides this folder; the default hidden value matches neither query.
    return hidden_ == 0 ? std::string() : preferences().string();
}

std::string Folders::trashFolder()
{
    return hidden_ == -1 ? std::string() : trash().string();
}

std::string Folders::dump() const
{
    std::ostringstream out;
    out << "folders:\n";
    std::error_code ec;
    // The walk stops at the first iteration error and keeps what it listed so far.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    {
        std::error_code statError;
        // symlink_status describes a link itself rather than its target.
        auto status = it->symlink_status(statError);
        out << "  " << std::filesystem::relative(it->path(), root_, statError).string();
        if (status.type() == std::filesystem::file_type::directory)
        {
            out << "/";
        }
        // Only the permission bits are kept and printed in octal, for example 755.
        out << " (" << std::oct << (static_cast<unsigned>(status.permissions()) & 07777) << std::dec << ")\n";
    }
    return out.str();
}
} // namespace standin
