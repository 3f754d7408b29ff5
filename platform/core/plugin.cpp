#include "platform/core/plugin.h"

#include "platform/core/internet_get.h"

#include <chrono>
#include <thread>

namespace hdi::core
{
namespace
{
Plugin* gPlugin = nullptr;

// A cancelled request's worker ends within moments; one stuck longer is not waited for forever.
constexpr auto kWorkerWait = std::chrono::seconds(10);
} // namespace

Plugin::Plugin(std::string name, SPPluginRef self) : name_(std::move(name)), self_(self), dispatcher_(*this)
{
}

Plugin::~Plugin()
{
    if (gPlugin == this)
    {
        gPlugin = nullptr;
    }
}

Plugin* Plugin::current()
{
    return gPlugin;
}

Plugin* Plugin::create(const std::string& name, SPPluginRef self)
{
    delete gPlugin;
    gPlugin = new Plugin(name, self);
    return gPlugin;
}

void Plugin::destroy()
{
    delete gPlugin;
    gPlugin = nullptr;
}

void Plugin::startup()
{
    // Copies throughout: a callback may replace its own slot.
    CallbackSlot cb = startup_;
    cb();
}

void Plugin::postStartup()
{
    CallbackSlot cb = postStartup_;
    cb();
}

void Plugin::preShutdown()
{
    CallbackSlot cb = preShutdown_;
    cb();
}

void Plugin::shutdown()
{
    CallbackSlot cb = shutdown_;
    cb();
    dispatcher_.clear();
    startup_.clear();
    postStartup_.clear();
    preShutdown_.clear();
    shutdown_.clear();
    menuUpdate_.clear();
    // Workers run the framework's code; none may outlive the library.
    const auto until = std::chrono::steady_clock::now() + kWorkerWait;
    while (InternetGET::workersRunning() > 0 && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    InternetGET::endWorkers();
}

void Plugin::updateMenus()
{
    CallbackSlot cb = menuUpdate_;
    cb();
}
} // namespace hdi::core
