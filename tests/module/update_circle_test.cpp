// The update closing its circle: the running plug-in fetches an archive carrying the freshly built
// module, installs it into the Plug-ins folder, and the host's next start loads what was installed.
#include "platform/host/user_actions.h"
#include "tests/module/module_fixture.h"
#include "tests/support/https_server.h"
#include "tests/support/zip_builder.h"

#include <chrono>

namespace moduletest
{
namespace
{
const std::string kBaseName = "Kestrin16-20Mac";

bool alerted(const standin::Host& host, const std::string& start)
{
    for (const auto& a : host.alerts())
    {
        if (a.rfind(start, 0) == 0)
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST_F(ModuleTest, AnUpdateInstallsTheNewModuleAndTheNextStartLoadsIt)
{
    testsupport::HttpsServer server;
    testsupport::HttpsServer::Route version;
    version.body = "17.0";
    server.setRoute("/check/currentversion.php?p=KSTN", version);
    const std::string module = testsupport::readFileBytes(kModulePath);
    testsupport::HttpsServer::Route archive;
    archive.body = testsupport::zipBytes({{kBaseName + "/", "", 040755},
                                          {kBaseName + "/Kestrin.aip", module, 0100755},
                                          {kBaseName + "/Kestrin - read me.pdf", "read me", 0100644}});
    server.setRoute("/software/plugins/mac/Kestrin16-20Mac.zip", archive);

    newSession();
    const auto installed = session().pluginsFolder() / "Kestrin.aip";
    // The install writes into the Plug-ins folder only when every user may.
    std::filesystem::permissions(session().pluginsFolder(), std::filesystem::perms::all);
    // The copy the first run loads is an older build as far as the file system can tell.
    std::filesystem::last_write_time(installed,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    const auto before = std::filesystem::last_write_time(installed);
    host().networkSettings().offline = false;
    server.pointHostAt(host());
    session().start();
    host().dialogs().scriptFor("About Kestrin", {standin::user::click("Check for updates")});
    host().dialogs().scriptFor("Update Kestrin", {standin::user::click("Get Update")});
    ASSERT_TRUE(session().chooseMenuItem("About Quazel Plugins", "Kestrin...")) << host().dump();
    const bool done = host().loop().runUntil(
        [&] { return alerted(host(), "Your Kestrin plugin has been updated."); }, std::chrono::seconds(30));
    ASSERT_TRUE(done) << host().dump();
    session().quit();
    ASSERT_TRUE(std::filesystem::is_regular_file(installed)) << host().dump();
    EXPECT_NE(std::filesystem::last_write_time(installed), before);
    EXPECT_EQ(testsupport::readFileBytes(installed), module);

    // The next start: the loader finds the installed module as it stands (nothing copied over it).
    newSession(20, false).start();
    EXPECT_EQ(session().loader().pluginNames(), std::vector<std::string>{"Kestrin"}) << host().dump();
    EXPECT_EQ(items("Objects Paths Popup"), std::vector<std::string>{"Kestrin"}) << host().dump();
    EXPECT_TRUE(host().logLines().empty()) << host().dump();
}
} // namespace moduletest
