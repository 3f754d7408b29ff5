#include "base/qzBasePrefs.h"

namespace qz
{
void qzBasePrefs::postStartup()
{
    buildUpdateDialog();
}

void qzBasePrefs::buildUpdateDialog() {}

void qzBasePrefs::onDaysTyping() {}

void qzBasePrefs::onDaysChanged() {}

void qzBasePrefs::onAutoCheckToggled() {}

void qzBasePrefs::onNotNow() {}

void qzBasePrefs::onGetUpdate() {}
} // namespace qz
