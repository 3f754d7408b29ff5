// The framework's plug-in object: one per loaded plug-in, made by the entry on the host's first
// start-up message and deleted after the shutdown message. The plug-in gives it a name and the
// callbacks of its lifecycle; the framework runs them as the host's messages arrive.
#pragma once

#include "platform/core/callback.h"
#include "platform/core/notifier.h"
#include "platform/core/suites.h"

#include <memory>
#include <string>

namespace hdi::core
{
class Plugin
{
public:
    // ---- what the plug-in calls ---------------------------------------------------------------
    std::string name() const { return name_; }
    // The name the framework gives the host objects it makes for the plug-in.
    void setName(const std::string& name) { name_ = name; }

    // Each keeps a clone that replaces any earlier one.
    // At the end of the framework's start-up ("SP Interface" / "Startup").
    void setStartupCallback(const Callback& cb) { startup_.set(cb); }
    // On "AI Application Started Notifier", after the framework's own post-start-up work.
    void setPostStartupCallback(const Callback& cb) { postStartup_.set(cb); }
    // On "AI Application Shutdown Notifier", before the framework's pre-shutdown clean-up.
    void setPreShutdownCallback(const Callback& cb) { preShutdown_.set(cb); }
    // On "SP Interface" / "Shutdown", before the framework's shutdown clean-up.
    void setShutdownCallback(const Callback& cb) { shutdown_.set(cb); }
    // Each time the host sends "AI Menu" / "AI Update".
    void setMenuUpdateCallback(const Callback& cb) { menuUpdate_.set(cb); }

    // The plug-in's notification dispatcher, for registerNotifier.
    Dispatcher* dispatcher() { return &dispatcher_; }

    // ---- what the framework's entry calls; the plug-in does not call these ----------------------
    // The one object, or null before the first start-up message and after shutdown.
    static Plugin* current();
    static Plugin* create(const std::string& name, SPPluginRef self);
    // The host's reference for this plug-in, as its messages carry it.
    SPPluginRef self() const { return self_; }
    static void destroy();

    void startup();
    void postStartup();
    void preShutdown();
    // The shutdown callback, then the clean-up: every notifier registration ends, the callbacks
    // are dropped and the framework's HTTP workers are waited for.
    void shutdown();
    void updateMenus();

    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

private:
    Plugin(std::string name, SPPluginRef self);

    std::string name_;
    SPPluginRef self_ = nullptr;
    CallbackSlot startup_;
    CallbackSlot postStartup_;
    CallbackSlot preShutdown_;
    CallbackSlot shutdown_;
    CallbackSlot menuUpdate_;
    Dispatcher dispatcher_;
};
} // namespace hdi::core
