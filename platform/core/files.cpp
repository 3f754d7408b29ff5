#include "platform/core/files.h"

#include "platform/core/host_link.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// The path without trailing separators (the root stays "/").
std::string trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    return path;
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

bool writeAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0)
    {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR)
        {
            continue;
        }
        if (w <= 0)
        {
            return false;
        }
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    return true;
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

bool writeNewFile(const std::string& path, const std::string& bytes)
{
    const fs::path target(path);
    if (path.empty() || !target.has_filename())
    {
        return false;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kMaxTempNames && fd < 0; ++attempt)
    {
        // Built by appending: GCC's optimiser misreads a chain of + on a moved string as overlapping.
        std::string name = ".";
        name += target.filename().string();
        name += '-';
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(counter.fetch_add(1));
        name += ".part";
        temp = (folder / name).string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
        {
            return false;
        }
    }
    if (fd < 0)
    {
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself lasts once the folder is synced.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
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
