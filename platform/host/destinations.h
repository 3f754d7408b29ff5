// The files a run writes, checked before it writes any of them: a run that cannot write its last
// file must not have replaced the first one already.
#pragma once

#include <filesystem>
#include <string>

namespace standin
{
// False with a reason when the file could not be written or replaced: a folder stands in its
// place, its folder is missing or not writable, or it is a read-only file.
bool canWrite(const std::filesystem::path& file, std::string& error);

// Whether the two names lead to the same file (through links), whether it exists or not.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);
} // namespace standin
