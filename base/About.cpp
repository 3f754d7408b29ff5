/*
 * Builds this plug-in's item in the maker's shared About sub-menu and the modal dialog it opens.
 * The item's callback, showAbout, refreshes the registered-user line and shows the dialog. While
 * it runs, the button callbacks dismiss it, open a web page, ask the preferences object for an
 * update check, or show the framework credit. addAboutMenu and buildAboutDialog must both run
 * before the item can be chosen; destroyAboutDialog and removeAboutMenu undo them before the
 * object goes.
 */
#include "base/About.h"

#include "base/makerSubMenu.h"
#include "base/qzBasePrefs.h"
#include "pictureIds.h"
#include "platform/core/alerts.h"
#include "platform/core/callback.h"
#include "platform/core/geometry.h"
#include "platform/core/host_app.h"
#include "productSettings.h"

qz::About* theAbout = nullptr;

namespace qz
{
namespace
{
using Callback = hdi::core::__Callback<About>;
using hdi::core::Button;
using hdi::core::HostApp;
using hdi::core::Label;
using hdi::core::Point;

// Shared by every plug-in of the maker: the first to start makes it, the others add to it.
constexpr const char* kAboutGroupName = "About Quazel Plugins";
} // namespace

void About::startup() {}

void About::addAboutMenu()
{
    // makerSubMenu returns a handle on an existing group of this name when another plug-in made
    // it, so this group may not be ours alone.
    aboutGroup = makerSubMenu(hdi::core::AboutMenuGroup, kAboutGroupName);
    // The callback holds this, so the About object must outlive the menu item.
    aboutItem = hdi::core::MenuItem(aboutGroup, std::string(settings::productName) + "...",
                                    Callback(this, &About::showAbout));
}

void About::buildAboutDialog()
{
    // Made 264 high, then grown to 288 by the setSize at the end, after every widget is added.
    aboutDialog =
        hdi::core::ModalDialog(std::string("About ") + settings::productName, hdi::core::Size(300, 264));

    // Command-period closes the dialog through a cancel button placed right of the content.
    {
        Button cancel(Point(310, 0), "", 0);
        cancel.setClickCallback(Callback(this, &About::onAboutClose));
        cancel.setType(Button::cancelButton);
        aboutDialog.addWidget(cancel);
    }
    {
        // All four rollover states use the same picture, so the title does not change under the
        // pointer; clicking it opens the maker's site.
        Label title(hdi::core::Rect(0, 0, 300, 104),
                    hdi::core::ImageWithRolloverIDs(pictures::aboutTitle, pictures::aboutTitle,
                                                    pictures::aboutTitle, pictures::aboutTitle));
        title.setClickCallback(Callback(this, &About::onTitleImage));
        aboutDialog.addWidget(title);
    }

    versionText = std::string("Version ") + settings::productVersion;
    rightsText = settings::rightsLine;

    versionLabel = Label(Point(20, 116), versionText, 270);
    versionLabel.setBold(false);
    aboutDialog.addWidget(versionLabel);

    rightsLabel = Label(Point(20, 130), rightsText, 270);
    rightsLabel.setBold(false);
    aboutDialog.addWidget(rightsLabel);

    // Filled in by every showing: the registered user may change while the host runs.
    userText.clear();
    // Starts empty; showAbout sets the real text before each showing.
    userLabel = Label(Point(20, 154), userText, 270);
    userLabel.setBold(false);
    aboutDialog.addWidget(userLabel);

    {
        Button check(Point(20, 196), "Check for updates", 155);
        check.setClickCallback(Callback(this, &About::onAboutCheckForUpdates));
        check.setType(Button::plainButton);
        aboutDialog.addWidget(check);
    }

    // Kept as members, unlike the check and OK buttons; onAcknowledgements needs
    // acknowledgementsButton to give up focus.
    documentationButton = Button(Point(20, 224), "Documentation", 155);
    documentationButton.setClickCallback(Callback(this, &About::onDocumentation));
    documentationButton.setType(Button::plainButton);
    documentationButton.setToolTip("Open online documentation in your browser");
    aboutDialog.addWidget(documentationButton);

    supportButton = Button(Point(185, 224), "Support", 95);
    supportButton.setClickCallback(Callback(this, &About::onSupport));
    supportButton.setType(Button::plainButton);
    supportButton.setToolTip("Open online support in your browser");
    aboutDialog.addWidget(supportButton);

    acknowledgementsButton = Button(Point(20, 252), "Acknowledgements", 155);
    acknowledgementsButton.setClickCallback(Callback(this, &About::onAcknowledgements));
    acknowledgementsButton.setType(Button::plainButton);
    aboutDialog.addWidget(acknowledgementsButton);

    {
        // OK and the hidden cancel button share onAboutClose, so both close the dialog the same
        // way.
        Button ok(Point(185, 252), "OK", 95);
        ok.setClickCallback(Callback(this, &About::onAboutClose));
        ok.setType(Button::defaultButton);
        aboutDialog.addWidget(ok);
    }

    aboutDialog.setSize(hdi::core::Size(300, 288));
}

void About::showAbout()
{
    HostApp* app = HostApp::instance();
    // Rebuilt on every showing, for example "User" and "Org" give "User - Org"; an empty
    // organisation gives the user text alone.
    userText = app->userInfo();
    const std::string organization = app->userInfoExtra();
    if (!organization.empty())
    {
        userText += " - " + organization;
    }
    userLabel.setText(userText);
    aboutDialog.show();
}

void About::onAboutClose()
{
    aboutDialog.dismiss();
}

void About::onAboutCheckForUpdates()
{
    // Dismissed first, so the update check runs with the About box closed; with no prefs linked,
    // only the dismissal happens.
    aboutDialog.dismiss();
    if (prefs != nullptr)
    {
        prefs->checkForUpdate(true);
    }
}

void About::onSupport()
{
    HostApp::instance()->openUrl(settings::supportPageAddress);
    aboutDialog.dismiss();
}

void About::onDocumentation()
{
    HostApp::instance()->openUrl(settings::documentationPageAddress);
    aboutDialog.dismiss();
}

void About::onTitleImage()
{
    // Unlike the support and documentation buttons, the dialog stays open after the page is
    // opened.
    HostApp::instance()->openUrl(settings::makerSiteAddress);
}

void About::onAcknowledgements()
{
    // The alert comes up over the still-open dialog, which stays open after it.
    hdi::core::showAlert(std::string("This product was built using Hot Door CORE \n(") +
                         settings::kitSiteAddress + ")");
    // The click left the keyboard focus on the button; give it back to the dialog.
    acknowledgementsButton.unfocus();
}

void About::destroyAboutDialog()
{
    aboutDialog.destroy();
}

void About::removeAboutMenu()
{
    // Taken out whoever made the sub-menu; the maker's other plug-ins are not asked.
    aboutGroup.remove();
    aboutItem.remove();
}
} // namespace qz
