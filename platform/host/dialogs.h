// The stand-in host's modal dialogs and widgets (the host side of "Stand-in UI Suite") and the
// scripted user who works them.
//
// Tests queue the user's actions before a dialog opens, either for whichever modal dialog runs
// next or for the next showing of a dialog with a given title. Inside the modal run the host takes
// one action at a time and runs the main thread's posted work between actions. When the actions
// run out while the dialog is still up, the host notes the dialog as unattended and dismisses it,
// so a test never hangs and fails with a readable record instead.
#pragma once

#include "platform/core/suites.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin
{
class Dialogs;

// Key texts of keys that are not characters.
namespace keys
{
inline const std::string deleteBackward = "\x7F";
inline const std::string upArrow = "\xEF\x9C\x80";       // U+F700
inline const std::string downArrow = "\xEF\x9C\x81";     // U+F701
inline const std::string leftArrow = "\xEF\x9C\x82";     // U+F702
inline const std::string rightArrow = "\xEF\x9C\x83";    // U+F703
inline const std::string forwardDelete = "\xEF\x9C\xA8"; // U+F728
inline const std::string home = "\xEF\x9C\xA9";          // U+F729
inline const std::string end = "\xEF\x9C\xAB";           // U+F72B
} // namespace keys

// Modifier key bits, as the framework reports them.
namespace modifiers
{
inline constexpr int32_t shift = 1;
inline constexpr int32_t option = 2;
inline constexpr int32_t control = 4;
inline constexpr int32_t command = 8;
} // namespace modifiers

// One thing the scripted user does inside a modal run.
struct UserAction
{
    enum class Kind
    {
        key,         // one key press into the focused field
        paste,       // text pasted into the focused field through the menu
        click,       // a click on the widget whose text is `text`
        clickAt,     // a click on the dialog's widget number `index` (0 = first added)
        pressReturn, // the default button
        pressCancel, // Command-period: the cancel button
        hold,        // from now on these modifier keys are held
        endEditing,  // Tab: editing of the focused field ends
        run          // test code, run inside the modal run
    };
    Kind kind = Kind::run;
    std::string text;
    std::size_t index = 0;
    int32_t modifiers = 0;
    std::function<void(Dialogs&)> code;
    std::string describe() const;
};

namespace user
{
// Each UTF-8 character of `characters` is one key press.
std::vector<UserAction> type(const std::string& characters);
UserAction key(const std::string& keyText);
UserAction paste(const std::string& text);
UserAction click(const std::string& widgetText);
UserAction clickAt(std::size_t index);
UserAction pressReturn();
UserAction pressCommandPeriod();
UserAction hold(int32_t modifierKeys);
UserAction endEditing();
UserAction run(std::function<void(Dialogs&)> code);
} // namespace user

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
    std::string describe() const;
};

struct DialogState
{
    standin_api::UIHandle handle = 0;
    std::string title;
    double width = 0.0;
    double height = 0.0;
    std::vector<WidgetState> widgets; // in the order added
    bool destroyed = false;
    // The widget whose text is `text`, or null.
    const WidgetState* widget(const std::string& text) const;
    const WidgetState* focused() const;
    std::string describe(const std::string& indent) const;
};

// What one modal run of a dialog showed and what happened in it.
struct Showing
{
    std::string title;
    standin_api::UIFrame frame; // on the screen, centred
    DialogState opened;
    DialogState closed;
    std::vector<std::string> log; // actions, events and alerts in order
    bool unattended = false;      // the actions ran out with the dialog still up
    std::string describe() const;
};

class Dialogs final : public standin_api::UISuite
{
public:
    Dialogs();
    ~Dialogs();
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    // ---- what tests use ---------------------------------------------------------------------------
    // Actions for whichever modal dialog runs next; what one dialog leaves is for the next.
    void queue(const std::vector<UserAction>& actions);
    void queue(const UserAction& action) { queue(std::vector<UserAction>{action}); }
    // Actions for the next showing of a dialog with this title (before the common queue).
    void scriptFor(const std::string& title, const std::vector<UserAction>& actions);
    std::size_t queuedCount() const { return queue_.size(); }

    // Work the modal run does between actions (the host runs its main thread's posted work).
    void setIdleWork(std::function<void()> work) { idleWork_ = std::move(work); }
    // Alerts shown while a dialog runs go into its record.
    void noteAlert(const std::string& message);

    const std::vector<Showing>& showings() const { return showings_; }
    std::vector<std::string> unattended() const;
    // The current state of the last dialog made with this title; nothing when there is none.
    std::optional<DialogState> find(const std::string& title) const;
    bool isRunning(const std::string& title) const;
    int32_t heldModifiers() const { return modifiers_; }
    void setHeldModifiers(int32_t bits) { modifiers_ = bits; }
    std::string dump() const;

    // ---- the suite ----------------------------------------------------------------------------------
    void setEventSink(standin_api::UIEvents* sink) override { sink_ = sink; }
    standin_api::UIHandle newDialog(const std::string& title, double width, double height) override;
    bool setDialogSize(standin_api::UIHandle dialog, double width, double height) override;
    bool addWidget(standin_api::UIHandle dialog, standin_api::UIHandle widget) override;
    void runModal(standin_api::UIHandle dialog) override;
    void endModal(standin_api::UIHandle dialog) override;
    void destroyDialog(standin_api::UIHandle dialog) override;
    standin_api::UIHandle newWidget(const std::string& kind, const standin_api::UIFrame& frame,
                                    const std::string& text) override;
    void releaseWidget(standin_api::UIHandle widget) override;
    std::string text(standin_api::UIHandle widget) override;
    bool setText(standin_api::UIHandle widget, const std::string& text) override;
    bool frame(standin_api::UIHandle widget, standin_api::UIFrame& out) override;
    bool setFrame(standin_api::UIHandle widget, const standin_api::UIFrame& frame) override;
    bool setEnabled(standin_api::UIHandle widget, bool enabled) override;
    bool enabled(standin_api::UIHandle widget) override;
    bool focus(standin_api::UIHandle widget) override;
    bool unfocus(standin_api::UIHandle widget) override;
    bool setToolTip(standin_api::UIHandle widget, const std::string& tip) override;
    int32_t state(standin_api::UIHandle widget) override;
    bool setState(standin_api::UIHandle widget, int32_t state) override;
    bool setAttribute(standin_api::UIHandle widget, const std::string& name, int32_t value) override;
    std::string lastKeyText(standin_api::UIHandle widget) override;
    int32_t modifierKeys() override { return modifiers_; }

    static constexpr double screenWidth = 1440.0;
    static constexpr double screenHeight = 900.0;

private:
    struct Widget;
    struct Dialog;
    Widget* widget(standin_api::UIHandle handle);
    Dialog* dialog(standin_api::UIHandle handle);
    Dialog* dialogOf(const Widget& w);
    DialogState snapshot(const Dialog& d) const;
    void log(const std::string& line);
    void fire(Widget& w, standin_api::UIEvent event);
    void perform(Dialog& d, const UserAction& action);
    void typeKey(Dialog& d, const std::string& keyText, bool pasted);
    void clickWidget(Dialog& d, Widget& w);
    void endEditingOf(Dialog& d);

    standin_api::UIEvents* sink_ = nullptr;
    std::map<standin_api::UIHandle, std::unique_ptr<Widget>> widgets_;
    std::map<standin_api::UIHandle, std::unique_ptr<Dialog>> dialogs_;
    std::deque<UserAction> queue_;
    std::map<std::string, std::deque<std::vector<UserAction>>> scripts_;
    std::vector<Showing> showings_;
    std::vector<std::size_t> running_; // indices into showings_, innermost last
    std::function<void()> idleWork_;
    int32_t modifiers_ = 0;
};
} // namespace standin
