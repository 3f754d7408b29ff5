// Moving files and folders the way the Finder does, and reading a file's mode.
#pragma once

#include <cstdint>
#include <string>

namespace hdi::core
{
// Moves the file or folder into the user's Trash; nothing is ever deleted. When the Trash holds
// an item of that name already, the moved item takes a fresh name ("name 2.ext", "name 3.ext"...).
// False when the item does not exist, there is no Trash, or the move fails.
bool moveToTrash(const std::string& path);

// Moves the file or folder into the folder under its own name. An item of the same name in the
// folder is never replaced: the move then fails and changes nothing. False for an empty path.
bool moveIntoFolder(const std::string& path, const std::string& folder);

// Puts the bytes at path as a new file: written to a file made beside it, exclusively and without
// following links, synced, then renamed over path. Whatever stood at path (a link, a hard link, a
// FIFO) is replaced, never opened or written through. False when any step fails; the new file is
// then gone and path is as it was.
bool writeNewFile(const std::string& path, const std::string& bytes);

// A folder that did not exist before, made inside the folder under a fresh name that begins with
// prefix and open only to the user; its path ends with "/". Empty when none can be made.
std::string makeFreshFolder(const std::string& folder, const std::string& prefix);
} // namespace hdi::core

namespace hdi::utils
{
// The item's full file mode (type and permission bits) in mode; false when it cannot be examined.
bool getFilePermissions(const std::string& path, uint16_t& mode);
} // namespace hdi::utils
