/*
 * Drives a modal dialog holding a text field, a checkbox and OK and Cancel buttons through
 * scripted user actions that the host fixture plays while show() runs. SetUp builds the widgets
 * and wires each callback to a member that appends a line to events, so each test compares that
 * list, and the host's record of showings, with what the script should cause. Actions are queued
 * before show(), which returns once a callback dismisses the dialog or the script runs out. A
 * parameterised suite reuses the fixture to check the change event each single key produces in the
 * focused field.
 */
#include "platform/core/widgets.h"

#include "platform/core/host_link.h"
#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using hdi::core::__Callback;
using hdi::core::Button;
using hdi::core::Checkbox;
using hdi::core::Label;
using hdi::core::ModalDialog;
using hdi::core::Point;
using hdi::core::Rect;
using hdi::core::Size;
using hdi::core::TextField;
namespace user = standin::user;

namespace
{
// A little dialog with one of each widget; every callback writes a line into `events`.
class DialogTest : public testsupport::HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The dialog is 300 by 200; ShowingRecordsWhatTheUserSawCentredOnScreen relies on those
        // numbers to check the centred frame.
        dialog = ModalDialog("Sample", Size(300, 200));
        field = TextField(Point(20, 20), "60", 40);
        // The changing callback reads the last key text as well as the field's text, so each event
        // records both the key and its effect.
        field.setValueChangingCallback(__Callback<DialogTest>(this, &DialogTest::onChanging));
        field.setValueChangedCallback(__Callback<DialogTest>(this, &DialogTest::onChanged));
        // Starts checked: the showing test reads state 1 when the dialog opens, and the first
        // click reports 0.
        box = Checkbox(Point(20, 50), "Box", 1, 100);
        box.setClickCallback(__Callback<DialogTest>(this, &DialogTest::onBox));
        // Widgets added in this order are widgets 0 to 3 of a recorded showing: field, box, OK,
        // Cancel.
        dialog.addWidget(field);
        dialog.addWidget(box);
        // Buttons made as temporaries: the dialog keeps them and their callbacks.
        {
            // These handles go out of scope at the closing brace, yet the Return and
            // Command-period tests still reach onOk and onCancel through them.
            Button ok(Point(20, 100), "OK", 80);
            ok.setClickCallback(__Callback<DialogTest>(this, &DialogTest::onOk));
            // The default and cancel types are what let Return and Command-period press these
            // buttons.
            ok.setType(Button::defaultButton);
            dialog.addWidget(ok);
            Button cancel(Point(120, 100), "Cancel", 80);
            cancel.setClickCallback(__Callback<DialogTest>(this, &DialogTest::onCancel));
            cancel.setType(Button::cancelButton);
            dialog.addWidget(cancel);
        }
    }

    void TearDown() override
    {
        // Empties the fixture's handles before the base class tears down, so none of them still
        // holds a dialog or widget record past that point.
        dialog = ModalDialog();
        field = TextField();
        box = Checkbox();
        HostFixture::TearDown();
    }

public:
    // The field's text is read inside the callback, so it shows the value after the key; typing 5
    // into "60" gives "changing [5] 605".
    void onChanging() { events.push_back("changing [" + field.lastKeyText() + "] " + field.text()); }
    void onChanged() { events.push_back("changed " + field.text()); }
    void onBox() { events.push_back("box " + std::to_string(box.state())); }
    void onOk()
    {
        events.push_back("ok");
        // Dismissing here is what makes show() return; without it the run would go on until the
        // script ran out.
        dialog.dismiss();
    }
    void onCancel()
    {
        events.push_back("cancel");
        dialog.dismiss();
    }

    std::vector<std::string> events;
    ModalDialog dialog;
    TextField field;
    Checkbox box;
};

// Return ends editing first, so "changed 605" is recorded before "ok"; the second show() then
// answers Command-period with Cancel. An empty unattended list shows both runs ended by a button,
// not by the script running out.
TEST_F(DialogTest, ReturnAndCommandPeriodPressTheirButtonsAfterEditingEnds)
{
    field.focus();
    host().dialogs().queue(user::type("5"));
    host().dialogs().queue(user::pressReturn());
    dialog.show();
    host().dialogs().queue(user::pressCommandPeriod());
    dialog.show();
    EXPECT_EQ(events, (std::vector<std::string>{"changing [5] 605", "changed 605", "ok", "cancel"}))
        << host().dump();
    EXPECT_TRUE(host().dialogs().unattended().empty()) << host().dump();
}

// The checkbox starts at 1, so two clicks report 0 then 1: the callback sees the state after the
// click. Once the run action disables both widgets, the third click and the key are dropped,
// leaving only "ok" and the field at "60".
TEST_F(DialogTest, CheckboxCallbackSeesTheNewStateAndDisabledWidgetsIgnoreClicks)
{
    host().dialogs().queue({user::click("Box"), user::click("Box")});
    host().dialogs().queue(user::run(
        [this](standin::Dialogs&)
        {
            box.setEnabled(false);
            field.setEnabled(false);
        }));
    host().dialogs().queue({user::click("Box"), user::clickAt(0), user::key("7"), user::click("OK")});
    dialog.show();
    EXPECT_EQ(events, (std::vector<std::string>{"box 0", "box 1", "ok"})) << host().dump();
    EXPECT_EQ(field.text(), "60");
}

// One click cannot dismiss the dialog, so show() returns only because the script ran out; the
// showing is flagged unattended and listed under the title "Sample".
TEST_F(DialogTest, ScriptThatRunsOutDismissesAndIsRecorded)
{
    host().dialogs().queue(user::click("Box"));
    dialog.show(); // must return
    ASSERT_EQ(host().dialogs().showings().size(), 1u);
    EXPECT_TRUE(host().dialogs().showings()[0].unattended);
    EXPECT_EQ(host().dialogs().unattended(), std::vector<std::string>{"Sample"});
    EXPECT_NE(host().dump().find("UNATTENDED"), std::string::npos) << host().dump();
}

TEST_F(DialogTest, ShowingRecordsWhatTheUserSawCentredOnScreen)
{
    field.focus();
    host().dialogs().queue({user::key(standin::keys::deleteBackward), user::pressCommandPeriod()});
    dialog.show();
    ASSERT_EQ(host().dialogs().showings().size(), 1u) << host().dump();
    const standin::Showing& s = host().dialogs().showings()[0];
    EXPECT_EQ(s.frame.x, (standin::Dialogs::screenWidth - 300) / 2);
    EXPECT_EQ(s.frame.y, (standin::Dialogs::screenHeight - 200) / 2);
    ASSERT_EQ(s.opened.widgets.size(), 4u);
    EXPECT_EQ(s.opened.widgets[0].text, "60");
    EXPECT_TRUE(s.opened.widgets[0].focused);
    EXPECT_EQ(s.opened.widgets[1].state, 1);
    EXPECT_EQ(s.closed.widgets[0].text, "6");
    EXPECT_EQ(s.opened.widgets[3].attributes.at(standin_api::kAttrButtonType),
              standin_api::kButtonTypeCancel);
}

// The posted closure calls onOk, whose dismiss ends the run; the empty unattended list shows it
// ran inside show() rather than after the script ran out.
TEST_F(DialogTest, PostedWorkRunsBetweenActionsInsideTheModalRun)
{
    auto* loop = hdi::core::hostlink::suite<standin_api::LoopSuite>(standin_api::kLoopSuite,
                                                                    standin_api::kLoopSuiteVersion);
    ASSERT_NE(loop, nullptr);
    host().dialogs().queue(user::run([&](standin::Dialogs&) { loop->post([this] { onOk(); }); }));
    dialog.show();
    EXPECT_EQ(events, std::vector<std::string>{"ok"});
    EXPECT_TRUE(host().dialogs().unattended().empty()) << host().dump();
}

// The titled script is used first, so the first show() gets Return and OK; the common queue's
// Command-period then serves the second show() and Cancel.
TEST_F(DialogTest, ScriptForATitleComesBeforeTheCommonQueue)
{
    host().dialogs().queue(user::pressCommandPeriod());
    host().dialogs().scriptFor("Sample", {user::pressReturn()});
    dialog.show();
    dialog.show();
    EXPECT_EQ(events, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(DialogTest, ModifierKeysHeldAreSeenByTheFramework)
{
    // Outside a run no modifier keys are reported; the run action below captures what the
    // framework reports while option and shift are held, which this test expects to be 3.
    EXPECT_EQ(hdi::core::currentModifierKeys(), 0);
    int32_t seen = -1;
    host().dialogs().queue({user::hold(standin::modifiers::option | standin::modifiers::shift),
                            user::run([&](standin::Dialogs&) { seen = hdi::core::currentModifierKeys(); }),
                            user::pressReturn()});
    dialog.show();
    EXPECT_EQ(seen, 3);
}

// A default-built dialog ignores show, dismiss and destroy and refuses widgets; a destroyed
// dialog's show() records no showing either.
TEST_F(DialogTest, DestroyedOrNeverBuiltDialogsShowNothing)
{
    ModalDialog never;
    never.show();
    never.dismiss();
    never.destroy();
    EXPECT_FALSE(never.addWidget(field));
    dialog.destroy();
    dialog.show();
    EXPECT_TRUE(host().dialogs().showings().empty()) << host().dump();
}

// Copies of a handle share one record, so text set through the copy is read back through field.
// Empty handles return false from setters, and empty text, an empty frame and state 0 from
// getters.
TEST_F(DialogTest, HandlesShareOneRecordAndEmptyHandlesDoNothing)
{
    TextField copy = field;
    copy.setText("12");
    EXPECT_EQ(field.text(), "12");
    EXPECT_EQ(field.frame(), Rect(20, 20, 40, 22));

    Label empty;
    EXPECT_FALSE(empty.setText("x"));
    EXPECT_EQ(empty.text(), "");
    EXPECT_FALSE(empty.focus());
    EXPECT_FALSE(empty.setBold(true));
    EXPECT_EQ(empty.frame(), Rect());
    Checkbox emptyBox;
    EXPECT_EQ(emptyBox.state(), 0);
    EXPECT_FALSE(emptyBox.setClickCallback(__Callback<DialogTest>(this, &DialogTest::onOk)));
}

// Focus fails for a field not in a dialog and for a disabled one. Unfocusing inside the run ends
// editing, so "changed 601" is recorded before Return presses OK.
TEST_F(DialogTest, FocusNeedsAnEnabledWidgetInADialogAndUnfocusEndsEditing)
{
    TextField loose(Point(0, 0), "", 40);
    EXPECT_FALSE(loose.focus());
    field.setEnabled(false);
    EXPECT_FALSE(field.focus());
    field.setEnabled(true);
    EXPECT_TRUE(field.focus());
    host().dialogs().queue(user::type("1"));
    host().dialogs().queue({user::run([this](standin::Dialogs&) { field.unfocus(); }), user::pressReturn()});
    dialog.show();
    EXPECT_EQ(events, (std::vector<std::string>{"changing [1] 601", "changed 601", "ok"})) << host().dump();
}

// Keys typed into a focused field holding "60": what the field holds after each key, and the key
// text the framework reported for it.
struct KeyCase
{
    const char* name;
    // Actions queued after focusing; each is expected to yield exactly one changing event.
    std::vector<standin::UserAction> keys;
    // Expected changing events in order; the test appends "cancel" itself.
    std::vector<std::string> events;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class FieldKeys : public DialogTest, public ::testing::WithParamInterface<KeyCase>
{
};

// Command-period ends each run through Cancel, which records no changed event, so only the per-key
// events and "cancel" are expected.
TEST_P(FieldKeys, EachKeyIsOneChangeWithItsKeyText)
{
    field.focus();
    host().dialogs().queue(GetParam().keys);
    host().dialogs().queue(user::pressCommandPeriod());
    dialog.show();
    std::vector<std::string> expected = GetParam().events;
    expected.push_back("cancel");
    EXPECT_EQ(events, expected) << host().dump();
}

// Key strings held once so the expected event text can embed them.
const std::string del = standin::keys::deleteBackward;
const std::string fwd = standin::keys::forwardDelete;
const std::string left = standin::keys::leftArrow;

// From "60": deleting backward three times gives "6", then "", then "" again, still a change event
// with nothing left; the left arrow reports a change without altering the text, after which
// forward delete removes the 0 and 7 goes where it was, giving "67". A paste reports empty key
// text, and a two-byte character counts as one key.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldKeys,
    ::testing::Values(
        KeyCase{"digitsAndLetters", user::type("4a"), {"changing [4] 604", "changing [a] 604a"}},
        KeyCase{"deleteBackward",
                {user::key(del), user::key(del), user::key(del)},
                {"changing [" + del + "] 6", "changing [" + del + "] ", "changing [" + del + "] "}},
        KeyCase{"arrowThenForwardDelete",
                {user::key(left), user::key(fwd), user::key("7")},
                {"changing [" + left + "] 60", "changing [" + fwd + "] 6", "changing [7] 67"}},
        KeyCase{"pasteHasNoKeyText", {user::paste("12")}, {"changing [] 6012"}},
        KeyCase{"multiByteCharacter", user::type("\xC3\xA9"), {"changing [\xC3\xA9] 60\xC3\xA9"}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });
} // namespace
