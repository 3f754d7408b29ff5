// The update check: asks the update server for the newest version number and acts on the answer.
#include "base/qzBasePrefs.h"
#include "platform/core/alerts.h"
#include "platform/core/internet_get.h"
#include "productSettings.h"

#include <cstddef>
#include <cstdlib>
#include <string>

namespace qz
{
namespace
{
using Callback = hdi::core::__Callback<qzBasePrefs>;

// The answer is a version number and perhaps a word or two: of a longer one (an error page, say)
// the first 4 KiB are the answer. A slow server gets the host's own time-outs.
hdi::core::InternetGET::Limits versionLimits()
{
    hdi::core::InternetGET::Limits limits = hdi::core::InternetGET::Limits::hostTimeouts();
    limits.maxBodyBytes = 4 * 1024;
    limits.cutLongerAnswer = true;
    return limits;
}

// The answer as text the dialog can show: each byte sequence that is not UTF-8 becomes U+FFFD,
// one for each longest start of a sequence, as decoders commonly do.
std::string validUtf8(const std::string& bytes)
{
    static const std::string kReplacement = "\uFFFD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size())
    {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80)
        {
            out.push_back(bytes[i]);
            ++i;
            continue;
        }
        // The sequence's length and the range of its second byte (no overlong forms, no
        // surrogates, nothing past U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        std::size_t n = 1;
        while (n < length && i + n < bytes.size())
        {
            const auto next = static_cast<unsigned char>(bytes[i + n]);
            if (next < (n == 1 ? low : 0x80) || next > (n == 1 ? high : 0xBF))
            {
                break;
            }
            ++n;
        }
        if (length != 0 && n == length)
        {
            out.append(bytes, i, length);
        }
        else
        {
            out += kReplacement;
        }
        i += n;
    }
    return out;
}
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
    pendingRequest =
        hdi::core::InternetGET::create(address, Callback(this, &qzBasePrefs::onVersionResponse),
                                       Callback(this, &qzBasePrefs::onVersionError), versionLimits());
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
        updateMessageLabel.setText(std::string(settings::productName) +
                                   " update available: " + validUtf8(body));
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
