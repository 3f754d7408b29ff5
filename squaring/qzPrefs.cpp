#include "squaring/qzPrefs.h"

#include "productSettings.h"
#include "squaring/qzGlobals.h"

#include <string>

qz::qzPrefs* thePrefs = nullptr;

namespace qz
{
namespace
{
std::string modeKey()
{
    return std::string(settings::productName) + " mode";
}
} // namespace

qzPrefs::qzPrefs() = default;

bool qzPrefs::loadsHostFonts() const
{
    return theGlobals.loadHostFonts;
}

qzPrefs::~qzPrefs() = default;

void qzPrefs::resetToDefaults()
{
    qzBasePrefs::resetToDefaults();
}

void qzPrefs::loadPreferences()
{
    qzBasePrefs::loadPreferences();
}

void qzPrefs::postStartup()
{
    qzBasePrefs::postStartup();
}

void qzPrefs::preShutdown()
{
    qzBasePrefs::preShutdown();
}

void qzPrefs::readPreferences()
{
    qzBasePrefs::readPreferences();
    readMode();
}

void qzPrefs::writePreferences()
{
    modePref.setValue(static_cast<int64_t>(mode));
    qzBasePrefs::writePreferences();
}

void qzPrefs::reloadPreferences()
{
    qzBasePrefs::reloadPreferences();
    readMode();
}

void qzPrefs::readMode()
{
    // A member of another kind would leave the handle detached from the file, so no pick would
    // ever be saved: it is replaced like a missing one.
    if (!prefsFile.getNumber(modeKey(), 0, modePref) && prefsFile.remove(modeKey()))
    {
        prefsFile.getNumber(modeKey(), 0, modePref);
    }
    mode = static_cast<int32_t>(static_cast<uint32_t>(modePref.value()));
}
} // namespace qz
