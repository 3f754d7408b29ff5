#include "platform/host/replace_file.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace standin
{
namespace
{
namespace fs = std::filesystem;

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// The temporary file of the replace under way, for the signal handler: set and cleared only while
// the stop signals are blocked, so the handler never sees half a name.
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

bool writeAll(int fd, std::string_view content)
{
    const char* data = content.data();
    size_t left = content.size();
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

bool giveMode(int fd, const fs::path& target, const ReplaceOptions& options)
{
    if (options.mode)
    {
        return ::fchmod(fd, *options.mode & 07777) == 0;
    }
    struct stat old
    {
    };
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    {
        return keepOwnershipAndMode(fd, old);
    }
    return newFileMode(fd);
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

// Makes the temporary file beside `target` and notes it for the signal handler; -1 when it cannot.
int makeTemporary(const fs::path& folder, const fs::path& target, std::string& temporary)
{
    // Built by appending: GCC's optimiser misreads "." + a moved string as overlapping.
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    temporary = (folder / name).string();
    if (temporary.size() > PATH_MAX)
    {
        return -1;
    }
    const StopSignalsHeld held;
    const int fd = ::mkstemp(temporary.data());
    if (fd >= 0)
    {
        std::memcpy(unfinished, temporary.c_str(), temporary.size() + 1);
        haveUnfinished = 1;
    }
    return fd;
}

// Renames the temporary file into the target's place when `ok`, else removes it.
bool putInPlace(bool ok, const std::string& temporary, const fs::path& target)
{
    if (ok && beforeReplaceHook())
    {
        beforeReplaceHook()(temporary);
    }
    const StopSignalsHeld held;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temporary.c_str());
    }
    haveUnfinished = 0;
    return ok;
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

ReplaceOutcome replaceFile(const fs::path& file, std::string_view content, const ReplaceOptions& options)
{
    const fs::path target = followLinks(file);
    if (target.empty())
    {
        return ReplaceOutcome::notReplaced;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary;
    const int fd = makeTemporary(folder, target, temporary);
    if (fd < 0)
    {
        return ReplaceOutcome::noNewFile;
    }
    bool ok = writeAll(fd, content) && giveMode(fd, target, options);
    ok = ok && (!options.finish || options.finish(fd));
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!putInPlace(ok, temporary, target))
    {
        return ReplaceOutcome::notReplaced;
    }
    syncFolder(folder);
    return ReplaceOutcome::done;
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
} // namespace standin
