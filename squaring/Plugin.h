// The plug-in object of the squaring plug-in: made by pluginSetup, driven by the framework through
// its four lifecycle callbacks, owner of the plug-in's menu items and panel.
#pragma once

#include "platform/core/document.h"
#include "platform/core/geometry.h"
#include "platform/core/menus.h"
#include "platform/core/panel.h"
#include "platform/core/popup_menu.h"
#include "platform/core/widget_group.h"
#include "platform/core/widgets.h"
#include "squaring/SquareMode.h"

#include <vector>

namespace hdi::core
{
class Plugin;
}

namespace panel
{
class Plugin
{
public:
    // ---- the one object -------------------------------------------------------------------------
    // thePlugin, or null.
    static Plugin* instance();
    // Makes the object and stores it as thePlugin; when the constructor throws, thePlugin stays as
    // it was and the exception goes on.
    static Plugin* createInstance(hdi::core::Plugin* plugin);
    // Destroys thePlugin when there is one; null afterwards in every case.
    static void destroyInstance();

    // Names the plug-in, resets the global state, runs the host-version gate and, unless the
    // plug-in is dormant, makes the About box and the preferences object and links them.
    explicit Plugin(hdi::core::Plugin* plugin);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // ---- lifecycle callbacks (each does nothing while the plug-in is dormant) ----------------------
    void onStartup();
    void onPostStartup();
    void onPreShutdown();
    void onShutdown();

    // ---- menu, panel and notifier callbacks (menusAndPanel.cpp) -----------------------------------
    void onSquareMenuItem();
    void onGoButton();
    void onModeChanged();
    void onPanelMenuItem();
    void onUpdateMenus();
    void onDocumentOpenedOrClosed();

    // ---- the squaring command (see squaring/squareSelectedPaths.h, squaring/dominantAxisAngle.h) --
    void squareSelectedPaths(SquareMode mode);
    std::vector<hdi::core::Art*> selectedPaths();
    hdi::core::ArtboardPoint selectionCenter(const std::vector<hdi::core::Art*>& arts);
    double dominantAxisAngle(const std::vector<hdi::core::Art*>& arts);

    // ---- members, in declaration order --------------------------------------------------------
    // The framework's plug-in object; not owned.
    hdi::core::Plugin* kitPlugin = nullptr;
    hdi::core::MenuItem windowMenuItem;
    hdi::core::MenuItem squareMenuItem;
    hdi::core::Panel mainPanel;
    hdi::core::Button goButton;
    hdi::core::WidgetGroup widgetGroup;
    hdi::core::PopupMenu modePopup;

private:
    // The last steps of start-up, the panel build of post-start-up, the last steps of shutdown.
    void setUpMenus();
    void buildPanel();
    void tearDown();
};
} // namespace panel

// The plug-in object, made by pluginSetup and deleted by pluginDestroy.
extern panel::Plugin* thePlugin;
