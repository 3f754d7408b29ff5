#include "platform/core/folders.h"

#include "platform/core/host_link.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

namespace hdi::core
{
namespace
{
standin_api::FolderSuite* folderSuite()
{
    return hostlink::suite<standin_api::FolderSuite>(standin_api::kFolderSuite,
                                                     standin_api::kFolderSuiteVersion);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

std::string userPreferencesFolder(const std::string& subPath, bool create)
{
    auto* folders = folderSuite();
    std::string base = folders != nullptr ? folders->userPreferencesFolder() : std::string();
    // Without a base the result would name a folder at the file-system root.
    if (base.empty())
    {
        return {};
    }
    std::string path = base + "/" + subPath;
    if (create && !pathExists(path))
    {
        hdi::utils::makeDirectory(path, 0770);
    }
    return path;
}

bool pathExists(const std::string& path)
{
    std::size_t first = 0;
    std::size_t last = path.size();
    while (first < last && isBlank(path[first]))
    {
        ++first;
    }
    while (last > first && isBlank(path[last - 1]))
    {
        --last;
    }
    // Trailing separators go, but a lone "/" stays the root.
    while (last > first + 1 && path[last - 1] == '/')
    {
        --last;
    }
    if (first == last)
    {
        return false;
    }
    struct stat info;
    return ::stat(path.substr(first, last - first).c_str(), &info) == 0;
}
} // namespace hdi::core

namespace hdi::utils
{
bool makeDirectory(const std::string& path, unsigned int mode)
{
    if (path.empty())
    {
        return false;
    }
    const auto wanted = static_cast<mode_t>(mode & 07777);
    if (::mkdir(path.c_str(), wanted) != 0)
    {
        struct stat info;
        return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    // mkdir applies the file-creation mask; the mode asked for is set exactly afterwards.
    return ::chmod(path.c_str(), wanted) == 0;
}
} // namespace hdi::utils
