// Saving a file the user named: the whole text goes to a new file beside the target, reaches the
// disk and only then takes the target's place, so the target is always either the old file or the
// new one.
//
// The new file keeps what the user gave the old one: its permission bits, its group (where the user
// may set it) and, through a symbolic link, the link itself. A file with other hard links is still
// replaced, not written in place (a write in place cut short by a full disk or a signal would leave
// every name with a part of a drawing): the other names keep the old drawing, and the caller is told.
#pragma once

#include "platform/host/replace_file.h"

#include <filesystem>
#include <optional>
#include <string>

namespace standin::svg
{
// Writes `text` to `file` through standin::replaceThroughLinks, after canReplace.
// Links: symbolic links followed as the kernel would; other hard links keep the old text.
// Bits: the old file's permission bits and group are kept; a new file gets 0666 less the umask.
// Syncing: always, the new file and then the folder.
// Failure: false with a one-line reason in `error`, the target as it was and no temporary left.
// `notice` gets a line for the user when the save did something they may not expect (else empty).
bool saveThroughLinks(const std::filesystem::path& file, const std::string& text, std::string& error,
                      std::string& notice);
bool saveThroughLinks(const std::filesystem::path& file, const std::string& text, std::string& error);

// A save written to its new file beside the target and not yet in the target's place (see
// PendingReplace): a program saving several files writes each before it replaces any.
class PendingSave
{
public:
    // Writes `text` for `file`; written() is false with the reason in error() when it cannot be.
    PendingSave(const std::filesystem::path& file, const std::string& text);

    bool written() const { return replace_.has_value() && error_.empty(); }
    // Puts the new file in the target's place; false with the reason in error(), the target as it
    // was.
    bool putInPlace();
    const std::string& error() const { return error_; }
    // A line for the user once in place, as saveThroughLinks gives it (empty otherwise).
    const std::string& notice() const { return notice_; }

private:
    std::filesystem::path file_;
    std::optional<PendingReplace> replace_;
    std::string error_;
    std::string notice_;
    // The old file's hard links (0: there was none).
    unsigned long links_ = 0;
};

// False with the reason saveThroughLinks would give when `file` cannot be replaced now: its links
// go round in a loop or pass one another user planted in a shared folder, a folder stands in its place, its
// folder is missing or not writable, or it is a file the user made read-only. Lets a program check every
// destination before it writes any.
bool canReplace(const std::filesystem::path& file, std::string& error);
} // namespace standin::svg
