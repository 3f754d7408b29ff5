/*
 * Keeps the one plug-in object in thePlugin, builds it from pluginSetup, binds its four lifecycle
 * methods as the framework's callbacks, and deletes it in pluginDestroy. The constructor runs the
 * host-version gate held in theGlobals. When the gate is off, the About box and preferences are
 * never made and each lifecycle method returns at once. Start-up loads preferences and menus,
 * post-start-up builds the dialog and panel, and the two shutdown steps undo them in turn.
 */
#include "squaring/Plugin.h"

#include "base/About.h"
#include "platform/core/hooks.h"
#include "platform/core/plugin.h"
#include "productSettings.h"
#include "squaring/dominantAxisAngle.h"
#include "squaring/qzGlobals.h"
#include "squaring/qzPrefs.h"
#include "squaring/squareSelectedPaths.h"

#include <memory>

panel::Plugin* thePlugin = nullptr;

namespace panel
{
Plugin* Plugin::instance()
{
    return thePlugin;
}

Plugin* Plugin::createInstance(hdi::core::Plugin* plugin)
{
    // A second call replaces thePlugin without deleting the earlier object.
    thePlugin = new Plugin(plugin);
    return thePlugin;
}

void Plugin::destroyInstance()
{
    delete thePlugin;
    thePlugin = nullptr;
}

Plugin::Plugin(hdi::core::Plugin* plugin) : kitPlugin(plugin)
{
    kitPlugin->setName(settings::productName);
    // Assigning a fresh object brings every member back to its start value before initialize reads
    // the product name.
    theGlobals = qzGlobals();
    theGlobals.initialize(settings::productName);
    if (theGlobals.hostVersionGate)
    {
        theGlobals.resetToolState();
        theAbout = new qz::About();
        thePrefs = new qz::qzPrefs();
        theAbout->prefs = thePrefs;
    }
}

Plugin::~Plugin()
{
    kitPlugin = nullptr;
}

void Plugin::onStartup()
{
    if (!theGlobals.hostVersionGate)
    {
        return;
    }
    thePrefs->resetToDefaults();
    qz::About::startup();
    thePrefs->loadPreferences();
    theAbout->addAboutMenu();
    setUpMenus();
}

void Plugin::onPostStartup()
{
    if (!theGlobals.hostVersionGate)
    {
        return;
    }
    theAbout->buildAboutDialog();
    thePrefs->postStartup();
    // buildPanel sets the mode popup from thePrefs->mode, so it runs only after onStartup has
    // loaded the preferences.
    buildPanel();
}

void Plugin::onPreShutdown()
{
    if (!theGlobals.hostVersionGate)
    {
        return;
    }
    theAbout->destroyAboutDialog();
    thePrefs->preShutdown();
}

void Plugin::onShutdown()
{
    if (!theGlobals.hostVersionGate)
    {
        return;
    }
    // This call comes before the null check, so it relies on the constructor having made theAbout.
    theAbout->removeAboutMenu();
    if (theAbout != nullptr)
    {
        delete theAbout;
        theAbout = nullptr;
    }
    if (thePrefs != nullptr)
    {
        delete thePrefs;
        thePrefs = nullptr;
    }
    tearDown();
}

void Plugin::squareSelectedPaths(SquareMode mode)
{
    squaring::squareSelectedPaths(mode);
}

std::vector<hdi::core::Art*> Plugin::selectedPaths()
{
    return squaring::selectedPaths();
}

hdi::core::ArtboardPoint Plugin::selectionCenter(const std::vector<hdi::core::Art*>& arts)
{
    return squaring::selectionCenter(arts);
}

double Plugin::dominantAxisAngle(const std::vector<hdi::core::Art*>& arts)
{
    return squaring::dominantAxisAngle(arts);
}
} // namespace panel

// ---- the hooks the framework calls ------------------------------------------------------------------

void pluginLoaded() {}

bool pluginSetup(hdi::core::Plugin* plugin)
{
    using panel::Plugin;
    Plugin::createInstance(plugin);
    // Each callback is bound to the object that createInstance has just stored.
    plugin->setStartupCallback(hdi::core::__Callback<Plugin>(Plugin::instance(), &Plugin::onStartup));
    plugin->setPostStartupCallback(hdi::core::__Callback<Plugin>(Plugin::instance(), &Plugin::onPostStartup));
    plugin->setPreShutdownCallback(hdi::core::__Callback<Plugin>(Plugin::instance(), &Plugin::onPreShutdown));
    plugin->setShutdownCallback(hdi::core::__Callback<Plugin>(Plugin::instance(), &Plugin::onShutdown));
    return true;
}

void pluginDestroy()
{
    panel::Plugin::destroyInstance();
}
