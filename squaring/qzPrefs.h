// The plug-in's preferences object: the maker's preferences with the squaring mode, kept in the
// same file under the product name followed by " mode".
#pragma once

#include "base/qzBasePrefs.h"
#include "platform/core/preferences.h"

#include <cstdint>

namespace qz
{
class qzPrefs : public qzBasePrefs
{
public:
    qzPrefs();
    ~qzPrefs() override;

    void resetToDefaults() override;
    void loadPreferences() override;
    void postStartup() override;
    void preShutdown() override;
    void readPreferences() override;
    void writePreferences() override;
    void reloadPreferences() override;

    hdi::core::NumberPref modePref;
    // A `SquareMode`, as stored; no range check is made here.
    int32_t mode = 0;

protected:
    bool loadsHostFonts() const override;

private:
    void readMode();
};
} // namespace qz

extern qz::qzPrefs* thePrefs;
