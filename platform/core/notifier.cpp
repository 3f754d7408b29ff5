/*
 * Connects Notifier values to the host's notifier suite. Dispatcher::add keeps a copy of each
 * notifier and opens at most one host subscription per notification name, remembering its handle.
 * notify runs the matching callbacks in registration order, and clear ends every host subscription
 * before forgetting them all.
 */
#include "platform/core/notifier.h"

#include "platform/core/host_link.h"
#include "platform/core/plugin.h"

namespace hdi::core
{
namespace
{
standin_api::NotifierSuite* notifierSuite()
{
    return hostlink::suite<standin_api::NotifierSuite>(standin_api::kNotifierSuite,
                                                       standin_api::kNotifierSuiteVersion);
}
} // namespace

Notifier::Notifier(int32_t type, const Callback& callback) : type_(type), callback_(callback) {}

// Any type other than these two gives an empty name, which add refuses.
std::string Notifier::typeName() const
{
    switch (type_)
    {
    case DocumentClosedNotifierType:
        return kAIDocumentClosedNotifier;
    case DocumentOpenedNotifierType:
        return kAIDocumentOpenedNotifier;
    default:
        return {};
    }
}

bool Dispatcher::add(const Notifier& notifier)
{
    const std::string name = notifier.typeName();
    if (name.empty())
    {
        return false;
    }
    // A later notifier of a type already subscribed reuses that subscription; a new one is named
    // after the plug-in, a space, then the notification name.
    if (subscriptions_.count(name) == 0)
    {
        auto* suite = notifierSuite();
        const uint64_t handle =
            suite != nullptr ? suite->addNotifier(plugin_.self(), plugin_.name() + " " + name, name) : 0;
        if (handle == 0)
        {
            return false;
        }
        subscriptions_[name] = handle;
    }
    registered_.push_back(notifier);
    return true;
}

bool Dispatcher::notify(const std::string& typeName)
{
    // False for a name no notifier has subscribed to.
    if (subscriptions_.count(typeName) == 0)
    {
        return false;
    }
    // A copy: a callback may register more.
    const std::vector<Notifier> registered = registered_;
    for (const Notifier& n : registered)
    {
        if (n.typeName() == typeName)
        {
            n.callback_();
        }
    }
    return true;
}

void Dispatcher::clear()
{
    if (auto* suite = notifierSuite(); suite != nullptr)
    {
        for (const auto& [name, handle] : subscriptions_)
        {
            suite->removeNotifier(handle);
        }
    }
    subscriptions_.clear();
    registered_.clear();
}

bool registerNotifier(Dispatcher* dispatcher, const Notifier& notifier)
{
    return dispatcher != nullptr && dispatcher->add(notifier);
}
} // namespace hdi::core
