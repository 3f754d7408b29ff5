/*
 * Decides at load whether the plug-in runs in this host version, keeps the help colour in the
 * host's preferences, resets the tool state, and scales values by the current view's zoom.
 * initialize runs the version gate first. On a host other than the targeted major version, a
 * preference marker chooses between showing a notice, running silently, or staying dormant. Only
 * when it is not dormant does it set the start-up values and read the help colour.
 */
#include "base/qzBaseGlobals.h"

#include "base/helpers.h"
#include "platform/core/alerts.h"
#include "platform/core/document.h"
#include "platform/core/host_app.h"
#include "productSettings.h"

#include <memory>
#include <optional>

namespace
{
// Read under a prefix made of the plug-in name and the targeted version: 0 or absent shows the
// notice, 2 leaves the plug-in dormant, any other value lets it run silently.
constexpr const char* kMarkerName = "launchedThisVersion";
constexpr const char* kHelpColorPrefix = "Qz";

// The three placeholders are filled in by initialize; the downloads address follows on a new line,
// ending with a full stop.
constexpr const char* kVersionNotice =
    "The $PluginName plugin was built for Adobe Illustrator version $targetVer; you are running version "
    "$appVer. You may remove it from the plugins folder if it fails to function properly. It is recommended "
    "that you download the correct version of this plugin at:";

// The current view's zoom; none when no document is open. A document the framework gives no view
// of counts as unzoomed.
std::optional<double> currentZoom()
{
    auto* app = hdi::core::HostApp::instance();
    if (app->documentCount() == 0)
    {
        return std::nullopt;
    }
    double zoom = 1.0;
    if (auto* document = app->currentDocument(); document != nullptr)
    {
        std::unique_ptr<hdi::core::DocumentView> view(document->view());
        if (view)
        {
            zoom = view->zoom();
        }
    }
    return zoom;
}
} // namespace

void qzBaseGlobals::initialize(const std::string& name)
{
    // Opened first; only marker 2 closes it again.
    hostVersionGate = true;
    auto* app = hdi::core::HostApp::instance();
    if (app->majorVersion() != settings::targetHostMajorVersion)
    {
        // The marker belongs to the targeted version, so one answer holds for every other host.
        const std::string prefix = "Qz" + name + "-" + numberToText(settings::targetHostMajorVersion, -1);
        int32_t marker = 0;
        // The result is not checked, so an unreadable marker stays 0 and the notice shows.
        app->preferences()->getInteger(prefix, kMarkerName, marker);
        if (marker == 0)
        {
            const std::string targetText = numberToText(settings::targetHostMajorVersion, -1);
            const std::string hostText = numberToText(static_cast<double>(app->majorVersion()), -1);
            std::string notice = std::string(kVersionNotice) + "\n" + settings::downloadsPageAddress + ".";
            notice = replaceAll(notice, "$PluginName", name);
            notice = replaceAll(notice, "$targetVer", targetText);
            notice = replaceAll(notice, "$appVer", hostText);
            hdi::core::showAlert(notice);
            // Writing 1 keeps the notice from showing again; nothing here writes 2.
            app->preferences()->putInteger(prefix, kMarkerName, 1);
        }
        else if (marker == 2)
        {
            hostVersionGate = false;
            // Returns before initialized is set and before the help colour is read.
            return;
        }
    }
    initialized = true;
    loadHostFonts = false;
    readHelpColor();
}

void qzBaseGlobals::readHelpColor()
{
    hdi::core::Color color = hdi::core::Color::red();
    const auto* prefs = hdi::core::HostApp::instance()->preferences();
    prefs->getReal(kHelpColorPrefix, "HelpColorR", color.r);
    prefs->getReal(kHelpColorPrefix, "HelpColorG", color.g);
    prefs->getReal(kHelpColorPrefix, "HelpColorB", color.b);
    prefs->getReal(kHelpColorPrefix, "HelpColorO", color.a);
    helpColor = color;
}

void qzBaseGlobals::writeHelpColor(const hdi::core::Color& color)
{
    helpColor = color;
    auto* prefs = hdi::core::HostApp::instance()->preferences();
    prefs->putReal(kHelpColorPrefix, "HelpColorR", color.r);
    prefs->putReal(kHelpColorPrefix, "HelpColorG", color.g);
    prefs->putReal(kHelpColorPrefix, "HelpColorB", color.b);
    prefs->putReal(kHelpColorPrefix, "HelpColorO", color.a);
}

void qzBaseGlobals::resetToolScalars()
{
    toolScalars.fill(0);
}

void qzBaseGlobals::resetToolNumbers()
{
    // Saved and put back, so secondReal survives while every other field gets its default.
    const double second = toolNumbers.secondReal;
    toolNumbers = ToolNumbers{};
    toolNumbers.secondReal = second;
}

void qzBaseGlobals::resetToolAngles()
{
    for (auto& angle : toolAngles)
    {
        angle = hdi::core::Angle(0.0, hdi::geo::Angle::Units_Radians);
    }
}

void qzBaseGlobals::resetToolPoints()
{
    for (auto& point : toolPoints)
    {
        // Scaling by zero brings each point to the origin.
        point.scale(0.0);
    }
    for (auto& hit : toolHits)
    {
        hit = hdi::core::HitData();
    }
}

void qzBaseGlobals::resetBaseToolState()
{
    // Each reset touches its own members, so the order does not change the result; spareAngles are
    // not reset.
    resetToolScalars();
    resetToolPoints();
    resetToolAngles();
    resetToolNumbers();
}

double divideByViewZoom(double value)
{
    const auto zoom = currentZoom();
    // For example, 10 at zoom 2 gives 5; with no document open the result is 1.0, not the value.
    return zoom ? value / *zoom : 1.0;
}

double multiplyByViewZoom(double value)
{
    const auto zoom = currentZoom();
    // For example, 10 at zoom 2 gives 20.
    return zoom ? *zoom * value : 1.0;
}
