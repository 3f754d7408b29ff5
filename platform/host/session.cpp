/*
 * Forwards a scripted user's actions to one host's documents, menus and loop, and start-up and
 * quit to the plug-in loader, which is built on that host and so is made after it.
 */
#include "platform/host/session.h"

#include "platform/host/documents.h"

namespace standin
{
Session::Session(std::filesystem::path root, int32_t majorVersion)
    : host_(std::make_unique<Host>(std::move(root))), loader_(std::make_unique<PluginLoader>(*host_))
{
    host_->setMajorVersion(majorVersion);
}

Session::~Session()
{
    // The plug-ins go before the host whose suites they hold.
    loader_.reset();
    host_.reset();
}

std::filesystem::path Session::pluginsFolder() const
{
    return host_->folders().folderPath(standin_api::kFolderPlugins);
}

void Session::start()
{
    loader_->start();
}

void Session::quit()
{
    loader_->quit();
}

Document& Session::openDocument(const std::string& name)
{
    return host_->documents().open(name);
}

void Session::closeDocument(Document& document)
{
    host_->documents().close(document);
}

bool Session::chooseMenuItem(const std::string& groupName, const std::string& text)
{
    // Updating first lets the plug-ins enable or grey out their items, so choose sees them as the
    // user would.
    host_->updateMenus();
    return host_->menus().choose(groupName, text);
}

void Session::updateMenus()
{
    host_->updateMenus();
}

void Session::runPending()
{
    host_->loop().runPending();
}
} // namespace standin
