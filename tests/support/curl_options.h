// The options the framework's requests hand libcurl, for tests of bounds that only show after a
// long wait (a total time-out of minutes): the framework reaches libcurl through its table of
// entry points (curl_library.h), and this puts a recorder in front of curl_easy_setopt there.
#pragma once

#include <curl/curl.h>

#include <optional>

namespace testsupport
{
// Records while it lives; one at a time, made and destroyed on the main thread while no request
// runs.
class CurlOptionsSeen
{
public:
    CurlOptionsSeen();
    ~CurlOptionsSeen();
    CurlOptionsSeen(const CurlOptionsSeen&) = delete;
    CurlOptionsSeen& operator=(const CurlOptionsSeen&) = delete;

    // The last value a request set for a whole-number option; none when no request set it.
    std::optional<long> number(CURLoption option) const;
};
} // namespace testsupport
