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

// The temporary files of the replaces under way, for the signal handler: each slot is set and
// cleared only while the stop signals are blocked, so the handler never sees half a name. A program
// may hold a few written and not yet in place at once (a drawing and its compare picture).
constexpr size_t kUnfinishedSlots = 4;
char unfinished[kUnfinishedSlots][PATH_MAX + 1];
volatile sig_atomic_t haveUnfinished[kUnfinishedSlots] = {};

std::function<void(const fs::path&)>& beforeReplaceHook()
{
    static std::function<void(const fs::path&)> hook;
    return hook;
}

extern "C" void removeUnfinishedAndStop(int signal)
{
    const int saved = errno;
    for (size_t slot = 0; slot < kUnfinishedSlots; ++slot)
    {
        if (haveUnfinished[slot] != 0)
        {
            ::unlink(unfinished[slot]);
            haveUnfinished[slot] = 0;
        }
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
// digits of mkstemp's, so a later save can tell whose it is. Where that is longer than the folder
// takes, the target's name is cut to what fits (at a character's start), so a name as long as a
// folder entry may be can still be saved.
constexpr std::size_t kRandomLetters = 6;

std::size_t longestName(const fs::path& folder)
{
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

// The part of the target's name a temporary of a writer whose id has `writerDigits` digits carries.
std::string_view nameInTemporary(std::string_view name, std::size_t writerDigits, std::size_t longest)
{
    const std::size_t rest = 3 + writerDigits + kRandomLetters;
    if (name.size() + rest <= longest)
    {
        return name;
    }
    std::size_t keep = longest > rest ? longest - rest : 0;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    {
        --keep;
    }
    return name.substr(0, keep);
}

std::string temporaryName(std::string_view targetName, std::size_t longest)
{
    const std::string writer = std::to_string(::getpid());
    // Built by appending: GCC's optimiser misreads "." + a moved string as overlapping.
    std::string name = ".";
    name += nameInTemporary(targetName, writer.size(), longest);
    name += '.';
    name += writer;
    name += '.';
    name.append(kRandomLetters, 'X');
    return name;
}

// The process that made the entry as a temporary for the target called `targetName`, or 0: the
// entry must be exactly what temporaryName gives for that writer.
pid_t temporaryWriter(std::string_view entry, std::string_view targetName, std::size_t longest)
{
    if (entry.size() < kRandomLetters + 4 || entry[0] != '.' ||
        entry[entry.size() - kRandomLetters - 1] != '.')
    {
        return 0;
    }
    const std::string_view letters = entry.substr(entry.size() - kRandomLetters);
    const auto letterOrDigit = [](char c)
    { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!std::all_of(letters.begin(), letters.end(), letterOrDigit))
    {
        return 0;
    }
    const std::string_view named = entry.substr(1, entry.size() - kRandomLetters - 2);
    const std::size_t dot = named.rfind('.');
    if (dot == std::string_view::npos)
    {
        return 0;
    }
    const std::string_view writer = named.substr(dot + 1);
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(writer.data(), writer.data() + writer.size(), pid);
    if (ec != std::errc() || end != writer.data() + writer.size() || pid <= 0 ||
        writer != std::to_string(pid) ||
        named.substr(0, dot) != nameInTemporary(targetName, writer.size(), longest))
    {
        return 0;
    }
    return pid;
}

// A save killed where no handler runs (SIGKILL, a crash, a power cut) leaves its temporary behind:
// the next save to the same place removes those whose writer no longer runs. A running writer's may
// be a save under way and is left alone, as is anything else.
void removeLeftoverTemporaries(const fs::path& folder, const fs::path& target)
{
    const std::string targetName = target.filename().string();
    const std::size_t longest = longestName(folder);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    {
        const pid_t writer = temporaryWriter(it->path().filename().native(), targetName, longest);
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

// The folder and owner of a link decide whether the kernel follows it where it protects symbolic
// links (fs.protected_symlinks): a link in a sticky, world-writable folder is followed only by its
// owner, or when the folder's owner owns it too, so no user can plant one for another to write
// through. The program follows links itself, so it applies the same rule.
bool mayFollow(const fs::path& link, const struct stat& linkInfo)
{
    const fs::path folder = link.has_parent_path() ? link.parent_path() : fs::path(".");
    struct stat folderInfo
    {
    };
    if (::stat(folder.c_str(), &folderInfo) != 0)
    {
        return false;
    }
    const bool shared = (folderInfo.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folderInfo.st_uid;
}
} // namespace

// The temporary file of one replace, made beside the target and noted for the signal handler. On
// every way out (a failure, a writer that throws) its descriptor is closed and it is removed, unless
// it took the target's place.
class PendingReplace::Temporary
{
public:
    Temporary(const fs::path& folder, const fs::path& target)
    {
        path_ = (folder / temporaryName(target.filename().string(), longestName(folder))).string();
        if (path_.size() > PATH_MAX)
        {
            return;
        }
        const StopSignalsHeld held;
        while (slot_ < kUnfinishedSlots && haveUnfinished[slot_] != 0)
        {
            ++slot_;
        }
        if (slot_ == kUnfinishedSlots)
        {
            return;
        }
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        owned_ = fd_ >= 0;
        if (owned_)
        {
            std::memcpy(unfinished[slot_], path_.c_str(), path_.size() + 1);
            haveUnfinished[slot_] = 1;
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
        haveUnfinished[slot_] = 0;
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // -1 when no temporary file could be made.
    int fd() const { return fd_; }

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

    // Puts the closed file in the target's place; false leaves it to be removed.
    bool putInPlace(const fs::path& target)
    {
        if (!owned_ || fd_ >= 0)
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
        haveUnfinished[slot_] = 0;
        return true;
    }

private:
    std::string path_;
    int fd_ = -1;
    size_t slot_ = 0;
    // Made and not yet in the target's place: to be removed.
    bool owned_ = false;
};

fs::path followLinks(fs::path path, fs::path& untrusted)
{
    untrusted.clear();
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info
        {
        };
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        {
            return path;
        }
        if (!mayFollow(path, info))
        {
            untrusted = path;
            return {};
        }
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
        {
            return {};
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return {};
}

fs::path followLinks(fs::path path)
{
    fs::path untrusted;
    return followLinks(std::move(path), untrusted);
}

PendingReplace::PendingReplace(const fs::path& file, std::string_view content, const ReplaceOptions& options)
    : target_(followLinks(file))
{
    if (target_.empty())
    {
        return;
    }
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    removeLeftoverTemporaries(folder, target_);
    temporary_ = std::make_unique<Temporary>(folder, target_);
    const int fd = temporary_->fd();
    if (fd < 0)
    {
        written_ = ReplaceOutcome::noNewFile;
        return;
    }
    const bool ok = writeAll(fd, content) && giveMode(fd, target_, options) &&
                    (!options.finish || options.finish(fd)) && ::fsync(fd) == 0 && temporary_->close();
    written_ = ok ? ReplaceOutcome::done : ReplaceOutcome::notReplaced;
}

PendingReplace::~PendingReplace() = default;
PendingReplace::PendingReplace(PendingReplace&& other) noexcept = default;
PendingReplace& PendingReplace::operator=(PendingReplace&& other) noexcept = default;

bool PendingReplace::putInPlace()
{
    if (written_ != ReplaceOutcome::done || !temporary_ || !temporary_->putInPlace(target_))
    {
        return false;
    }
    temporary_.reset();
    syncFolder(target_.has_parent_path() ? target_.parent_path() : fs::path("."));
    return true;
}

ReplaceOutcome replaceThroughLinks(const fs::path& file, std::string_view content,
                                   const ReplaceOptions& options)
{
    PendingReplace pending(file, content, options);
    if (pending.written() != ReplaceOutcome::done)
    {
        return pending.written();
    }
    return pending.putInPlace() ? ReplaceOutcome::done : ReplaceOutcome::notReplaced;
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
