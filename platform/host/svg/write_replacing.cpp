#include "platform/host/svg/write_replacing.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standin::svg
{
namespace
{
namespace fs = std::filesystem;

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// The temporary file of the save under way, for the signal handler: set and cleared only while the
// stop signals are blocked, so the handler never sees half a name.
char unfinished[PATH_MAX + 1];
volatile sig_atomic_t haveUnfinished = 0;

std::function<void(const fs::path&)>& beforeReplaceHook()
{
    static std::function<void(const fs::path&)> hook;
    return hook;
}

extern "C" void removeUnfinishedAndStop(int signal)
{
    const int saved = errno;
    if (haveUnfinished != 0)
    {
        ::unlink(unfinished);
        haveUnfinished = 0;
    }
    errno = saved;
    // The handler was reset on entry: raised again once this returns, the signal ends the process.
    ::raise(signal);
}

// The stop signals held back for the lifetime of the object.
class StopSignalsHeld
{
public:
    StopSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int s : kStopSignals)
        {
            sigaddset(&held, s);
        }
        ::sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~StopSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t before_;
};

bool writeAll(int fd, const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0)
    {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The old file's owner where allowed (only the superuser may give a file away), else its group where
// the user belongs to it; then its permission bits, which a change of owner may have cleared.
bool keepOwnershipAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    {
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool newFileMode(int fd)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(fd, 0666 & ~mask) == 0;
}

void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

fs::path followLinks(fs::path path)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
        {
            return path;
        }
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
        {
            return {};
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return {};
}

namespace
{
// The file the save would replace once links are followed, or empty with the reason it cannot.
fs::path replaceable(const fs::path& file, struct stat& old, bool& replacing, std::string& error)
{
    const fs::path target = followLinks(file);
    if (target.empty())
    {
        error = file.string() + ": a loop of symbolic links";
        return {};
    }
    replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
    {
        error = file.string() + ": is a folder";
        return {};
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
    {
        error = file.string() + ": no folder " + folder.string() + " to write it in";
        return {};
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    {
        error = file.string() + ": cannot write in its folder";
        return {};
    }
    // A file the user made read-only stays as it is, even for the superuser, who may write anything.
    if (replacing &&
        ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
    {
        error = file.string() + ": is read-only; not replaced";
        return {};
    }
    return target;
}
} // namespace

bool canReplace(const fs::path& file, std::string& error)
{
    struct stat old
    {
    };
    bool replacing = false;
    return !replaceable(file, old, replacing, error).empty();
}

bool writeFileReplacing(const fs::path& file, const std::string& text, std::string& error,
                        std::string& notice)
{
    notice.clear();
    struct stat old
    {
    };
    bool replacing = false;
    const fs::path target = replaceable(file, old, replacing, error);
    if (target.empty())
    {
        return false;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Built by appending: GCC's optimiser misreads "." + a moved string as overlapping.
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string temporary = (folder / name).string();
    if (temporary.size() > PATH_MAX)
    {
        error = file.string() + ": cannot write in its folder";
        return false;
    }
    int fd = -1;
    {
        const StopSignalsHeld held;
        fd = ::mkstemp(temporary.data());
        if (fd >= 0)
        {
            std::memcpy(unfinished, temporary.c_str(), temporary.size() + 1);
            haveUnfinished = 1;
        }
    }
    if (fd < 0)
    {
        error = file.string() + ": cannot write in its folder";
        return false;
    }
    bool ok = writeAll(fd, text);
    ok = ok && (replacing && S_ISREG(old.st_mode) ? keepOwnershipAndMode(fd, old) : newFileMode(fd));
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && beforeReplaceHook())
    {
        beforeReplaceHook()(temporary);
    }
    {
        const StopSignalsHeld held;
        ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
        if (!ok)
        {
            ::unlink(temporary.c_str());
        }
        haveUnfinished = 0;
    }
    if (!ok)
    {
        error = file.string() + ": cannot be written";
        return false;
    }
    syncFolder(folder);
    if (replacing && S_ISREG(old.st_mode) && old.st_nlink > 1)
    {
        notice = file.string() + ": saved as a new file; " + std::to_string(old.st_nlink - 1) +
                 " other hard link(s) to the old file keep the old drawing";
    }
    return true;
}

bool writeFileReplacing(const fs::path& file, const std::string& text, std::string& error)
{
    std::string notice;
    return writeFileReplacing(file, text, error, notice);
}

void removeUnfinishedSavesOnStopSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = &removeUnfinishedAndStop;
    sigemptyset(&action.sa_mask);
    for (int s : kStopSignals)
    {
        sigaddset(&action.sa_mask, s);
    }
    action.sa_flags = SA_RESETHAND;
    for (int s : kStopSignals)
    {
        // A signal the program was started with ignored (nohup, a background job) stays ignored.
        struct sigaction before
        {
        };
        if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
        {
            ::sigaction(s, &action, nullptr);
        }
    }
}

void setBeforeReplaceHookForTesting(std::function<void(const fs::path&)> hook)
{
    beforeReplaceHook() = std::move(hook);
}
} // namespace standin::svg
