// The plug-in's run in the host, seen from the host: what start-up, post-start-up and quitting
// leave in its menus, dialogs, panels, subscriptions and log, awake and dormant.
#include "pictureIds.h"
#include "tests/module/module_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace moduletest
{
namespace
{
// Returns the handle of the first item in the group whose text matches exactly, or 0 when there is
// none. Callers treat 0 as absent.
standin_api::MenuHandle itemHandle(standin::Host& host, const std::string& group, const std::string& text)
{
    for (const auto& item : host.menus().itemsIn(group))
    {
        if (item.text == text)
        {
            return item.handle;
        }
    }
    return 0;
}
} // namespace

TEST_F(ModuleTest, StartUpLoadsThePreferencesThenAddsTheAboutMenuThenTheItemsAndNotifiers)
{
    newSession();
    // The user's stored update settings, which no default may overwrite.
    std::filesystem::create_directories(preferencesFile().parent_path());
    // The settings are written before start so start-up must read them and not overwrite them with
    // defaults.
    std::ofstream(preferencesFile(), std::ios::binary)
        << "{\"Prefs\":{\"vCheckFreq\":7,\"vCheckDue\":\"2999-01-01\",\"autoVCheck\":true}}";
    session().start();
    const auto keepsTheStoredSettings = [&](const char* when)
    {
        const std::string text = testsupport::readFileBytes(preferencesFile());
        // The newline after 7 and the comma after the date also pin the layout of the saved file,
        // not just its values.
        EXPECT_NE(text.find("\"vCheckFreq\":7\n"), std::string::npos) << when << "\n" << text;
        EXPECT_NE(text.find("\"vCheckDue\":\"2999-01-01\","), std::string::npos) << when << "\n" << text;
    };
    keepsTheStoredSettings("after start-up");
    // Host handles are handed out in order, so they tell the order of creation.
    const auto about = itemHandle(host(), "About", "About Quazel Plugins");
    const auto window = itemHandle(host(), "Tool Palettes", "Kestrin");
    const auto command = itemHandle(host(), "Objects Paths Popup", "Kestrin");
    ASSERT_NE(about, 0u) << host().dump();
    // No suffix means the item is enabled and unchecked.
    EXPECT_EQ(items("About Quazel Plugins"), std::vector<std::string>{"Kestrin..."}) << host().dump();
    EXPECT_LT(about, window);
    EXPECT_LT(window, command);
    // Exactly two subscriptions, in order: opened first, then closed.
    ASSERT_EQ(host().subscriptions().size(), 2u) << host().dump();
    EXPECT_EQ(host().subscriptions()[0].type, kAIDocumentOpenedNotifier);
    EXPECT_EQ(host().subscriptions()[1].type, kAIDocumentClosedNotifier);
    EXPECT_EQ(host().subscriptions()[0].name, "Kestrin AI Document Opened Notifier");
    // Start-up must write nothing to the host's log.
    EXPECT_TRUE(host().logLines().empty()) << host().dump();
    // The save at quitting writes what start-up read.
    session().quit();
    keepsTheStoredSettings("after quitting");
}

TEST_F(ModuleTest, PostStartUpBuildsTheAboutDialogThenTheUpdateDialogThenTheHiddenPanel)
{
    // started() makes a version-20 session with the module installed, then starts it.
    started();
    const auto aboutDialog = host().dialogs().find("About Kestrin");
    const auto updateDialog = host().dialogs().find("Update Kestrin");
    const auto panel = host().panels().find("Kestrin");
    ASSERT_TRUE(aboutDialog && updateDialog && panel) << host().dump();
    EXPECT_LT(aboutDialog->handle, updateDialog->handle);
    EXPECT_LT(updateDialog->handle, panel->handle);
    // The panel is built but stays hidden until something shows it.
    EXPECT_FALSE(panel->shown);
    EXPECT_EQ(panel->spec.width, 240);
    EXPECT_EQ(panel->spec.height, 56);
    // Compared as one vector, so both the ids and their order count.
    EXPECT_EQ(panel->iconIds(),
              (std::vector<int32_t>{pictures::panelIconLight, 2502, pictures::panelIconLightAlt,
                                    pictures::panelIconDark, 2502, pictures::panelIconDarkAlt}));
    const auto* popup = panel->firstOfKind(standin_api::kWidgetPopupMenu);
    const auto* go = panel->widget("Go");
    const auto* label = panel->widget("Square selected paths along which axis?");
    ASSERT_TRUE(popup && go && label) << host().dump();
    // The label spans 8 to 232, leaving 8 of the 240 width. The popup runs from 8 to 182, and
    // after a 6 gap, Go runs from 188 to 232, ending where the label does.
    EXPECT_EQ(label->frame.x, 8);
    EXPECT_EQ(label->frame.width, 224);
    EXPECT_EQ(popup->frame.x, 8);
    EXPECT_EQ(popup->frame.y, 22);
    EXPECT_EQ(popup->frame.width, 174);
    EXPECT_EQ(go->frame.x, 188);
    EXPECT_EQ(go->frame.width, 44);
    ASSERT_EQ(popup->entries.size(), 4u);
    EXPECT_EQ(popup->entries[3].id, "KS4_ID");
    EXPECT_EQ(popup->entries[3].text, "Just collapse control handles");
    // Index 0 means the first entry is the one chosen when the panel is built.
    EXPECT_EQ(popup->selected, 0);
}

TEST_F(ModuleTest, QuittingTakesDownEverythingThePlugInMade)
{
    started();
    session().quit();
    EXPECT_TRUE(host().menus().itemsIn("Tool Palettes").empty()) << host().dump();
    EXPECT_TRUE(host().menus().itemsIn("Objects Paths Popup").empty()) << host().dump();
    EXPECT_EQ(itemHandle(host(), "About", "About Quazel Plugins"), 0u) << host().dump();
    // The panel and dialog records stay after quitting, marked destroyed, so find's result is used
    // directly.
    EXPECT_TRUE(host().panels().find("Kestrin")->destroyed) << host().dump();
    EXPECT_TRUE(host().dialogs().find("About Kestrin")->destroyed) << host().dump();
    EXPECT_TRUE(host().subscriptions().empty()) << host().dump();
    EXPECT_TRUE(host().plugins().empty());
    // Back to 0: every context the plug-in entered has been left.
    EXPECT_EQ(host().contextDepth(), 0);
    EXPECT_TRUE(host().logLines().empty()) << host().dump();
}

TEST_F(ModuleTest, ADormantPlugInAnswersEveryMessageShowsNothingAndQuitsCleanly)
{
    newSession(21);
    // Major version 21, with launchedThisVersion stored as 2 under the key for 20. With that
    // state, the test expects the plug-in to stay dormant.
    host().putIntegerPref("QzKestrin-20", "launchedThisVersion", 2);
    session().start();
    auto& doc = session().openDocument("Untitled-1");
    session().updateMenus();
    session().closeDocument(doc);
    EXPECT_TRUE(host().menus().itemsIn("Tool Palettes").empty()) << host().dump();
    EXPECT_TRUE(host().menus().itemsIn("Objects Paths Popup").empty()) << host().dump();
    EXPECT_EQ(itemHandle(host(), "About", "About Quazel Plugins"), 0u) << host().dump();
    EXPECT_FALSE(host().panels().find("Kestrin")) << host().dump();
    EXPECT_TRUE(host().subscriptions().empty()) << host().dump();
    session().quit();
    // A dormant run writes no preferences at quitting.
    EXPECT_FALSE(std::filesystem::exists(preferencesFile()));
    EXPECT_TRUE(host().alerts().empty()) << host().dump();
    EXPECT_TRUE(host().logLines().empty()) << host().dump();
}
} // namespace moduletest
