// The maker's base class for a plug-in's global state: the host-version gate decided at load, the
// help colour kept in the host's preferences, and tool state that a plug-in may use.
#pragma once

#include "platform/core/angle.h"
#include "platform/core/geometry.h"

#include <array>
#include <cstdint>
#include <string>

class qzBaseGlobals
{
public:
    struct ToolNumbers
    {
        double firstReal = 0.0;
        double secondReal = 2.0;
        std::array<int64_t, 5> wholes{};
        std::array<int16_t, 3> shorts{0, 3, 0};
        double lastReal = 0.0;
    };

    qzBaseGlobals() = default;
    virtual ~qzBaseGlobals() = default;
    qzBaseGlobals(const qzBaseGlobals&) = default;
    // Every member in declaration order; a fresh object assigned in brings back the start values.
    qzBaseGlobals& operator=(const qzBaseGlobals&) = default;

    // The host-version gate, then the start-up values. Called once per load, right after a reset.
    void initialize(const std::string& name);

    // The help colour from the host's preferences; a channel that cannot be read stays red's.
    void readHelpColor();
    void writeHelpColor(const hdi::core::Color& color);

    void resetToolScalars();
    // Leaves the second real of the tool numbers alone.
    void resetToolNumbers();
    void resetToolAngles();
    void resetToolPoints();
    void resetBaseToolState();

    std::array<hdi::core::ArtboardPoint, 5> toolPoints;
    std::array<hdi::core::HitData, 2> toolHits;
    std::array<uint8_t, 14> toolScalars{};
    std::array<hdi::core::Angle, 6> toolAngles;
    std::array<hdi::core::Angle, 3> spareAngles;
    ToolNumbers toolNumbers;
    // False leaves the plug-in dormant in this host version.
    bool hostVersionGate = false;
    int64_t spareValue = 0;
    bool initialized = false;
    // True has the preferences object load the host's fonts; nothing sets it.
    bool loadHostFonts = false;
    uint8_t spareFlag = 0;
    hdi::core::Color helpColor;
};

// The value in document units at the current view's zoom; 1.0 when no document is open.
double divideByViewZoom(double value);
double multiplyByViewZoom(double value);
