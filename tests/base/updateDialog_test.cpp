/*
 * Drives the update dialog through a scripted host and checks its layout, the state it takes from
 * stored settings, which keys the days field accepts, the auto-check box, which button each key or
 * click presses with the address it builds, and how the typed interval is read, clamped and
 * scheduled. Each test builds the dialog through the fixture, queues user actions, then calls
 * show(), which plays the queue in order. Every script ends with an action that closes the dialog,
 * so show() returns. Run actions read state while the dialog is up; prefs and the host's recorded
 * alerts are checked afterwards.
 */
#include "tests/support/update_fixture.h"

#include "platform/host/dialogs.h"
#include "productSettings.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace updatetest;
namespace user = standin::user;
namespace keys = standin::keys;

// Flattens a widget to kind|text|x,y,width so a whole layout compares as one vector and a mismatch
// prints every widget at once; height and attributes are checked separately.
std::string layoutLine(const standin::WidgetState& w)
{
    std::ostringstream out;
    out << w.kind << "|" << w.text << "|" << w.frame.x << "," << w.frame.y << "," << w.frame.width;
    return out.str();
}

// The lookup's optional is empty when the host holds no dialog with that title, so each test
// asserts on it before reading.
class UpdateDialogTest : public UpdateFixture
{
protected:
    std::optional<standin::DialogState> dialog() { return host().dialogs().find(kDialogTitle); }
};

// Pins every frame so the checkbox, field and days label read as one line under the message.
// Worked example: the buttons are 135 wide with a 10-point gap, so Get Update starts at
// 20+135+10=165 and ends at 300, leaving a 20-point margin on each side of the 320-wide dialog.
TEST_F(UpdateDialogTest, ReadsAsOneSentenceUnderTheMessage)
{
    buildDialog();
    auto d = dialog();
    ASSERT_TRUE(d) << host().dump();
    EXPECT_EQ(d->width, 320);
    EXPECT_EQ(d->height, 200);
    std::vector<std::string> layout;
    for (const auto& w : d->widgets)
    {
        layout.push_back(layoutLine(w));
    }
    EXPECT_EQ(layout,
              (std::vector<std::string>{"label|An update to Kestrin plugin is available.|20,20,270",
                                        "checkbox|Check for updates every|20,132,165",
                                        "text field|60|184,130,40", "label|days|228,132,36",
                                        "button|Not Now|20,164,135", "button|Get Update|165,164,135"}))
        << host().dump();
    // Asserted rather than expected: the vector comparison above only records a failure, and
    // widgets[5] below would read past a shorter list.
    ASSERT_EQ(d->widgets.size(), 6u);
    EXPECT_EQ(d->widgets[0].frame.height, 96);
    EXPECT_EQ(d->widgets[0].attributes.at("bold"), 0);
    EXPECT_EQ(d->widgets[2].attributes.at("alignment"), 20);
    // The button tests below rely on these roles: Return presses Get Update and Command-period
    // presses Not Now.
    EXPECT_EQ(d->widgets[4].attributes.at(standin_api::kAttrButtonType), standin_api::kButtonTypeCancel);
    EXPECT_EQ(d->widgets[5].attributes.at(standin_api::kAttrButtonType), standin_api::kButtonTypeDefault);
}

// The days and auto-check values passed to buildDialog(), then the expected checkbox state (1
// ticked, 0 clear), the field's enabled flag and its text.
struct BuildCase
{
    const char* name;
    int32_t days;
    bool autoCheck;
    int32_t boxState;
    bool fieldEnabled;
    const char* fieldText;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateDialogBuilt : public UpdateDialogTest, public ::testing::WithParamInterface<BuildCase>
{
};

TEST_P(UpdateDialogBuilt, StartsFromTheStoredSettings)
{
    const BuildCase& c = GetParam();
    buildDialog(c.days, c.autoCheck);
    auto d = dialog();
    ASSERT_TRUE(d);
    const auto* box = d->widget("Check for updates every");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->state, c.boxState);
    // widgets[2] is the days field, by the order the layout test pins.
    EXPECT_EQ(d->widgets[2].enabled, c.fieldEnabled);
    EXPECT_EQ(d->widgets[2].text, c.fieldText);
    // The field's text is mirrored into daysText from the start, so stored and shown values agree
    // before any edit.
    EXPECT_EQ(prefs->daysText, c.fieldText);
}

// storedUnclamped500 shows that building the dialog displays the stored value unchanged; the clamp
// to 180 comes only when a button is pressed, as fiveHundredWarnsAndIsClamped checks.
INSTANTIATE_TEST_SUITE_P(Settings, UpdateDialogBuilt,
                         ::testing::Values(BuildCase{"autoOn60", 60, true, 1, true, "60"},
                                           BuildCase{"autoOff14", 14, false, 0, false, "14"},
                                           BuildCase{"storedUnclamped500", 500, true, 1, true, "500"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys typed into the field while it holds 60: only digits, Delete and the function keys get
// through; whatever else changes the field is undone.
struct KeyCase
{
    const char* name;
    std::vector<standin::UserAction> actions;
    // Field text after the keys, starting from 60 with the caret at its end.
    const char* after;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateDialogKeys : public UpdateDialogTest, public ::testing::WithParamInterface<KeyCase>
{
};

// Focus goes to the field before show() so keys land in it; the run action copies its text before
// Command-period closes the dialog.
TEST_P(UpdateDialogKeys, OnlyAcceptedKeysChangeTheField)
{
    buildDialog();
    prefs->daysField.focus();
    host().dialogs().queue(GetParam().actions);
    std::string seen;
    host().dialogs().queue(user::run([&](standin::Dialogs&) { seen = prefs->daysField.text(); }));
    host().dialogs().queue(user::pressCommandPeriod());
    prefs->updateDialog.show();
    EXPECT_EQ(seen, GetParam().after) << host().dump();
    EXPECT_EQ(prefs->daysText, GetParam().after);
}

// Turns named keys into one key action each, for keys that user::type cannot spell, such as the
// deletes and arrows.
std::vector<standin::UserAction> keysOf(std::initializer_list<std::string> list)
{
    std::vector<standin::UserAction> out;
    for (const auto& k : list)
    {
        out.push_back(user::key(k));
    }
    return out;
}

// digitsAroundALetter: of "4x5" only 4 and 5 get through, so 60 becomes 6045.
// arrowAndForwardDelete: the left arrow puts the caret before the 0, which forward delete removes.
// An emptied field is allowed while typing and is read as 60 only when a button is pressed. A
// paste is undone even when it holds only digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, UpdateDialogKeys,
    ::testing::Values(KeyCase{"letter", user::type("a"), "60"}, KeyCase{"point", user::type("."), "60"},
                      KeyCase{"minus", user::type("-"), "60"},
                      KeyCase{"accentedLetter", user::type("\xC3\xA9"), "60"},
                      KeyCase{"digit", user::type("5"), "605"},
                      KeyCase{"digitsAroundALetter", user::type("4x5"), "6045"},
                      KeyCase{"delete", keysOf({keys::deleteBackward}), "6"},
                      KeyCase{"deleteEverything", keysOf({keys::deleteBackward, keys::deleteBackward}), ""},
                      KeyCase{"arrowAndForwardDelete", keysOf({keys::leftArrow, keys::forwardDelete}), "6"},
                      KeyCase{"pasteIsUndone", {user::paste("12")}, "60"}),
    [](const auto& info) { return std::string(info.param.name); });

// Clearing the box turns automatic checks off, disables the field, drops its focus and warns;
// ticking it again re-enables and focuses the field. The single expected alert shows that only
// clearing warns.
TEST_F(UpdateDialogTest, ClearingTheBoxDisablesTheFieldAndWarnsTickingFocusesIt)
{
    buildDialog();
    prefs->daysField.focus();
    struct Seen
    {
        bool autoCheck;
        bool enabled;
        bool focused;
    };
    std::vector<Seen> seen;
    auto look = user::run(
        [&](standin::Dialogs& dialogs)
        {
            auto d = dialogs.find(kDialogTitle);
            // Focus is read from the dialog's widget list, so the check sees what the host shows.
            seen.push_back({prefs->autoCheck, prefs->daysField.enabled(), d->widgets[2].focused});
        });
    host().dialogs().queue({user::click("Check for updates every"), look,
                            user::click("Check for updates every"), look, user::pressCommandPeriod()});
    prefs->updateDialog.show();
    ASSERT_EQ(seen.size(), 2u) << host().dump();
    EXPECT_FALSE(seen[0].autoCheck);
    EXPECT_FALSE(seen[0].enabled);
    EXPECT_FALSE(seen[0].focused);
    EXPECT_TRUE(seen[1].autoCheck);
    EXPECT_TRUE(seen[1].enabled);
    EXPECT_TRUE(seen[1].focused);
    EXPECT_EQ(host().alerts(), std::vector<std::string>{
                                   "Are you sure you want to disable this? Update checks to this version of "
                                   "Kestrin are recommended at least every 60 days."});
}

TEST_F(UpdateDialogTest, EndOfEditingGivesUpTheFocus)
{
    buildDialog();
    prefs->daysField.focus();
    // Starts true so the test also fails if the run action never fires.
    bool focusedAfter = true;
    host().dialogs().queue(user::type("1"));
    host().dialogs().queue({user::endEditing(),
                            user::run([&](standin::Dialogs& dialogs)
                                      { focusedAfter = dialogs.find(kDialogTitle)->widgets[2].focused; }),
                            user::pressCommandPeriod()});
    prefs->updateDialog.show();
    EXPECT_FALSE(focusedAfter) << host().dump();
}

// Which button a key or click presses, and the archive's address that Get Update builds.
struct ButtonCase
{
    const char* name;
    std::vector<standin::UserAction> actions;
    // Host major version, set before building; it becomes the number after the dash in the archive
    // name, 0 giving ...16-0Mac.zip.
    int32_t hostVersion;
    // When set, every held modifier is released as the first alert opens, so a modifier read after
    // the warning would be found released.
    bool releaseOptionAtAlert;
    const char* url; // empty: Not Now
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateDialogButtons : public UpdateDialogTest, public ::testing::WithParamInterface<ButtonCase>
{
};

TEST_P(UpdateDialogButtons, PressTheirButtonAndBuildTheAddress)
{
    const ButtonCase& c = GetParam();
    host().setMajorVersion(c.hostVersion);
    if (c.releaseOptionAtAlert)
    {
        host().onAlert([this](const std::string&) { host().dialogs().setHeldModifiers(0); });
    }
    buildDialog();
    prefs->daysField.focus();
    // A 404 with an empty body ends the download that Get Update starts without an install; only
    // the built address is checked.
    answer(kArchivePath, "", 404);
    host().dialogs().queue(c.actions);
    prefs->updateDialog.show();
    EXPECT_FALSE(host().dialogs().isRunning(kDialogTitle));
    if (c.releaseOptionAtAlert)
    {
        EXPECT_EQ(host().alerts().size(), 1u) << "the warning must come between click and reading";
    }
    const std::string server = settings::updateServerAddress;
    // An empty url means no download was asked for; otherwise it is the server address plus the
    // path, under macbeta instead of mac when Option was held.
    EXPECT_EQ(prefs->downloadUrl, *c.url == 0 ? "" : server + c.url) << host().dump();
}

// optionReadBeforeTheWarning holds Option with one more bit, presses End and types 1, so the field
// holds 601 and Get Update raises the over-60 warning, whose hook releases the modifiers; the beta
// path proves Option was read first. user::type("1")[0] takes the first action of that sequence.
INSTANTIATE_TEST_SUITE_P(
    Buttons, UpdateDialogButtons,
    ::testing::Values(ButtonCase{"returnGetsTheUpdate",
                                 {user::pressReturn()},
                                 20,
                                 false,
                                 "/software/plugins/mac/Kestrin16-20Mac.zip"},
                      ButtonCase{"commandPeriodPutsItOff", {user::pressCommandPeriod()}, 20, false, ""},
                      ButtonCase{"notNowClicked", {user::click("Not Now")}, 20, false, ""},
                      ButtonCase{"optionAsksForTheBeta",
                                 {user::hold(standin::modifiers::option), user::click("Get Update")},
                                 20,
                                 false,
                                 "/software/plugins/macbeta/Kestrin16-20Mac.zip"},
                      ButtonCase{"optionReadBeforeTheWarning",
                                 {user::hold(standin::modifiers::option | 1), user::key(standin::keys::end),
                                  user::type("1")[0], user::click("Get Update")},
                                 20,
                                 true,
                                 "/software/plugins/macbeta/Kestrin16-20Mac.zip"},
                      ButtonCase{"otherModifiersAreNotTheBeta",
                                 {user::hold(standin::modifiers::shift | standin::modifiers::command),
                                  user::pressReturn()},
                                 20,
                                 false,
                                 "/software/plugins/mac/Kestrin16-20Mac.zip"},
                      ButtonCase{"hostWithoutVersion",
                                 {user::pressReturn()},
                                 0,
                                 false,
                                 "/software/plugins/mac/Kestrin16-0Mac.zip"},
                      ButtonCase{"otherHostVersion",
                                 {user::pressReturn()},
                                 27,
                                 false,
                                 "/software/plugins/mac/Kestrin16-27Mac.zip"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the field holds when a button is pressed: the interval stored, whether the user was warned,
// and the next check due that many days from today.
struct DaysCase
{
    const char* name;
    const char* field;
    bool getUpdate;
    int32_t stored;
    bool warned;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const DaysCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateDialogDays : public UpdateDialogTest, public ::testing::WithParamInterface<DaysCase>
{
};

TEST_P(UpdateDialogDays, ReadWarnedClampedAndScheduled)
{
    const DaysCase& c = GetParam();
    buildDialog();
    answer(kArchivePath, "", 404);
    const std::string text = c.field;
    // Set directly by a run action, bypassing the key filter, so text the keyboard could not
    // enter, such as letters, a point or a minus, still reaches the reading.
    host().dialogs().queue(user::run([&](standin::Dialogs&) { prefs->daysField.setText(text); }));
    host().dialogs().queue(c.getUpdate ? user::click("Get Update") : user::click("Not Now"));
    prefs->updateDialog.show();
    EXPECT_EQ(prefs->checkFrequencyDays, c.stored) << host().dump();
    EXPECT_EQ(host().alerts().size(), c.warned ? 1u : 0u) << host().dump();
    // Either button reschedules: checkDue is cleared and the due date is today plus the stored
    // interval, e.g. 180 days after a clamped 500.
    EXPECT_FALSE(prefs->checkDue);
    EXPECT_EQ(prefs->dueDateText, (kToday + hdi::core::Duration(c.stored)).format("Y-m-d"));
}

// Leading digits are read and the rest ignored (7.9 gives 7, 45abc gives 45); no leading digits,
// as in "abc", "nan" or an empty field, gives 60; the result is kept within 1 to 180 even far
// beyond 32 bits; a warning comes only when the value read exceeds 60, judged before clamping, so
// 500 warns and stores 180 while -99999999999 becomes 1 silently.
INSTANTIATE_TEST_SUITE_P(Days, UpdateDialogDays,
                         ::testing::Values(DaysCase{"fractionTruncated", "7.9", false, 7, false},
                                           DaysCase{"lettersAfterTheNumber", "45abc", true, 45, false},
                                           DaysCase{"empty", "", false, 60, false},
                                           DaysCase{"lettersOnly", "abc", true, 60, false},
                                           DaysCase{"sixty", "60", false, 60, false},
                                           DaysCase{"sixtyOneWarns", "61", true, 61, true},
                                           DaysCase{"zeroRaisedToOne", "0", false, 1, false},
                                           DaysCase{"fiveHundredWarnsAndIsClamped", "500", false, 180, true},
                                           DaysCase{"hugeIsClamped", "99999999999", true, 180, true},
                                           DaysCase{"hugelyNegativeIsRaised", "-99999999999", false, 1,
                                                    false},
                                           DaysCase{"notANumber", "nan", false, 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
