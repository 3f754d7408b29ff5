// A stand-in plug-in that only notes, in the host's log, which of its entry points the host calls
// and in what order, so the loader's calls can be seen from outside.
#include "platform/core/suites.h"

#include <string>

#define RECORDER_EXPORT __attribute__((visibility("default")))

extern "C" RECORDER_EXPORT SPErr PluginMain(const char* caller, const char* selector, void* message);
extern "C" RECORDER_EXPORT int32_t hdicoreDylibLoaded(void);
extern "C" RECORDER_EXPORT void hdicoreDylibUnloading(void);

namespace
{
// Kept from the messages: the notice of unloading comes without one, and the stand-in host keeps
// its basic suite for its whole life.
const SPBasicSuite* gBasic = nullptr;

void note(const std::string& what)
{
    const void* suite = nullptr;
    if (gBasic == nullptr ||
        gBasic->AcquireSuite(standin_api::kAppSuite, standin_api::kAppSuiteVersion, &suite) != kSPNoError)
    {
        return;
    }
    static_cast<standin_api::AppSuite*>(const_cast<void*>(suite))->writeLog("Recorder: " + what);
    gBasic->ReleaseSuite(standin_api::kAppSuite, standin_api::kAppSuiteVersion);
}
} // namespace

extern "C" SPErr PluginMain(const char* caller, const char* selector, void* message)
{
    auto* data = static_cast<SPMessageData*>(message);
    if (caller == nullptr || selector == nullptr || data == nullptr)
    {
        return kSPBadParameterError;
    }
    gBasic = data->basic;
    if (std::string(caller) == kSPInterfaceCaller)
    {
        note(selector);
    }
    return kSPNoError;
}

extern "C" int32_t hdicoreDylibLoaded(void)
{
    return kPluginApiVersion;
}

extern "C" void hdicoreDylibUnloading(void)
{
    note("unloading");
}
