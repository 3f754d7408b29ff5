// libzip as the framework's zip layer uses it, loaded when an archive is first unpacked rather than
// with the plug-in: libzip brings OpenSSL's crypto library, whose loading and set-up would
// otherwise weigh on every start of the host, and only an update's install unpacks anything.
#pragma once

#include <zip.h>

namespace hdi::core
{
// The entry points, typed by libzip's own header.
struct ZipLibrary
{
    decltype(&zip_open) open = nullptr;
    decltype(&zip_discard) discard = nullptr;
    decltype(&zip_get_num_entries) getNumEntries = nullptr;
    decltype(&zip_stat_init) statInit = nullptr;
    decltype(&zip_stat_index) statIndex = nullptr;
    decltype(&zip_file_get_external_attributes) fileGetExternalAttributes = nullptr;
    decltype(&zip_fopen_index) fopenIndex = nullptr;
    decltype(&zip_fread) fread = nullptr;
    decltype(&zip_fclose) fclose = nullptr;
};

// Loads libzip once; null when it or one of its entry points cannot be found.
const ZipLibrary* zipLibrary();
} // namespace hdi::core
