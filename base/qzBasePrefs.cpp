#include "base/qzBasePrefs.h"

#include "platform/core/internet_get.h"

namespace qz
{
namespace
{
const qzBaseGlobals* gGlobals = nullptr;
}

void qzBasePrefs::setGlobals(const qzBaseGlobals* globals)
{
    gGlobals = globals;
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

void qzBasePrefs::resetToDefaults() {}

void qzBasePrefs::loadPreferences() {}

void qzBasePrefs::preShutdown() {}

void qzBasePrefs::readPreferences() {}

void qzBasePrefs::writePreferences() {}

void qzBasePrefs::reloadPreferences() {}

void qzBasePrefs::savePreferences()
{
    writePreferences();
}

void qzBasePrefs::showWelcome() {}

void qzBasePrefs::scheduleNextCheck() {}

void qzBasePrefs::addMakerPrefsMenu(const std::string& /*itemName*/) {}

void qzBasePrefs::onMakerPrefsMenuItem() {}

std::string qzBasePrefs::todayAsText(const std::string& /*format*/)
{
    return {};
}

std::string qzBasePrefs::nowAsText(const std::string& /*format*/)
{
    return {};
}
} // namespace qz
