// The module's exported entry: the only three functions the host sees (see suites.h). Built into
// the module only; the plug-in defines the hooks it calls (hooks.h).
#include "platform/core/dispatch.h"
#include "platform/core/hooks.h"
#include "platform/core/host_link.h"
#include "platform/core/plugin.h"
#include "platform/core/suites.h"

#include <string>

#define KESTRIN_EXPORT __attribute__((visibility("default")))

extern "C" KESTRIN_EXPORT SPErr PluginMain(const char* caller, const char* selector, void* message);
extern "C" KESTRIN_EXPORT int32_t hdicoreDylibLoaded(void);
extern "C" KESTRIN_EXPORT void hdicoreDylibUnloading(void);

namespace
{
// The code the framework logs when the plug-in's set-up fails.
constexpr int kGeneralPluginError = 1;

// What the framework keeps for the whole load. Freeing it again frees nothing twice.
void releaseLoadState()
{
    hdi::core::dispatch::releaseMenuRegistry();
    hdi::core::dispatch::releaseWidgetRegistry();
}

// The library's static initialisation tells the plug-in it is loaded. Its end frees the load's
// state once more, for a host that unloads without the notice.
struct LoadHook
{
    LoadHook() { pluginLoaded(); }
    ~LoadHook() { releaseLoadState(); }
} gLoadHook;

using hdi::core::dispatch::is;

std::string pluginNameFromHost(SPPluginRef self)
{
    auto* suite = hdi::core::hostlink::suite<const SPPluginsSuite>(kSPPluginsSuite, kSPPluginsSuiteVersion);
    char buffer[256] = {};
    if (suite == nullptr || suite->GetPluginName(self, buffer, sizeof buffer) != kSPNoError)
    {
        return {};
    }
    return buffer;
}

void logToHost(const std::string& line)
{
    if (auto* app = hdi::core::hostlink::app(); app != nullptr)
    {
        app->writeLog(line);
    }
}

SPErr handle(const char* caller, const char* selector, void* message)
{
    using hdi::core::Plugin;
    SPErr refusal = kSPNoError;
    SPMessageData* data = hdi::core::acceptMessage(caller, selector, message, refusal);
    if (data == nullptr)
    {
        return refusal;
    }
    Plugin* plugin = Plugin::current();

    if (is(caller, kSPInterfaceCaller) && is(selector, kSPInterfaceStartupSelector))
    {
        if (plugin == nullptr)
        {
            plugin = Plugin::create(pluginNameFromHost(data->self), data->self);
            if (!pluginSetup(plugin))
            {
                logToHost("General plugin error: " + std::to_string(kGeneralPluginError));
            }
        }
        plugin->startup();
        return kSPNoError;
    }
    if (is(caller, kSPAccessCaller))
    {
        return kSPNoError;
    }
    if (plugin == nullptr)
    {
        return hdi::core::routeAccepted(caller, selector, data);
    }
    if (is(caller, kSPInterfaceCaller) && is(selector, kSPInterfaceShutdownSelector))
    {
        plugin->shutdown();
        pluginDestroy();
        Plugin::destroy();
        // Every suite acquired from the host goes back before the host unloads the library.
        hdi::core::hostlink::detach();
        return kSPNoError;
    }
    if (is(caller, kAINotifierCaller) && is(selector, kAINotifySelector))
    {
        const char* type = reinterpret_cast<AINotifierMessage*>(data)->type;
        if (type != nullptr && is(type, kAIApplicationStartedNotifier))
        {
            plugin->postStartup();
            return kSPNoError;
        }
        if (type != nullptr && is(type, kAIApplicationShutdownNotifier))
        {
            plugin->preShutdown();
            return kSPNoError;
        }
    }
    return hdi::core::routeAccepted(caller, selector, data);
}
} // namespace

extern "C" SPErr PluginMain(const char* caller, const char* selector, void* message)
{
    if (caller == nullptr || selector == nullptr)
    {
        return 0;
    }
    try
    {
        return handle(caller, selector, message);
    }
    catch (...)
    {
        return 0;
    }
}

extern "C" int32_t hdicoreDylibLoaded(void)
{
    try
    {
        pluginLoaded();
    }
    catch (...)
    {
    }
    return kPluginApiVersion;
}

extern "C" void hdicoreDylibUnloading(void)
{
    releaseLoadState();
}
