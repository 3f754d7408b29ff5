// The zip layer on any bytes as an archive.
#include "fuzz/zip_sandbox.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::ZipSandbox sandbox;
    fuzzsupport::writeBytes(sandbox.archive(), std::string(reinterpret_cast<const char*>(data), size));
    // A small bound, so an archive that claims much is stopped early.
    sandbox.extractAndCheck(uint64_t{1} << 20);
    return 0;
}
