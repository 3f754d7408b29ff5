// Host notifications as the framework hands them to the plug-in. A `Notifier` is a value naming a
// host notification and the callback to run for it; nothing happens until it is registered with
// the plug-in's dispatcher, which keeps its own copy. Registrations end when the framework clears
// the dispatcher at shutdown.
#pragma once

#include "platform/core/callback.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hdi::core
{
class Plugin;

class Notifier
{
public:
    // The host notifications the framework knows by number.
    enum Type : int32_t
    {
        DocumentClosedNotifierType = 210,
        DocumentOpenedNotifierType = 220
    };

    Notifier() = default;
    Notifier(int32_t type, const Callback& callback);

    bool isEmpty() const { return typeName().empty(); }
    int32_t type() const { return type_; }
    // The host's name of the notification; empty for a type the framework does not know.
    std::string typeName() const;

private:
    friend class Dispatcher;
    int32_t type_ = 0;
    CallbackSlot callback_;
};

class Dispatcher
{
public:
    explicit Dispatcher(Plugin& plugin) : plugin_(plugin) {}
    ~Dispatcher() { clear(); }
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Keeps a copy of the notifier; the first of a type subscribes the plug-in with the host (one
    // subscription per type, named after the plug-in). False for an empty notifier or when the host
    // refuses the subscription.
    bool add(const Notifier& notifier);
    // Runs the callbacks registered for the host's notification of that name, in registration order.
    bool notify(const std::string& typeName);
    // Ends every registration and the host subscriptions.
    void clear();
    std::size_t registeredCount() const { return registered_.size(); }

private:
    Plugin& plugin_;
    std::map<std::string, uint64_t> subscriptions_;
    std::vector<Notifier> registered_;
};

// Registers the notifier with the dispatcher; false when it is null or the registration fails.
bool registerNotifier(Dispatcher* dispatcher, const Notifier& notifier);
} // namespace hdi::core
