/*
 * Owns every widget through a map from handle to unique_ptr and answers the framework's get and
 * set calls on live widgets. Release only marks a widget dead, so snapshot still returns its last
 * state while the other calls treat it as missing. Windows place widgets and report closing;
 * focus_ records each window's focused widget, and a closed or unplaced window cannot give focus.
 * Simulated user actions (click, typeKey, pick, endEditing) change state first, then fire logs a
 * line and hands the event to the delivery callback, so code after fire looks the widget up again.
 */
#include "platform/host/widget_store.h"

#include "platform/host/host_text.h"
#include "platform/host/user_actions.h"

#include <algorithm>
#include <atomic>
#include <sstream>

namespace standin
{
using standin_api::UIEvent;
using standin_api::UIFrame;
using standin_api::UIHandle;

namespace
{
// Starts at 1 so that 0 stays free to mean none; the atomic increment gives concurrent callers
// distinct values.
std::atomic<UIHandle> gNextHandle{1};

// Function keys live in U+F700..U+F8FF: three bytes, 0xEF 0x9C..0xA3.
bool isFunctionKey(const std::string& key)
{
    // Matches only three-byte sequences led by 0xEF with a second byte from 0x9C to 0xA3; for
    // example, U+F700 encodes as EF 9C 80.
    return key.size() == 3 && static_cast<unsigned char>(key[0]) == 0xEF &&
           static_cast<unsigned char>(key[1]) >= 0x9C && static_cast<unsigned char>(key[1]) <= 0xA3;
}
} // namespace

UIHandle newUIHandle()
{
    return gNextHandle++;
}

// window stays 0 until placed; edited is set by typeKey and cleared when valueChanged goes out;
// caret is a byte offset into the text; lastKey holds a value only while valueChanging is
// delivered.
struct WidgetStore::Widget
{
    WidgetState state;
    UIHandle window = 0;
    bool dead = false;
    bool edited = false;
    std::size_t caret = 0;
    std::string lastKey;
};

std::string WidgetState::describe() const
{
    std::ostringstream out;
    out << kind << " " << quoted(text) << " " << frameText(frame);
    if (kind == standin_api::kWidgetCheckbox)
    {
        out << " state " << state;
    }
    // The selected popup entry is wrapped in asterisks and a disabled one gets " off"; attributes
    // print in name order because they live in a map.
    if (kind == standin_api::kWidgetPopupMenu)
    {
        out << " entries [";
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            const bool isSelected = static_cast<int32_t>(i) == selected;
            out << (i == 0 ? "" : ", ") << (isSelected ? "*" : "") << quoted(entries[i].text)
                << (entries[i].enabled ? "" : " off") << (isSelected ? "*" : "");
        }
        out << "]";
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

WidgetStore::WidgetStore() = default;
WidgetStore::~WidgetStore() = default;

WidgetStore::Widget* WidgetStore::live(UIHandle handle)
{
    auto it = widgets_.find(handle);
    return it == widgets_.end() || it->second->dead ? nullptr : it->second.get();
}

const WidgetState* WidgetStore::find(UIHandle handle) const
{
    auto it = widgets_.find(handle);
    return it == widgets_.end() || it->second->dead ? nullptr : &it->second->state;
}

WidgetState WidgetStore::snapshot(UIHandle handle) const
{
    auto it = widgets_.find(handle);
    if (it == widgets_.end())
    {
        // Unlike find, a dead widget still yields its last state here; only an unknown handle
        // gives the default record.
        return WidgetState();
    }
    WidgetState s = it->second->state;
    auto f = focus_.find(it->second->window);
    // Focus is derived from focus_ at this point rather than read from the stored flag; an
    // unplaced widget (window 0) is never focused.
    s.focused = it->second->window != 0 && f != focus_.end() && f->second == handle;
    return s;
}

bool WidgetStore::isOpen(UIHandle window) const
{
    // Window 0 counts as not open, so an unplaced widget can never take the focus.
    return window != 0 && closed_.count(window) == 0;
}

void WidgetStore::log(const std::string& line)
{
    if (log_)
    {
        log_(line);
    }
}

UIHandle WidgetStore::create(const std::string& kind, const UIFrame& frame, const std::string& text)
{
    auto w = std::make_unique<Widget>();
    w->state.handle = newUIHandle();
    w->state.kind = kind;
    w->state.frame = frame;
    w->state.text = text;
    // A new widget's caret starts at the end of its text, as it does after setText.
    w->caret = text.size();
    UIHandle h = w->state.handle;
    widgets_.emplace(h, std::move(w));
    return h;
}

void WidgetStore::release(UIHandle handle)
{
    Widget* w = live(handle);
    // A placed widget is never marked dead, so the handles a window holds stay valid for the
    // host's life.
    if (w != nullptr && w->window == 0)
    {
        w->dead = true;
    }
}

std::string WidgetStore::text(UIHandle handle)
{
    Widget* w = live(handle);
    return w == nullptr ? std::string() : w->state.text;
}

bool WidgetStore::setText(UIHandle handle, const std::string& text)
{
    Widget* w = live(handle);
    if (w == nullptr)
    {
        return false;
    }
    w->state.text = text;
    w->caret = text.size();
    return true;
}

bool WidgetStore::frame(UIHandle handle, UIFrame& out)
{
    Widget* w = live(handle);
    if (w == nullptr)
    {
        return false;
    }
    out = w->state.frame;
    return true;
}

bool WidgetStore::setFrame(UIHandle handle, const UIFrame& frame)
{
    Widget* w = live(handle);
    if (w == nullptr)
    {
        return false;
    }
    w->state.frame = frame;
    return true;
}

bool WidgetStore::setEnabled(UIHandle handle, bool enabled)
{
    Widget* w = live(handle);
    if (w == nullptr)
    {
        return false;
    }
    w->state.enabled = enabled;
    return true;
}

bool WidgetStore::enabled(UIHandle handle)
{
    Widget* w = live(handle);
    return w != nullptr && w->state.enabled;
}

bool WidgetStore::focus(UIHandle handle)
{
    Widget* w = live(handle);
    // A disabled control cannot become the first responder.
    if (w == nullptr || !isOpen(w->window) || !w->state.enabled)
    {
        return false;
    }
    // Focusing the widget that already has the focus neither ends its editing nor moves the caret.
    // operator[] adds a 0 entry for a window that had no focus yet.
    if (focus_[w->window] == handle)
    {
        return true;
    }
    // The previous holder's valueChanged goes out before focus_ changes, so that event is reported
    // while the old field still holds the focus.
    endEditing(w->window);
    focus_[w->window] = handle;
    w->caret = w->state.text.size();
    return true;
}

bool WidgetStore::unfocus(UIHandle handle)
{
    Widget* w = live(handle);
    if (w == nullptr)
    {
        return false;
    }
    // Unfocusing a widget that does not hold the focus changes nothing and still returns true.
    if (isOpen(w->window) && focus_[w->window] == handle)
    {
        focus_[w->window] = 0;
        if (w->edited)
        {
            w->edited = false;
            fire(handle, UIEvent::valueChanged);
        }
    }
    return true;
}

bool WidgetStore::setToolTip(UIHandle handle, const std::string& tip)
{
    Widget* w = live(handle);
    if (w == nullptr)
    {
        return false;
    }
    w->state.toolTip = tip;
    return true;
}

int32_t WidgetStore::state(UIHandle handle)
{
    Widget* w = live(handle);
    return w == nullptr ? 0 : w->state.state;
}

bool WidgetStore::setState(UIHandle handle, int32_t state)
{
    Widget* w = live(handle);
    // Only -1, 0 and 1 are accepted.
    if (w == nullptr || state < -1 || state > 1)
    {
        return false;
    }
    w->state.state = state;
    return true;
}

bool WidgetStore::setAttribute(UIHandle handle, const std::string& name, int32_t value)
{
    Widget* w = live(handle);
    if (w == nullptr)
    {
        return false;
    }
    w->state.attributes[name] = value;
    return true;
}

std::string WidgetStore::lastKeyText(UIHandle handle)
{
    Widget* w = live(handle);
    return w == nullptr ? std::string() : w->lastKey;
}

bool WidgetStore::setEntries(UIHandle handle, const std::vector<standin_api::UIListEntry>& entries)
{
    Widget* w = live(handle);
    if (w == nullptr || w->state.kind != standin_api::kWidgetPopupMenu)
    {
        return false;
    }
    w->state.entries = entries;
    // New entries clear the selection, so an old index can never point into the new list.
    w->state.selected = -1;
    return true;
}

int32_t WidgetStore::selectedIndex(UIHandle handle)
{
    Widget* w = live(handle);
    return w == nullptr ? -1 : w->state.selected;
}

bool WidgetStore::setSelectedIndex(UIHandle handle, int32_t index)
{
    Widget* w = live(handle);
    if (w == nullptr || index < 0 || static_cast<std::size_t>(index) >= w->state.entries.size())
    {
        return false;
    }
    w->state.selected = index;
    return true;
}

UIHandle WidgetStore::windowOf(UIHandle handle) const
{
    auto it = widgets_.find(handle);
    return it == widgets_.end() || it->second->dead ? 0 : it->second->window;
}

bool WidgetStore::place(UIHandle handle, UIHandle window)
{
    Widget* w = live(handle);
    // Placement happens once: a widget cannot move to another window, and window 0 is refused.
    if (w == nullptr || w->window != 0 || window == 0)
    {
        return false;
    }
    w->window = window;
    return true;
}

void WidgetStore::windowClosed(UIHandle window)
{
    // Closed windows are never removed from closed_; because handles are never reused, no later
    // window can collide with one.
    closed_.insert(window);
}

// ---- the user's actions ---------------------------------------------------------------------------

void WidgetStore::fire(UIHandle handle, UIEvent event)
{
    const WidgetState* w = find(handle);
    if (w == nullptr)
    {
        return;
    }
    // Any event other than click or valueChanging is logged as "value changed".
    const char* name = event == UIEvent::click           ? "click"
                       : event == UIEvent::valueChanging ? "value changing"
                                                         : "value changed";
    std::string line = std::string("  event ") + name + " on " + w->kind + " " + quoted(w->text);
    if (w->kind == standin_api::kWidgetPopupMenu && w->selected >= 0 &&
        static_cast<std::size_t>(w->selected) < w->entries.size())
    {
        line += " now " + quoted(w->entries[static_cast<std::size_t>(w->selected)].text);
    }
    log(line);
    // With no delivery set, the event is only logged.
    if (deliver_)
    {
        deliver_(handle, event);
    }
}

void WidgetStore::endEditing(UIHandle window)
{
    auto it = focus_.find(window);
    Widget* f = it == focus_.end() ? nullptr : live(it->second);
    if (f != nullptr && f->edited)
    {
        f->edited = false;
        fire(f->state.handle, UIEvent::valueChanged);
    }
}

void WidgetStore::typeKey(UIHandle window, const std::string& keyText, bool pasted)
{
    auto it = focus_.find(window);
    Widget* f = it == focus_.end() ? nullptr : live(it->second);
    // A key reaches only the enabled text field that holds this window's focus; otherwise it is
    // logged and dropped.
    if (f == nullptr || f->state.kind != standin_api::kWidgetTextField || !f->state.enabled)
    {
        log("  went nowhere: no enabled field has the focus");
        return;
    }
    std::string& t = f->state.text;
    std::size_t& caret = f->caret;
    // The caret is clamped first so that insert and erase never start past the end of the text.
    caret = std::min(caret, t.size());
    if (pasted)
    {
        // Pasted text is inserted as it is, even when it equals a key's text.
        t.insert(caret, keyText);
        caret += keyText.size();
    }
    else if (keyText == keys::deleteBackward)
    {
        // Erases from previousChar's position up to the caret and leaves the caret there.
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
        // The field has only one line, so Up acts like Home and Down like End.
        caret = 0;
    }
    else if (keyText == keys::end || keyText == keys::downArrow)
    {
        caret = t.size();
    }
    else if (!isFunctionKey(keyText))
    {
        // For example, typing "a" with the caret at 2 in "xyz" gives "xyaz" with the caret at 3.
        // Other function keys change nothing here but still mark the field edited and fire
        // valueChanging.
        t.insert(caret, keyText);
        caret += keyText.size();
    }
    f->edited = true;
    // lastKey is visible to the handler only during this valueChanging delivery; it is empty for a
    // paste and cleared right after.
    f->lastKey = pasted ? std::string() : keyText;
    UIHandle h = f->state.handle;
    fire(h, UIEvent::valueChanging);
    // The handler may have changed the store, so the widget is looked up again by handle instead
    // of reusing f.
    if (Widget* after = live(h))
    {
        after->lastKey.clear();
        log("  field now " + quoted(after->state.text));
    }
}

void WidgetStore::click(UIHandle handle)
{
    Widget* w = live(handle);
    if (w == nullptr)
    {
        return;
    }
    if (!w->state.enabled)
    {
        log("  ignored: disabled");
        return;
    }
    if (w->state.kind == standin_api::kWidgetTextField)
    {
        // A field click only moves the focus; it fires no click event.
        focus(handle);
        return;
    }
    if (w->state.kind == standin_api::kWidgetCheckbox)
    {
        // Anything but 1 becomes 1: a mixed state of -1 flips to 1, not to 0.
        w->state.state = w->state.state == 1 ? 0 : 1;
    }
    fire(handle, UIEvent::click);
}

bool WidgetStore::pick(UIHandle handle, int32_t index)
{
    Widget* w = live(handle);
    if (w == nullptr || w->state.kind != standin_api::kWidgetPopupMenu)
    {
        log("  no such popup");
        return false;
    }
    if (!w->state.enabled)
    {
        log("  ignored: disabled");
        return false;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= w->state.entries.size())
    {
        log("  no entry #" + std::to_string(index));
        return false;
    }
    if (!w->state.entries[static_cast<std::size_t>(index)].enabled)
    {
        log("  ignored: entry disabled");
        return false;
    }
    // The selection is set before firing, so the handler already reads the new index.
    w->state.selected = index;
    fire(handle, UIEvent::valueChanged);
    return true;
}
} // namespace standin
