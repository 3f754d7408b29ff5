#include "platform/core/files.h"

#include "platform/core/host_link.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
// The letters and digits mkdtemp makes a fresh folder's name unique with.
constexpr std::size_t kFreshLetters = 6;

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

// A fresh temporary beside the file, made exclusively without following links. On every way out (a
// failure, a writer that throws) its descriptor is closed and it is removed, unless it took the
// file's place.
class Temporary
{
public:
    Temporary(const fs::path& target, mode_t mode)
    {
        static std::atomic<unsigned> counter{0};
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        for (int attempt = 0; attempt < kMaxTempNames; ++attempt)
        {
            // Built by appending: GCC's optimiser misreads a chain of + on a moved string as
            // overlapping.
            std::string name = target.filename().string();
            name += kTempMark;
            name += std::to_string(::getpid());
            name += '-';
            name += std::to_string(counter.fetch_add(1) + 1);
            path_ = (folder / name).string();
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd_ >= 0 || errno != EEXIST)
            {
                break;
            }
        }
        owned_ = fd_ >= 0;
    }
    ~Temporary()
    {
        close();
        if (owned_)
        {
            ::unlink(path_.c_str());
        }
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // -1 when no temporary could be made.
    int fd() const { return fd_; }

    // Closes the file and renames it over the target; false leaves it to be removed.
    bool putInPlace(const std::string& target)
    {
        if (!close() || ::rename(path_.c_str(), target.c_str()) != 0)
        {
            return false;
        }
        owned_ = false;
        return true;
    }

private:
    // False when the bytes may not have reached the file.
    bool close()
    {
        if (fd_ < 0)
        {
            return true;
        }
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        return closed;
    }

    std::string path_;
    int fd_ = -1;
    // Made and not yet in the target's place: to be removed.
    bool owned_ = false;
};

// The old file's permission bits, less set-user-id and set-group-id when the new file's owner or group
// is not the old one's (as `cp -p` does): they would lend the new owner or group the old one's rights.
bool keepMode(int fd, const struct stat& old)
{
    mode_t mode = old.st_mode & 07777;
    struct stat made;
    if (::fstat(fd, &made) != 0)
    {
        return false;
    }
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid)
    {
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    }
    return ::fchmod(fd, mode) == 0;
}

// The process whose makeFreshFolder made the entry with this prefix, or 0 for any other entry.
pid_t freshFolderOwner(std::string_view entry, std::string_view prefix)
{
    if (!entry.starts_with(prefix) || entry.size() < prefix.size() + kFreshLetters + 2 ||
        entry[entry.size() - kFreshLetters - 1] != '-')
    {
        return 0;
    }
    const std::string_view letters = entry.substr(entry.size() - kFreshLetters);
    const auto letterOrDigit = [](char c)
    { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!std::all_of(letters.begin(), letters.end(), letterOrDigit))
    {
        return 0;
    }
    const std::string_view owner =
        entry.substr(prefix.size(), entry.size() - prefix.size() - kFreshLetters - 1);
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(owner.data(), owner.data() + owner.size(), pid);
    return ec == std::errc() && end == owner.data() + owner.size() && pid > 0 ? pid : 0;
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

bool replaceAtPath(const std::string& path, const FileWriter& write, const ReplaceOptions& options)
{
    const fs::path target(path);
    if (path.empty() || !target.has_filename())
    {
        return false;
    }
    Temporary temp(target, options.mode);
    const int fd = temp.fd();
    if (fd < 0)
    {
        return false;
    }
    struct stat old;
    bool ok = true;
    if (options.keepMode && ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    {
        ok = keepMode(fd, old);
    }
    ok = ok && write(fd) && (!options.sync || ::fsync(fd) == 0);
    if (!ok || !temp.putInPlace(path))
    {
        return false;
    }
    if (options.sync)
    {
        // The rename itself lasts once the folder is synced.
        syncFolder(target);
    }
    return true;
}

bool replaceAtPath(const std::string& path, std::string_view bytes, const ReplaceOptions& options)
{
    return replaceAtPath(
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
    return replaceAtPath(path, std::string_view(bytes));
}

std::string makeFreshFolder(const std::string& folder, const std::string& prefix)
{
    const std::string parent = trimmed(folder);
    if (parent.empty() || prefix.find('/') != std::string::npos)
    {
        return {};
    }
    std::string pattern = (parent == "/" ? std::string() : parent) + "/" + prefix;
    pattern += std::to_string(::getpid());
    pattern += '-';
    pattern.append(kFreshLetters, 'X');
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        return {};
    }
    return pattern + "/";
}

void removeLeftoverFolders(const std::string& folder, const std::string& prefix)
{
    const std::string parent = trimmed(folder);
    if (parent.empty() || prefix.empty())
    {
        return;
    }
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    {
        const pid_t owner = freshFolderOwner(it->path().filename().native(), prefix);
        struct stat info;
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH && ::lstat(it->path().c_str(), &info) == 0 &&
            S_ISDIR(info.st_mode))
        {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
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
