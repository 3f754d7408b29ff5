#include "platform/core/zip_extract.h"

#include "platform/core/files.h"
#include "platform/core/zip_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hdi::core
{
namespace
{
namespace fs = std::filesystem;

struct Entry
{
    zip_uint64_t index = 0;
    std::vector<std::string> parts;
    bool folder = false;
    zip_uint64_t size = 0;
    mode_t mode = 0;
};

struct ArchiveCloser
{
    const ZipLibrary* lib = nullptr;
    void operator()(zip_t* za) const { lib->discard(za); }
};

struct FileCloser
{
    const ZipLibrary* lib = nullptr;
    void operator()(zip_file_t* f) const { lib->fclose(f); }
};

constexpr mode_t kTypeMask = 0170000;
constexpr mode_t kTypeFile = 0100000;
constexpr mode_t kTypeFolder = 0040000;

// Splits a name into its components; false for a name that could reach outside the target.
bool splitName(const std::string& name, std::vector<std::string>& parts)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
    {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
        {
            end = name.size();
        }
        std::string part = name.substr(start, end - start);
        if (part == "..")
        {
            return false;
        }
        if (!part.empty() && part != ".")
        {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    return !parts.empty();
}

// Reads and checks every entry before anything is written; the first refusal is the result.
// With a top folder given, only the entries inside it are kept; the others are checked all the
// same and then left out.
int readEntries(const ZipLibrary& lib, zip_t* za, const std::string* topFolder, std::vector<Entry>& entries,
                uint64_t maxTotalBytes)
{
    const zip_int64_t count = lib.getNumEntries(za, 0);
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i)
    {
        zip_stat_t st;
        lib.statInit(&st);
        if (lib.statIndex(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0 ||
            (st.valid & ZIP_STAT_NAME) == 0 || (st.valid & ZIP_STAT_SIZE) == 0)
        {
            return kZipCannotOpen;
        }
        Entry e;
        e.index = static_cast<zip_uint64_t>(i);
        e.size = st.size;
        const std::string name = st.name;
        if (!splitName(name, e.parts))
        {
            return kZipUnsafeEntry;
        }
        e.folder = name.back() == '/';

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (lib.fileGetExternalAttributes(za, e.index, 0, &opsys, &attributes) != 0)
        {
            return kZipCannotOpen;
        }
        if (opsys == ZIP_OPSYS_UNIX)
        {
            const mode_t mode = static_cast<mode_t>(attributes >> 16);
            const mode_t type = mode & kTypeMask;
            // Links and devices are refused; no type at all is an archiver that left it out.
            if (type != 0 && type != kTypeFile && type != kTypeFolder)
            {
                return kZipUnsafeEntry;
            }
            if ((type == kTypeFolder && !e.folder) || (type == kTypeFile && e.folder))
            {
                return kZipUnsafeEntry;
            }
            e.mode = mode & 0777;
        }
        if (e.folder && e.size != 0)
        {
            return kZipUnsafeEntry;
        }
        if (topFolder != nullptr && e.parts.front() != *topFolder)
        {
            continue;
        }
        total += e.size;
        if (total > maxTotalBytes)
        {
            return kZipTooLarge;
        }
        entries.push_back(std::move(e));
    }
    return kZipExtracted;
}

// Makes (or finds) each folder along the parts, refusing anything but real folders on the way,
// so a link standing in the target cannot lead the write elsewhere.
bool makeFolders(const fs::path& target, const std::vector<std::string>& parts, std::size_t count,
                 fs::path& out)
{
    fs::path path = target;
    for (std::size_t i = 0; i < count; ++i)
    {
        path /= parts[i];
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(path, ec);
        if (status.type() == fs::file_type::not_found)
        {
            if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            {
                return false;
            }
            if (!fs::is_directory(fs::symlink_status(path, ec)))
            {
                return false;
            }
        }
        else if (status.type() != fs::file_type::directory)
        {
            return false;
        }
    }
    out = path;
    return true;
}

// Copies the entry's bytes to fd, counting them against the entry's size and the total bound.
int copyEntry(const ZipLibrary& lib, zip_file_t* in, const Entry& e, int fd, uint64_t& written,
              uint64_t maxTotalBytes)
{
    uint64_t entryBytes = 0;
    std::vector<char> buffer(64 * 1024);
    for (;;)
    {
        const zip_int64_t n = lib.fread(in, buffer.data(), buffer.size());
        if (n < 0)
        {
            return kZipCannotRead;
        }
        if (n == 0)
        {
            break;
        }
        entryBytes += static_cast<uint64_t>(n);
        written += static_cast<uint64_t>(n);
        // libzip compares sizes only at the end of an entry: count here so a bomb stops early.
        if (entryBytes > e.size || written > maxTotalBytes)
        {
            return kZipTooLarge;
        }
        if (!writeAll(fd, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
        {
            return kZipCannotWrite;
        }
    }
    return entryBytes == e.size ? kZipExtracted : kZipCannotRead;
}

// The entry goes to a new file that is then renamed over its place: whatever stood there (a hard
// link to a file elsewhere, a FIFO, a link) is replaced, never opened.
int writeFile(const ZipLibrary& lib, zip_t* za, const Entry& e, const fs::path& folder, uint64_t& written,
              uint64_t maxTotalBytes)
{
    std::unique_ptr<zip_file_t, FileCloser> in(lib.fopenIndex(za, e.index, 0), FileCloser{&lib});
    if (!in)
    {
        return kZipCannotRead;
    }
    ReplaceOptions options;
    options.mode = e.mode != 0 ? e.mode : 0644;
    // The whole folder is moved into place once unpacked; its files need not each reach the disk.
    options.sync = false;
    int result = kZipExtracted;
    const auto copy = [&](int fd)
    {
        result = copyEntry(lib, in.get(), e, fd, written, maxTotalBytes);
        return result == kZipExtracted;
    };
    if (!replaceAtPath((folder / e.parts.back()).string(), copy, options) && result == kZipExtracted)
    {
        result = kZipCannotWrite;
    }
    return result;
}

int extract(const std::string& archivePath, const std::string* topFolder, const std::string& targetFolder,
            uint64_t maxTotalBytes)
{
    std::error_code ec;
    if (archivePath.empty() || targetFolder.empty() ||
        !fs::is_directory(fs::symlink_status(targetFolder, ec)))
    {
        return targetFolder.empty() || archivePath.empty() ? kZipCannotOpen : kZipCannotWrite;
    }
    const ZipLibrary* lib = zipLibrary();
    if (lib == nullptr)
    {
        return kZipCannotOpen;
    }
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> za(
        lib->open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error), ArchiveCloser{lib});
    if (!za)
    {
        return kZipCannotOpen;
    }
    std::vector<Entry> entries;
    if (int r = readEntries(*lib, za.get(), topFolder, entries, maxTotalBytes); r != kZipExtracted)
    {
        return r;
    }
    const fs::path target(targetFolder);
    uint64_t written = 0;
    for (const Entry& e : entries)
    {
        fs::path folder;
        const std::size_t folders = e.folder ? e.parts.size() : e.parts.size() - 1;
        if (!makeFolders(target, e.parts, folders, folder))
        {
            return kZipCannotWrite;
        }
        if (e.folder)
        {
            continue;
        }
        if (int r = writeFile(*lib, za.get(), e, folder, written, maxTotalBytes); r != kZipExtracted)
        {
            return r;
        }
    }
    return kZipExtracted;
}
} // namespace

int zipExtract(const std::string& archivePath, const std::string& targetFolder, uint64_t maxTotalBytes)
{
    return extract(archivePath, nullptr, targetFolder, maxTotalBytes);
}

int zipExtractTopFolder(const std::string& archivePath, const std::string& folderInArchive,
                        const std::string& targetFolder, uint64_t maxTotalBytes)
{
    // A name of one component, as the archive's own names are split.
    std::vector<std::string> parts;
    if (!splitName(folderInArchive, parts) || parts.size() != 1)
    {
        return kZipCannotOpen;
    }
    return extract(archivePath, &parts.front(), targetFolder, maxTotalBytes);
}
} // namespace hdi::core
