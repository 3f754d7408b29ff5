// The stand-in host's modal dialogs and the scripted user who works them.
//
// Tests queue the user's actions (user_actions.h) before a dialog opens, either for whichever modal
// dialog runs next or for the next showing of a dialog with a given title. Inside the modal run the
// host takes one action at a time and runs the main thread's posted work between actions. When the
// actions run out while the dialog is still up, the host notes the dialog as unattended and
// dismisses it, so a test never hangs and fails with a readable record instead.
#pragma once

#include "platform/core/suites.h"
#include "platform/host/user_actions.h"
#include "platform/host/widget_store.h"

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

class Dialogs
{
public:
    // The widgets live in the store; what happens to them during a modal run goes into its record.
    explicit Dialogs(WidgetStore& widgets);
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
    // A user who stands by for the whole run: asked at every showing that has no script of its own,
    // with the dialog as opened. What it answers are that showing's actions; no answer leaves the
    // showing to the common queue.
    using Responder = std::function<std::vector<UserAction>(const DialogState& opened)>;
    void setResponder(Responder responder) { responder_ = std::move(responder); }

    // Work the modal run does between actions (the host runs its main thread's posted work).
    void setIdleWork(std::function<void()> work) { idleWork_ = std::move(work); }
    // Alerts shown while a dialog runs go into its record.
    void noteAlert(const std::string& message);
    // Any other line for the record of the dialog running now; dropped when none runs.
    void note(const std::string& line);

    const std::vector<Showing>& showings() const { return showings_; }
    std::vector<std::string> unattended() const;
    // The current state of the last dialog made with this title; nothing when there is none.
    std::optional<DialogState> find(const std::string& title) const;
    bool isRunning(const std::string& title) const;
    bool anyRunning() const { return !running_.empty(); }
    int32_t heldModifiers() const { return modifiers_; }
    void setHeldModifiers(int32_t bits) { modifiers_ = bits; }
    std::string dump() const;

    // ---- what the host's UI suite forwards --------------------------------------------------------
    // runModal shows the dialog centred and returns once endModal was called for it (or at once for
    // a handle the host does not know); destroyDialog also ends a running modal run.
    standin_api::UIHandle newDialog(const std::string& title, double width, double height);
    bool setDialogSize(standin_api::UIHandle dialog, double width, double height);
    bool addWidget(standin_api::UIHandle dialog, standin_api::UIHandle widget);
    void runModal(standin_api::UIHandle dialog);
    void endModal(standin_api::UIHandle dialog);
    void destroyDialog(standin_api::UIHandle dialog);

    static constexpr double screenWidth = 1440.0;
    static constexpr double screenHeight = 900.0;

private:
    struct Dialog;
    Dialog* dialog(standin_api::UIHandle handle);
    DialogState snapshot(const Dialog& d) const;
    // The showing's own actions (its title's script, else the responder's answer); false when it
    // takes the common queue's.
    bool ownActions(const Dialog& d, const DialogState& opened, std::deque<UserAction>& own);
    void perform(Dialog& d, const UserAction& action);
    // The dialog's first widget of `kind` whose `attribute` is `value` (a button of a type, the
    // image label showing a picture), or null.
    const WidgetState* widgetWithAttribute(const Dialog& d, const char* kind, const char* attribute,
                                           int32_t value) const;
    const WidgetState* widgetWithText(const Dialog& d, const std::string& text) const;
    // Clicks `w`, or notes that there is no such widget.
    void click(const WidgetState* w);
    // Presses the enabled button `b`, or notes `missing`.
    void press(const WidgetState* b, const char* missing);
    void focusOn(const WidgetState* w);

    WidgetStore& widgets_;
    std::map<standin_api::UIHandle, std::unique_ptr<Dialog>> dialogs_;
    std::deque<UserAction> queue_;
    std::map<std::string, std::deque<std::vector<UserAction>>> scripts_;
    std::vector<Showing> showings_;
    std::vector<std::size_t> running_; // indices into showings_, innermost last
    std::function<void()> idleWork_;
    Responder responder_;
    int32_t modifiers_ = 0;
};
} // namespace standin
