// libcurl as the framework uses it, loaded on the first request that goes to the network rather
// than with the plug-in: libcurl brings some thirty libraries (two TLS stacks, Kerberos, LDAP, SSH,
// ...) whose loading and binding would otherwise be most of the plug-in's start-up, and a run of
// the host without an update check needs none of them.
#pragma once

#include <curl/curl.h>

namespace hdi::core
{
// The entry points, typed by libcurl's own header.
struct CurlLibrary
{
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// Main thread, before any transfer starts: loads libcurl and runs its global initialisation, once.
// Null when libcurl, one of its entry points, or its initialisation fails.
const CurlLibrary* curlLibrary();

// The file name the framework loads libcurl by.
const char* curlLibraryName();
} // namespace hdi::core
