#include "platform/host/dialogs.h"

#include <algorithm>
#include <atomic>
#include <sstream>
#include <utility>

namespace standin
{
using standin_api::UIEvent;
using standin_api::UIFrame;
using standin_api::UIHandle;

namespace
{
// Never reused in a process, so a handle left over from an earlier host names nothing here.
std::atomic<UIHandle> gNextHandle{1};

constexpr std::size_t kMaxStepsPerRun = 10000;

std::string frameText(const UIFrame& f)
{
    std::ostringstream out;
    out << "(" << f.x << "," << f.y << " " << f.width << "x" << f.height << ")";
    return out.str();
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text)
    {
        if (c == '\n')
        {
            out += "\\n";
        }
        else if (c < 0x20 || c == 0x7F)
        {
            static const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

std::size_t previousChar(const std::string& s, std::size_t caret)
{
    if (caret == 0)
    {
        return 0;
    }
    std::size_t i = caret - 1;
    while (i > 0 && isContinuation(static_cast<unsigned char>(s[i])))
    {
        --i;
    }
    return i;
}

std::size_t nextChar(const std::string& s, std::size_t caret)
{
    if (caret >= s.size())
    {
        return s.size();
    }
    std::size_t i = caret + 1;
    while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i])))
    {
        ++i;
    }
    return i;
}

// Function keys live in U+F700..U+F8FF: three bytes, 0xEF 0x9C..0xA3.
bool isFunctionKey(const std::string& key)
{
    return key.size() == 3 && static_cast<unsigned char>(key[0]) == 0xEF &&
           static_cast<unsigned char>(key[1]) >= 0x9C && static_cast<unsigned char>(key[1]) <= 0xA3;
}
} // namespace

struct Dialogs::Widget
{
    WidgetState state;
    UIHandle dialog = 0;
    bool dead = false;
    bool edited = false;
    std::size_t caret = 0;
    std::string lastKey;
};

struct Dialogs::Dialog
{
    UIHandle handle = 0;
    std::string title;
    double width = 0.0;
    double height = 0.0;
    std::vector<UIHandle> widgets;
    UIHandle focused = 0;
    bool destroyed = false;
    bool running = false;
    bool endRequested = false;
};

// ---- actions ------------------------------------------------------------------------------------

std::string UserAction::describe() const
{
    switch (kind)
    {
    case Kind::key:
        return "key " + quoted(text);
    case Kind::paste:
        return "paste " + quoted(text);
    case Kind::click:
        return "click " + quoted(text);
    case Kind::clickAt:
        return "click widget #" + std::to_string(index);
    case Kind::pressReturn:
        return "press Return";
    case Kind::pressCancel:
        return "press Command-period";
    case Kind::hold:
        return "hold modifiers " + std::to_string(modifiers);
    case Kind::endEditing:
        return "press Tab";
    case Kind::run:
        return "run test code";
    }
    return "?";
}

namespace user
{
std::vector<UserAction> type(const std::string& characters)
{
    std::vector<UserAction> out;
    for (std::size_t i = 0; i < characters.size();)
    {
        std::size_t next = nextChar(characters, i);
        out.push_back(key(characters.substr(i, next - i)));
        i = next;
    }
    return out;
}

UserAction key(const std::string& keyText)
{
    UserAction a;
    a.kind = UserAction::Kind::key;
    a.text = keyText;
    return a;
}

UserAction paste(const std::string& text)
{
    UserAction a;
    a.kind = UserAction::Kind::paste;
    a.text = text;
    return a;
}

UserAction click(const std::string& widgetText)
{
    UserAction a;
    a.kind = UserAction::Kind::click;
    a.text = widgetText;
    return a;
}

UserAction clickAt(std::size_t index)
{
    UserAction a;
    a.kind = UserAction::Kind::clickAt;
    a.index = index;
    return a;
}

UserAction pressReturn()
{
    UserAction a;
    a.kind = UserAction::Kind::pressReturn;
    return a;
}

UserAction pressCommandPeriod()
{
    UserAction a;
    a.kind = UserAction::Kind::pressCancel;
    return a;
}

UserAction hold(int32_t modifierKeys)
{
    UserAction a;
    a.kind = UserAction::Kind::hold;
    a.modifiers = modifierKeys;
    return a;
}

UserAction endEditing()
{
    UserAction a;
    a.kind = UserAction::Kind::endEditing;
    return a;
}

UserAction run(std::function<void(Dialogs&)> code)
{
    UserAction a;
    a.kind = UserAction::Kind::run;
    a.code = std::move(code);
    return a;
}
} // namespace user

// ---- records --------------------------------------------------------------------------------------

std::string WidgetState::describe() const
{
    std::ostringstream out;
    out << kind << " " << quoted(text) << " " << frameText(frame);
    if (kind == standin_api::kWidgetCheckbox)
    {
        out << " state " << state;
    }
    for (const auto& [name, value] : attributes)
    {
        out << " " << name << "=" << value;
    }
    if (!toolTip.empty())
    {
        out << " tip " << quoted(toolTip);
    }
    if (!enabled)
    {
        out << " DISABLED";
    }
    if (focused)
    {
        out << " FOCUSED";
    }
    return out.str();
}

const WidgetState* DialogState::widget(const std::string& text) const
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

Dialogs::Dialogs() = default;
Dialogs::~Dialogs() = default;

void Dialogs::queue(const std::vector<UserAction>& actions)
{
    queue_.insert(queue_.end(), actions.begin(), actions.end());
}

void Dialogs::scriptFor(const std::string& title, const std::vector<UserAction>& actions)
{
    scripts_[title].push_back(actions);
}

void Dialogs::noteAlert(const std::string& message)
{
    log("alert " + quoted(message));
}

void Dialogs::log(const std::string& line)
{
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

Dialogs::Widget* Dialogs::widget(UIHandle handle)
{
    auto it = widgets_.find(handle);
    return it == widgets_.end() || it->second->dead ? nullptr : it->second.get();
}

Dialogs::Dialog* Dialogs::dialog(UIHandle handle)
{
    auto it = dialogs_.find(handle);
    return it == dialogs_.end() || it->second->destroyed ? nullptr : it->second.get();
}

Dialogs::Dialog* Dialogs::dialogOf(const Widget& w)
{
    return w.dialog == 0 ? nullptr : dialog(w.dialog);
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
        const Widget& w = *widgets_.at(h);
        WidgetState ws = w.state;
        ws.focused = d.focused == h;
        s.widgets.push_back(ws);
    }
    return s;
}

UIHandle Dialogs::newDialog(const std::string& title, double width, double height)
{
    auto d = std::make_unique<Dialog>();
    d->handle = gNextHandle++;
    d->title = title;
    d->width = width;
    d->height = height;
    UIHandle h = d->handle;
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

bool Dialogs::addWidget(UIHandle handle, UIHandle widgetHandle)
{
    Dialog* d = dialog(handle);
    Widget* w = widget(widgetHandle);
    if (d == nullptr || w == nullptr || w->dialog != 0)
    {
        return false;
    }
    w->dialog = handle;
    d->widgets.push_back(widgetHandle);
    return true;
}

void Dialogs::runModal(UIHandle handle)
{
    Dialog* d = dialog(handle);
    if (d == nullptr || d->running)
    {
        return;
    }
    Showing showing;
    showing.title = d->title;
    showing.frame =
        UIFrame{(screenWidth - d->width) / 2.0, (screenHeight - d->height) / 2.0, d->width, d->height};
    showing.opened = snapshot(*d);
    showings_.push_back(std::move(showing));
    const std::size_t index = showings_.size() - 1;
    running_.push_back(index);

    std::deque<UserAction> own;
    bool scripted = false;
    if (auto it = scripts_.find(d->title); it != scripts_.end() && !it->second.empty())
    {
        own.assign(it->second.front().begin(), it->second.front().end());
        it->second.pop_front();
        scripted = true;
    }
    std::deque<UserAction>& actions = scripted ? own : queue_;

    d->running = true;
    d->endRequested = false;
    // The dialog record lives as long as the host, so d stays valid through callbacks.
    for (std::size_t step = 0; step < kMaxStepsPerRun && !d->endRequested && !d->destroyed; ++step)
    {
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
            log("no user action left with the dialog still up: dismissed by the host");
            break;
        }
        UserAction action = std::move(actions.front());
        actions.pop_front();
        log(action.describe());
        perform(*d, action);
    }
    if (!d->endRequested && !d->destroyed && !showings_[index].unattended)
    {
        showings_[index].unattended = true;
        log("too many steps: dismissed by the host");
    }
    for (const auto& a : own)
    {
        log("not taken: " + a.describe());
    }
    d->running = false;
    d->endRequested = false;
    showings_[index].closed = snapshot(*d);
    running_.pop_back();
}

void Dialogs::endModal(UIHandle handle)
{
    Dialog* d = dialog(handle);
    if (d != nullptr && d->running)
    {
        d->endRequested = true;
        log("dismissed");
    }
}

void Dialogs::destroyDialog(UIHandle handle)
{
    Dialog* d = dialog(handle);
    if (d == nullptr)
    {
        return;
    }
    if (d->running)
    {
        d->endRequested = true;
        log("destroyed while shown");
    }
    d->destroyed = true;
}

UIHandle Dialogs::newWidget(const std::string& kind, const UIFrame& frame, const std::string& text)
{
    auto w = std::make_unique<Widget>();
    w->state.handle = gNextHandle++;
    w->state.kind = kind;
    w->state.frame = frame;
    w->state.text = text;
    w->caret = text.size();
    UIHandle h = w->state.handle;
    widgets_.emplace(h, std::move(w));
    return h;
}

void Dialogs::releaseWidget(UIHandle handle)
{
    Widget* w = widget(handle);
    if (w != nullptr && w->dialog == 0)
    {
        w->dead = true;
    }
}

std::string Dialogs::text(UIHandle handle)
{
    Widget* w = widget(handle);
    return w == nullptr ? std::string() : w->state.text;
}

bool Dialogs::setText(UIHandle handle, const std::string& text)
{
    Widget* w = widget(handle);
    if (w == nullptr)
    {
        return false;
    }
    w->state.text = text;
    w->caret = text.size();
    return true;
}

bool Dialogs::frame(UIHandle handle, UIFrame& out)
{
    Widget* w = widget(handle);
    if (w == nullptr)
    {
        return false;
    }
    out = w->state.frame;
    return true;
}

bool Dialogs::setFrame(UIHandle handle, const UIFrame& frame)
{
    Widget* w = widget(handle);
    if (w == nullptr)
    {
        return false;
    }
    w->state.frame = frame;
    return true;
}

bool Dialogs::setEnabled(UIHandle handle, bool enabled)
{
    Widget* w = widget(handle);
    if (w == nullptr)
    {
        return false;
    }
    w->state.enabled = enabled;
    return true;
}

bool Dialogs::enabled(UIHandle handle)
{
    Widget* w = widget(handle);
    return w != nullptr && w->state.enabled;
}

bool Dialogs::focus(UIHandle handle)
{
    Widget* w = widget(handle);
    Dialog* d = w == nullptr ? nullptr : dialogOf(*w);
    // A disabled control cannot become the first responder.
    if (d == nullptr || !w->state.enabled)
    {
        return false;
    }
    if (d->focused == handle)
    {
        return true;
    }
    endEditingOf(*d);
    d->focused = handle;
    w->caret = w->state.text.size();
    return true;
}

bool Dialogs::unfocus(UIHandle handle)
{
    Widget* w = widget(handle);
    if (w == nullptr)
    {
        return false;
    }
    Dialog* d = dialogOf(*w);
    if (d != nullptr && d->focused == handle)
    {
        d->focused = 0;
        if (w->edited)
        {
            w->edited = false;
            fire(*w, UIEvent::valueChanged);
        }
    }
    return true;
}

bool Dialogs::setToolTip(UIHandle handle, const std::string& tip)
{
    Widget* w = widget(handle);
    if (w == nullptr)
    {
        return false;
    }
    w->state.toolTip = tip;
    return true;
}

int32_t Dialogs::state(UIHandle handle)
{
    Widget* w = widget(handle);
    return w == nullptr ? 0 : w->state.state;
}

bool Dialogs::setState(UIHandle handle, int32_t state)
{
    Widget* w = widget(handle);
    if (w == nullptr || state < -1 || state > 1)
    {
        return false;
    }
    w->state.state = state;
    return true;
}

bool Dialogs::setAttribute(UIHandle handle, const std::string& name, int32_t value)
{
    Widget* w = widget(handle);
    if (w == nullptr)
    {
        return false;
    }
    w->state.attributes[name] = value;
    return true;
}

std::string Dialogs::lastKeyText(UIHandle handle)
{
    Widget* w = widget(handle);
    return w == nullptr ? std::string() : w->lastKey;
}

// ---- the scripted user ----------------------------------------------------------------------------

void Dialogs::fire(Widget& w, UIEvent event)
{
    const char* name = event == UIEvent::click           ? "click"
                       : event == UIEvent::valueChanging ? "value changing"
                                                         : "value changed";
    log(std::string("  event ") + name + " on " + w.state.kind + " " + quoted(w.state.text));
    if (sink_ != nullptr)
    {
        sink_->widgetEvent(w.state.handle, event);
    }
}

void Dialogs::endEditingOf(Dialog& d)
{
    Widget* f = widget(d.focused);
    if (f != nullptr && f->edited)
    {
        f->edited = false;
        fire(*f, UIEvent::valueChanged);
    }
}

void Dialogs::typeKey(Dialog& d, const std::string& keyText, bool pasted)
{
    Widget* f = widget(d.focused);
    if (f == nullptr || f->state.kind != standin_api::kWidgetTextField || !f->state.enabled)
    {
        log("  went nowhere: no enabled field has the focus");
        return;
    }
    std::string& t = f->state.text;
    std::size_t& caret = f->caret;
    caret = std::min(caret, t.size());
    if (pasted)
    {
        t.insert(caret, keyText);
        caret += keyText.size();
    }
    else if (keyText == keys::deleteBackward)
    {
        std::size_t from = previousChar(t, caret);
        t.erase(from, caret - from);
        caret = from;
    }
    else if (keyText == keys::forwardDelete)
    {
        t.erase(caret, nextChar(t, caret) - caret);
    }
    else if (keyText == keys::leftArrow)
    {
        caret = previousChar(t, caret);
    }
    else if (keyText == keys::rightArrow)
    {
        caret = nextChar(t, caret);
    }
    else if (keyText == keys::home || keyText == keys::upArrow)
    {
        caret = 0;
    }
    else if (keyText == keys::end || keyText == keys::downArrow)
    {
        caret = t.size();
    }
    else if (!isFunctionKey(keyText))
    {
        t.insert(caret, keyText);
        caret += keyText.size();
    }
    f->edited = true;
    f->lastKey = pasted ? std::string() : keyText;
    UIHandle h = f->state.handle;
    fire(*f, UIEvent::valueChanging);
    if (Widget* after = widget(h))
    {
        after->lastKey.clear();
        log("  field now " + quoted(after->state.text));
    }
}

void Dialogs::clickWidget(Dialog& d, Widget& w)
{
    if (!w.state.enabled)
    {
        log("  ignored: disabled");
        return;
    }
    if (w.state.kind == standin_api::kWidgetTextField)
    {
        focus(w.state.handle);
        return;
    }
    if (w.state.kind == standin_api::kWidgetCheckbox)
    {
        w.state.state = w.state.state == 1 ? 0 : 1;
    }
    (void)d;
    fire(w, UIEvent::click);
}

void Dialogs::perform(Dialog& d, const UserAction& action)
{
    auto buttonOfType = [&](int32_t type) -> Widget*
    {
        for (UIHandle h : d.widgets)
        {
            Widget* w = widget(h);
            if (w != nullptr && w->state.kind == standin_api::kWidgetButton)
            {
                auto it = w->state.attributes.find("button type");
                if (it != w->state.attributes.end() && it->second == type)
                {
                    return w;
                }
            }
        }
        return nullptr;
    };

    switch (action.kind)
    {
    case UserAction::Kind::key:
        typeKey(d, action.text, false);
        break;
    case UserAction::Kind::paste:
        typeKey(d, action.text, true);
        break;
    case UserAction::Kind::click:
    {
        for (UIHandle h : d.widgets)
        {
            Widget* w = widget(h);
            if (w != nullptr && w->state.text == action.text)
            {
                clickWidget(d, *w);
                return;
            }
        }
        log("  no such widget");
        break;
    }
    case UserAction::Kind::clickAt:
    {
        Widget* w = action.index < d.widgets.size() ? widget(d.widgets[action.index]) : nullptr;
        if (w == nullptr)
        {
            log("  no such widget");
            return;
        }
        clickWidget(d, *w);
        break;
    }
    case UserAction::Kind::pressReturn:
    {
        endEditingOf(d);
        Widget* b = buttonOfType(20);
        if (b == nullptr || !b->state.enabled)
        {
            log("  no enabled default button");
            return;
        }
        fire(*b, UIEvent::click);
        break;
    }
    case UserAction::Kind::pressCancel:
    {
        Widget* b = buttonOfType(10);
        if (b == nullptr || !b->state.enabled)
        {
            log("  no enabled cancel button");
            return;
        }
        fire(*b, UIEvent::click);
        break;
    }
    case UserAction::Kind::hold:
        modifiers_ = action.modifiers;
        break;
    case UserAction::Kind::endEditing:
        endEditingOf(d);
        break;
    case UserAction::Kind::run:
        if (action.code)
        {
            action.code(*this);
        }
        break;
    }
}
} // namespace standin
