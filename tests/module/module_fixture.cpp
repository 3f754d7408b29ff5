#include "tests/module/module_fixture.h"

namespace moduletest
{
standin::Session& ModuleTest::newSession(int32_t majorVersion, bool install)
{
    session_.reset();
    session_ = std::make_unique<standin::Session>(root_.path() / "host", majorVersion);
    // The first command of a run may start the automatic update check: without a network it fails
    // before any name lookup. A test that serves the update turns the network on.
    session_->host().networkSettings().offline = true;
    std::filesystem::create_directories(session_->pluginsFolder());
    if (install)
    {
        std::filesystem::copy_file(kModulePath, session_->pluginsFolder() / kModulePath.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return *session_;
}

standin::Session& ModuleTest::started(int32_t majorVersion)
{
    newSession(majorVersion).start();
    return *session_;
}

std::filesystem::path ModuleTest::preferencesFile() const
{
    return root_.path() / "host" / "Users" / "user" / "Library" / "Preferences" / "Quazel" / "Kestrin 16" /
           "Preferences";
}

std::vector<std::string> ModuleTest::items(const std::string& group)
{
    std::vector<std::string> out;
    for (const auto& item : host().menus().itemsIn(group))
    {
        std::string text = item.text;
        if (item.checked || !item.enabled)
        {
            text += std::string(" (") + (item.checked ? "checked" : "") +
                    (item.checked && !item.enabled ? ", " : "") + (!item.enabled ? "greyed" : "") + ")";
        }
        out.push_back(text);
    }
    return out;
}
} // namespace moduletest
