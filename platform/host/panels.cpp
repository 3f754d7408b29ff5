/*
 * Tracks the panels the framework creates and lets tests act on their widgets as the user would.
 * Panels are kept by handle and are only marked destroyed, never erased, so they still appear in
 * snapshots and dumps. Widget records live in the WidgetStore and are copied into PanelState on
 * request. click, pick and pickAt all go through act. act finds the panel by title, picks a
 * widget, checks it with unreachable, and logs the attempt. It then runs the action with acting_
 * set, so note records what happens meanwhile.
 */
#include "platform/host/panels.h"

#include "platform/host/dialogs.h"
#include "platform/host/host_text.h"

#include <sstream>
#include <utility>

namespace standin
{
using standin_api::UIHandle;

// widgets holds WidgetStore handles in the order addWidget accepted them. Once destroyed is set,
// live ignores the panel.
struct Panels::Panel
{
    UIHandle handle = 0;
    standin_api::UIPanelSpec spec;
    std::vector<UIHandle> widgets;
    bool shown = false;
    bool destroyed = false;
};

// ---- records --------------------------------------------------------------------------------------

const WidgetState* PanelState::widget(const std::string& text) const
{
    for (const auto& w : widgets)
    {
        if (w.text == text)
        {
            return &w;
        }
    }
    return nullptr;
}

const WidgetState* PanelState::firstOfKind(const std::string& kind) const
{
    for (const auto& w : widgets)
    {
        if (w.kind == kind)
        {
            return &w;
        }
    }
    return nullptr;
}

const WidgetState* PanelState::focused() const
{
    for (const auto& w : widgets)
    {
        if (w.focused)
        {
            return &w;
        }
    }
    return nullptr;
}

std::vector<int32_t> PanelState::iconIds() const
{
    std::vector<int32_t> out(spec.firstIcons.begin(), spec.firstIcons.end());
    out.insert(out.end(), spec.secondIcons.begin(), spec.secondIcons.end());
    return out;
}

std::string PanelState::describe(const std::string& indent) const
{
    std::ostringstream out;
    out << indent << "panel " << quoted(spec.title) << " " << spec.width << "x" << spec.height << " options "
        << spec.options << " icons";
    for (int32_t id : iconIds())
    {
        out << " " << id;
    }
    // Destroyed wins over shown, and destroy also clears shown, so each panel prints exactly one
    // of the three words.
    out << (destroyed ? " DESTROYED" : (shown ? " SHOWN" : " hidden")) << "\n";
    for (std::size_t i = 0; i < widgets.size(); ++i)
    {
        out << indent << "  #" << i << " " << widgets[i].describe() << "\n";
    }
    return out.str();
}

// ---- the host's side ------------------------------------------------------------------------------

Panels::Panels(WidgetStore& widgets, const Dialogs& dialogs) : widgets_(widgets), dialogs_(dialogs) {}
Panels::~Panels() = default;

Panels::Panel* Panels::live(UIHandle handle)
{
    auto it = panels_.find(handle);
    // A destroyed panel counts as absent here, so show, addWidget and destroy do nothing to it.
    // isPanel still reports it.
    return it == panels_.end() || it->second->destroyed ? nullptr : it->second.get();
}

Panels::Panel* Panels::byTitle(const std::string& title)
{
    // Walks from the highest handle down, so among panels sharing a title the highest handle wins.
    // Destroyed panels are returned too; act refuses them later.
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it)
    {
        if (it->second->spec.title == title)
        {
            return it->second.get();
        }
    }
    return nullptr;
}

PanelState Panels::snapshot(const Panel& p) const
{
    PanelState s;
    s.handle = p.handle;
    s.spec = p.spec;
    s.shown = p.shown;
    s.destroyed = p.destroyed;
    for (UIHandle h : p.widgets)
    {
        s.widgets.push_back(widgets_.snapshot(h));
    }
    return s;
}

std::optional<PanelState> Panels::find(const std::string& title) const
{
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it)
    {
        if (it->second->spec.title == title)
        {
            return snapshot(*it->second);
        }
    }
    return std::nullopt;
}

std::vector<PanelState> Panels::all() const
{
    std::vector<PanelState> out;
    for (const auto& [handle, p] : panels_)
    {
        out.push_back(snapshot(*p));
    }
    return out;
}

void Panels::note(const std::string& line)
{
    // Lines passed in while no action runs are dropped.
    if (acting_)
    {
        log_.push_back(line);
    }
}

std::string Panels::dump() const
{
    std::ostringstream out;
    out << "panels:\n";
    for (const auto& [handle, p] : panels_)
    {
        out << snapshot(*p).describe("  ");
    }
    out << "panel actions:\n";
    for (const auto& line : log_)
    {
        out << "  " << line << "\n";
    }
    return out.str();
}

UIHandle Panels::newPanel(const standin_api::UIPanelSpec& spec)
{
    auto p = std::make_unique<Panel>();
    p->handle = newUIHandle();
    p->spec = spec;
    UIHandle h = p->handle;
    panels_.emplace(h, std::move(p));
    return h;
}

bool Panels::isPanel(UIHandle handle) const
{
    return panels_.count(handle) != 0;
}

bool Panels::addWidget(UIHandle handle, UIHandle widget)
{
    Panel* p = live(handle);
    // The store must accept the placement first. A widget it refuses is never listed and never
    // shows in the panel's snapshot.
    if (p == nullptr || !widgets_.place(widget, handle))
    {
        return false;
    }
    p->widgets.push_back(widget);
    return true;
}

bool Panels::show(UIHandle handle, bool shown)
{
    Panel* p = live(handle);
    if (p == nullptr)
    {
        return false;
    }
    p->shown = shown;
    return true;
}

bool Panels::shown(UIHandle handle)
{
    Panel* p = live(handle);
    return p != nullptr && p->shown;
}

void Panels::destroy(UIHandle handle)
{
    Panel* p = live(handle);
    if (p == nullptr)
    {
        return;
    }
    // The record stays for dumps and snapshots; only the store is told that the window closed.
    p->destroyed = true;
    p->shown = false;
    widgets_.windowClosed(handle);
}

// ---- the user -------------------------------------------------------------------------------------

std::string Panels::unreachable(const Panel& p, const WidgetState* w) const
{
    // The checks run in this order. A hidden panel is reported as hidden even when the widget is
    // also missing or disabled.
    if (p.destroyed)
    {
        return "the panel is destroyed";
    }
    if (!p.shown)
    {
        return "the panel is hidden";
    }
    if (dialogs_.anyRunning())
    {
        return "a modal dialog is up";
    }
    if (w == nullptr)
    {
        return "no such widget";
    }
    const double cx = w->frame.x + w->frame.width / 2.0;
    const double cy = w->frame.y + w->frame.height / 2.0;
    // Only the centre must lie inside the panel, edges included. In a 200-wide panel, a widget at
    // x 190 with width 30 has its centre at 205 and is refused. One at x 180 with width 40 has its
    // centre at 200 and is reached.
    if (cx < 0.0 || cy < 0.0 || cx > p.spec.width || cy > p.spec.height)
    {
        return "out of view at " + frameText(w->frame);
    }
    if (!w->enabled)
    {
        return "disabled";
    }
    return std::string();
}

bool Panels::act(const std::string& what, const std::string& panelTitle,
                 const std::function<const WidgetState*(const Panel&)>& target,
                 const std::function<bool(const WidgetState&)>& action)
{
    Panel* p = byTitle(panelTitle);
    // The attempt is logged before any check, so a refused action still leaves its line, followed
    // by the reason.
    log_.push_back(what + " in panel " + quoted(panelTitle));
    if (p == nullptr)
    {
        log_.push_back("  refused: no such panel");
        return false;
    }
    const WidgetState* w = target(*p);
    const std::string why = unreachable(*p, w);
    if (!why.empty())
    {
        log_.push_back("  refused: " + why);
        return false;
    }
    // The record may move while callbacks run: keep what the action needs.
    const WidgetState widget = *w;
    // Saving and restoring the flag keeps an outer action marked as acting when its callbacks
    // start another action.
    const bool wasActing = acting_;
    acting_ = true;
    const bool done = action(widget);
    acting_ = wasActing;
    return done;
}

bool Panels::click(const std::string& panelTitle, const std::string& widgetText)
{
    return act(
        "click " + quoted(widgetText), panelTitle,
        [&](const Panel& p) -> const WidgetState*
        {
            for (UIHandle h : p.widgets)
            {
                const WidgetState* w = widgets_.find(h);
                if (w != nullptr && w->text == widgetText)
                {
                    return w;
                }
            }
            return nullptr;
        },
        [&](const WidgetState& w)
        {
            // A click gives a control the keyboard focus before its action runs.
            widgets_.focus(w.handle);
            widgets_.click(w.handle);
            return true;
        });
}

bool Panels::pick(const std::string& panelTitle, const std::string& entryText)
{
    // The target lambda sets index and the action reads it. act always runs the target first, and
    // runs the action only when a reachable widget was found.
    int32_t index = -1;
    return act(
        "pick " + quoted(entryText), panelTitle,
        [&](const Panel& p) -> const WidgetState*
        {
            for (UIHandle h : p.widgets)
            {
                const WidgetState* w = widgets_.find(h);
                // Only popup menus are searched, in the panel's widget order. The first popup
                // listing the text wins, even if a later popup lists it too.
                if (w == nullptr || w->kind != standin_api::kWidgetPopupMenu)
                {
                    continue;
                }
                for (std::size_t i = 0; i < w->entries.size(); ++i)
                {
                    if (w->entries[i].text == entryText)
                    {
                        index = static_cast<int32_t>(i);
                        return w;
                    }
                }
            }
            return nullptr;
        },
        [&](const WidgetState& w)
        {
            widgets_.focus(w.handle);
            return widgets_.pick(w.handle, index);
        });
}

bool Panels::moveWidgets(const std::string& panelTitle, double dx, double dy)
{
    Panel* p = byTitle(panelTitle);
    // Unlike act, this ignores hidden panels and a running modal dialog. It writes its log line
    // whether or not an action is running.
    if (p == nullptr || p->destroyed)
    {
        return false;
    }
    for (UIHandle h : p->widgets)
    {
        standin_api::UIFrame frame;
        // A widget whose frame the store cannot give stays where it is.
        if (widgets_.frame(h, frame))
        {
            frame.x += dx;
            frame.y += dy;
            widgets_.setFrame(h, frame);
        }
    }
    std::ostringstream line;
    line << "widgets of " << quoted(panelTitle) << " moved by (" << dx << "," << dy << ")";
    log_.push_back(line.str());
    return true;
}

bool Panels::pickAt(const std::string& panelTitle, int32_t index, std::size_t popup)
{
    return act(
        "pick entry #" + std::to_string(index) + " of popup #" + std::to_string(popup), panelTitle,
        [&](const Panel& p) -> const WidgetState*
        {
            std::size_t seen = 0;
            for (UIHandle h : p.widgets)
            {
                const WidgetState* w = widgets_.find(h);
                // seen counts popup menus only, since the increment is reached only after the kind
                // test. Popup 1 is the second popup menu even when buttons sit between the two.
                if (w != nullptr && w->kind == standin_api::kWidgetPopupMenu && seen++ == popup)
                {
                    return w;
                }
            }
            return nullptr;
        },
        [&](const WidgetState& w)
        {
            widgets_.focus(w.handle);
            // index goes to the store as given, and the store's pick result is the call's result.
            return widgets_.pick(w.handle, index);
        });
}
} // namespace standin
