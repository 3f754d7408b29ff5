// How the framework reaches the host: the basic suite the host handed over, and the suites
// acquired from it by name. Nothing else of the host is visible to the framework.
#pragma once

#include "platform/core/suites.h"

namespace hdi::core::hostlink
{
// Called with the basic suite the host hands over (in every message). Attaching another basic
// suite first releases every suite acquired from the previous one.
void attach(const SPBasicSuite* basic);
// Releases every acquired suite and forgets the basic suite.
void detach();
const SPBasicSuite* basicSuite();
// Changes with every attach to a basic suite (0 before the first), so state the framework has
// handed one host can be handed again to the next.
uint64_t attachment();

// The named suite, acquired once and kept until detach; null when not attached or not offered.
const void* acquire(const char* name, int32_t version);

template <class Suite> Suite* suite(const char* name, int32_t version)
{
    return static_cast<Suite*>(const_cast<void*>(acquire(name, version)));
}

inline standin_api::AppSuite* app()
{
    return suite<standin_api::AppSuite>(standin_api::kAppSuite, standin_api::kAppSuiteVersion);
}
} // namespace hdi::core::hostlink
