/*
 * Stands in for the host's modal dialogs. It keeps each dialog's title, size and widget handles,
 * keyed by handle, and plays user actions against a dialog while it runs modally. runModal records
 * a Showing with snapshots at opening and closing. It takes its actions from a script for that
 * title, else from the responder, else from the shared queue, and performs one per step through
 * the widget store. The run stops when the dialog is ended or destroyed, when actions run out, or
 * at the step bound. Notes always go to the innermost running showing.
 */
#include "platform/host/dialogs.h"

#include "platform/host/host_text.h"

#include <sstream>
#include <utility>

namespace standin
{
using standin_api::UIFrame;
using standin_api::UIHandle;

namespace
{
// Caps one modal run, so actions or callbacks that never end the dialog cannot keep runModal
// looping; reaching it marks the showing unattended.
constexpr std::size_t kMaxStepsPerRun = 10000;
} // namespace

struct Dialogs::Dialog
{
    // destroyed keeps the record in the map but hides it from dialog(); running and endRequested
    // belong to runModal's loop.
    UIHandle handle = 0;
    std::string title;
    double width = 0.0;
    double height = 0.0;
    // Handles in the order they were added, the order clickAt indexes and describe numbers.
    std::vector<UIHandle> widgets;
    bool destroyed = false;
    bool running = false;
    bool endRequested = false;
};

// ---- records --------------------------------------------------------------------------------------

const WidgetState* DialogState::widget(const std::string& text) const
{
    // The first widget with exactly this text, so of two widgets sharing a text the earlier one
    // always wins.
    for (const auto& w : widgets)
    {
        if (w.text == text)
        {
            return &w;
        }
    }
    return nullptr;
}

const WidgetState* DialogState::focused() const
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

std::string DialogState::describe(const std::string& indent) const
{
    std::ostringstream out;
    out << indent << "dialog " << quoted(title) << " " << width << "x" << height
        << (destroyed ? " DESTROYED" : "") << "\n";
    for (std::size_t i = 0; i < widgets.size(); ++i)
    {
        // Numbered from 0 in record order, the same index a clickAt action uses.
        out << indent << "  #" << i << " " << widgets[i].describe() << "\n";
    }
    return out.str();
}

std::string Showing::describe() const
{
    std::ostringstream out;
    out << "showing of " << quoted(title) << " at " << frameText(frame) << (unattended ? " UNATTENDED" : "")
        << "\n";
    out << "    as opened:\n" << opened.describe("      ");
    out << "    what happened:\n";
    for (const auto& line : log)
    {
        out << "      " << line << "\n";
    }
    out << "    as closed:\n" << closed.describe("      ");
    return out.str();
}

// ---- the host's side ------------------------------------------------------------------------------

Dialogs::Dialogs(WidgetStore& widgets) : widgets_(widgets) {}
Dialogs::~Dialogs() = default;

void Dialogs::queue(const std::vector<UserAction>& actions)
{
    // Shared by every showing that finds no actions of its own; what one run leaves here is read
    // by the next.
    queue_.insert(queue_.end(), actions.begin(), actions.end());
}

void Dialogs::scriptFor(const std::string& title, const std::vector<UserAction>& actions)
{
    // Each call adds the actions for one showing; ownActions uses them up one per showing, in the
    // order given.
    scripts_[title].push_back(actions);
}

void Dialogs::noteAlert(const std::string& message)
{
    note("alert " + quoted(message));
}

void Dialogs::note(const std::string& line)
{
    // Dropped when no dialog is running; with nested runs it goes to the newest one.
    if (!running_.empty())
    {
        showings_[running_.back()].log.push_back(line);
    }
}

std::vector<std::string> Dialogs::unattended() const
{
    std::vector<std::string> out;
    for (const auto& s : showings_)
    {
        if (s.unattended)
        {
            out.push_back(s.title);
        }
    }
    return out;
}

std::optional<DialogState> Dialogs::find(const std::string& title) const
{
    // Searches from the last handle backward, so among dialogs sharing a title the one with the
    // greatest handle wins; destroyed dialogs are found too.
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it)
    {
        if (it->second->title == title)
        {
            return snapshot(*it->second);
        }
    }
    return std::nullopt;
}

bool Dialogs::isRunning(const std::string& title) const
{
    for (const auto& [handle, d] : dialogs_)
    {
        if (d->title == title && d->running)
        {
            return true;
        }
    }
    return false;
}

std::string Dialogs::dump() const
{
    std::ostringstream out;
    out << "dialogs:\n";
    for (const auto& [handle, d] : dialogs_)
    {
        out << snapshot(*d).describe("  ");
    }
    out << "dialog showings:\n";
    for (const auto& s : showings_)
    {
        out << "  " << s.describe();
    }
    out << "user actions not taken: " << queue_.size() << "\n";
    for (const auto& a : queue_)
    {
        out << "  " << a.describe() << "\n";
    }
    out << "modifier keys held: " << modifiers_ << "\n";
    return out.str();
}

Dialogs::Dialog* Dialogs::dialog(UIHandle handle)
{
    auto it = dialogs_.find(handle);
    // Null for an unknown or destroyed handle, so every later call on a destroyed dialog does
    // nothing or returns false.
    return it == dialogs_.end() || it->second->destroyed ? nullptr : it->second.get();
}

DialogState Dialogs::snapshot(const Dialog& d) const
{
    DialogState s;
    s.handle = d.handle;
    s.title = d.title;
    s.width = d.width;
    s.height = d.height;
    s.destroyed = d.destroyed;
    for (UIHandle h : d.widgets)
    {
        // Widget states copied from the store as they are now, not kept live.
        s.widgets.push_back(widgets_.snapshot(h));
    }
    return s;
}

UIHandle Dialogs::newDialog(const std::string& title, double width, double height)
{
    auto d = std::make_unique<Dialog>();
    d->handle = newUIHandle();
    d->title = title;
    d->width = width;
    d->height = height;
    UIHandle h = d->handle;
    // Owned through a unique_ptr in the map, so the Dialog stays where it is while more records
    // are added.
    dialogs_.emplace(h, std::move(d));
    return h;
}

bool Dialogs::setDialogSize(UIHandle handle, double width, double height)
{
    Dialog* d = dialog(handle);
    if (d == nullptr)
    {
        return false;
    }
    d->width = width;
    d->height = height;
    return true;
}

bool Dialogs::addWidget(UIHandle handle, UIHandle widget)
{
    Dialog* d = dialog(handle);
    // The store must accept the placement first; otherwise the dialog's widget list is left as it
    // was.
    if (d == nullptr || !widgets_.place(widget, handle))
    {
        return false;
    }
    d->widgets.push_back(widget);
    return true;
}

void Dialogs::runModal(UIHandle handle)
{
    Dialog* d = dialog(handle);
    // A second runModal on a dialog that is already running is ignored.
    if (d == nullptr || d->running)
    {
        return;
    }
    Showing showing;
    showing.title = d->title;
    // Centred on the screen: a 400-wide dialog on a 1000-wide screen starts at x 300.
    showing.frame =
        UIFrame{(screenWidth - d->width) / 2.0, (screenHeight - d->height) / 2.0, d->width, d->height};
    showing.opened = snapshot(*d);
    showings_.push_back(std::move(showing));
    // Held as an index, not a reference, because nested runs started from callbacks push more
    // showings onto the same list.
    const std::size_t index = showings_.size() - 1;
    running_.push_back(index);

    std::deque<UserAction> own;
    // The shared queue is used in place, so the actions it has left carry over to later showings.
    std::deque<UserAction>& actions = ownActions(*d, showings_[index].opened, own) ? own : queue_;

    d->running = true;
    d->endRequested = false;
    // The dialog record lives as long as the host, so d stays valid through callbacks.
    for (std::size_t step = 0; step < kMaxStepsPerRun && !d->endRequested && !d->destroyed; ++step)
    {
        // Idle work comes before each action and may end the dialog itself; that is checked before
        // an action is taken.
        if (idleWork_)
        {
            idleWork_();
            if (d->endRequested || d->destroyed)
            {
                break;
            }
        }
        if (actions.empty())
        {
            showings_[index].unattended = true;
            note("no user action left with the dialog still up: dismissed by the host");
            break;
        }
        UserAction action = std::move(actions.front());
        actions.pop_front();
        note(action.describe());
        perform(*d, action);
    }
    // Reached only when the step bound ran out, since each other way out of the loop sets one of
    // these flags.
    if (!d->endRequested && !d->destroyed && !showings_[index].unattended)
    {
        showings_[index].unattended = true;
        note("too many steps: dismissed by the host");
    }
    // Only the dialog's own leftovers are logged; leftovers in the shared queue are kept for
    // later.
    for (const auto& a : own)
    {
        note("not taken: " + a.describe());
    }
    d->running = false;
    d->endRequested = false;
    showings_[index].closed = snapshot(*d);
    // Matches the push above, so nested runs unwind newest first.
    running_.pop_back();
}

bool Dialogs::ownActions(const Dialog& d, const DialogState& opened, std::deque<UserAction>& own)
{
    // An empty script still counts as the dialog's own, so the dialog is dismissed at once instead
    // of reading the shared queue.
    if (auto it = scripts_.find(d.title); it != scripts_.end() && !it->second.empty())
    {
        own.assign(it->second.front().begin(), it->second.front().end());
        it->second.pop_front();
        return true;
    }
    if (responder_)
    {
        // The responder sees the dialog as opened; an empty answer falls through to the shared
        // queue.
        const std::vector<UserAction> answer = responder_(opened);
        own.assign(answer.begin(), answer.end());
    }
    return !own.empty();
}

void Dialogs::endModal(UIHandle handle)
{
    Dialog* d = dialog(handle);
    // Ignored, with no note, when the dialog is not running.
    if (d != nullptr && d->running)
    {
        d->endRequested = true;
        note("dismissed");
    }
}

void Dialogs::destroyDialog(UIHandle handle)
{
    Dialog* d = dialog(handle);
    if (d == nullptr)
    {
        return;
    }
    // Ends a run in progress as well, then lets the store know the window closed.
    if (d->running)
    {
        d->endRequested = true;
        note("destroyed while shown");
    }
    d->destroyed = true;
    widgets_.windowClosed(handle);
}

// ---- the scripted user ----------------------------------------------------------------------------

const WidgetState* Dialogs::widgetWithAttribute(const Dialog& d, const char* kind, const char* attribute,
                                                int32_t value) const
{
    // The first widget whose kind matches and whose attribute equals value; handles the store no
    // longer knows are skipped.
    for (UIHandle h : d.widgets)
    {
        const WidgetState* w = widgets_.find(h);
        if (w != nullptr && w->kind == kind)
        {
            auto it = w->attributes.find(attribute);
            if (it != w->attributes.end() && it->second == value)
            {
                return w;
            }
        }
    }
    return nullptr;
}

const WidgetState* Dialogs::widgetWithText(const Dialog& d, const std::string& text) const
{
    for (UIHandle h : d.widgets)
    {
        const WidgetState* w = widgets_.find(h);
        if (w != nullptr && w->text == text)
        {
            return w;
        }
    }
    return nullptr;
}

void Dialogs::click(const WidgetState* w)
{
    // A missing widget is only noted; the script goes on with its next action.
    if (w == nullptr)
    {
        note("  no such widget");
        return;
    }
    widgets_.click(w->handle);
}

void Dialogs::press(const WidgetState* b, const char* missing)
{
    // A disabled button counts as missing; an enabled one gets a click event fired straight at it
    // rather than a store click.
    if (b == nullptr || !b->enabled)
    {
        note(missing);
        return;
    }
    widgets_.fire(b->handle, standin_api::UIEvent::click);
}

void Dialogs::focusOn(const WidgetState* w)
{
    if (w == nullptr)
    {
        note("  no such widget");
        return;
    }
    // The store may refuse the focus; that is noted, not treated as a failure.
    if (!widgets_.focus(w->handle))
    {
        note("  ignored: cannot take the focus");
    }
}

void Dialogs::perform(Dialog& d, const UserAction& action)
{
    switch (action.kind)
    {
    case UserAction::Kind::key:
        widgets_.typeKey(d.handle, action.text, false);
        break;
    case UserAction::Kind::paste:
        widgets_.typeKey(d.handle, action.text, true);
        break;
    case UserAction::Kind::click:
        click(widgetWithText(d, action.text));
        break;
    case UserAction::Kind::clickAt:
        // An index past the widget list counts as no such widget.
        click(action.index < d.widgets.size() ? widgets_.find(d.widgets[action.index]) : nullptr);
        break;
    case UserAction::Kind::clickImage:
        if (const WidgetState* w = widgetWithAttribute(d, standin_api::kWidgetImageLabel,
                                                       standin_api::kAttrImage, action.picture);
            w != nullptr)
        {
            widgets_.click(w->handle);
        }
        else
        {
            note("  no such picture");
        }
        break;
    case UserAction::Kind::focusOn:
        focusOn(widgetWithText(d, action.text));
        break;
    case UserAction::Kind::pressReturn:
        // Editing is ended before the default button is pressed.
        widgets_.endEditing(d.handle);
        press(widgetWithAttribute(d, standin_api::kWidgetButton, standin_api::kAttrButtonType,
                                  standin_api::kButtonTypeDefault),
              "  no enabled default button");
        break;
    case UserAction::Kind::pressCancel:
        press(widgetWithAttribute(d, standin_api::kWidgetButton, standin_api::kAttrButtonType,
                                  standin_api::kButtonTypeCancel),
              "  no enabled cancel button");
        break;
    case UserAction::Kind::hold:
        // Replaces the held keys rather than adding to them; later actions see these until the
        // next hold.
        modifiers_ = action.modifiers;
        break;
    case UserAction::Kind::endEditing:
        widgets_.endEditing(d.handle);
        break;
    case UserAction::Kind::run:
        if (action.code)
        {
            // Runs arbitrary code against these dialogs, which may queue actions, end or destroy
            // dialogs, or start a nested run.
            action.code(*this);
        }
        break;
    }
}
} // namespace standin
