#include "tests/support/curl_options.h"

#include "platform/core/curl_library.h"

#include <cstdarg>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace testsupport
{
namespace
{
std::mutex gMutex;
std::map<CURLoption, long> gNumbers;
decltype(&curl_easy_setopt) gReal = nullptr;

// Forwards every option unchanged; libcurl reads its argument by the option's type range.
// Pointers of every kind (data, strings, lists, callbacks) pass as one machine word.
CURLcode recordingSetopt(CURL* curl, CURLoption option, ...)
{
    va_list args;
    va_start(args, option);
    CURLcode rc = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT)
    {
        const long value = va_arg(args, long);
        {
            std::lock_guard<std::mutex> lock(gMutex);
            gNumbers[option] = value;
        }
        rc = gReal(curl, option, value);
    }
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    {
        rc = gReal(curl, option, va_arg(args, curl_off_t));
    }
    else
    {
        rc = gReal(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return rc;
}

// The framework's own table, which it fills once and never declares const: writing an entry
// through it is defined.
hdi::core::CurlLibrary& table()
{
    const hdi::core::CurlLibrary* library = hdi::core::curlLibrary();
    if (library == nullptr)
    {
        throw std::runtime_error("libcurl did not load: " + std::string(hdi::core::curlLibraryName()));
    }
    return const_cast<hdi::core::CurlLibrary&>(*library);
}
} // namespace

CurlOptionsSeen::CurlOptionsSeen()
{
    hdi::core::CurlLibrary& library = table();
    std::lock_guard<std::mutex> lock(gMutex);
    gNumbers.clear();
    gReal = library.easySetopt;
    library.easySetopt = &recordingSetopt;
}

CurlOptionsSeen::~CurlOptionsSeen()
{
    table().easySetopt = gReal;
}

std::optional<long> CurlOptionsSeen::number(CURLoption option) const
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gNumbers.find(option);
    return it == gNumbers.end() ? std::nullopt : std::optional<long>(it->second);
}
} // namespace testsupport
