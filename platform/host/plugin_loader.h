// The host's plug-in loader: the modules in the Plug-ins folder, loaded with dlopen and driven by
// messages through their entry, in the host's order (see suites.h), and unloaded at quit.
#pragma once

#include "platform/core/suites.h"

#include <filesystem>
#include <string>
#include <vector>

namespace standin
{
class Host;

class PluginLoader
{
public:
    // File names of modules the loader takes.
    static constexpr const char* kModuleSuffix = ".aip";

    explicit PluginLoader(Host& host);
    // Quits first when still running.
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // Loads every module of the Plug-ins folder in name order and sends each "Startup", then each
    // "AI Application Started Notifier". A module that does not load, lacks an export or was built
    // for another API version is reported in the host's log and left out; the others go on.
    void start();
    // Each plug-in gets "AI Application Shutdown Notifier", then each "Shutdown"; work still posted
    // to the main thread is dropped, and each module gets its unload notice just before it is
    // unloaded.
    void quit();
    bool running() const { return running_; }

    // The names of the running plug-ins (module file names without the suffix), in load order.
    std::vector<std::string> pluginNames() const;

private:
    struct Module
    {
        std::filesystem::path file;
        void* library = nullptr;
        PluginMainProc main = nullptr;
        DylibUnloadingProc unloading = nullptr;
        SPPluginRef ref = nullptr;
    };
    bool load(const std::filesystem::path& file);
    void unloadAll();

    Host& host_;
    std::vector<Module> modules_;
    bool running_ = false;
};
} // namespace standin
