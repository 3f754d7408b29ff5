// The About box: this plug-in's item in the maker's shared "About Quazel Plugins" sub-menu, and
// behind it a modal dialog with the title picture, version, rights line and registered user, and
// buttons for a reported update check, the documentation and support pages and the framework
// credit. The plug-in object creates it, links it to the preferences object and drives it through
// start-up, post-start-up, pre-shutdown and shutdown.
#pragma once

#include "platform/core/menus.h"
#include "platform/core/widgets.h"

#include <string>

namespace qz
{
class qzBasePrefs;

class About
{
public:
    About() = default;
    About(const About&) = delete;
    About& operator=(const About&) = delete;
    // Leaves the menus and the dialog alone: removeAboutMenu and destroyAboutDialog come first.
    ~About() = default;

    // ---- driven by the plug-in object, in this order over a run -----------------------------------
    static void startup();
    void addAboutMenu();
    void buildAboutDialog();
    void destroyAboutDialog();
    void removeAboutMenu();

    // ---- the menu item's action -------------------------------------------------------------------
    void showAbout();

    // ---- the dialog's callbacks, run inside its modal run --------------------------------------------
    void onAboutClose();
    void onAboutCheckForUpdates();
    void onSupport();
    void onDocumentation();
    void onTitleImage();
    void onAcknowledgements();

    // ---- members, in declaration order --------------------------------------------------------
    // Not owned; set by the plug-in object right after it has made both objects.
    qzBasePrefs* prefs = nullptr;
    std::string versionText;
    std::string rightsText;
    std::string userText;
    hdi::core::MenuGroup aboutGroup;
    hdi::core::MenuItem aboutItem;
    hdi::core::Label userLabel;
    hdi::core::Label versionLabel;
    hdi::core::Label rightsLabel;
    hdi::core::Button acknowledgementsButton;
    hdi::core::Button documentationButton;
    hdi::core::Button supportButton;
    hdi::core::ModalDialog aboutDialog;
};
} // namespace qz

// The one About box; null while the plug-in is dormant, and before the plug-in object makes it.
extern qz::About* theAbout;
