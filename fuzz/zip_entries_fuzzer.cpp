// The zip layer on well-formed archives made from a fuzzed list of entries: names as given (dots,
// slashes, backslashes, NULs), any Unix mode (links, pipes, devices), any data. Beside the safety
// checks of the sandbox, an archive of plain files under plain names must unpack whole.
#include "fuzz/zip_sandbox.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace
{
struct Entry
{
    std::string name;
    std::string data;
    uint32_t unixMode = 0; // 0: the archiver's own
};

bool writeArchive(const std::filesystem::path& path, const std::vector<Entry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
    {
        return false;
    }
    for (const Entry& e : entries)
    {
        zip_int64_t index = -1;
        if (!e.name.empty() && e.name.back() == '/')
        {
            index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_RAW);
        }
        else
        {
            zip_source_t* source = zip_source_buffer_create(e.data.data(), e.data.size(), 0, nullptr);
            index = source == nullptr ? -1 : zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW);
            if (index < 0 && source != nullptr)
            {
                zip_source_free(source);
            }
        }
        if (index >= 0 && e.unixMode != 0)
        {
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             e.unixMode << 16);
        }
    }
    return zip_close(archive) == 0 || (zip_discard(archive), false);
}

bool plainName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.size() > 40)
    {
        return false;
    }
    for (char c : name)
    {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
        {
            return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    static const uint32_t kModes[] = {0,      0100644, 0100755, 040755,  0120777, 010644,
                                      020644, 060644,  0140644, 0104755, 0,       0};
    std::vector<Entry> entries;
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t i = 0; i < count; ++i)
    {
        Entry e;
        e.name = in.ConsumeRandomLengthString(64);
        e.unixMode = in.PickValueInArray(kModes);
        e.data = in.ConsumeRandomLengthString(256);
        entries.push_back(std::move(e));
    }
    // Half the time only one top folder is taken, as the update's install does.
    std::optional<std::string> topFolder;
    if (in.ConsumeBool())
    {
        topFolder = in.ConsumeBool() ? std::string("Kestrin16-20Mac") : in.ConsumeRandomLengthString(16);
    }
    fuzzsupport::ZipSandbox sandbox;
    // libzip writes no file for an archive without entries.
    if (!writeArchive(sandbox.archive(), entries) || !std::filesystem::exists(sandbox.archive()))
    {
        return 0;
    }
    const int result = sandbox.extractAndCheck(uint64_t{1} << 20, topFolder);

    bool allPlain = true;
    for (const Entry& e : entries)
    {
        allPlain = allPlain && plainName(e.name) && (e.unixMode == 0 || e.unixMode == 0100644);
    }
    if (allPlain && !topFolder && result != hdi::core::kZipExtracted)
    {
        fuzzsupport::fail("plain files under plain names did not unpack: " + std::to_string(result));
    }
    return 0;
}
