#include "base/qzBasePrefs.h"

namespace qz
{
void qzBasePrefs::downloadUpdate() {}

void qzBasePrefs::onDownloadResponse() {}

void qzBasePrefs::onDownloadError() {}

void qzBasePrefs::installUpdate(std::string /*body*/) {}
} // namespace qz
