// The plug-in's user interface in the host: its two menu items and the rule that keeps them up to
// date, the panel with the mode popup and the "Go" button, and the document notifiers that slide
// the panel's controls out of view while no document is open.
#include "pictureIds.h"
#include "platform/core/host_app.h"
#include "platform/core/notifier.h"
#include "platform/core/plugin.h"
#include "productSettings.h"
#include "squaring/Plugin.h"
#include "squaring/qzPrefs.h"

namespace panel
{
namespace
{
using PluginCallback = hdi::core::__Callback<Plugin>;

// The panel's layout, in points from its top-left corner: a label above one row of the mode popup
// and the "Go" button, with a margin free at each side and a gap between popup and button.
constexpr double kPanelWidth = 240.0;
constexpr double kPanelHeight = 56.0;
constexpr double kMargin = 8.0;
constexpr double kLabelTop = 6.0;
constexpr double kRowTop = 22.0;
constexpr double kButtonWidth = 44.0;
constexpr double kButtonGap = 6.0;
constexpr double kLabelWidth = kPanelWidth - 2 * kMargin;
constexpr double kPopupWidth = kLabelWidth - kButtonGap - kButtonWidth;
constexpr double kButtonLeft = kPanelWidth - kMargin - kButtonWidth;

// Neither of the framework's two panel booleans is set.
constexpr bool kNoPanelOption = false;

// How far the controls slide out of view while no document is open: well past the panel's width.
constexpr double kSlide = 500.0;
static_assert(kSlide > kPanelWidth);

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
    mainPanel = Panel(settings::productName, Size(kPanelWidth, kPanelHeight), kNoPanelOption, kNoPanelOption,
                      ImageIDs(pictures::panelIconLight, 0, pictures::panelIconLightAlt,
                               pictures::panelIconDark, 0, pictures::panelIconDarkAlt));
    // An entry's index is its squaring mode; nothing reads the user data (the mode plus one).
    const std::vector<ListEntry> entries = {
        ListEntry("KS1_ID", "Vertical and horizontal", 1, true),
        ListEntry("KS2_ID", "Preferences constrain angle", 2, true),
        ListEntry("KS3_ID", "Object's dominant axis", 3, true),
        ListEntry("KS4_ID", "Just collapse control handles", 4, true),
    };
    Label label(Point(kMargin, kLabelTop), "Square selected paths along which axis?", kLabelWidth);
    mainPanel.addWidget(label);
    widgetGroup.addWidget(label);

    modePopup = PopupMenu(Point(kMargin, kRowTop), entries, "", kPopupWidth);
    modePopup.setValueChangedCallback(PluginCallback(this, &Plugin::onModeChanged));
    modePopup.setCurrentIndex(thePrefs->mode);
    mainPanel.addWidget(modePopup);
    widgetGroup.addWidget(modePopup);

    goButton = Button(Point(kButtonLeft, kRowTop), "Go", kButtonWidth);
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
    if (i >= VerticalAndHorizontal && i <= JustCollapseControlHandles)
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
