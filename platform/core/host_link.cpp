/*
 * Keeps one process-wide Link: the host's basic suite and the suites acquired through it, cached
 * by name and version. Attaching another basic suite releases the cached suites through the basic
 * suite they came from before switching.
 */
#include "platform/core/host_link.h"

#include <map>
#include <string>
#include <utility>

namespace hdi::core::hostlink
{
namespace
{
struct Link
{
    const SPBasicSuite* basic = nullptr;
    uint64_t attachment = 0;
    std::map<std::pair<std::string, int32_t>, const void*> acquired;
};

Link& link()
{
    static Link l;
    return l;
}
} // namespace

void attach(const SPBasicSuite* basic)
{
    // The host hands the same basic suite with each message; re-attaching it keeps the cache and
    // the counter as they are.
    if (link().basic == basic)
    {
        return;
    }
    detach();
    link().basic = basic;
    if (basic != nullptr)
    {
        ++link().attachment;
    }
}

void detach()
{
    Link& l = link();
    if (l.basic != nullptr)
    {
        for (const auto& [key, suite] : l.acquired)
        {
            // Released under the same name and version they were acquired with.
            l.basic->ReleaseSuite(key.first.c_str(), key.second);
        }
    }
    l.acquired.clear();
    l.basic = nullptr;
}

const SPBasicSuite* basicSuite()
{
    return link().basic;
}

uint64_t attachment()
{
    return link().attachment;
}

const void* acquire(const char* name, int32_t version)
{
    Link& l = link();
    if (l.basic == nullptr)
    {
        return nullptr;
    }
    auto key = std::make_pair(std::string(name), version);
    if (auto it = l.acquired.find(key); it != l.acquired.end())
    {
        return it->second;
    }
    const void* suite = nullptr;
    // A failed acquire is not cached, so the next call asks the host again.
    if (l.basic->AcquireSuite(name, version, &suite) != kSPNoError || suite == nullptr)
    {
        return nullptr;
    }
    l.acquired.emplace(std::move(key), suite);
    return suite;
}
} // namespace hdi::core::hostlink
