/*
 * Checks each host message once, then routes menu choices, menu updates, widget events and
 * notifications to the framework. handled turns a routing result into the host's answer.
 */
#include "platform/core/dispatch.h"

#include "platform/core/host_link.h"
#include "platform/core/plugin.h"

#include <cstring>

namespace hdi::core
{
namespace
{
using dispatch::is;

SPErr handled(bool taken)
{
    // Not taken maps to kSPUnimplementedError, the answer the header gives for a message naming
    // nothing of this plug-in.
    return taken ? SPErr{kSPNoError} : SPErr{kSPUnimplementedError};
}
} // namespace

bool dispatch::is(const char* text, const char* name)
{
    return std::strcmp(text, name) == 0;
}

SPMessageData* acceptMessage(const char* caller, const char* selector, void* message, SPErr& refusal)
{
    auto* data = static_cast<SPMessageData*>(message);
    if (caller == nullptr || selector == nullptr || data == nullptr)
    {
        refusal = kSPBadParameterError;
        return nullptr;
    }
    if (data->apiVersion != kPluginApiVersion)
    {
        refusal = kSPBadVersionError;
        return nullptr;
    }
    // The basic suite is attached only after both checks pass, so a refused message attaches
    // nothing.
    hostlink::attach(data->basic);
    return data;
}

SPErr routeMessage(const char* caller, const char* selector, void* message)
{
    SPErr refusal = kSPNoError;
    SPMessageData* data = acceptMessage(caller, selector, message, refusal);
    return data != nullptr ? routeAccepted(caller, selector, data) : refusal;
}

SPErr routeAccepted(const char* caller, const char* selector, SPMessageData* data)
{
    Plugin* plugin = Plugin::current();
    // The data is cast to the message type that matches the caller and selector pair just
    // compared.
    if (is(caller, kAIMenuCaller) && is(selector, kAIGoMenuItemSelector))
    {
        return handled(dispatch::menuChoice(reinterpret_cast<AIMenuMessage*>(data)->item));
    }
    if (is(caller, kAIMenuCaller) && is(selector, kAIUpdateMenuItemSelector))
    {
        if (plugin != nullptr)
        {
            plugin->updateMenus();
        }
        // Without a current plug-in, the update is reported as not taken.
        return handled(plugin != nullptr);
    }
    if (is(caller, kUICaller) && is(selector, kUIWidgetEventSelector))
    {
        auto* event = reinterpret_cast<UIWidgetMessage*>(data);
        return handled(dispatch::widgetEvent(event->widget, event->event));
    }
    if (is(caller, kAINotifierCaller) && is(selector, kAINotifySelector))
    {
        auto* note = reinterpret_cast<AINotifierMessage*>(data);
        // Taken only when a plug-in exists, the type is set and the dispatcher accepts the
        // notification.
        return handled(plugin != nullptr && note->type != nullptr &&
                       plugin->dispatcher()->notify(note->type));
    }
    return kSPUnimplementedError;
}
} // namespace hdi::core
