// The plug-in's menu items, panel and notifiers as the user meets them in the host, and one whole
// session from start to the preferences file written at quit.
#include "tests/module/module_fixture.h"

#include <fstream>
#include <functional>

namespace moduletest
{
namespace
{

void storeMode(const std::filesystem::path& file, int mode)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{\"Prefs\":{\"Kestrin mode\":" << mode << "}}";
}
} // namespace

TEST_F(ModuleTest, ThePanelItemTogglesThePanelAndItsCheckFollowsAtTheNextMenuUpdate)
{
    started();
    session().updateMenus();
    EXPECT_EQ(items("Tool Palettes"), std::vector<std::string>{"Kestrin"});
    ASSERT_TRUE(session().chooseMenuItem("Tool Palettes", "Kestrin"));
    EXPECT_TRUE(host().panels().find("Kestrin")->shown) << host().dump();
    session().updateMenus();
    EXPECT_EQ(items("Tool Palettes"), std::vector<std::string>{"Kestrin (checked)"});
    ASSERT_TRUE(session().chooseMenuItem("Tool Palettes", "Kestrin"));
    EXPECT_FALSE(host().panels().find("Kestrin")->shown) << host().dump();
    session().updateMenus();
    EXPECT_EQ(items("Tool Palettes"), std::vector<std::string>{"Kestrin"});
}

TEST_F(ModuleTest, TheCommandItemIsGreyedWithoutADocumentOrWithoutSelectedArt)
{
    started();
    session().updateMenus();
    EXPECT_EQ(items("Objects Paths Popup"), std::vector<std::string>{"Kestrin (greyed)"});
    auto& doc = session().openDocument("Untitled-1");
    auto& art = testsupport::addPath(doc, "0,0 100,3", false);
    session().updateMenus();
    EXPECT_EQ(items("Objects Paths Popup"), std::vector<std::string>{"Kestrin (greyed)"});
    art.selected = true;
    session().updateMenus();
    EXPECT_EQ(items("Objects Paths Popup"), std::vector<std::string>{"Kestrin"});
}

TEST_F(ModuleTest, TheControlsSlideOutWhileNoDocumentIsOpenAndBack)
{
    started();
    const auto x = [&]
    { return host().panels().find("Kestrin")->widget("Go")->frame.x - (240 - 8 - 44 - 8); };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        double x;
    };
    standin::Document* first = nullptr;
    standin::Document* second = nullptr;
    const Step steps[] = {
        {"at launch", [] {}, 8},
        {"first document opened", [&] { first = &session().openDocument("A"); }, 8},
        {"second opened while in view", [&] { second = &session().openDocument("B"); }, 8},
        {"one of two closed", [&] { session().closeDocument(*first); }, 8},
        {"last closed", [&] { session().closeDocument(*second); }, 508},
        {"reopened", [&] { first = &session().openDocument("C"); }, 8},
        // Both comparisons are strict: a group standing exactly at 500 stays there either way.
        {"put at 500", [&] { ASSERT_TRUE(host().panels().moveWidgets("Kestrin", 492, 0)); }, 500},
        {"last closed at 500", [&] { session().closeDocument(*first); }, 500},
        {"opened at 500", [&] { first = &session().openDocument("D"); }, 500},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(x(), step.x) << host().dump();
        EXPECT_EQ(host().panels().find("Kestrin")->widget("Go")->frame.y, 22);
    }
}

TEST_F(ModuleTest, AStoredModeIsShownAndUsedWithoutTouchingThePopup)
{
    newSession();
    storeMode(preferencesFile(), 2);
    session().start();
    EXPECT_EQ(host().panels().find("Kestrin")->firstOfKind(standin_api::kWidgetPopupMenu)->selected, 2);
    auto& doc = session().openDocument("Untitled-1");
    auto& art = testsupport::addPath(doc, "0,0 100,17.6326981 200,35.2653962");
    ASSERT_TRUE(session().chooseMenuItem("Objects Paths Popup", "Kestrin")) << host().dump();
    // Along the object's own axis, 10 degrees off the horizontal: nothing to straighten, but the
    // tag holds that axis rather than 0.
    EXPECT_NE(testsupport::tagValue(art, "RARevovEzurivoz"), "0.00000000") << host().dump();
    EXPECT_NE(testsupport::tagValue(art, "RARevovEzurivoz"), "<none>") << host().dump();
    session().quit();
    EXPECT_NE(testsupport::readFileBytes(preferencesFile()).find("\"Kestrin mode\":2"), std::string::npos);
}

TEST_F(ModuleTest, AStoredModeOutsideThePopupSelectsNothingAndIsKept)
{
    newSession();
    storeMode(preferencesFile(), 7);
    session().start();
    EXPECT_EQ(host().panels().find("Kestrin")->firstOfKind(standin_api::kWidgetPopupMenu)->selected, -1);
    session().quit();
    EXPECT_NE(testsupport::readFileBytes(preferencesFile()).find("\"Kestrin mode\":7"), std::string::npos);
}

// One whole session: start, pick a mode, open a document, select paths, run the command from the
// panel and from the menu, quit; the file then holds the mode picked.
TEST_F(ModuleTest, AWholeSessionSquaresWithThePickedModeAndKeepsIt)
{
    started();
    ASSERT_TRUE(session().chooseMenuItem("Tool Palettes", "Kestrin"));
    ASSERT_TRUE(host().panels().pick("Kestrin", "Just collapse control handles")) << host().dump();
    auto& doc = session().openDocument("Untitled-1");
    auto& curve = testsupport::addPath(doc, "0,0>30,10 100,3<70,-5");
    auto& other = testsupport::addPath(doc, "0,50>10,60 100,53", false);
    ASSERT_TRUE(host().panels().click("Kestrin", "Go")) << host().dump();
    // Handles collapsed but nothing straightened; the unselected path untouched.
    EXPECT_TRUE(testsupport::pathIs(curve, "0,0 100,3"));
    EXPECT_TRUE(testsupport::pathIs(other, "0,50>10,60 100,53"));
    EXPECT_EQ(testsupport::tagValue(curve, "RARevovEzurivoz"), "0.00000000");
    // "Go" gave up the keyboard focus before the command ran.
    const auto panel = host().panels().find("Kestrin");
    EXPECT_FALSE(panel->widget("Go")->focused) << host().dump();

    ASSERT_TRUE(host().panels().pick("Kestrin", "Vertical and horizontal"));
    ASSERT_TRUE(session().chooseMenuItem("Objects Paths Popup", "Kestrin")) << host().dump();
    EXPECT_TRUE(testsupport::pathIs(curve, "0,1.5 100,1.5"));
    ASSERT_TRUE(host().panels().pick("Kestrin", "Just collapse control handles"));
    session().quit();
    EXPECT_NE(testsupport::readFileBytes(preferencesFile()).find("\"Kestrin mode\":3"), std::string::npos)
        << testsupport::readFileBytes(preferencesFile());
}
} // namespace moduletest
