/*
 * Binds libzip's entry points at run time into one static table that zipLibrary hands out. The
 * table is given only when the library opened and all nine names were bound; binding stops at the
 * first name that fails.
 */
#include "platform/core/zip_library.h"

#include "platform/core/system_library.h"

namespace hdi::core
{
namespace
{
const ZipLibrary* load()
{
    static ZipLibrary library;
    void* handle = openSystemLibrary(KESTRIN_ZIP_SONAME);
    const bool bound =
        handle != nullptr && bindEntry(handle, library.open, "zip_open") &&
        bindEntry(handle, library.discard, "zip_discard") &&
        bindEntry(handle, library.getNumEntries, "zip_get_num_entries") &&
        bindEntry(handle, library.statInit, "zip_stat_init") &&
        bindEntry(handle, library.statIndex, "zip_stat_index") &&
        bindEntry(handle, library.fileGetExternalAttributes, "zip_file_get_external_attributes") &&
        bindEntry(handle, library.fopenIndex, "zip_fopen_index") &&
        bindEntry(handle, library.fread, "zip_fread") && bindEntry(handle, library.fclose, "zip_fclose");
    return bound ? &library : nullptr;
}
} // namespace

const ZipLibrary* zipLibrary()
{
    // A function-local static, so load runs once even with callers on several threads, and a
    // failed load stays null for good rather than being retried.
    static const ZipLibrary* const library = load();
    return library;
}
} // namespace hdi::core
