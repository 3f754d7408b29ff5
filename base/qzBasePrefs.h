// The maker's preferences object: the preferences file with the update-check settings, the
// first-launch welcome and the software-update service (check, dialog, download and install).
// The update service's operations live in updateCheck.cpp, updateDialog.cpp and updateInstall.cpp.
#pragma once

#include "platform/core/callback.h"
#include "platform/core/menus.h"
#include "platform/core/preferences.h"
#include "platform/core/widgets.h"

#include <cstdint>
#include <string>

namespace hdi::core
{
class InternetGET;
}

namespace qz
{
class qzBasePrefs
{
public:
    qzBasePrefs();
    qzBasePrefs(const qzBasePrefs&) = delete;
    qzBasePrefs& operator=(const qzBasePrefs&) = delete;

    // ---- virtual operations, in table order ---------------------------------------------------
    virtual ~qzBasePrefs();
    virtual void resetToDefaults();
    virtual void loadPreferences();
    virtual void postStartup();
    virtual void preShutdown();
    virtual void readPreferences();
    virtual void writePreferences();
    virtual void reloadPreferences();
    virtual void savePreferences();
    virtual void showWelcome();

    // ---- the preferences file -----------------------------------------------------------------
    void scheduleNextCheck();
    void addMakerPrefsMenu(const std::string& itemName);
    void onMakerPrefsMenuItem();
    // Today (the local date) and now (local time, whole seconds) in the given format.
    static std::string todayAsText(const std::string& format);
    static std::string nowAsText(const std::string& format);

    // ---- update check -------------------------------------------------------------------------
    void checkForUpdate(bool reportResult);
    void maybeAutoCheck();
    void startAutoCheckIfDue();
    void onVersionResponse();
    void onVersionError();
    void onUpdateDialogClosed();

    // ---- update dialog ------------------------------------------------------------------------
    void buildUpdateDialog();
    void onDaysTyping();
    void onDaysChanged();
    void onAutoCheckToggled();
    void onNotNow();
    void onGetUpdate();

    // ---- download and install -----------------------------------------------------------------
    void downloadUpdate();
    void onDownloadResponse();
    void onDownloadError();
    void installUpdate(std::string body);
    // Called by a request's callback: gives the delivering request back to the framework, which
    // destroys it once the callback has returned, and clears pendingRequest only when it still
    // holds that request, so a newer request keeps its place.
    void releaseDeliveredRequest(hdi::core::InternetGET* delivered);

    // Days between update checks: the default, also the longest interval recommended to the user,
    // and the range the next check is scheduled within.
    static constexpr int32_t kRecommendedCheckDays = 60;
    static constexpr int32_t kShortestCheckDays = 1;
    static constexpr int32_t kLongestCheckDays = 180;

    // ---- members, in declaration order --------------------------------------------------------
    bool firstLaunch = false;
    bool autoCheckTriggered = false;
    hdi::core::StringPref dueDatePref;
    hdi::core::NumberPref frequencyPref;
    hdi::core::BoolPref autoCheckPref;
    hdi::core::Preferences prefsFile;
    std::string prefsPath;
    hdi::core::MenuGroup makerMenuGroup;
    hdi::core::MenuItem makerMenuItem;
    int32_t checkFrequencyDays = kRecommendedCheckDays;
    bool checkDue = true;
    bool autoCheck = true;
    std::string dueDateText;
    hdi::core::ModalDialog updateDialog;
    std::string daysText;
    hdi::core::TextField daysField;
    hdi::core::Label updateMessageLabel;
    hdi::core::Checkbox autoCheckBox;
    std::string downloadUrl;
    std::string downloadBaseName;
    hdi::core::InternetGET* pendingRequest = nullptr;
    bool reportResult = false;

protected:
    // Whether the plug-in's global state asks for the host's font list around the load; a plug-in
    // that owns such a flag answers from it.
    virtual bool loadsHostFonts() const;
};
} // namespace qz
