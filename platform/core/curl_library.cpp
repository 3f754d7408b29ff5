/*
 * Binds libcurl's entry points from the system library on first use and runs its global
 * initialisation. The result, a table or null, is cached for the life of the process.
 */
#include "platform/core/curl_library.h"

#include "platform/core/system_library.h"

namespace hdi::core
{
namespace
{
const CurlLibrary* load()
{
    // Static so the returned pointer stays valid; the && chain stops at the first entry point that
    // cannot be bound.
    static CurlLibrary library;
    void* handle = openSystemLibrary(KESTRIN_CURL_SONAME);
    const bool bound = handle != nullptr && bindEntry(handle, library.globalInit, "curl_global_init") &&
                       bindEntry(handle, library.easyInit, "curl_easy_init") &&
                       bindEntry(handle, library.easySetopt, "curl_easy_setopt") &&
                       bindEntry(handle, library.easyGetinfo, "curl_easy_getinfo") &&
                       bindEntry(handle, library.easyPerform, "curl_easy_perform") &&
                       bindEntry(handle, library.easyCleanup, "curl_easy_cleanup") &&
                       bindEntry(handle, library.easyStrerror, "curl_easy_strerror") &&
                       bindEntry(handle, library.slistAppend, "curl_slist_append") &&
                       bindEntry(handle, library.slistFreeAll, "curl_slist_free_all");
    return bound && library.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK ? &library : nullptr;
}
} // namespace

const CurlLibrary* curlLibrary()
{
    // A function-local static, so load runs once, and a failed load stays null and is never
    // retried.
    static const CurlLibrary* const library = load();
    return library;
}

const char* curlLibraryName()
{
    return KESTRIN_CURL_SONAME;
}
} // namespace hdi::core
