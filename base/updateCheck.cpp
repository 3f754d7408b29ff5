// The update check: asks the update server for the newest version number and acts on the answer.
#include "base/qzBasePrefs.h"
#include "platform/core/alerts.h"
#include "platform/core/internet_get.h"
#include "productSettings.h"

#include <cstdlib>
#include <string>

namespace qz
{
namespace
{
using Callback = hdi::core::__Callback<qzBasePrefs>;
} // namespace

void qzBasePrefs::checkForUpdate(bool report)
{
    // One request at a time: a check asked for while a request runs is not started. A check the
    // user asked for still gets its answer reported when the running request is a version check.
    if (pendingRequest != nullptr)
    {
        reportResult = reportResult || report;
        return;
    }
    reportResult = report;
    const std::string address =
        std::string(settings::updateServerAddress) + "/check/currentversion.php?p=" + settings::productCode;
    pendingRequest = hdi::core::InternetGET::create(address, Callback(this, &qzBasePrefs::onVersionResponse),
                                                    Callback(this, &qzBasePrefs::onVersionError));
    if (pendingRequest != nullptr)
    {
        pendingRequest->start();
    }
}

void qzBasePrefs::maybeAutoCheck()
{
    if (autoCheckTriggered)
    {
        return;
    }
    autoCheckTriggered = true;
    if (autoCheck && checkDue)
    {
        checkForUpdate(false);
    }
}

void qzBasePrefs::startAutoCheckIfDue()
{
    maybeAutoCheck();
}

void qzBasePrefs::onVersionResponse()
{
    hdi::core::InternetGET* delivered = hdi::core::InternetGET::current();
    const std::string body = delivered != nullptr ? delivered->responseBody() : std::string();
    releaseDeliveredRequest(delivered);

    if (body.empty())
    {
        if (reportResult)
        {
            hdi::core::showAlert(std::string("Software update check for ") + settings::productName +
                                 " plugin failed. Please check " + settings::makerSiteName +
                                 " web site for a product update, then contact " +
                                 settings::supportEmailAddress + " if this problem persists.");
        }
        reportResult = false;
        return;
    }

    // As the C library reads it: the leading number, 0 when there is none.
    const double v = std::atof(body.c_str());
    if (v <= settings::productVersionNumber && reportResult)
    {
        updateMessageLabel.setText(std::string("Your ") + settings::productName + " plugin is up to date.");
    }
    else if (v > settings::productVersionNumber)
    {
        updateMessageLabel.setText(std::string(settings::productName) + " update available: " + body);
    }
    else
    {
        if (v == -1)
        {
            hdi::core::showAlert(std::string("This version of ") + settings::productName +
                                 " is not currently supported.");
        }
        else if (v == 0)
        {
            hdi::core::showAlert(std::string("The plugin ") + settings::productName +
                                 " is not currently listed. Please contact " + settings::supportEmailAddress +
                                 ".");
        }
        return;
    }

    daysField.setText(daysText);
    autoCheckBox.setState(autoCheck ? 1 : 0);
    if (autoCheck)
    {
        daysField.focus();
    }
    else
    {
        daysField.unfocus();
    }
    updateDialog.show();
    onUpdateDialogClosed();
    reportResult = false;
}

void qzBasePrefs::onVersionError()
{
    hdi::core::InternetGET* delivered = hdi::core::InternetGET::current();
    const std::string text =
        std::string("Unable to establish internet connection to check for ") + settings::productName +
        " plugin update: " + (delivered != nullptr ? delivered->errorDescription() : std::string());
    releaseDeliveredRequest(delivered);
    if (reportResult && text.find("Internet appears to be offline.") != std::string::npos)
    {
        hdi::core::showAlert(text);
    }
}

void qzBasePrefs::onUpdateDialogClosed()
{
    scheduleNextCheck();
}
} // namespace qz
