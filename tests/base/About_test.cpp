#include "base/About.h"

#include "pictureIds.h"
#include "platform/core/host_app.h"
#include "platform/core/menus.h"
#include "platform/host/dialogs.h"
#include "productSettings.h"
#include "tests/support/host_fixture.h"
#include "tests/support/update_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace user = standin::user;
using hdi::core::MenuGroup;

constexpr const char* kGroup = "About Quazel Plugins";
constexpr const char* kItem = "Kestrin...";
constexpr const char* kDialog = "About Kestrin";
// Picture id that the title image label, its rollover state and the registered SVG must all carry.
constexpr int32_t kTitlePicture = pictures::aboutTitle;

// Where items titled `text` sit: the name of the group holding each, in the host's order of groups.
std::vector<std::string> groupsHolding(const standin::Menus& menus, const std::string& text)
{
    // Holds one entry per matching item, so a group holding two items with that text contributes
    // its name twice, as the "madeByAnEarlierAboutBox" case expects.
    std::vector<std::string> found;
    for (const auto& group : menus.groups())
    {
        for (const auto& item : menus.itemsIn(group.name))
        {
            if (item.text == text)
            {
                found.push_back(group.name);
            }
        }
    }
    return found;
}

class AboutTest : public testsupport::HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        about = std::make_unique<qz::About>();
    }

    void TearDown() override
    {
        // Checked before `about` is destroyed. A dialog scripted with `scriptFor` but never shown
        // counts as unattended, which catches an `openAbout` whose dialog never ran.
        EXPECT_TRUE(host().dialogs().unattended().empty()) << host().dump();
        about.reset();
        HostFixture::TearDown();
    }

    // Start-up and post-start-up as the plug-in object runs them.
    void startAndBuild()
    {
        qz::About::startup();
        about->addAboutMenu();
        about->buildAboutDialog();
    }

    // The user opens the About box from its menu item, then works it with these actions.
    const standin::Showing* openAbout(const std::vector<standin::UserAction>& actions)
    {
        host().dialogs().scriptFor(kDialog, actions);
        const std::size_t before = host().dialogs().showings().size();
        // Null either when the menu choice fails or when it shows no dialog, as happens before
        // `buildAboutDialog` or after `destroyAboutDialog`.
        if (!host().menus().choose(kGroup, kItem) || host().dialogs().showings().size() != before + 1)
        {
            return nullptr;
        }
        return &host().dialogs().showings().back();
    }

    std::unique_ptr<qz::About> about;
};

// ---- the shared sub-menu --------------------------------------------------------------------------

// What stands in the host's menus before this plug-in starts, and where its item lands.
struct MenuCase
{
    const char* name;
    std::function<void(standin::Menus&, std::vector<MenuGroup>&)> before;
    std::vector<std::string> itemIn;   // groups holding "Kestrin...", in the host's order
    std::size_t aboutGroupItems;       // items in the host's own About group afterwards
    std::vector<std::string> siblings; // every item text in the group that holds ours
};

void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.name;
}

// Another of the maker's plug-ins, started earlier, made the sub-menu and put its item in.
void madeByAnotherPlugin(standin::Menus&, std::vector<MenuGroup>& kept)
{
    // Options value 1 matches what the plug-in itself creates (checked in
    // `TheSubMenuItMakesHasTheCreationOptionsOne`). The handle is kept so the removal test can
    // check that it is emptied too.
    kept.emplace_back(hdi::core::AboutMenuGroup, kGroup, 1, false);
    // Gives the group a sibling that stands before the plug-in's item, so the expected siblings
    // are {"Other...", kItem}.
    hdi::core::MenuItem(kept.back(), "Other...", hdi::core::__Callback<qz::About>(nullptr, nullptr));
}

// A sub-menu of the About group titled `title`, whose group has another name.
std::function<void(standin::Menus&, std::vector<MenuGroup>&)> subMenuTitled(const std::string& groupName,
                                                                            const std::string& title)
{
    // Captures by value because the lambda runs later, inside the test body. The opener item adds
    // a second entry to the host's About group, which is why these cases expect 2 items there.
    return [groupName, title](standin::Menus& menus, std::vector<MenuGroup>&)
    {
        const auto opener = menus.addItem(menus.findGroup("About"), "About " + title, title);
        menus.addGroup(groupName, opener, 1);
    };
}

class AboutMenu : public AboutTest, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(AboutMenu, TheItemGoesIntoTheFirstSubMenuTitledExactly)
{
    const MenuCase& c = GetParam();
    std::vector<MenuGroup> kept;
    c.before(host().menus(), kept);

    about->addAboutMenu();

    EXPECT_EQ(groupsHolding(host().menus(), kItem), c.itemIn) << host().dump();
    // 1 when the plug-in's sub-menu opener is the About group's only item, 2 when the case added
    // its own opener, 0 when no sub-menu was made.
    EXPECT_EQ(host().menus().itemsIn("About").size(), c.aboutGroupItems) << host().dump();
    if (!c.itemIn.empty())
    {
        std::vector<std::string> siblings;
        for (const auto& item : host().menus().itemsIn(c.itemIn.front()))
        {
            // Siblings are read from the first group that holds the item. In the two-exact-titles
            // case that is "Q1", not a newly made group.
            siblings.push_back(item.text);
        }
        EXPECT_EQ(siblings, c.siblings) << host().dump();
        EXPECT_FALSE(about->aboutItem.isEmpty());
    }
    else
    {
        // With no item placed, both handles must stay empty rather than point at a half-made menu.
        EXPECT_TRUE(about->aboutGroup.isEmpty());
        EXPECT_TRUE(about->aboutItem.isEmpty());
    }
}

// Titles that differ only in case or blanks do not count as a match, so a new sub-menu named
// kGroup is made beside the case's "Q1" one. With two exact titles, the one the case added first
// ("Q1") takes the item.
INSTANTIATE_TEST_SUITE_P(
    Cases, AboutMenu,
    ::testing::Values(
        MenuCase{"noneYet", [](standin::Menus&, std::vector<MenuGroup>&) {}, {kGroup}, 1, {kItem}},
        MenuCase{"madeByAnotherPlugin", madeByAnotherPlugin, {kGroup}, 1, {"Other...", kItem}},
        MenuCase{"madeByAnEarlierAboutBox",
                 [](standin::Menus&, std::vector<MenuGroup>&)
                 {
                     // Left in the host's menus on purpose: another plug-in's item stays.
                     qz::About earlier;
                     earlier.addAboutMenu();
                 },
                 {kGroup, kGroup},
                 1,
                 {kItem, kItem}},
        MenuCase{"titleDiffersInCase", subMenuTitled("Q1", "About quazel plugins"), {kGroup}, 2, {kItem}},
        MenuCase{"titleHasAnExtraBlank", subMenuTitled("Q1", "About Quazel  Plugins"), {kGroup}, 2, {kItem}},
        MenuCase{
            "titleHasATrailingBlank", subMenuTitled("Q1", "About Quazel Plugins "), {kGroup}, 2, {kItem}},
        MenuCase{"twoExactTitlesTheLowerIndexWins",
                 [](standin::Menus& menus, std::vector<MenuGroup>& kept)
                 {
                     subMenuTitled("Q1", kGroup)(menus, kept);
                     kept.emplace_back(hdi::core::AboutMenuGroup, kGroup, 1, false);
                 },
                 {"Q1"},
                 2,
                 {kItem}},
        // A group of that name that no item opens has no title: it is passed over, and the name
        // it holds keeps the sub-menu from being made, so the product has no About item.
        MenuCase{"untitledGroupOfThatName",
                 [](standin::Menus& menus, std::vector<MenuGroup>&) { menus.addGroup(kGroup, 0, 0); },
                 {},
                 0,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutTest, TheSubMenuItMakesHasTheCreationOptionsOne)
{
    // Adds only the menu, without start-up or dialog, to check the group it creates.
    about->addAboutMenu();
    std::vector<int32_t> options;
    for (const auto& group : host().menus().groups())
    {
        if (group.name == kGroup)
        {
            options.push_back(group.options);
        }
    }
    // Exactly one group of that name is expected, and its options must be 1.
    EXPECT_EQ(options, std::vector<int32_t>{1}) << host().dump();
}

// ---- removing the menu entries --------------------------------------------------------------------

struct RemoveCase
{
    const char* name;
    bool anotherPluginMadeIt;
};

void PrintTo(const RemoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class AboutMenuRemoval : public AboutTest, public ::testing::WithParamInterface<RemoveCase>
{
};

// Whether this plug-in or another one made the shared sub-menu, removal leaves no group of that
// name and no About entry. Handles the other plug-in kept are emptied as well.
TEST_P(AboutMenuRemoval, TakesTheSharedSubMenuOutWhoeverMadeIt)
{
    std::vector<MenuGroup> kept;
    if (GetParam().anotherPluginMadeIt)
    {
        madeByAnotherPlugin(host().menus(), kept);
    }
    // The dialog is destroyed before the menu is removed. The final check confirms that neither
    // step showed a dialog.
    startAndBuild();
    about->destroyAboutDialog();
    about->removeAboutMenu();

    EXPECT_TRUE(host().menus().itemsIn("About").empty()) << host().dump();
    EXPECT_TRUE(groupsHolding(host().menus(), kItem).empty()) << host().dump();
    EXPECT_EQ(host().menus().findGroup(kGroup), 0u) << host().dump();
    EXPECT_FALSE(host().menus().choose(kGroup, kItem));
    for (const auto& group : kept)
    {
        EXPECT_TRUE(group.isEmpty());
    }
    EXPECT_TRUE(host().dialogs().showings().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, AboutMenuRemoval,
                         ::testing::Values(RemoveCase{"madeByThisPlugin", false},
                                           RemoveCase{"madeByAnotherPlugin", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the dialog ---------------------------------------------------------------------------------

std::string layoutLine(const standin::WidgetState& w)
{
    // One line per widget: kind|text|x,y,width, then button type, bold flag and tooltip when
    // present. A layout mismatch then names the widget that differs. Height is left out and is
    // checked separately for the title picture.
    std::ostringstream out;
    out << w.kind << "|" << w.text << "|" << w.frame.x << "," << w.frame.y << "," << w.frame.width;
    if (auto it = w.attributes.find(standin_api::kAttrButtonType); it != w.attributes.end())
    {
        out << "|type " << it->second;
    }
    if (auto it = w.attributes.find(standin_api::kAttrBold); it != w.attributes.end())
    {
        out << "|bold " << it->second;
    }
    if (!w.toolTip.empty())
    {
        out << "|tip " << w.toolTip;
    }
    return out.str();
}

TEST_F(AboutTest, DialogLaysOutTwoColumnsUnderTheTitlePicture)
{
    startAndBuild();
    auto d = host().dialogs().find(kDialog);
    ASSERT_TRUE(d) << host().dump();
    // The first widget is an untitled button at x 310, beyond the 300-wide dialog. The work cases
    // show that Command-period clicks it. The empty label at index 4 is the user line, filled at
    // each showing.
    EXPECT_EQ(d->width, 300);
    EXPECT_EQ(d->height, 288);
    std::vector<std::string> layout;
    for (const auto& w : d->widgets)
    {
        layout.push_back(layoutLine(w));
    }
    const std::string version = std::string("Version ") + settings::productVersion;
    EXPECT_EQ(layout,
              (std::vector<std::string>{
                  "button||310,0,0|type 10",
                  "image label||0,0,300",
                  "label|" + version + "|20,116,270|bold 0",
                  "label|" + std::string(settings::rightsLine) + "|20,130,270|bold 0",
                  "label||20,154,270|bold 0",
                  "button|Check for updates|20,196,155|type 30",
                  "button|Documentation|20,224,155|type 30|tip Open online documentation in your browser",
                  "button|Support|185,224,95|type 30|tip Open online support in your browser",
                  "button|Acknowledgements|20,252,155|type 30",
                  "button|OK|185,252,95|type 20",
              }))
        << host().dump();
}

TEST_F(AboutTest, TitlePictureIsThePluginsOwnAndFillsTheTop)
{
    startAndBuild();
    auto d = host().dialogs().find(kDialog);
    ASSERT_TRUE(d && d->widgets.size() > 1) << host().dump();
    // Index 1 is the image label drawn at 0,0 across the full 300 width in the layout test. Its
    // height of 104 must match the SVG's declared height.
    const standin::WidgetState& title = d->widgets[1];
    EXPECT_EQ(title.frame.height, 104);
    for (const char* state : {standin_api::kAttrImage, standin_api::kAttrRolloverImage})
    {
        ASSERT_EQ(title.attributes.count(state), 1u) << state;
        // The normal and rollover images both use the same picture, so hovering does not change
        // the title.
        EXPECT_EQ(title.attributes.at(state), kTitlePicture) << state;
    }
    const auto& pictures = host().ui().pictures();
    ASSERT_EQ(pictures.count(kTitlePicture), 1u) << host().dump();
    const auto& picture = pictures.at(kTitlePicture);
    EXPECT_EQ(picture.format, "svg");
    EXPECT_NE(picture.bytes.find("width=\"300\""), std::string::npos);
    EXPECT_NE(picture.bytes.find("height=\"104\""), std::string::npos);
}

// ---- the user line --------------------------------------------------------------------------------

struct UserCase
{
    const char* name;
    const char* userName;
    const char* organization;
    const char* line;
};

void PrintTo(const UserCase& c, std::ostream* os)
{
    *os << c.name;
}

class AboutUserLine : public AboutTest, public ::testing::WithParamInterface<UserCase>
{
};

TEST_P(AboutUserLine, JoinsNameAndOrganisationWhenThereIsOne)
{
    const UserCase& c = GetParam();
    startAndBuild();
    host().setUser(c.userName, c.organization);
    // The dialog only shows after start-up and building, so the user is set before the menu choice
    // that fills the line.
    const standin::Showing* shown = openAbout({user::pressReturn()});
    ASSERT_NE(shown, nullptr) << host().dump();
    ASSERT_GT(shown->opened.widgets.size(), 4u);
    // The " - " separator appears whenever an organisation is given, even with no name: "" and
    // "Acme Ltd" give " - Acme Ltd". An empty organisation gives the bare name.
    EXPECT_EQ(shown->opened.widgets[4].text, c.line) << host().dump();
    EXPECT_EQ(about->userText, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, AboutUserLine,
                         ::testing::Values(UserCase{"nameAndOrganisation", "Ann Lee", "Acme Ltd",
                                                    "Ann Lee - Acme Ltd"},
                                           UserCase{"nameOnly", "Ann Lee", "", "Ann Lee"},
                                           UserCase{"organisationOnly", "", "Acme Ltd", " - Acme Ltd"},
                                           UserCase{"neither", "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutTest, UserLineIsReadAnewAtEveryShowing)
{
    startAndBuild();
    host().setUser("Ann Lee", "Acme Ltd");
    ASSERT_NE(openAbout({user::pressReturn()}), nullptr) << host().dump();
    // Changed between showings: the second showing must show "Bo Chen" alone, so the line is not
    // cached from the first showing.
    host().setUser("Bo Chen", "");
    const standin::Showing* second = openAbout({user::pressReturn()});
    ASSERT_NE(second, nullptr) << host().dump();
    EXPECT_EQ(second->opened.widgets.at(4).text, "Bo Chen");
}

TEST_F(AboutTest, ChosenBeforeTheDialogIsBuiltFillsTheUserLineAndShowsNothing)
{
    // Only the menu exists here. Choosing still succeeds and fills `userText`, but there is no
    // dialog to show.
    about->addAboutMenu();
    host().setUser("Ann Lee", "Acme Ltd");
    EXPECT_TRUE(host().menus().choose(kGroup, kItem)) << host().dump();
    EXPECT_EQ(about->userText, "Ann Lee - Acme Ltd");
    EXPECT_TRUE(host().dialogs().showings().empty()) << host().dump();
}

TEST_F(AboutTest, ChosenAfterTheDialogIsDestroyedShowsNothing)
{
    startAndBuild();
    about->destroyAboutDialog();
    // The item stays in the menu after the dialog is destroyed, so the choice succeeds but shows
    // nothing.
    EXPECT_TRUE(host().menus().choose(kGroup, kItem)) << host().dump();
    EXPECT_TRUE(host().dialogs().showings().empty()) << host().dump();
}

// ---- working the dialog -------------------------------------------------------------------------

// What the user does in the running dialog and the dialog's whole record of it: the user's
// actions, the events the host sent, the addresses opened, the alerts and the dismissal, in order.
struct WorkCase
{
    const char* name;
    std::vector<standin::UserAction> actions;
    std::vector<std::string> log;
    std::vector<std::string> opened;
};

void PrintTo(const WorkCase& c, std::ostream* os)
{
    *os << c.name;
}

// The two leading blanks mark an event the host sent in reply to the user action logged just above
// it.
const std::string kOk = "  event click on button \"OK\"";
const std::string kReturn = "press Return";

class AboutDialogWork : public AboutTest, public ::testing::WithParamInterface<WorkCase>
{
};

TEST_P(AboutDialogWork, DoesWhatItsWidgetSaysAndNothingElse)
{
    const WorkCase& c = GetParam();
    startAndBuild();
    const standin::Showing* shown = openAbout(c.actions);
    ASSERT_NE(shown, nullptr) << host().dump();
    EXPECT_EQ(shown->log, c.log) << host().dump();
    // Only Documentation, Support and the title picture open addresses. The network count stays 0
    // because none of these cases presses "Check for updates".
    EXPECT_EQ(host().openedUrls(), c.opened) << host().dump();
    EXPECT_EQ(host().networkRequests(), 0);
}

// Holds a real line break. The expected alert log line writes it as the two characters \n, so the
// log escapes it.
const std::string kCredit =
    std::string("This product was built using Hot Door CORE \n(") + settings::kitSiteAddress + ")";

// Documentation and Support dismiss the dialog after opening their page. The picture and
// Acknowledgements leave it running, so each of those cases ends with Return, which clicks OK.
INSTANTIATE_TEST_SUITE_P(
    Cases, AboutDialogWork,
    ::testing::Values(
        WorkCase{"returnPressesOk", {user::pressReturn()}, {kReturn, kOk, "dismissed"}, {}},
        WorkCase{"commandPeriodPressesTheHiddenCancelButton",
                 {user::pressCommandPeriod()},
                 {"press Command-period", "  event click on button \"\"", "dismissed"},
                 {}},
        WorkCase{"documentationOpensItsPageThenCloses",
                 {user::click("Documentation")},
                 {"click \"Documentation\"", "  event click on button \"Documentation\"",
                  std::string("opened address ") + settings::documentationPageAddress, "dismissed"},
                 {settings::documentationPageAddress}},
        WorkCase{"supportOpensItsPageThenCloses",
                 {user::click("Support")},
                 {"click \"Support\"", "  event click on button \"Support\"",
                  std::string("opened address ") + settings::supportPageAddress, "dismissed"},
                 {settings::supportPageAddress}},
        WorkCase{"titlePictureOpensTheMakersSiteAndStays",
                 {user::clickImage(kTitlePicture), user::pressReturn()},
                 {"click picture " + std::to_string(kTitlePicture), "  event click on image label \"\"",
                  std::string("opened address ") + settings::makerSiteAddress, kReturn, kOk, "dismissed"},
                 {settings::makerSiteAddress}},
        WorkCase{"acknowledgementsShowsTheCreditAndStays",
                 {user::click("Acknowledgements"), user::pressReturn()},
                 {"click \"Acknowledgements\"", "  event click on button \"Acknowledgements\"",
                  "alert \"This product was built using Hot Door CORE \\n(" +
                      std::string(settings::kitSiteAddress) + ")\"",
                  kReturn, kOk, "dismissed"},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutTest, AcknowledgementsAlertHasItsLineBreakAndTakesTheFocusOffItsButton)
{
    startAndBuild();
    // The starting text shows if the `run` action never executed. An empty string means it ran and
    // found no focused widget.
    std::string focusedAfter = "(not looked at)";
    bool runningAfter = false;
    const standin::Showing* shown =
        openAbout({user::focusOn("Acknowledgements"), user::click("Acknowledgements"),
                   user::run(
                       [&](standin::Dialogs& dialogs)
                       {
                           auto d = dialogs.find(kDialog);
                           // Looked at while the dialog is still running, between the click and
                           // Return. This shows that the focus was moved off the button, not
                           // merely lost at dismissal.
                           focusedAfter = d && d->focused() != nullptr ? d->focused()->text : "";
                           runningAfter = dialogs.isRunning(kDialog);
                       }),
                   user::pressReturn()});
    ASSERT_NE(shown, nullptr) << host().dump();
    ASSERT_EQ(host().alerts().size(), 1u) << host().dump();
    EXPECT_EQ(host().alerts()[0], kCredit);
    // The focus recorded for the showing is also clear at the end.
    EXPECT_EQ(shown->opened.focused(), nullptr);
    EXPECT_EQ(focusedAfter, "") << host().dump();
    EXPECT_TRUE(runningAfter);
}

// The reported check needs the update service: a preferences object whose server is local.
class AboutUpdateCheck : public updatetest::UpdateFixture
{
};

TEST_F(AboutUpdateCheck, ClosesTheDialogBeforeTheReportedCheckStarts)
{
    // The local server answers the version request with this value before anything is built.
    answer(updatetest::kVersionPath, "16.092");
    buildDialog();
    qz::About about;
    // The About object gets the fixture's preferences, whose update server is local. It is made
    // directly, not through `AboutTest`, so nothing destroys it automatically.
    about.prefs = prefs.get();
    about.addAboutMenu();
    about.buildAboutDialog();
    host().dialogs().scriptFor(kDialog, {user::click("Check for updates")});
    // The update dialog that the check reports gets its own script. "Not Now" dismisses it, so
    // `TearDown` finds nothing unattended.
    host().dialogs().scriptFor(updatetest::kDialogTitle, {user::click("Not Now")});

    ASSERT_TRUE(host().menus().choose(kGroup, kItem)) << host().dump();
    // The menu choice alone does not finish the check; the showings are only counted once the
    // fixture has settled.
    settle();

    const auto& showings = host().dialogs().showings();
    ASSERT_EQ(showings.size(), 2u) << host().dump();
    EXPECT_EQ(showings[0].title, kDialog);
    // "dismissed" comes before "network request started", so the About dialog is closed before the
    // check reaches the network.
    EXPECT_EQ(showings[0].log, (std::vector<std::string>{"click \"Check for updates\"",
                                                         "  event click on button \"Check for updates\"",
                                                         "dismissed", "network request started"}))
        << host().dump();
    // The answer was reported, as only a check the user asked for does for this version.
    EXPECT_EQ(showings[1].title, updatetest::kDialogTitle);
    // Exactly one request: the check does not repeat when its answer is reported.
    EXPECT_EQ(host().networkRequests(), 1);
    // Torn down by hand in the plug-in's order, because this fixture's `about` lives on the stack.
    about.destroyAboutDialog();
    about.removeAboutMenu();
}
} // namespace
