// The host's side of "Stand-in UI Suite": the widget store and the windows that hold widgets (modal
// dialogs and floating panels), behind the one interface the framework acquires.
#pragma once

#include "platform/core/suites.h"
#include "platform/host/dialogs.h"
#include "platform/host/panels.h"
#include "platform/host/widget_store.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace standin
{
// Forwards each call the framework makes to one of three members: widget calls go to the widget
// store, dialog calls to Dialogs and panel calls to Panels. The only choice is in addWidget and
// modifierKeys; a picture is the one thing kept here.
class UserInterface final : public standin_api::UISuite
{
public:
    // Routes each line the widget store logs to the running dialog's record when any dialog runs,
    // otherwise to the panels' record.
    UserInterface();
    ~UserInterface();
    // Copying is refused because the constructor's log lambda captures this, and a copy would keep
    // sending its lines to the original's dialogs and panels.
    UserInterface(const UserInterface&) = delete;
    UserInterface& operator=(const UserInterface&) = delete;

    // ---- what tests use ---------------------------------------------------------------------------
    WidgetStore& widgets() { return widgets_; }
    Dialogs& dialogs() { return dialogs_; }
    Panels& panels() { return panels_; }
    // The plug-in's pictures the host knows, by id.
    struct Picture
    {
        std::string format;
        std::string bytes;
    };
    const std::map<int32_t, Picture>& pictures() const { return pictures_; }
    // Writes the dialogs' dump, then the panels' dump, then one line listing each picture's id,
    // format and byte count in ascending id order.
    std::string dump() const;

    // ---- what the framework calls -----------------------------------------------------------------
    standin_api::UIHandle newDialog(const std::string& title, double width, double height) override
    {
        return dialogs_.newDialog(title, width, height);
    }
    bool setDialogSize(standin_api::UIHandle dialog, double width, double height) override
    {
        return dialogs_.setDialogSize(dialog, width, height);
    }
    bool addWidget(standin_api::UIHandle window, standin_api::UIHandle widget) override
    {
        // Panels is asked first; any handle it does not claim, including an unknown one, goes to
        // Dialogs, which then decides whether to accept it.
        return panels_.isPanel(window) ? panels_.addWidget(window, widget)
                                       : dialogs_.addWidget(window, widget);
    }
    void runModal(standin_api::UIHandle dialog) override { dialogs_.runModal(dialog); }
    void endModal(standin_api::UIHandle dialog) override { dialogs_.endModal(dialog); }
    void destroyDialog(standin_api::UIHandle dialog) override { dialogs_.destroyDialog(dialog); }
    standin_api::UIHandle newPanel(const standin_api::UIPanelSpec& spec) override
    {
        return panels_.newPanel(spec);
    }
    bool showPanel(standin_api::UIHandle panel, bool shown) override { return panels_.show(panel, shown); }
    bool panelShown(standin_api::UIHandle panel) override { return panels_.shown(panel); }
    void destroyPanel(standin_api::UIHandle panel) override { panels_.destroy(panel); }
    standin_api::UIHandle newWidget(const std::string& kind, const standin_api::UIFrame& frame,
                                    const std::string& text) override
    {
        return widgets_.create(kind, frame, text);
    }
    void releaseWidget(standin_api::UIHandle widget) override { widgets_.release(widget); }
    std::string text(standin_api::UIHandle widget) override { return widgets_.text(widget); }
    bool setText(standin_api::UIHandle widget, const std::string& text) override
    {
        return widgets_.setText(widget, text);
    }
    bool frame(standin_api::UIHandle widget, standin_api::UIFrame& out) override
    {
        return widgets_.frame(widget, out);
    }
    bool setFrame(standin_api::UIHandle widget, const standin_api::UIFrame& frame) override
    {
        return widgets_.setFrame(widget, frame);
    }
    bool setEnabled(standin_api::UIHandle widget, bool enabled) override
    {
        return widgets_.setEnabled(widget, enabled);
    }
    bool enabled(standin_api::UIHandle widget) override { return widgets_.enabled(widget); }
    bool focus(standin_api::UIHandle widget) override { return widgets_.focus(widget); }
    bool unfocus(standin_api::UIHandle widget) override { return widgets_.unfocus(widget); }
    bool setToolTip(standin_api::UIHandle widget, const std::string& tip) override
    {
        return widgets_.setToolTip(widget, tip);
    }
    int32_t state(standin_api::UIHandle widget) override { return widgets_.state(widget); }
    bool setState(standin_api::UIHandle widget, int32_t state) override
    {
        return widgets_.setState(widget, state);
    }
    bool setAttribute(standin_api::UIHandle widget, const std::string& name, int32_t value) override
    {
        return widgets_.setAttribute(widget, name, value);
    }
    std::string lastKeyText(standin_api::UIHandle widget) override { return widgets_.lastKeyText(widget); }
    bool setEntries(standin_api::UIHandle popup,
                    const std::vector<standin_api::UIListEntry>& entries) override
    {
        return widgets_.setEntries(popup, entries);
    }
    int32_t selectedIndex(standin_api::UIHandle popup) override { return widgets_.selectedIndex(popup); }
    bool setSelectedIndex(standin_api::UIHandle popup, int32_t index) override
    {
        return widgets_.setSelectedIndex(popup, index);
    }
    // Held modifier keys come from Dialogs, not from the widget store.
    int32_t modifierKeys() override { return dialogs_.heldModifiers(); }
    // Refuses empty bytes with false; otherwise stores the picture under id, replacing any picture
    // already held there.
    bool addPicture(int32_t id, const std::string& format, const std::string& bytes) override;

private:
    // Declaration order matters because members are built in this order: dialogs_ is constructed
    // with widgets_, and panels_ with both widgets_ and dialogs_, so each must already exist.
    WidgetStore widgets_;
    Dialogs dialogs_;
    Panels panels_;
    // Ordered map, so dump lists pictures by ascending id.
    std::map<int32_t, Picture> pictures_;
};
} // namespace standin
