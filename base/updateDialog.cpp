// The update dialog: the answer of a version check, the interval of the automatic check, and the
// choice between fetching the update and putting it off.
#include "base/helpers.h"
#include "base/qzBasePrefs.h"
#include "platform/core/alerts.h"
#include "platform/core/host_app.h"
#include "productSettings.h"

#include <cmath>
#include <limits>
#include <string>

namespace qz
{
namespace
{
using Callback = hdi::core::__Callback<qzBasePrefs>;

// The characters of the function keys (arrows, forward delete, Home, End, page keys) all
// begin with this byte in UTF-8: they lie in U+F000..U+FFFF.
constexpr unsigned char kFunctionKeyLead = 0xEF;
constexpr unsigned char kDeleteKey = 0x7F;

bool acceptedKey(const std::string& key)
{
    if (key.empty())
    {
        return false;
    }
    const auto first = static_cast<unsigned char>(key[0]);
    return (first >= '0' && first <= '9') || first == kDeleteKey || first == kFunctionKeyLead;
}

// The days typed in the dialog; warns above the recommended interval and uses the value anyway.
int32_t readDays(const hdi::core::TextField& field)
{
    double v = 0.0;
    // Not-a-number has no whole part to take: treated like a field without a number.
    if (!textToNumber(field.text(), v) || std::isnan(v))
    {
        return qzBasePrefs::kRecommendedCheckDays;
    }
    if (v > qzBasePrefs::kRecommendedCheckDays)
    {
        hdi::core::showAlert(std::string("Update checks to this version of ") + settings::productName +
                             " are recommended at least every 60 days.");
    }
    const double whole = std::trunc(v);
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(whole);
}
} // namespace

void qzBasePrefs::postStartup()
{
    buildUpdateDialog();
}

void qzBasePrefs::buildUpdateDialog()
{
    using hdi::core::Button;
    using hdi::core::Checkbox;
    using hdi::core::Label;
    using hdi::core::Point;
    using hdi::core::TextField;

    updateDialog =
        hdi::core::ModalDialog(std::string("Update ") + settings::productName, hdi::core::Size(320, 200));

    updateMessageLabel = Label(
        Point(20, 20), std::string("An update to ") + settings::productName + " plugin is available.", 270);
    updateMessageLabel.setHeight(96);
    updateMessageLabel.setBold(false);
    updateDialog.addWidget(updateMessageLabel);

    autoCheckBox = Checkbox(Point(20, 132), "Check for updates every", autoCheck ? 1 : 0, 165);
    autoCheckBox.setClickCallback(Callback(this, &qzBasePrefs::onAutoCheckToggled));
    updateDialog.addWidget(autoCheckBox);

    daysText = numberToText(checkFrequencyDays, 0);

    daysField = TextField(Point(184, 130), daysText, 40);
    daysField.setAlignment(TextField::centerAlign);
    daysField.setEnabled(autoCheck);
    daysField.setValueChangedCallback(Callback(this, &qzBasePrefs::onDaysChanged));
    daysField.setValueChangingCallback(Callback(this, &qzBasePrefs::onDaysTyping));
    updateDialog.addWidget(daysField);

    // Placed against the field as it was made, so it follows the field's real width.
    const double daysLabelX = daysField.frame().topRight().x + 4;
    updateDialog.addWidget(Label(Point(daysLabelX, 132), "days", 36));

    Button notNow(Point(20, 164), "Not Now", 135);
    notNow.setClickCallback(Callback(this, &qzBasePrefs::onNotNow));
    notNow.setType(Button::cancelButton);
    updateDialog.addWidget(notNow);

    Button getUpdate(Point(165, 164), "Get Update", 135);
    getUpdate.setClickCallback(Callback(this, &qzBasePrefs::onGetUpdate));
    getUpdate.setType(Button::defaultButton);
    updateDialog.addWidget(getUpdate);
}

void qzBasePrefs::onDaysTyping()
{
    // Only the key is judged, never the resulting text: the field may end up empty.
    if (acceptedKey(daysField.lastKeyText()))
    {
        daysText = daysField.text();
    }
    else
    {
        daysField.setText(daysText);
    }
}

void qzBasePrefs::onDaysChanged()
{
    daysField.unfocus();
}

void qzBasePrefs::onAutoCheckToggled()
{
    const int32_t state = autoCheckBox.state();
    autoCheck = state == 1;
    if (state == 1)
    {
        daysField.setEnabled(true);
        daysField.focus();
    }
    else
    {
        daysField.setEnabled(false);
        daysField.unfocus();
        hdi::core::showAlert(
            std::string("Are you sure you want to disable this? Update checks to this version of ") +
            settings::productName + " are recommended at least every 60 days.");
    }
}

void qzBasePrefs::onNotNow()
{
    checkFrequencyDays = readDays(daysField);
    scheduleNextCheck();
    autoCheck = autoCheckBox.state() == 1;
    savePreferences();
    updateDialog.dismiss();
}

void qzBasePrefs::onGetUpdate()
{
    // Read before any warning alert can come between the click and the reading.
    const int32_t modifiers = hdi::core::currentModifierKeys();
    checkFrequencyDays = readDays(daysField);
    scheduleNextCheck();
    autoCheck = autoCheckBox.state() == 1;
    updateDialog.dismiss();
    savePreferences();

    const std::string folder = (modifiers & hdi::core::optionKey) != 0 ? "macbeta" : "mac";
    downloadBaseName = std::string(settings::productName) + std::to_string(settings::productMajorVersion) +
                       "-" + numberToText(hdi::core::HostApp::instance()->majorVersion(), 0) + "Mac";
    downloadUrl = std::string(settings::updateServerAddress) + "/software/plugins/" + folder + "/" +
                  downloadBaseName + ".zip";
    downloadUpdate();
}
} // namespace qz
