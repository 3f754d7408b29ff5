// The plug-in's user interface in the host: its two menu items and the rule that keeps them up to
// date, the panel with the mode popup and the "Go" button, and the document notifiers that slide
// the panel's controls out of view while no document is open.
#include "pictureIds.h"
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

// The panel's width, from which every position in it is computed.
constexpr double W = 240.0;
// How far the controls slide out of view while no document is open.
constexpr double kSlide = 500.0;

bool documentOpen()
{
    return hdi::core::HostApp::instance()->documentCount() != 0;
}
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

void Plugin::buildPanel()
{
    using namespace hdi::core;
    mainPanel = Panel(settings::productName, Size(W, 56), false, false,
                      ImageIDs(pictures::panelIconLight, 0, pictures::panelIconLightAlt,
                               pictures::panelIconDark, 0, pictures::panelIconDarkAlt));
    const std::vector<ListEntry> entries = {
        ListEntry("KS1_ID", "Vertical and horizontal", 1, true),
        ListEntry("KS2_ID", "Preferences constrain angle", 2, true),
        ListEntry("KS3_ID", "Object's dominant axis", 3, true),
        ListEntry("KS4_ID", "Just collapse control handles", 4, true),
    };
    Label label(Point(8, 6), "Square selected paths along which axis?", W - 16);
    mainPanel.addWidget(label);
    widgetGroup.addWidget(label);

    modePopup = PopupMenu(Point(8, 22), entries, "", W - 16 - 50);
    modePopup.setValueChangedCallback(PluginCallback(this, &Plugin::onModeChanged));
    modePopup.setCurrentIndex(thePrefs->mode);
    mainPanel.addWidget(modePopup);
    widgetGroup.addWidget(modePopup);

    goButton = Button(Point(W - 8 - 44, 22), "Go", 44);
    goButton.setType(Button::plainButton);
    goButton.setEnabled(true);
    goButton.setClickCallback(PluginCallback(this, &Plugin::onGoButton));
    mainPanel.addWidget(goButton);
    widgetGroup.addWidget(goButton);
}

void Plugin::tearDown()
{
    mainPanel.destroy();
    windowMenuItem.remove();
    squareMenuItem.remove();
}

void Plugin::onSquareMenuItem()
{
    squareSelectedPaths(static_cast<SquareMode>(thePrefs->mode));
}

void Plugin::onGoButton()
{
    goButton.unfocus();
    squareSelectedPaths(static_cast<SquareMode>(thePrefs->mode));
}

void Plugin::onModeChanged()
{
    const int32_t i = modePopup.currentIndex();
    if (i >= 0 && i <= 3)
    {
        thePrefs->mode = i;
    }
}

void Plugin::onPanelMenuItem()
{
    mainPanel.show(!mainPanel.visible());
}

void Plugin::onUpdateMenus()
{
    windowMenuItem.setChecked(mainPanel.visible());
    // The selection is asked only when a document is open.
    squareMenuItem.setEnabled(documentOpen() &&
                              hdi::core::HostApp::instance()->currentDocument()->hasSelectedArt());
}

void Plugin::onDocumentOpenedOrClosed()
{
    const hdi::core::Point o = widgetGroup.origin();
    if (documentOpen() && o.x > kSlide)
    {
        widgetGroup.setOrigin(o.offset(-kSlide, 0));
    }
    else if (!documentOpen() && o.x < kSlide)
    {
        widgetGroup.setOrigin(o.offset(kSlide, 0));
    }
}
} // namespace panel
