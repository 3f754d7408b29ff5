// Files for tests: temporary folders and whole-file reads. Links no plug-in code, so the tests
// that load the built module use it too.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport
{
// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path);

// Writes the bytes as the whole file, made or emptied first.
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);
} // namespace testsupport
