// The framework's zip layer: unpacks a whole archive into a folder.
//
// Archives come from the network, so every entry is checked before anything is written: a name
// that is absolute, holds a ".." component, a backslash or a NUL, a symbolic link or any entry
// that is neither a file nor a folder fails the whole extraction. While writing, an entry that
// yields more bytes than it declares, or an archive past the total bound, fails as well. Nothing
// is ever written outside the target folder, also through links already standing in it, and no
// path that stands there already is ever opened: each file is written new and renamed into place,
// so a hard link or a FIFO left in the target is replaced, never written through or waited on.
#pragma once

#include <cstdint>
#include <string>

namespace hdi::core
{
enum ZipExtractResult : int
{
    kZipExtracted = 0,
    kZipCannotOpen = -1,  // missing, not a zip archive, damaged beyond reading, or no libzip to read it
    kZipUnsafeEntry = -2, // a name or an entry kind refused above
    kZipTooLarge = -3,    // an entry past its declared size, or the archive past the bound
    kZipCannotRead = -4,  // an entry's data cannot be read (damaged, encrypted, unknown method)
    kZipCannotWrite = -5  // the target cannot take a file or a folder
};

// The sum of the sizes an archive may unpack to.
inline constexpr uint64_t kZipMaxTotalBytes = uint64_t{1} << 30;

// Writes every entry under the target folder (which must exist) at its path inside the archive,
// replacing files of the same name. Negative when the archive cannot be unpacked; entries
// written before a failure stay where they are.
int zipExtract(const std::string& archivePath, const std::string& targetFolder,
               uint64_t maxTotalBytes = kZipMaxTotalBytes);

// Writes only the entries inside one top folder of the archive (named folderInArchive + "/" ...),
// at their paths under the target folder, that is under the target's folder of that name. Every
// other entry is checked as above and then left out, so nothing of the archive lands elsewhere.
int zipExtractTopFolder(const std::string& archivePath, const std::string& folderInArchive,
                        const std::string& targetFolder, uint64_t maxTotalBytes = kZipMaxTotalBytes);
} // namespace hdi::core
