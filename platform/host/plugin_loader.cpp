/*
 * Loads plug-in libraries from the host's plug-ins folder and drives their lifetime. start loads
 * every module, sends each the startup selector, then sends all of them the application-started
 * notifier. quit sends the shutdown notifier to each, then the shutdown selector, and unloads.
 * running_ keeps start and quit from repeating. Each module is registered with the host under the
 * stem of its file name and removed before its library closes.
 */
#include "platform/host/plugin_loader.h"

#include "platform/host/host.h"

#include <dlfcn.h>

#include <algorithm>
#include <string>

namespace standin
{
PluginLoader::PluginLoader(Host& host) : host_(host) {}

PluginLoader::~PluginLoader()
{
    if (running_)
    {
        quit();
    }
    unloadAll();
}

void PluginLoader::start()
{
    if (running_)
    {
        return;
    }
    running_ = true;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    const std::filesystem::path folder = host_.folders().folderPath(standin_api::kFolderPlugins);
    // A directory error, such as a missing folder, ends the scan quietly with whatever was found.
    // Only regular files with the module suffix count.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        if (it->path().extension() == kModuleSuffix && it->is_regular_file(ec))
        {
            files.push_back(it->path());
        }
    }
    // Sorting by path gives the same load order, and so the same message order, on every run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
    {
        load(file);
    }
    for (const Module& m : modules_)
    {
        SPMessageData message{};
        host_.send(m.ref, kSPInterfaceCaller, kSPInterfaceStartupSelector, message);
    }
    for (const Module& m : modules_)
    {
        AINotifierMessage message{};
        message.type = kAIApplicationStartedNotifier;
        host_.send(m.ref, kAINotifierCaller, kAINotifySelector, message.d);
    }
}

bool PluginLoader::load(const std::filesystem::path& file)
{
    const std::string shown = file.filename().string();
    // RTLD_NOW resolves every symbol at open, so a library with unresolved references fails here,
    // not on a later call.
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* why = ::dlerror();
        host_.log("Cannot load plug-in " + shown + ": " + (why != nullptr ? why : "unknown error"));
        return false;
    }
    auto loaded = reinterpret_cast<DylibLoadedProc>(::dlsym(library, kDylibLoadedSymbol));
    auto main = reinterpret_cast<PluginMainProc>(::dlsym(library, kPluginMainSymbol));
    auto unloading = reinterpret_cast<DylibUnloadingProc>(::dlsym(library, kDylibUnloadingSymbol));
    if (loaded == nullptr || main == nullptr || unloading == nullptr)
    {
        // Only one missing symbol is named: main is checked first, then loaded, then unloading.
        host_.log("Plug-in " + shown + " has no " +
                  (main == nullptr     ? kPluginMainSymbol
                   : loaded == nullptr ? kDylibLoadedSymbol
                                       : kDylibUnloadingSymbol));
        ::dlclose(library);
        return false;
    }
    // loaded runs before the version check, so it is called even for a library that is then
    // rejected.
    const int32_t version = loaded();
    if (version != kPluginApiVersion)
    {
        host_.log("Plug-in " + shown + " was built for API version " + std::to_string(version) + ", not " +
                  std::to_string(kPluginApiVersion));
        ::dlclose(library);
        return false;
    }
    Module m;
    m.file = file;
    m.library = library;
    m.main = main;
    m.unloading = unloading;
    m.ref = host_.addPlugin(file.stem().string(), main);
    modules_.push_back(m);
    return true;
}

void PluginLoader::quit()
{
    if (!running_)
    {
        return;
    }
    for (const Module& m : modules_)
    {
        AINotifierMessage message{};
        message.type = kAIApplicationShutdownNotifier;
        host_.send(m.ref, kAINotifierCaller, kAINotifySelector, message.d);
    }
    for (const Module& m : modules_)
    {
        SPMessageData message{};
        host_.send(m.ref, kSPInterfaceCaller, kSPInterfaceShutdownSelector, message);
    }
    running_ = false;
    unloadAll();
}

void PluginLoader::unloadAll()
{
    // Posted work may hold a module's code; it goes while the code is still there.
    host_.loop().dropPending();
    // Modules go in reverse load order. Each leaves the host's registry and gets its unloading
    // call, and only then is its library closed.
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
    {
        host_.removePlugin(it->ref);
        it->unloading();
        ::dlclose(it->library);
    }
    modules_.clear();
}

std::vector<std::string> PluginLoader::pluginNames() const
{
    std::vector<std::string> names;
    for (const Module& m : modules_)
    {
        names.push_back(m.file.stem().string());
    }
    return names;
}
} // namespace standin
