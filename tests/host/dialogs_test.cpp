#include "platform/host/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using standin::DialogState;
using standin::UserAction;
namespace user = standin::user;

// Dialogs with one button each that closes them, and nothing else of the host.
class DialogsTest : public ::testing::Test
{
protected:
    DialogsTest()
    {
        widgets_.setDelivery([this](standin_api::UIHandle widget, standin_api::UIEvent)
                             { dialogs_.endModal(widgets_.windowOf(widget)); });
    }

    // Shows a dialog titled `title` with a button "Close" and returns what the user did in it.
    std::vector<std::string> show(const std::string& title)
    {
        const auto dialog = dialogs_.newDialog(title, 200, 100);
        dialogs_.addWidget(dialog, widgets_.create(standin_api::kWidgetButton, {20, 60, 80, 20}, "Close"));
        dialogs_.runModal(dialog);
        return dialogs_.showings().back().log;
    }

    standin::WidgetStore widgets_;
    standin::Dialogs dialogs_{widgets_};
};

// The responder answers every showing of the dialogs it knows, however many come.
TEST_F(DialogsTest, AResponderAnswersEveryShowingOfWhatItKnows)
{
    int asked = 0;
    dialogs_.setResponder(
        [&asked](const DialogState& opened)
        {
            ++asked;
            return opened.title == "Known" ? std::vector<UserAction>{user::click("Close")}
                                           : std::vector<UserAction>{};
        });
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(show("Known"), (std::vector<std::string>{"click \"Close\"", "dismissed"})) << i;
    }
    EXPECT_EQ(asked, 6);
    EXPECT_TRUE(dialogs_.unattended().empty());
}

// A dialog the responder leaves alone takes the common queue; a title's script comes first.
TEST_F(DialogsTest, ScriptsComeBeforeTheResponderAndTheQueueAfterIt)
{
    dialogs_.setResponder(
        [](const DialogState& opened)
        {
            return opened.title == "Known" ? std::vector<UserAction>{user::click("Close")}
                                           : std::vector<UserAction>{};
        });
    dialogs_.queue(user::click("Close"));
    EXPECT_EQ(show("Other"), (std::vector<std::string>{"click \"Close\"", "dismissed"}));
    EXPECT_EQ(dialogs_.queuedCount(), 0u);

    dialogs_.scriptFor("Known", {user::click("Missing"), user::click("Close")});
    EXPECT_EQ(show("Known"), (std::vector<std::string>{"click \"Missing\"", "  no such widget",
                                                       "click \"Close\"", "dismissed"}));

    EXPECT_EQ(show("Other").back(), "no user action left with the dialog still up: dismissed by the host");
    EXPECT_EQ(dialogs_.unattended(), std::vector<std::string>{"Other"});
}
} // namespace
