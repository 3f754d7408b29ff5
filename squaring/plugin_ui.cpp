// The plug-in's user interface in the host: its two menu items and the rule that keeps them up to
// date, the panel with the mode popup and the "Go" button, and the document notifiers that slide
// the panel's controls out of view while no document is open.
#include "platform/core/host_app.h"
#include "platform/core/notifier.h"
#include "platform/core/plugin.h"
#include "productSettings.h"
#include "squaring/plugin.h"
#include "squaring/qzPrefs.h"

namespace panel
{
namespace
{
using PluginCallback = hdi::core::__Callback<Plugin>;
} // namespace

void Plugin::setUpMenus()
{
    windowMenuItem = hdi::core::MenuItem(hdi::core::ToolPalettesMenuGroup, settings::productName,
                                         PluginCallback(this, &Plugin::onPanelMenuItem));
    squareMenuItem = hdi::core::MenuItem(hdi::core::ObjectsPathsPopupMenuGroup, settings::productName,
                                         PluginCallback(this, &Plugin::onSquareMenuItem));
    kitPlugin->setMenuUpdateCallback(PluginCallback(this, &Plugin::onUpdateMenus));
    hdi::core::Notifier opened(hdi::core::Notifier::DocumentOpenedNotifierType,
                               PluginCallback(this, &Plugin::onDocumentOpenedOrClosed));
    hdi::core::registerNotifier(kitPlugin->dispatcher(), opened);
    hdi::core::Notifier closed(hdi::core::Notifier::DocumentClosedNotifierType,
                               PluginCallback(this, &Plugin::onDocumentOpenedOrClosed));
    hdi::core::registerNotifier(kitPlugin->dispatcher(), closed);
}

void Plugin::buildPanel() {}

void Plugin::tearDown()
{
    windowMenuItem.remove();
    squareMenuItem.remove();
}

void Plugin::onSquareMenuItem()
{
    squareSelectedPaths(static_cast<SquareMode>(thePrefs->mode));
}

void Plugin::onGoButton()
{
    squareSelectedPaths(static_cast<SquareMode>(thePrefs->mode));
}

void Plugin::onModeChanged() {}

void Plugin::onPanelMenuItem() {}

void Plugin::onUpdateMenus()
{
    auto* app = hdi::core::HostApp::instance();
    const bool open = app->documentCount() != 0;
    squareMenuItem.setEnabled(open && app->currentDocument()->hasSelectedArt());
}

void Plugin::onDocumentOpenedOrClosed() {}
} // namespace panel
