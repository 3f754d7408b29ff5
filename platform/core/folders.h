// Folders and paths as the framework sees them.
#pragma once

#include <string>

namespace hdi::core
{
// The current user's Preferences folder, a slash and the sub-path. With create set, the folder
// is first made with mode 0770 when missing (the outcome is not reported). Empty when the host
// gives no Preferences folder.
std::string userPreferencesFolder(const std::string& subPath, bool create);

// True when a file or folder exists at the path; blanks at both ends and trailing separators
// are ignored.
bool pathExists(const std::string& path);
} // namespace hdi::core

namespace hdi::utils
{
// Makes one folder with exactly the given mode, whatever the process's file-creation mask. True
// when it was made or a folder already stands there.
bool makeDirectory(const std::string& path, unsigned int mode);
} // namespace hdi::utils
