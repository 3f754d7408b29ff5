#include "platform/host/replace_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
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
// the user belongs to it; then its permission bits, which a change of owner may have cleared. As
// `cp -p` does, set-user-id and set-group-id are dropped when the owner or group is not kept: they
// would lend the new file's owner or group the old one's rights.
bool keepOwnershipAndMode(int fd, const struct stat& old)
{
    mode_t mode = old.st_mode & 07777;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    {
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    }
    return ::fchmod(fd, mode) == 0;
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

// A temporary file's name: "." + the target's name + "." + the writing process + "." + six letters or
// digits of mkstemp's, so a later save can tell whose it is.
constexpr std::size_t kRandomLetters = 6;

std::string temporaryPrefix(const fs::path& target)
{
    // Built by appending: GCC's optimiser misreads "." + a moved string as overlapping.
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += '.';
    return prefix;
}

// The process that made the entry as a temporary for the target whose prefix is given, or 0.
pid_t temporaryWriter(std::string_view entry, std::string_view prefix)
{
    if (!entry.starts_with(prefix) || entry.size() < prefix.size() + kRandomLetters + 2)
    {
        return 0;
    }
    const std::string_view letters = entry.substr(entry.size() - kRandomLetters);
    const std::string_view writer =
        entry.substr(prefix.size(), entry.size() - prefix.size() - kRandomLetters - 1);
    const auto letterOrDigit = [](char c)
    { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (entry[entry.size() - kRandomLetters - 1] != '.' ||
        !std::all_of(letters.begin(), letters.end(), letterOrDigit))
    {
        return 0;
    }
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(writer.data(), writer.data() + writer.size(), pid);
    return ec == std::errc() && end == writer.data() + writer.size() && pid > 0 ? pid : 0;
}

// A save killed where no handler runs (SIGKILL, a crash, a power cut) leaves its temporary behind:
// the next save to the same place removes those whose writer no longer runs. A running writer's may
// be a save under way and is left alone, as is anything else.
void removeLeftoverTemporaries(const fs::path& folder, const fs::path& target)
{
    const std::string prefix = temporaryPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    {
        const pid_t writer = temporaryWriter(it->path().filename().native(), prefix);
        struct stat info
        {
        };
        if (writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH &&
            ::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
        {
            ::unlink(it->path().c_str());
        }
    }
}

// The temporary file of one replace, made beside the target and noted for the signal handler. On
// every way out (a failure, a writer that throws) its descriptor is closed and it is removed, unless
// it took the target's place.
class Temporary
{
public:
    Temporary(const fs::path& folder, const fs::path& target)
    {
        std::string name = temporaryPrefix(target);
        name += std::to_string(::getpid());
        name += '.';
        name.append(kRandomLetters, 'X');
        path_ = (folder / name).string();
        if (path_.size() > PATH_MAX)
        {
            return;
        }
        const StopSignalsHeld held;
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        owned_ = fd_ >= 0;
        if (owned_)
        {
            std::memcpy(unfinished, path_.c_str(), path_.size() + 1);
            haveUnfinished = 1;
        }
    }
    ~Temporary()
    {
        close();
        if (!owned_)
        {
            return;
        }
        const StopSignalsHeld held;
        ::unlink(path_.c_str());
        haveUnfinished = 0;
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // -1 when no temporary file could be made.
    int fd() const { return fd_; }

    // Closes the file and puts it in the target's place; false leaves it to be removed.
    bool putInPlace(const fs::path& target)
    {
        if (!close())
        {
            return false;
        }
        if (beforeReplaceHook())
        {
            beforeReplaceHook()(path_);
        }
        const StopSignalsHeld held;
        if (::rename(path_.c_str(), target.c_str()) != 0)
        {
            return false;
        }
        owned_ = false;
        haveUnfinished = 0;
        return true;
    }

private:
    // False when the content may not have reached the file.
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
    removeLeftoverTemporaries(folder, target);
    Temporary temporary(folder, target);
    const int fd = temporary.fd();
    if (fd < 0)
    {
        return ReplaceOutcome::noNewFile;
    }
    const bool ok = writeAll(fd, content) && giveMode(fd, target, options) &&
                    (!options.finish || options.finish(fd)) && ::fsync(fd) == 0;
    if (!ok || !temporary.putInPlace(target))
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
