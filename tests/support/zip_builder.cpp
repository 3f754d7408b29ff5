/*
 * Builds zip archives through libzip for tests, either at a given path or as bytes by way of a
 * temporary folder.
 */
#include "tests/support/zip_builder.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace testsupport
{
void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr) << "libzip cannot create " << path << " (error " << error << ")";
    for (const ZipEntry& e : entries)
    {
        zip_int64_t index;
        if (!e.name.empty() && e.name.back() == '/')
        {
            index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        }
        else
        {
            // With 0 as its last argument libzip does not free the buffer, and it reads the data
            // only when zip_close writes the archive, so the entries must outlive that call.
            zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
            index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        }
        EXPECT_GE(index, 0) << e.name << ": " << zip_strerror(za);
        if (index >= 0 && e.unixMode != 0)
        {
            // For a Unix entry the mode sits in the top 16 bits of the external attributes, hence
            // the shift by 16.
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             e.unixMode << 16);
        }
    }
    EXPECT_EQ(zip_close(za), 0);
}

std::string zipBytes(const std::vector<ZipEntry>& entries)
{
    TempDir dir;
    const std::filesystem::path path = dir.path() / "a.zip";
    writeZip(path, entries);
    return readFileBytes(path);
}

} // namespace testsupport
