// Every widget the host has made, whatever window holds it: its kind, frame, text and state, the
// window it was placed in and which widget of each window has the keyboard focus. The user's own
// actions on a widget (a click, a key into the focused field, the end of editing) are carried out
// here and sent to the plug-ins as messages, on the main thread.
#pragma once

#include "platform/core/suites.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace standin
{
struct WidgetState
{
    standin_api::UIHandle handle = 0;
    std::string kind;
    standin_api::UIFrame frame;
    std::string text;
    std::string toolTip;
    int32_t state = 0;
    bool enabled = true;
    bool focused = false;
    std::map<std::string, int32_t> attributes;
    std::vector<standin_api::UIListEntry> entries; // a popup's, in order
    int32_t selected = -1;                         // a popup's selected entry, -1 for none
    std::string describe() const;
};

class WidgetStore
{
public:
    using UIHandle = standin_api::UIHandle;

    WidgetStore();
    ~WidgetStore();
    WidgetStore(const WidgetStore&) = delete;
    WidgetStore& operator=(const WidgetStore&) = delete;

    // ---- what the host's UI suite forwards ---------------------------------------------------------
    // How the user's actions on widgets reach the plug-ins; set by the host.
    void setDelivery(std::function<void(UIHandle, standin_api::UIEvent)> deliver)
    {
        deliver_ = std::move(deliver);
    }
    UIHandle create(const std::string& kind, const standin_api::UIFrame& frame, const std::string& text);
    // Deletes a widget that no window holds; a placed widget lives as long as the host.
    void release(UIHandle widget);
    std::string text(UIHandle widget);
    bool setText(UIHandle widget, const std::string& text);
    bool frame(UIHandle widget, standin_api::UIFrame& out);
    bool setFrame(UIHandle widget, const standin_api::UIFrame& frame);
    bool setEnabled(UIHandle widget, bool enabled);
    bool enabled(UIHandle widget);
    // Only an enabled widget in an open window can take its window's focus; taking it ends the
    // editing of the field that had it.
    bool focus(UIHandle widget);
    bool unfocus(UIHandle widget);
    bool setToolTip(UIHandle widget, const std::string& tip);
    int32_t state(UIHandle widget);
    bool setState(UIHandle widget, int32_t state);
    bool setAttribute(UIHandle widget, const std::string& name, int32_t value);
    std::string lastKeyText(UIHandle widget);
    bool setEntries(UIHandle popup, const std::vector<standin_api::UIListEntry>& entries);
    int32_t selectedIndex(UIHandle popup);
    bool setSelectedIndex(UIHandle popup, int32_t index);

    // ---- what the host's windows use ---------------------------------------------------------------
    // Puts the widget into the window; false for an unknown widget or one already placed.
    bool place(UIHandle widget, UIHandle window);
    // The window is gone: its widgets can no longer take the focus.
    void windowClosed(UIHandle window);
    // The live widget's record, or null.
    const WidgetState* find(UIHandle widget) const;
    // The window that holds the widget; 0 for none.
    UIHandle windowOf(UIHandle widget) const;
    // The widget as it stands, with its focus; a default record for an unknown handle.
    WidgetState snapshot(UIHandle widget) const;
    // Lines about what the user did and which events went out (a dialog's record while one runs).
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    // ---- the user's actions ------------------------------------------------------------------------
    // A click: a field takes the focus, a check box flips its state and reports the click, any other
    // widget reports the click; a disabled widget ignores it.
    void click(UIHandle widget);
    // One key press (or a paste) into the window's focused field.
    void typeKey(UIHandle window, const std::string& keyText, bool pasted);
    // Editing of the window's focused field ends (reported when it changed).
    void endEditing(UIHandle window);
    // The user picks entry `index` of an enabled popup: the selection changes, then the change is
    // reported. False (and nothing changes) for a disabled popup or entry, or an index outside.
    bool pick(UIHandle popup, int32_t index);
    // Reports the event to the framework.
    void fire(UIHandle widget, standin_api::UIEvent event);

private:
    struct Widget;
    Widget* live(UIHandle handle);
    bool isOpen(UIHandle window) const;
    void log(const std::string& line);

    std::function<void(UIHandle, standin_api::UIEvent)> deliver_;
    std::map<UIHandle, std::unique_ptr<Widget>> widgets_;
    std::map<UIHandle, UIHandle> focus_; // window -> its focused widget
    std::set<UIHandle> closed_;
    std::function<void(const std::string&)> log_;
};

// Handles for dialogs, panels and widgets: never reused in a process, so a handle left over from an
// earlier host names nothing here.
standin_api::UIHandle newUIHandle();
} // namespace standin
