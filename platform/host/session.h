// One run of the stand-in host with its plug-ins: the host, its loader, and what the user does in
// between, as a program or a test drives it.
#pragma once

#include "platform/host/host.h"
#include "platform/host/plugin_loader.h"

#include <filesystem>
#include <memory>
#include <string>

namespace standin
{
class Document;

class Session
{
public:
    // A host of that major version under the root; nothing is loaded yet.
    explicit Session(std::filesystem::path root, int32_t majorVersion = 20);
    // Quits first when still running.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Host& host() { return *host_; }
    PluginLoader& loader() { return *loader_; }
    // The host's Plug-ins folder, where start looks for modules.
    std::filesystem::path pluginsFolder() const;

    // Loads the plug-ins and runs their start-up and post-start-up.
    void start();
    // Runs their pre-shutdown and shutdown and unloads them.
    void quit();

    // ---- what the user does ------------------------------------------------------------------------
    // Opens a new, empty document (the plug-ins hear of it) and makes it current.
    Document& openDocument(const std::string& name);
    void closeDocument(Document& document);
    // The user opens the menus (the plug-ins update their items) and chooses the item with that
    // text in the named group. False when there is no such item or it is greyed out.
    bool chooseMenuItem(const std::string& groupName, const std::string& text);
    // The plug-ins update their menu items, as before the user looks at the menus.
    void updateMenus();
    // Runs the main thread's posted work that is due now.
    void runPending();

private:
    std::unique_ptr<Host> host_;
    std::unique_ptr<PluginLoader> loader_;
};
} // namespace standin
