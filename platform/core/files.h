// Moving files and folders the way the Finder does, replacing a file safely, and reading a file's
// mode.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hdi::core
{
// Moves the file or folder into the user's Trash; nothing is ever deleted. When the Trash holds
// an item of that name already, the moved item takes a fresh name ("name 2.ext", "name 3.ext"...).
// False when the item does not exist, there is no Trash, or the move fails.
bool moveToTrash(const std::string& path);

// Moves the file or folder into the folder under its own name. An item of the same name in the
// folder is never replaced: the move then fails and changes nothing. False for an empty path.
bool moveIntoFolder(const std::string& path, const std::string& folder);

// How replaceAtPath makes the new file.
struct ReplaceOptions
{
    // The new file's permission bits, less the umask.
    mode_t mode = 0666;
    // A regular file at the path passes its own permission bits on instead, less set-user-id and
    // set-group-id unless the new file has the old one's owner and group.
    bool keepMode = false;
    // The file's bytes and then the rename reach the disk before the call returns.
    bool sync = true;
};

// Fills the new file open at fd; false abandons it.
using FileWriter = std::function<bool(int fd)>;

// Puts a new file at path: made beside it under a fresh temporary name (temporaryOwner), filled by
// write and renamed over path.
// Links: never followed; whatever stood at path (a link, a hard link, a FIFO) is replaced, never
// opened or written through (standin::replaceThroughLinks follows them).
// Bits: options.mode less the umask, or the old file's with keepMode.
// Syncing: the file, then the rename, when options.sync (the default).
// Failure (a step fails, write gives false or throws): the temporary is gone and path is as it was.
bool replaceAtPath(const std::string& path, const FileWriter& write, const ReplaceOptions& options = {});
bool replaceAtPath(const std::string& path, std::string_view bytes, const ReplaceOptions& options = {});

// The process whose replaceAtPath made the entry as its temporary for the file called name (an entry
// named "<name>.tmp-<pid>-<n>"), or 0 for any other entry.
pid_t temporaryOwner(std::string_view entry, std::string_view name);

// The file a path names once the symbolic links at its end are followed (the last may lead
// nowhere). Empty when the links go round in a loop or cannot be read.
std::string followLinks(std::string path);

// Every byte to fd, through interrupted and partial writes; false on the first failed write.
bool writeAll(int fd, std::string_view bytes);

// replaceAtPath with the bytes and the options as they come: links replaced, not followed; mode
// 0666 less the umask; synced; a failure leaves path as it was.
bool writeNewFile(const std::string& path, const std::string& bytes);

// A folder that did not exist before, made inside the folder under a fresh name (prefix, this
// process's id, "-" and six letters or digits) and open only to the user; its path ends with "/".
// Empty when none can be made.
std::string makeFreshFolder(const std::string& folder, const std::string& prefix);

// Removes, with all they hold, the folders inside folder that makeFreshFolder made with this prefix
// for a process that no longer runs: what a run that died left. Anything else stays.
void removeLeftoverFolders(const std::string& folder, const std::string& prefix);
} // namespace hdi::core

namespace hdi::utils
{
// The item's full file mode (type and permission bits) in mode; false when it cannot be examined.
bool getFilePermissions(const std::string& path, uint16_t& mode);
} // namespace hdi::utils
