#include "platform/core/files.h"

#include "platform/core/host_link.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace hdi::core
{
namespace
{
namespace fs = std::filesystem;

// Bounds the search for a free name in the Trash.
constexpr int kMaxTrashNames = 10000;
// Bounds the search for a free temporary name beside a file.
constexpr int kMaxTempNames = 100;
// Links followed before a chain counts as a loop.
constexpr int kMaxLinkHops = 40;

// The path without trailing separators (the root stays "/").
std::string trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    return path;
}

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// A rename that never replaces what stands at the destination; EEXIST when something does.
bool renameNoReplace(const std::string& from, const std::string& to, int& error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    {
        return true;
    }
    error = errno;
    return false;
}

constexpr std::string_view kTempMark = ".tmp-";

// A fresh temporary beside the file, made exclusively without following links; -1 when none can be.
int makeTemporary(const fs::path& target, mode_t mode, std::string& temp)
{
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < kMaxTempNames; ++attempt)
    {
        // Built by appending: GCC's optimiser misreads a chain of + on a moved string as overlapping.
        std::string name = target.filename().string();
        name += kTempMark;
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(counter.fetch_add(1) + 1);
        temp = (folder / name).string();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
        {
            return fd;
        }
    }
    return -1;
}

void syncFolder(const fs::path& target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

bool moveToTrash(const std::string& path)
{
    auto* folders = hostlink::suite<standin_api::FolderSuite>(standin_api::kFolderSuite,
                                                              standin_api::kFolderSuiteVersion);
    const std::string trash = folders != nullptr ? trimmed(folders->trashFolder()) : std::string();
    const std::string source = trimmed(path);
    if (trash.empty() || source.empty() || !exists(source))
    {
        return false;
    }
    const fs::path name = fs::path(source).filename();
    if (name.empty() || name == "." || name == "..")
    {
        return false;
    }
    const std::string stem = name.stem().string();
    const std::string extension = name.extension().string();
    for (int n = 1; n <= kMaxTrashNames; ++n)
    {
        const std::string candidate = n == 1 ? name.string() : stem + " " + std::to_string(n) + extension;
        int error = 0;
        if (renameNoReplace(source, trash + "/" + candidate, error))
        {
            return true;
        }
        if (error != EEXIST)
        {
            return false;
        }
    }
    return false;
}

bool moveIntoFolder(const std::string& path, const std::string& folder)
{
    const std::string source = trimmed(path);
    const std::string target = trimmed(folder);
    if (source.empty() || target.empty() || !exists(source))
    {
        return false;
    }
    const fs::path name = fs::path(source).filename();
    if (name.empty() || name == "." || name == "..")
    {
        return false;
    }
    const std::string destination = (target == "/" ? std::string() : target) + "/" + name.string();
    std::error_code ec;
    if (fs::equivalent(source, destination, ec))
    {
        return true;
    }
    int error = 0;
    return renameNoReplace(source, destination, error);
}

bool replaceFile(const std::string& path, const FileWriter& write, const ReplaceOptions& options)
{
    const fs::path target(path);
    if (path.empty() || !target.has_filename())
    {
        return false;
    }
    std::string temp;
    const int fd = makeTemporary(target, options.mode, temp);
    if (fd < 0)
    {
        return false;
    }
    struct stat old;
    bool ok = true;
    if (options.keepMode && ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && write(fd) && (!options.sync || ::fsync(fd) == 0);
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temp.c_str());
        return false;
    }
    if (options.sync)
    {
        // The rename itself lasts once the folder is synced.
        syncFolder(target);
    }
    return true;
}

bool replaceFile(const std::string& path, std::string_view bytes, const ReplaceOptions& options)
{
    return replaceFile(
        path, [bytes](int fd) { return writeAll(fd, bytes); }, options);
}

pid_t temporaryOwner(std::string_view entry, std::string_view name)
{
    if (!entry.starts_with(name) || entry.substr(name.size()).compare(0, kTempMark.size(), kTempMark) != 0)
    {
        return 0;
    }
    std::string_view rest = entry.substr(name.size() + kTempMark.size());
    const auto dash = rest.find('-');
    const auto digits = [](std::string_view text)
    { return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos; };
    if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)))
    {
        return 0;
    }
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
    return ec == std::errc() && end == rest.data() + dash ? pid : 0;
}

std::string followLinks(std::string path)
{
    for (int hops = 0; hops < kMaxLinkHops; ++hops)
    {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        {
            return path;
        }
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
        {
            return {};
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.starts_with('/') ? target : parentOf(path) + "/" + target;
    }
    return {};
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t w = ::write(fd, bytes.data(), bytes.size());
        if (w < 0 && errno == EINTR)
        {
            continue;
        }
        if (w <= 0)
        {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

bool writeNewFile(const std::string& path, const std::string& bytes)
{
    return replaceFile(path, std::string_view(bytes));
}

std::string makeFreshFolder(const std::string& folder, const std::string& prefix)
{
    const std::string parent = trimmed(folder);
    if (parent.empty() || prefix.find('/') != std::string::npos)
    {
        return {};
    }
    std::string pattern = (parent == "/" ? std::string() : parent) + "/" + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        return {};
    }
    return pattern + "/";
}
} // namespace hdi::core

namespace hdi::utils
{
bool getFilePermissions(const std::string& path, uint16_t& mode)
{
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
    {
        return false;
    }
    mode = static_cast<uint16_t>(info.st_mode);
    return true;
}
} // namespace hdi::utils
