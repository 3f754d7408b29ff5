// How the framework takes the host's messages apart: the entry accepts each message once
// (acceptMessage) and hands every one that is not part of the lifecycle to routeAccepted, which
// finds the framework object it names.
#pragma once

#include "platform/core/suites.h"

#include <cstdint>

namespace hdi::core
{
// The message's data when caller, selector and data are there and the data is of this API version,
// its basic suite attached for what follows. Otherwise null, and refusal holds the answer:
// kSPBadParameterError or kSPBadVersionError.
SPMessageData* acceptMessage(const char* caller, const char* selector, void* message, SPErr& refusal);

// A menu choice, a widget event, a notification or the menu update of an accepted message, for the
// object registered for it. kSPUnimplementedError when the message names nothing of this
// plug-in's (the host then offers it to the next plug-in).
SPErr routeAccepted(const char* caller, const char* selector, SPMessageData* data);

// acceptMessage, then routeAccepted: the whole of a plug-in that has no lifecycle of its own.
SPErr routeMessage(const char* caller, const char* selector, void* message);

namespace dispatch
{
// Whether a caller, selector or notifier type is the one named.
bool is(const char* text, const char* name);

// Each runs the callback kept for the host object; false when the object is none of ours.
bool menuChoice(uint64_t item);
bool widgetEvent(uint64_t widget, int32_t event);
// The registries behind them, freed when the library unloads (a record still alive then makes a
// new one).
void releaseMenuRegistry();
void releaseWidgetRegistry();
} // namespace dispatch
} // namespace hdi::core
