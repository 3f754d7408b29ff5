/*
 * Exercises panels, popup menus, buttons and widget groups against a host fixture that records
 * what each call leaves in the host, so the tests compare what the handles return with the
 * recorded panel state and its dump. The fixture builds one shown panel titled "Tools" that holds
 * a label, a popup and a button. It adds the same three widgets to a group and routes the popup
 * and button callbacks into a shared list of event strings. Tests then drive the panel through the
 * handles, or through scripted user picks and clicks on the host, and read back visibility,
 * frames, focus and indexes.
 */
#include "platform/core/panel.h"
#include "platform/core/popup_menu.h"
#include "platform/core/widget_group.h"

#include "tests/support/host_fixture.h"
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <vector>

using hdi::core::__Callback;
using hdi::core::Button;
using hdi::core::ImageIDs;
using hdi::core::Label;
using hdi::core::ListEntry;
using hdi::core::ModalDialog;
using hdi::core::Panel;
using hdi::core::Point;
using hdi::core::PopupMenu;
using hdi::core::Rect;
using hdi::core::Size;
using hdi::core::WidgetGroup;

namespace
{
// A plug-in's own panel icons: the light and dark sets, each without a rollover.
ImageIDs pluginIcons()
{
    // The zeros sit at the second and fifth positions, so the panel takes a default picture there,
    // as the "middleZero" case below expects.
    return ImageIDs(testsupport::testpictures::iconLight, 0, testsupport::testpictures::iconLightAlt,
                    testsupport::testpictures::iconDark, 0, testsupport::testpictures::iconDarkAlt);
}

// Four entries with user data 1 to 4; the third, "Gamma", is made disabled, which the pick tests
// rely on.
std::vector<ListEntry> fourEntries()
{
    return {ListEntry("A_ID", "Alpha", 1, true), ListEntry("B_ID", "Beta", 2, true),
            ListEntry("C_ID", "Gamma", 3, false), ListEntry("D_ID", "Delta", 4, true)};
}

// A shown panel 240 wide with a label, a popup and a button in one group; every callback writes a
// line into `events`.
class PanelTest : public testsupport::HostFixture
{
protected:
    // Widgets go into the panel before the group and the panel is shown last, so every test starts
    // from a visible panel whose recorded widgets are label, popup and button in that order.
    void SetUp() override
    {
        HostFixture::SetUp();
        panel = Panel("Tools", Size(240, 56), false, false, pluginIcons());
        {
            // The block ends the local label handle right after it is added to both the panel and
            // the group.
            Label label(Point(8, 6), "Pick one", 224);
            panel.addWidget(label);
            group.addWidget(label);
        }
        // An empty initial id leaves the popup with no chosen entry; width 174 from x 8 ends at
        // 182, left of the button at x 188.
        popup = PopupMenu(Point(8, 22), fourEntries(), "", 174);
        // Both callbacks bind to this fixture object, so every event lands in the shared `events`
        // list.
        popup.setValueChangedCallback(__Callback<PanelTest>(this, &PanelTest::onPicked));
        panel.addWidget(popup);
        group.addWidget(popup);
        go = Button(Point(188, 22), "Go", 44);
        go.setType(Button::plainButton);
        go.setClickCallback(__Callback<PanelTest>(this, &PanelTest::onGo));
        panel.addWidget(go);
        group.addWidget(go);
        panel.show(true);
    }

    // The member handles are reset to empty ones before the host fixture tears down, so none still
    // refers to the "Tools" panel at that point.
    void TearDown() override
    {
        panel = Panel();
        popup = PopupMenu();
        go = Button();
        group = WidgetGroup();
        HostFixture::TearDown();
    }

    // Looks up the recorded state of the "Tools" panel by its title; it calls value() directly, so
    // it assumes the record exists.
    standin::PanelState state() { return host().panels().find("Tools").value(); }

public:
    // Reads the index inside the callback, so a user pick of "Delta" records "picked 3", the index
    // after the change.
    void onPicked() { events.push_back("picked " + std::to_string(popup.currentIndex())); }
    // Records which widget the host shows as focused while the click runs, then gives the focus
    // up; the click test expects "Go" here and no focus afterwards.
    void onGo()
    {
        const standin::PanelState now = state();
        const standin::WidgetState* f = now.focused();
        events.push_back("go, focus on " + (f == nullptr ? std::string("none") : f->text));
        go.unfocus();
    }

    std::vector<std::string> events;
    // Starts true, so the modal case can pass only if the queued user action actually ran and
    // stored false.
    bool modalResult = true;
    Panel panel;
    PopupMenu popup;
    Button go;
    WidgetGroup group;
};

// Each call on an empty handle must report false, and adding an empty widget to the live panel or
// group must fail too. The lambdas are phrased so that "did nothing" is false; for example,
// title() is tested for being non-empty. Afterwards the set-up panel must still hold exactly its
// three widgets.
TEST_F(PanelTest, EmptyHandlesDoNothing)
{
    Panel noPanel;
    PopupMenu noPopup;
    Label label(Point(0, 0), "x", 10);
    const struct
    {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"panel addWidget", [&] { return noPanel.addWidget(label); }},
        {"panel visible after show",
         [&]
         {
             noPanel.show(true);
             return noPanel.visible();
         }},
        {"panel title", [&] { return !noPanel.title().empty(); }},
        {"panel destroy then visible",
         [&]
         {
             noPanel.destroy();
             return noPanel.visible();
         }},
        {"popup setCurrentIndex", [&] { return noPopup.setCurrentIndex(0); }},
        {"popup currentIndex", [&] { return noPopup.currentIndex() != -1; }},
        {"popup entries", [&] { return !noPopup.entries().empty(); }},
        {"popup callback",
         [&] { return noPopup.setValueChangedCallback(__Callback<PanelTest>(this, &PanelTest::onGo)); }},
        {"popup setEnabled", [&] { return noPopup.setEnabled(true); }},
        {"popup unfocus", [&] { return noPopup.unfocus(); }},
        {"panel gets an empty widget", [&] { return panel.addWidget(noPopup); }},
        {"group gets an empty widget", [&] { return group.addWidget(noPopup); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The host dump is streamed only when a case fails.
        EXPECT_FALSE(c.call()) << host().dump();
    }
    EXPECT_EQ(state().widgets.size(), 3u) << host().dump();
}

// Each of the six picture ids that is zero is replaced by the default for its position, while
// nonzero ids are kept as given.
TEST_F(PanelTest, ImageIDsTakeTheDefaultsByPositionForZeros)
{
    const struct
    {
        const char* name;
        ImageIDs ids;
        std::vector<int32_t> expected;
    } cases[] = {
        {"allZero", ImageIDs(), {2501, 2502, 2503, 2501, 2502, 2503}},
        {"middleZero",
         pluginIcons(),
         {testsupport::testpictures::iconLight, 2502, testsupport::testpictures::iconLightAlt,
          testsupport::testpictures::iconDark, 2502, testsupport::testpictures::iconDarkAlt}},
        {"noZero", ImageIDs(1, 2, 3, 4, 5, 6), {1, 2, 3, 4, 5, 6}},
        {"lastTwoOfEachUnused",
         ImageIDs(std::array<int32_t, 5>{0, 7, 0, 8, 9}, std::array<int32_t, 5>{10, 0, 0, 11, 12}),
         {2501, 7, 2503, 10, 2502, 2503}},
    };
    // The five-element array form passes on only its first three ids: {0,7,0} becomes 2501, 7,
    // 2503 and {10,0,0} becomes 10, 2502, 2503, while 8, 9, 11 and 12 appear nowhere.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case makes its own panel titled with the case name, so its host record can be found
        // by that title.
        Panel p(c.name, Size(100, 50), false, false, c.ids);
        auto recorded = host().panels().find(c.name);
        ASSERT_TRUE(recorded.has_value()) << host().dump();
        EXPECT_EQ(recorded->iconIds(), c.expected);
    }
}

// Every icon id a panel records, whether a default or the plug-in's own, must resolve to a host
// picture with non-empty bytes.
TEST_F(PanelTest, EveryIconIdNamesAPictureTheHostKnows)
{
    const struct
    {
        const char* name;
        ImageIDs ids;
    } cases[] = {
        {"defaultsOnly", ImageIDs()},
        {"thePluginsPanelIcons", pluginIcons()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Panel p(c.name, Size(100, 50), false, false, c.ids);
        for (int32_t id : host().panels().find(c.name)->iconIds())
        {
            auto picture = host().ui().pictures().find(id);
            ASSERT_NE(picture, host().ui().pictures().end()) << "icon " << id << "\n" << host().dump();
            EXPECT_FALSE(picture->second.bytes.empty());
        }
    }
}

// A panel made without show() is recorded hidden, and passing false then true as the two flags is
// recorded as options 2.
TEST_F(PanelTest, PanelIsMadeHiddenWithItsTitleSizeAndWidgetsAtTheirOrigins)
{
    Panel fresh("Fresh", Size(240, 56), false, true, ImageIDs());
    auto s = host().panels().find("Fresh");
    ASSERT_TRUE(s.has_value());
    EXPECT_FALSE(s->shown);
    EXPECT_FALSE(fresh.visible());
    EXPECT_EQ(s->spec.width, 240);
    EXPECT_EQ(s->spec.height, 56);
    EXPECT_EQ(s->spec.options, 2);
    EXPECT_EQ(fresh.title(), "Fresh");

    const standin::PanelState tools = state();
    ASSERT_EQ(tools.widgets.size(), 3u) << host().dump();
    EXPECT_EQ(tools.widgets[0].text, "Pick one"); // kept after the local handle went
    // The button keeps its given origin and width 44, and its frame is recorded 22 high.
    EXPECT_EQ(go.frame(), Rect(188, 22, 44, 22));
    EXPECT_EQ(popup.frame().origin, Point(8, 22));
    EXPECT_EQ(popup.frame().width(), 174);
}

// The copy refers to the same panel as the fixture's handle, so each step taken through either
// handle must show in both handles and in the host record.
TEST_F(PanelTest, ShowHideAndDestroy)
{
    Panel copy = panel;
    const struct
    {
        const char* name;
        std::function<void()> step;
        bool visible;
    } steps[] = {
        {"shown in set-up", [] {}, true},
        {"hidden", [&] { panel.show(false); }, false},
        {"shown through a copy", [&] { copy.show(true); }, true},
        {"shown twice", [&] { panel.show(true); }, true},
        {"destroyed", [&] { panel.destroy(); }, false},
        {"shown after destroy", [&] { copy.show(true); }, false},
    };
    // Steps run in order and each builds on the last; after destroy, showing through the copy
    // leaves the panel hidden.
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.name);
        s.step();
        EXPECT_EQ(panel.visible(), s.visible) << host().dump();
        EXPECT_EQ(copy.visible(), s.visible);
        EXPECT_EQ(state().shown, s.visible);
    }
    // After the last step the record is marked destroyed, and a destroyed panel takes no more
    // widgets.
    EXPECT_TRUE(state().destroyed);
    EXPECT_FALSE(panel.addWidget(Label(Point(0, 0), "late", 10)));
}

// Cases run in order and each expects the index left by the one before. A rejected index
// (negative, past the last entry, INT_MAX or INT_MIN) keeps the old one, while the disabled third
// entry can still be chosen from code.
TEST_F(PanelTest, PopupIndexRules)
{
    EXPECT_EQ(popup.currentIndex(), -1) << "no entry chosen by an empty initial id";
    const struct
    {
        const char* name;
        int32_t index;
        bool accepted;
        int32_t after;
    } cases[] = {
        {"first", 0, true, 0},
        {"last", 3, true, 3},
        {"belowZero", -1, false, 3},
        {"pastLast", 4, false, 3},
        {"far", INT_MAX, false, 3},
        {"disabledEntry", 2, true, 2},
        {"farNegative", INT_MIN, false, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(popup.setCurrentIndex(c.index), c.accepted);
        EXPECT_EQ(popup.currentIndex(), c.after);
    }
    EXPECT_TRUE(events.empty()) << "setting the index is not the user's pick";
}

// Builds a fresh popup per case: a known id selects its entry's position, while an empty or
// unknown id leaves -1.
TEST_F(PanelTest, InitialIdSelectsItsEntry)
{
    const struct
    {
        const char* name;
        std::string initial;
        int32_t index;
    } cases[] = {{"empty", "", -1}, {"third", "C_ID", 2}, {"first", "A_ID", 0}, {"unknown", "Z_ID", -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PopupMenu p(Point(0, 0), fourEntries(), c.initial, 100);
        EXPECT_EQ(p.currentIndex(), c.index);
    }
    // The fixture's popup hands back its entries with the ids, user data and enabled flags they
    // were made with.
    const std::vector<ListEntry> kept = popup.entries();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[1].id(), "B_ID");
    EXPECT_EQ(kept[1].userData(), 2);
    EXPECT_FALSE(kept[2].enabled());
}

// An empty group reports (0,0). Otherwise x and y are taken separately, so labels at (30,4) and
// (12,40) give (12,4), a point neither member sits at.
TEST_F(PanelTest, GroupOriginIsTheSmallestXAndYOfItsMembers)
{
    EXPECT_EQ(WidgetGroup().origin(), Point(0, 0));
    EXPECT_EQ(group.origin(), Point(8, 6));
    WidgetGroup spread;
    Label a(Point(30, 4), "a", 10);
    Label b(Point(12, 40), "b", 10);
    spread.addWidget(a);
    spread.addWidget(b);
    EXPECT_EQ(spread.origin(), Point(12, 4));
}

// Each move shifts every member by the target minus the current origin. From (8,6) to (508,6) adds
// 500 to x and takes the button from 188 to 688. The fourth move goes from (500,6) to (0,10),
// subtracting 500 and adding 4, so the button lands at (180,26). The last move repeats that
// target, so nothing moves and setOrigin still returns true.
TEST_F(PanelTest, SetOriginMovesEveryMemberByTheDifference)
{
    const struct
    {
        const char* name;
        Point target;
        std::array<Point, 3> expected; // label, popup, button
    } moves[] = {
        {"out by 500", Point(508, 6), {Point(508, 6), Point(508, 22), Point(688, 22)}},
        {"back by 500", Point(8, 6), {Point(8, 6), Point(8, 22), Point(188, 22)}},
        {"to exactly 500", Point(500, 6), {Point(500, 6), Point(500, 22), Point(680, 22)}},
        {"down and left", Point(0, 10), {Point(0, 10), Point(0, 26), Point(180, 26)}},
        {"nowhere", Point(0, 10), {Point(0, 10), Point(0, 26), Point(180, 26)}},
    };
    for (const auto& m : moves)
    {
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(group.setOrigin(m.target));
        EXPECT_EQ(group.origin(), m.target);
        const standin::PanelState s = state();
        ASSERT_EQ(s.widgets.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
        {
            // The host record lists widgets in the order they were added: index 0 is the label, 1
            // the popup and 2 the button.
            EXPECT_EQ(Point(s.widgets[i].frame.x, s.widgets[i].frame.y), m.expected[i]) << "widget " << i;
        }
    }
    EXPECT_EQ(go.frame().size, Size(44, 22)) << "moves keep sizes";
}

// Adding the button to the group a second time must not make a move apply to it twice: a shift of
// 500 takes it from 188 to 688, not to 1188. A copy of the group moves the same widgets.
TEST_F(PanelTest, AWidgetAddedTwiceMovesOnce)
{
    group.addWidget(go);
    WidgetGroup copy = group;
    copy.setOrigin(group.origin().offset(500, 0));
    EXPECT_EQ(go.frame().origin, Point(688, 22));
    // offset adds to each coordinate and may go below zero: 1 - 500 gives -499.
    EXPECT_EQ(Point(1, 2).offset(-500, 0), Point(-499, 2));
}

// Picks go through the host as a user would, by entry text or by index. Each callback sees the new
// index, and picking "Delta" again after another pick fires again.
TEST_F(PanelTest, UserPickingAnEntryFiresAfterTheSelectionChanged)
{
    EXPECT_TRUE(host().panels().pick("Tools", "Delta"));
    EXPECT_TRUE(host().panels().pickAt("Tools", 1));
    EXPECT_TRUE(host().panels().pick("Tools", "Delta"));
    EXPECT_EQ(events, (std::vector<std::string>{"picked 3", "picked 1", "picked 3"})) << host().dump();
    EXPECT_EQ(popup.currentIndex(), 3);
}

// Each case arranges a state, checks that the user action fails, then restores, so the next case
// starts from the reachable set-up panel.
TEST_F(PanelTest, UserCannotReachWhatIsNotThere)
{
    ModalDialog modal("Modal", Size(100, 100));
    const struct
    {
        const char* name;
        std::function<void()> before;
        std::function<bool()> act;
        std::function<void()> after;
    } cases[] = {
        {"disabledEntry", [] {}, [&] { return host().panels().pick("Tools", "Gamma"); }, [] {}},
        {"noSuchEntry", [] {}, [&] { return host().panels().pick("Tools", "Omega"); }, [] {}},
        {"indexPastLast", [] {}, [&] { return host().panels().pickAt("Tools", 4); }, [] {}},
        {"noSecondPopup", [] {}, [&] { return host().panels().pickAt("Tools", 0, 1); }, [] {}},
        {"noSuchPanel", [] {}, [&] { return host().panels().click("Other", "Go"); }, [] {}},
        {"hiddenPanel", [&] { panel.show(false); }, [&] { return host().panels().click("Tools", "Go"); },
         [&] { panel.show(true); }},
        {"disabledButton", [&] { go.setEnabled(false); },
         [&] { return host().panels().click("Tools", "Go"); }, [&] { go.setEnabled(true); }},
        {"slidOutOfView", [&] { group.setOrigin(Point(508, 6)); },
         [&] { return host().panels().pick("Tools", "Alpha"); }, [&] { group.setOrigin(Point(8, 6)); }},
        {"underAModalDialog",
         [&]
         {
             // Queues a scripted user action that runs while the modal dialog is shown, so its
             // click is tried underneath the modal.
             host().dialogs().queue(standin::user::run(
                 [&](standin::Dialogs&) { modalResult = host().panels().click("Tools", "Go"); }));
         },
         [&]
         {
             // The test expects the queued action to have run by the time show() returns, so
             // modalResult holds the click's outcome.
             modal.show();
             return modalResult;
         },
         [] {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_FALSE(c.act()) << host().dump();
        c.after();
    }
    // No failed action may reach a callback, and the popup must still have no chosen entry.
    EXPECT_TRUE(events.empty()) << host().dump();
    EXPECT_EQ(popup.currentIndex(), -1);
    // The button is reachable once the last case restores, so the restores brought the panel back.
    EXPECT_TRUE(host().panels().click("Tools", "Go")) << "reachable again";
}

// A user click focuses the button while its callback runs; onGo records that and unfocuses, so no
// widget holds the focus afterwards.
TEST_F(PanelTest, ClickGivesTheButtonTheFocusAndUnfocusHandsItBack)
{
    EXPECT_TRUE(host().panels().click("Tools", "Go"));
    EXPECT_EQ(events, std::vector<std::string>{"go, focus on Go"}) << host().dump();
    EXPECT_EQ(state().focused(), nullptr) << host().dump();
}

// Focus works on a live panel but fails once the panel is destroyed, clicks on it fail, and the
// host dump marks it DESTROYED.
TEST_F(PanelTest, DestroyedPanelKeepsNoFocusAndTakesNoClicks)
{
    EXPECT_TRUE(go.focus());
    panel.destroy();
    EXPECT_FALSE(go.focus());
    EXPECT_FALSE(host().panels().click("Tools", "Go"));
    EXPECT_NE(host().dump().find("DESTROYED"), std::string::npos) << host().dump();
}
} // namespace
