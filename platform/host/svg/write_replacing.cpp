/*
 * Checks whether a named file can be replaced, then saves it by writing a new file beside the
 * target and putting it in place later. replaceable follows the links and runs every check in a
 * fixed order, giving back the resolved target, or an empty path with a one-line reason.
 * canReplace runs only the checks. PendingSave runs them, writes the text through PendingReplace,
 * and leaves putInPlace to swap the file in, adding a notice when the old file had other hard
 * links. saveThroughLinks does both steps in one call.
 */
#include "platform/host/svg/write_replacing.h"

#include "platform/host/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standin::svg
{
namespace
{
namespace fs = std::filesystem;

// The file the save would replace once links are followed, or empty with the reason it cannot.
fs::path replaceable(const fs::path& file, struct stat& old, bool& replacing, std::string& error)
{
    fs::path untrusted;
    // followLinks fills `untrusted` when it refuses a link, so that case is tested first; an empty
    // target with no refused link is reported as a loop.
    const fs::path target = followLinks(file, untrusted);
    if (!untrusted.empty())
    {
        error = file.string() + ": the symbolic link " + untrusted.string() +
                " belongs to another user in a sticky, world-writable folder; not followed";
        return {};
    }
    if (target.empty())
    {
        error = file.string() + ": a loop of symbolic links";
        return {};
    }
    // `replacing` is true only when the target exists; a new file skips the folder-in-its-place
    // and read-only checks.
    replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
    {
        error = file.string() + ": is a folder";
        return {};
    }
    // A bare name such as "drawing.svg" has no parent path, so it is written in the current
    // folder.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
    {
        error = file.string() + ": no folder " + folder.string() + " to write it in";
        return {};
    }
    // AT_EACCESS tests with the effective ids: write and search on the folder are both needed to
    // create the new file beside the target.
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
    // Only whether a target came back counts; the stat data and the path are dropped.
    return !replaceable(file, old, replacing, error).empty();
}

PendingSave::PendingSave(const fs::path& file, const std::string& text) : file_(file)
{
    struct stat old
    {
    };
    bool replacing = false;
    const fs::path target = replaceable(file, old, replacing, error_);
    if (target.empty())
    {
        return;
    }
    // Counted only for an existing regular file: a target with st_nlink 3 gives links_ 3, and
    // putInPlace later reports 2 other links.
    links_ = replacing && S_ISREG(old.st_mode) ? old.st_nlink : 0;
    replace_.emplace(target, text);
    // Each outcome other than done sets error_, which makes written() false even though replace_
    // holds a value.
    switch (replace_->written())
    {
    case ReplaceOutcome::done:
        break;
    case ReplaceOutcome::noNewFile:
        error_ = file.string() + ": cannot write in its folder";
        break;
    case ReplaceOutcome::notReplaced:
        error_ = file.string() + ": cannot be written";
        break;
    }
}

bool PendingSave::putInPlace()
{
    // A save the constructor could not write stops here, and the target is not touched; error()
    // keeps the constructor's reason.
    if (!written())
    {
        return false;
    }
    if (!replace_->putInPlace())
    {
        error_ = file_.string() + ": cannot be written";
        return false;
    }
    if (links_ > 1)
    {
        notice_ = file_.string() + ": saved as a new file; " + std::to_string(links_ - 1) +
                  " other hard link(s) to the old file keep the old drawing";
    }
    return true;
}

bool saveThroughLinks(const fs::path& file, const std::string& text, std::string& error, std::string& notice)
{
    PendingSave save(file, text);
    // error and notice are read after putInPlace, so a failure in the constructor still reaches
    // the caller.
    const bool saved = save.putInPlace();
    error = save.error();
    notice = save.notice();
    return saved;
}

bool saveThroughLinks(const fs::path& file, const std::string& text, std::string& error)
{
    std::string notice;
    // The notice is discarded; callers of this overload get only success and the error.
    return saveThroughLinks(file, text, error, notice);
}
} // namespace standin::svg
