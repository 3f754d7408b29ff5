// Zip archives written with libzip for tests: valid ones, and hostile ones whose names and modes
// go in exactly as given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport
{
struct ZipEntry
{
    std::string name; // a name ending in "/" makes a folder entry
    std::string data;
    // Full Unix mode stored in the entry (type and permission bits); 0 leaves the archiver's.
    uint32_t unixMode = 0;
};

// Writes the archive; records a test failure naming the entry that libzip refused.
void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

// The archive as bytes, written through a temporary file.
std::string zipBytes(const std::vector<ZipEntry>& entries);

} // namespace testsupport
