#include "platform/core/dispatch.h"

#include "platform/core/host_link.h"
#include "platform/core/plugin.h"

#include <cstring>

namespace hdi::core
{
namespace
{
bool is(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

SPErr handled(bool taken)
{
    return taken ? SPErr{kSPNoError} : SPErr{kSPUnimplementedError};
}
} // namespace

SPErr routeMessage(const char* caller, const char* selector, void* message)
{
    auto* data = static_cast<SPMessageData*>(message);
    if (caller == nullptr || selector == nullptr || data == nullptr)
    {
        return kSPBadParameterError;
    }
    if (data->apiVersion != kPluginApiVersion)
    {
        return kSPBadVersionError;
    }
    hostlink::attach(data->basic);
    Plugin* plugin = Plugin::current();
    if (is(caller, kAIMenuCaller) && is(selector, kAIGoMenuItemSelector))
    {
        return handled(dispatch::menuChoice(static_cast<AIMenuMessage*>(message)->item));
    }
    if (is(caller, kAIMenuCaller) && is(selector, kAIUpdateMenuItemSelector))
    {
        if (plugin != nullptr)
        {
            plugin->updateMenus();
        }
        return handled(plugin != nullptr);
    }
    if (is(caller, kUICaller) && is(selector, kUIWidgetEventSelector))
    {
        auto* event = static_cast<UIWidgetMessage*>(message);
        return handled(dispatch::widgetEvent(event->widget, event->event));
    }
    if (is(caller, kAINotifierCaller) && is(selector, kAINotifySelector))
    {
        auto* note = static_cast<AINotifierMessage*>(message);
        return handled(plugin != nullptr && note->type != nullptr &&
                       plugin->dispatcher()->notify(note->type));
    }
    return kSPUnimplementedError;
}
} // namespace hdi::core
