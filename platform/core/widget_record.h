// Inside the framework only: the record every widget handle shares, and the host's UI suite as the
// widget classes reach it. The plug-in includes widgets.h, panel.h, popup_menu.h and
// widget_group.h instead.
#pragma once

#include "platform/core/callback.h"
#include "platform/core/popup_menu.h"
#include "platform/core/suites.h"

#include <vector>

namespace hdi::core
{
// The host's UI suite; null without a host.
standin_api::UISuite* uiSuite();
// The same, for a call that makes a widget or window whose events the framework routes (the
// host sends them as messages, see dispatch.h).
standin_api::UISuite* uiSuiteWithEvents();

struct WidgetRecord
{
    standin_api::UIHandle id = 0;
    CallbackSlot click;
    CallbackSlot changed;
    CallbackSlot changing;
    // A popup's entries as the plug-in gave them (the host keeps no user data).
    std::vector<ListEntry> entries;

    // Releases the host's widget (which a window holding it keeps).
    ~WidgetRecord();
};
} // namespace hdi::core
