#include "platform/core/host_app.h"
#include "platform/core/menus.h"

#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using hdi::core::__Callback;
using hdi::core::HostApp;
using hdi::core::MenuGroup;
using hdi::core::MenuItem;

namespace
{
class MenusTest : public testsupport::HostFixture
{
protected:
    // Each delivered choice adds one, so a test can tell a host entry that was chosen without
    // running its callback from one that ran it.
    void onChosen() { ++chosen; }
    __Callback<MenusTest> callback() { return __Callback<MenusTest>(this, &MenusTest::onChosen); }
    standin::Menus& menus() { return host().menus(); }

    // The index of the host group titled `title`, or -1.
    int32_t indexOf(const std::string& title)
    {
        for (int32_t i = 0; i < HostApp::instance()->menuGroupCount(); ++i)
        {
            std::unique_ptr<MenuGroup> group(HostApp::instance()->menuGroupAt(i));
            // The null check covers an index the host reports as out of range, and `isNull` skips
            // the host's own untitled groups, so only titled sub-menus can match.
            if (group && !group->isNull() && group->name() == title)
            {
                return i;
            }
        }
        return -1;
    }

    int chosen = 0;
};

TEST_F(MenusTest, TheHostsOwnGroupsHaveNoTitle)
{
    // The fixture's host starts with exactly four groups, so indices 4 and -1 must both be out of
    // range.
    ASSERT_EQ(HostApp::instance()->menuGroupCount(), 4) << host().dump();
    for (int32_t i = 0; i < 4; ++i)
    {
        std::unique_ptr<MenuGroup> group(HostApp::instance()->menuGroupAt(i));
        ASSERT_NE(group, nullptr);
        EXPECT_FALSE(group->isEmpty());
        EXPECT_TRUE(group->isNull());
        EXPECT_EQ(group->name(), "");
    }
    EXPECT_EQ(HostApp::instance()->menuGroupAt(4), nullptr);
    EXPECT_EQ(HostApp::instance()->menuGroupAt(-1), nullptr);
}

TEST_F(MenusTest, ASubMenuIsFoundByItsTitleAndTakesItems)
{
    MenuGroup made(hdi::core::AboutMenuGroup, "About Quazel Plugins", 1, false);
    ASSERT_FALSE(made.isEmpty()) << host().dump();
    ASSERT_EQ(menus().itemsIn("About").size(), 1u);
    EXPECT_EQ(menus().itemsIn("About")[0].text, "About Quazel Plugins");

    const int32_t index = indexOf("About Quazel Plugins");
    ASSERT_GE(index, 0) << host().dump();
    std::unique_ptr<MenuGroup> fetched(HostApp::instance()->menuGroupAt(index));
    // The group is rebuilt from its raw handles and the fetched wrapper is freed first, so adding
    // the item shows that `found` works without it.
    MenuGroup found = MenuGroup::fromHandles(fetched->groupHandle(), fetched->itemHandle());
    fetched.reset();

    MenuItem item(found, "Kestrin...", callback());
    ASSERT_FALSE(item.isEmpty());
    auto items = menus().itemsIn("About Quazel Plugins");
    ASSERT_EQ(items.size(), 1u);
    // The host names an item by its group's title, a space, then its own text: "About Quazel
    // Plugins" plus "Kestrin...".
    EXPECT_EQ(items[0].name, "About Quazel Plugins Kestrin...");
    EXPECT_TRUE(menus().choose("About Quazel Plugins", "Kestrin..."));
    EXPECT_EQ(chosen, 1);
}

TEST_F(MenusTest, ASecondSubMenuOfTheSameNameIsRefused)
{
    MenuGroup first(hdi::core::PreferencesMenuGroup, "Quazel Plugins", 1, false);
    MenuGroup second(hdi::core::PreferencesMenuGroup, "Quazel Plugins", 1, false);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(menus().itemsIn("Preferences").size(), 1u) << host().dump();
}

TEST_F(MenusTest, CheckMarksAndGreyingReachTheHost)
{
    MenuItem item(hdi::core::ToolPalettesMenuGroup, "Kestrin", callback());
    ASSERT_TRUE(item.setChecked(true));
    ASSERT_TRUE(item.setEnabled(false));
    auto state = menus().itemsIn("Tool Palettes").at(0);
    EXPECT_EQ(state.name, "Tool Palettes Kestrin");
    EXPECT_TRUE(state.checked);
    EXPECT_FALSE(state.enabled);
    // A greyed item stays listed, but choosing it fails and its callback does not run.
    EXPECT_FALSE(menus().choose("Tool Palettes", "Kestrin"));
    EXPECT_EQ(chosen, 0);
}

TEST_F(MenusTest, RemovingAnItemEmptiesEveryHandleOnIt)
{
    MenuItem item(hdi::core::ObjectsPathsPopupMenuGroup, "Kestrin", callback());
    // The copy refers to the same host item, so removing it through the copy must also empty the
    // original.
    MenuItem shared = item;
    EXPECT_TRUE(shared.remove());
    EXPECT_TRUE(item.isEmpty());
    EXPECT_FALSE(item.setChecked(true));
    EXPECT_FALSE(menus().choose("Objects Paths Popup", "Kestrin"));
    EXPECT_TRUE(menus().itemsIn("Objects Paths Popup").empty());
}

TEST_F(MenusTest, RemovingAGroupTakesItsOpeningItemAndItsItems)
{
    MenuGroup group(hdi::core::AboutMenuGroup, "About Quazel Plugins", 1, false);
    MenuItem item(group, "Kestrin...", callback());
    MenuGroup shared = group;
    EXPECT_TRUE(group.remove());
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_TRUE(menus().itemsIn("About").empty()) << host().dump();
    EXPECT_EQ(indexOf("About Quazel Plugins"), -1);
    EXPECT_FALSE(item.setChecked(true));
}

TEST_F(MenusTest, AnItemWhoseHandlesAreAllGoneDoesNothingWhenChosen)
{
    {
        MenuItem item(hdi::core::ToolPalettesMenuGroup, "Kestrin", callback());
    }
    // The host entry outlives the last handle, so choosing it still succeeds, yet no callback
    // runs.
    EXPECT_TRUE(menus().choose("Tool Palettes", "Kestrin"));
    EXPECT_EQ(chosen, 0);
}

TEST_F(MenusTest, EmptyHandlesDoNothing)
{
    MenuGroup group;
    MenuItem inEmpty(group, "x", callback());
    MenuItem item;
    EXPECT_TRUE(group.isEmpty());
    EXPECT_TRUE(group.isNull());
    EXPECT_FALSE(group.remove());
    EXPECT_TRUE(inEmpty.isEmpty());
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_FALSE(item.remove());
    // Handles the host does not recognise give an empty group rather than a usable one.
    EXPECT_TRUE(MenuGroup::fromHandles(12345, 0).isEmpty());
}
} // namespace
