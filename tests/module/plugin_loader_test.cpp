// The host's loader: what it takes from the Plug-ins folder, what it refuses and reports, and the
// messages it sends.
#include "tests/module/module_fixture.h"

#include <dlfcn.h>
#include <zip.h>

#include <fstream>

namespace moduletest
{
namespace
{
// The file of a shared library this test has loaded anyway: one without the plug-in's entry.
std::filesystem::path libraryWithoutEntry()
{
    Dl_info info{};
    ::dladdr(reinterpret_cast<void*>(&zip_open), &info);
    return info.dli_fname != nullptr ? std::filesystem::path(info.dli_fname) : std::filesystem::path();
}

bool logHas(const standin::Host& host, const std::string& part)
{
    for (const auto& line : host.logLines())
    {
        if (line.find(part) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST_F(ModuleTest, ModulesThatCannotRunAreReportedAndTheOthersGoOn)
{
    newSession();
    std::ofstream(session().pluginsFolder() / "Broken.aip") << "not a library";
    const auto noEntry = libraryWithoutEntry();
    ASSERT_FALSE(noEntry.empty());
    std::filesystem::copy_file(noEntry, session().pluginsFolder() / "NoEntry.aip");
    std::ofstream(session().pluginsFolder() / "ReadMe.txt") << "not a plug-in at all";
    session().start();

    EXPECT_EQ(session().loader().pluginNames(), std::vector<std::string>{"Kestrin"}) << host().dump();
    EXPECT_TRUE(logHas(host(), "Cannot load plug-in Broken.aip")) << host().dump();
    EXPECT_TRUE(logHas(host(), "Plug-in NoEntry.aip has no ")) << host().dump();
    EXPECT_FALSE(logHas(host(), "ReadMe")) << host().dump();
    EXPECT_EQ(host().logLines().size(), 2u) << host().dump();
    EXPECT_EQ(items("Tool Palettes"), std::vector<std::string>{"Kestrin"}) << host().dump();
}

TEST_F(ModuleTest, TheEntryAnswersEveryMessageAndAPluginObjectLivesFromStartupToShutdown)
{
    newSession();
    void* library = ::dlopen(kModulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto main = reinterpret_cast<PluginMainProc>(::dlsym(library, kPluginMainSymbol));
    auto loaded = reinterpret_cast<DylibLoadedProc>(::dlsym(library, kDylibLoadedSymbol));
    auto unloading = reinterpret_cast<DylibUnloadingProc>(::dlsym(library, kDylibUnloadingSymbol));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(unloading, nullptr);
    // The load hook may run again at any time; it changes nothing.
    EXPECT_EQ(loaded(), kPluginApiVersion);
    EXPECT_EQ(loaded(), kPluginApiVersion);

    SPMessageData message{};
    EXPECT_EQ(main(nullptr, kSPInterfaceStartupSelector, &message), 0);
    EXPECT_EQ(main(kSPInterfaceCaller, nullptr, &message), 0);

    SPPluginRef self = host().addPlugin("Kestrin", main);
    auto send = [&](const char* caller, const char* selector)
    {
        SPMessageData m{};
        return host().send(self, caller, selector, m);
    };
    // Before start-up there is no plug-in object: a menu update finds no one to answer it.
    EXPECT_EQ(send(kAIMenuCaller, kAIUpdateMenuItemSelector), kSPUnimplementedError);
    EXPECT_EQ(send(kSPAccessCaller, kSPAccessReloadSelector), kSPNoError);
    EXPECT_EQ(send(kSPInterfaceCaller, kSPInterfaceStartupSelector), kSPNoError);
    EXPECT_EQ(send(kAIMenuCaller, kAIUpdateMenuItemSelector), kSPNoError);
    EXPECT_EQ(items("Objects Paths Popup"), std::vector<std::string>{"Kestrin (greyed)"}) << host().dump();
    EXPECT_EQ(host().subscriptions().size(), 2u) << host().dump();
    EXPECT_EQ(send(kSPInterfaceCaller, kSPInterfaceShutdownSelector), kSPNoError);
    // After shutdown the plug-in object is gone, with its menu items and subscriptions.
    EXPECT_EQ(send(kAIMenuCaller, kAIUpdateMenuItemSelector), kSPUnimplementedError);
    EXPECT_TRUE(host().menus().itemsIn("Objects Paths Popup").empty()) << host().dump();
    EXPECT_TRUE(host().subscriptions().empty()) << host().dump();
    EXPECT_TRUE(host().logLines().empty()) << host().dump();
    host().removePlugin(self);
    // The notice may come twice, and the library's own end frees the same once more: nothing is
    // freed twice (the sanitizer build would say so).
    unloading();
    unloading();
    ::dlclose(library);
}

// Each module hears of its unloading from the host after its last message, just before it goes.
TEST_F(ModuleTest, EachModuleIsToldOfItsUnloadingAfterItsLastMessage)
{
    newSession();
    std::filesystem::copy_file(kRecorderPath, session().pluginsFolder() / "Recorder.aip");
    session().start();
    session().quit();

    std::vector<std::string> notes;
    for (const auto& line : host().logLines())
    {
        if (line.rfind("Recorder: ", 0) == 0)
        {
            notes.push_back(line);
        }
    }
    EXPECT_EQ(notes,
              (std::vector<std::string>{"Recorder: Startup", "Recorder: Shutdown", "Recorder: unloading"}))
        << host().dump();
    EXPECT_EQ(session().loader().pluginNames(), std::vector<std::string>{}) << host().dump();
}

// The notice of unloading frees the framework's registries itself; the library's own end, which
// frees them again, comes too late to show here. Before the notice the objects are known.
TEST_F(ModuleTest, TheNoticeOfUnloadingFreesTheFrameworksRegistries)
{
    newSession();
    std::filesystem::copy_file(kWitnessPath, session().pluginsFolder() / "Witness.aip");
    session().start();
    ASSERT_TRUE(session().chooseMenuItem("Tool Palettes", "Witness")) << host().dump();
    session().quit();

    std::vector<std::string> notes;
    for (const auto& line : host().logLines())
    {
        if (line.rfind("Witness: ", 0) == 0)
        {
            notes.push_back(line);
        }
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"Witness: chosen", "Witness: menu item unknown",
                                               "Witness: button unknown"}))
        << host().dump();
}
} // namespace moduletest
