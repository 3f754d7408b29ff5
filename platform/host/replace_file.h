// Replacing a file safely: the content goes to a new file beside the target, reaches the disk and
// only then takes the target's place, and the folder's new entry reaches the disk after it. The
// target is always either the old file or the new one; a replace that fails (or whose finish throws)
// leaves the old file and no temporary file behind. The temporary file's name holds the writing
// process's id, so a replace also removes what a killed replace to the same place left behind.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace standin
{
// How the new file is made besides its content.
struct ReplaceOptions
{
    // The new file's permission bits. Without them a replaced regular file's owner (where allowed),
    // group (where the user may set it) and bits are kept, less set-user-id and set-group-id when the
    // owner or group is not, and a new file gets 0666 less the umask.
    std::optional<mode_t> mode;
    // Called with the new file's descriptor once it holds the content, before it reaches the disk;
    // false fails the replace.
    std::function<bool(int fd)> finish;
};

enum class ReplaceOutcome
{
    done,
    // No new file could be made beside the target (the folder is missing or not writable, or the
    // name is too long).
    noNewFile,
    // The new file could not be written, finished or put in the target's place.
    notReplaced,
};

// Writes `content` over `file`.
// Links: followed at its end to the file they name (a missing last target is made); the file they
// name is replaced (hdi::core::replaceAtPath replaces the link itself).
// Bits: options.mode as given, not reduced by the umask; without it the old file's (see
// ReplaceOptions).
// Syncing: always, the new file and then the folder.
// Failure: the old file stays and no temporary file is left (noNewFile or notReplaced).
ReplaceOutcome replaceThroughLinks(const std::filesystem::path& file, std::string_view content,
                                   const ReplaceOptions& options = {});

// A replace in two steps, for a program that saves several files and replaces none unless every one
// was written: the new file is written and reaches the disk beside the target, and only putInPlace
// renames it over the target. Destroyed before that, it removes the new file.
class PendingReplace
{
public:
    PendingReplace(const std::filesystem::path& file, std::string_view content,
                   const ReplaceOptions& options = {});
    ~PendingReplace();
    PendingReplace(PendingReplace&& other) noexcept;
    PendingReplace& operator=(PendingReplace&& other) noexcept;

    // done when the new file holds the whole content and waits to take the target's place.
    ReplaceOutcome written() const { return written_; }
    // Renames the new file over the target and syncs the folder; false leaves the target as it was.
    bool putInPlace();

private:
    class Temporary;

    std::filesystem::path target_;
    std::unique_ptr<Temporary> temporary_;
    ReplaceOutcome written_ = ReplaceOutcome::notReplaced;
};

// The file a path names once symbolic links at its end are followed (the last target may be
// missing: a replace makes it). Empty when the links go round in a loop, or when one of them is a
// link the kernel would not follow for this process where it protects symbolic links: one in a
// sticky, world-writable folder (such as /tmp) owned by neither this user nor the folder's owner.
// `untrusted` then names that link (and is empty otherwise).
std::filesystem::path followLinks(std::filesystem::path path, std::filesystem::path& untrusted);
std::filesystem::path followLinks(std::filesystem::path path);

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary file of a replace under way before the
// process ends as the signal would have ended it. For programs; call once at the start.
void removeUnfinishedSavesOnStopSignals();

// Only for tests: called with the temporary file once it holds the whole content, just before it
// takes the target's place (null: nothing is called).
void setBeforeReplaceHookForTesting(std::function<void(const std::filesystem::path&)> hook);
} // namespace standin
