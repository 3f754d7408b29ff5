#include "base/qzBasePrefs.h"

namespace qz
{
void qzBasePrefs::checkForUpdate(bool /*reportResult*/) {}

void qzBasePrefs::maybeAutoCheck() {}

void qzBasePrefs::startAutoCheckIfDue() {}

void qzBasePrefs::onVersionResponse() {}

void qzBasePrefs::onVersionError() {}

void qzBasePrefs::onUpdateDialogClosed() {}
} // namespace qz
