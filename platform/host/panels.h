// The stand-in host's floating panels and the user who works them.
//
// A panel stays up while the host runs, so the user acts on its widgets outside any modal run: a
// test calls click or pick as the user would, on the main thread, and the event reaches the
// framework at once. As on screen, the user reaches only an enabled widget of a shown panel whose
// centre lies inside the panel, and no panel while a modal dialog runs; anything else is refused
// and noted in the panels' record.
#pragma once

#include "platform/core/suites.h"
#include "platform/host/widget_store.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin
{
class Dialogs;

struct PanelState
{
    standin_api::UIHandle handle = 0;
    standin_api::UIPanelSpec spec;
    bool shown = false;
    bool destroyed = false;
    std::vector<WidgetState> widgets; // in the order added
    // The first widget whose text is `text`, or null.
    const WidgetState* widget(const std::string& text) const;
    // The first widget of that kind, or null.
    const WidgetState* firstOfKind(const std::string& kind) const;
    const WidgetState* focused() const;
    // The six icon ids, first set then second.
    std::vector<int32_t> iconIds() const;
    std::string describe(const std::string& indent) const;
};

class Panels
{
public:
    Panels(WidgetStore& widgets, const Dialogs& dialogs);
    ~Panels();
    Panels(const Panels&) = delete;
    Panels& operator=(const Panels&) = delete;

    // ---- what tests use ---------------------------------------------------------------------------
    // The current state of the last panel made with this title; nothing when there is none.
    std::optional<PanelState> find(const std::string& title) const;
    std::vector<PanelState> all() const;
    // The user clicks the panel's widget with that text: it takes the keyboard focus, then the
    // click is reported. False when the user cannot reach it.
    bool click(const std::string& panelTitle, const std::string& widgetText);
    // The user picks the entry with that text from the first popup of the panel that holds one.
    bool pick(const std::string& panelTitle, const std::string& entryText);
    // The user picks entry `index` of the panel's popup number `popup` (0 = the first popup).
    bool pickAt(const std::string& panelTitle, int32_t index, std::size_t popup = 0);
    // Tests only: moves every widget of the panel by (dx, dy), as the plug-in's own layout might,
    // without telling the plug-in. False when there is no such live panel.
    bool moveWidgets(const std::string& panelTitle, double dx, double dy);
    // What the user did to panels and which events went out, in order.
    const std::vector<std::string>& log() const { return log_; }
    // Lines about the panel action going on now; dropped when none is.
    void note(const std::string& line);
    bool acting() const { return acting_; }
    std::string dump() const;

    // ---- what the host's UI suite forwards --------------------------------------------------------
    standin_api::UIHandle newPanel(const standin_api::UIPanelSpec& spec);
    bool isPanel(standin_api::UIHandle handle) const;
    bool addWidget(standin_api::UIHandle panel, standin_api::UIHandle widget);
    bool show(standin_api::UIHandle panel, bool shown);
    bool shown(standin_api::UIHandle panel);
    void destroy(standin_api::UIHandle panel);

private:
    struct Panel;
    Panel* live(standin_api::UIHandle handle);
    Panel* byTitle(const std::string& title);
    PanelState snapshot(const Panel& p) const;
    // Why the user cannot reach the widget of the panel; empty when they can.
    std::string unreachable(const Panel& p, const WidgetState* w) const;
    bool act(const std::string& what, const std::string& panelTitle,
             const std::function<const WidgetState*(const Panel&)>& target,
             const std::function<bool(const WidgetState&)>& action);

    WidgetStore& widgets_;
    const Dialogs& dialogs_;
    std::map<standin_api::UIHandle, std::unique_ptr<Panel>> panels_;
    std::vector<std::string> log_;
    bool acting_ = false;
};
} // namespace standin
