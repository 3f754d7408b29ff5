// How the framework takes the host's messages apart: the entry hands every message that is not
// part of the lifecycle to routeMessage, which finds the framework object it names.
#pragma once

#include "platform/core/suites.h"

#include <cstdint>

namespace hdi::core
{
// A menu choice, a widget event, a notification or the menu update, for the object registered
// for it. kSPUnimplementedError when the message names nothing of this plug-in's (the host then
// offers it to the next plug-in). Attaches the message's basic suite first.
SPErr routeMessage(const char* caller, const char* selector, void* message);

namespace dispatch
{
// Each runs the callback kept for the host object; false when the object is none of ours.
bool menuChoice(uint64_t item);
bool widgetEvent(uint64_t widget, int32_t event);
// The registries behind them, freed when the library unloads (a record still alive then makes a
// new one).
void releaseMenuRegistry();
void releaseWidgetRegistry();
} // namespace dispatch
} // namespace hdi::core
