/*
 * Keeps the plug-in's preferences: it finds or makes a per-product folder under the user's
 * preferences folder, loads the file there and copies the update-check settings (due date,
 * interval in days, automatic check) between the file's entries and plain members. loadPreferences
 * runs the sequence load, welcome on first launch, readPreferences, then savePreferences;
 * preShutdown saves again before the update dialog is destroyed. scheduleNextCheck keeps the
 * interval in range and moves the due date on, and the update-check code reads checkDue and
 * autoCheck. Static helpers turn the local date or time into text.
 */
#include "base/qzBasePrefs.h"

#include "base/makerSubMenu.h"
#include "platform/core/alerts.h"
#include "platform/core/date.h"
#include "platform/core/folders.h"
#include "platform/core/host_app.h"
#include "platform/core/internet_get.h"
#include "productSettings.h"

namespace qz
{
namespace
{
// The due date is written and parsed in this one format, so the text in the file compares
// correctly with today's date.
constexpr const char* kDateFormat = "Y-m-d";
constexpr const char* kMakerPrefsGroup = "Quazel Plugins";
} // namespace

bool qzBasePrefs::loadsHostFonts() const
{
    // The base answer, so a plug-in that does not override it neither loads nor clears the host's
    // font cache.
    return false;
}

qzBasePrefs::qzBasePrefs() = default;

qzBasePrefs::~qzBasePrefs()
{
    // A request still in flight must never call back into this object once it is gone.
    if (pendingRequest != nullptr)
    {
        pendingRequest->cancel();
        pendingRequest->release();
        pendingRequest = nullptr;
    }
}

void qzBasePrefs::releaseDeliveredRequest(hdi::core::InternetGET* delivered)
{
    if (delivered == nullptr)
    {
        return;
    }
    // A callback for an older request must not clear the slot of a newer one.
    if (pendingRequest == delivered)
    {
        pendingRequest = nullptr;
    }
    delivered->release();
}

void qzBasePrefs::resetToDefaults()
{
    // The due date becomes today, so checkDue comes out true: today >= today.
    checkFrequencyDays = kRecommendedCheckDays;
    dueDateText = hdi::core::Date::today().format(kDateFormat);
    checkDue = hdi::core::Date::today() >= hdi::core::Date(dueDateText);
    reportResult = false;
    autoCheckTriggered = false;
}

void qzBasePrefs::loadPreferences()
{
    firstLaunch = false;
    prefsPath = hdi::core::userPreferencesFolder("Quazel", true);
    // Without the user's preferences folder nothing is read and firstLaunch stays false, but the
    // font cache is still handled below.
    if (hdi::core::pathExists(prefsPath))
    {
        // The per-product folder is the product name, a space and the major version, for example
        // "<folder>/Name 3".
        prefsPath.append("/")
            .append(settings::productName)
            .append(" ")
            .append(std::to_string(settings::productMajorVersion));
        if (!hdi::core::pathExists(prefsPath) && !hdi::utils::makeDirectory(prefsPath, 0777))
        {
            hdi::core::showAlert(
                "There was an error creating the preferences directory. Please report this as a bug.");
        }
        if (!hdi::core::pathExists(prefsPath))
        {
            hdi::core::showAlert(
                "There was an error verifying the preferences location. Please report this as a bug.");
        }
        else
        {
            prefsPath += "/Preferences";
            // Tested before the load, so it tells whether a file existed before this run.
            firstLaunch = !hdi::core::pathExists(prefsPath);
            if (!prefsFile.load(prefsPath))
            {
                hdi::core::showAlert(
                    "There was an error loading the preferences file. Please report this as a bug.");
            }
            else
            {
                if (firstLaunch)
                {
                    showWelcome();
                }
                // Reading first and then saving puts the default of each missing entry into the
                // file.
                readPreferences();
                savePreferences();
            }
        }
    }
    if (loadsHostFonts())
    {
        hdi::core::HostApp::instance()->loadFontCache();
    }
}

void qzBasePrefs::preShutdown()
{
    savePreferences();
    updateDialog.destroy();
    if (loadsHostFonts())
    {
        hdi::core::HostApp::instance()->clearFontCache();
    }
}

void qzBasePrefs::readPreferences()
{
    const std::string today = hdi::core::Date::today().format(kDateFormat);
    prefsFile.getString("vCheckDue", today, dueDatePref);
    dueDateText = dueDatePref.value();
    prefsFile.getNumber("vCheckFreq", kRecommendedCheckDays, frequencyPref);
    // The low 32 bits, as the member holds them; the range is enforced when the next check is scheduled.
    checkFrequencyDays = static_cast<int32_t>(static_cast<uint32_t>(frequencyPref.value()));
    prefsFile.getBool("autoVCheck", true, autoCheckPref);
    autoCheck = autoCheckPref.value();
    // True when the stored due date is today or already past.
    checkDue = hdi::core::Date::today() >= hdi::core::Date(dueDateText);
}

void qzBasePrefs::writePreferences()
{
    dueDatePref.setValue(dueDateText);
    frequencyPref.setValue(static_cast<int64_t>(checkFrequencyDays));
    autoCheckPref.setValue(autoCheck);
    prefsFile.save(prefsPath);
}

void qzBasePrefs::reloadPreferences()
{
    // An empty object gets a first load; otherwise the file is read again into the existing
    // entries.
    if (prefsFile.isEmpty())
    {
        prefsFile.load(prefsPath);
    }
    else
    {
        prefsFile.reload(prefsPath);
    }
}

void qzBasePrefs::savePreferences()
{
    writePreferences();
}

void qzBasePrefs::showWelcome()
{
    hdi::core::showAlert(
        "Welcome to " + std::string(settings::productName) +
        "! \n\nPlugin successfully installed. Click the title image in the plugin's About Box to "
        "visit the web site for support.");
}

void qzBasePrefs::scheduleNextCheck()
{
    hdi::core::Date due = hdi::core::Date::today();
    // Out-of-range intervals are clamped and the clamped value is stored back: 0 becomes 1, and
    // 365 becomes 180, so the check falls 180 days from today.
    int32_t days = checkFrequencyDays;
    if (days < kShortestCheckDays)
    {
        days = kShortestCheckDays;
        checkFrequencyDays = kShortestCheckDays;
    }
    if (days > kLongestCheckDays)
    {
        days = kLongestCheckDays;
        checkFrequencyDays = kLongestCheckDays;
    }
    due += hdi::core::Duration(days);
    dueDateText = due.format(kDateFormat);
    // The new due date lies at least one day ahead, so no check is due until then, and it is saved
    // at once.
    checkDue = false;
    savePreferences();
}

void qzBasePrefs::addMakerPrefsMenu(const std::string& itemName)
{
    // Every maker plug-in puts its item under the same named submenu of the Preferences menu.
    makerMenuGroup = makerSubMenu(hdi::core::PreferencesMenuGroup, kMakerPrefsGroup);
    makerMenuItem =
        hdi::core::MenuItem(makerMenuGroup, itemName + "...",
                            hdi::core::__Callback<qzBasePrefs>(this, &qzBasePrefs::onMakerPrefsMenuItem));
}

// Does nothing here.
void qzBasePrefs::onMakerPrefsMenuItem() {}

std::string qzBasePrefs::todayAsText(const std::string& format)
{
    // The local calendar date: today's UTC date shifted by the offset would be a day off for part
    // of every day.
    return (hdi::core::Time::now().withoutMicroseconds() + hdi::core::Duration::utcOffset())
        .date()
        .format(format);
}

std::string qzBasePrefs::nowAsText(const std::string& format)
{
    // Uses the same offset as todayAsText, with time-of-day fields kept.
    return (hdi::core::Time::now().withoutMicroseconds() + hdi::core::Duration::utcOffset()).format(format);
}
} // namespace qz
