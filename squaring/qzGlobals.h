// The plug-in's global state: the maker's base part (above all the host-version gate) and tool state
// that nothing in this plug-in reads yet. One static object, theGlobals.
#pragma once

#include "base/qzBaseGlobals.h"
#include "platform/core/geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class qzGlobals : public qzBaseGlobals
{
public:
    struct LeadingSpares
    {
        std::array<double, 2> reals{};
        std::array<uint8_t, 2> flags{};
        std::array<double, 3> moreReals{};
    };

    struct ToolMetrics
    {
        std::array<double, 6> reals{};
        std::array<bool, 11> flags{};
    };

    struct ToolValues
    {
        std::array<double, 2> reals{};
        std::array<int64_t, 4> wholes{};
        std::array<int16_t, 3> shorts{};
        double lastReal = 0.0;
    };

    struct ToolSwitches
    {
        std::array<bool, 4> flags{};
        int64_t value = 0;
    };

    qzGlobals() = default;
    ~qzGlobals() override = default;
    qzGlobals(const qzGlobals&) = default;
    // The base part, then every member in declaration order. A fresh object assigned in brings every
    // member back to its start value.
    qzGlobals& operator=(const qzGlobals&) = default;

    // Some tool flags off, both point lists emptied, every owned object let go.
    void clearToolLists();
    void resetToolState();
    void resetAllToolState();
    void resetExtraPoints();
    void resetToolMetrics();
    void resetToolValues();
    void resetToolSwitches();

    LeadingSpares leadingSpares;
    std::array<std::vector<hdi::core::ArtboardPoint>, 2> pointLists;
    // Shared so that a copied list cannot delete an object twice: each object is deleted when the last
    // list holding it lets it go.
    std::vector<std::shared_ptr<void>> ownedObjects;
    std::array<hdi::core::ArtboardPoint, 5> extraPoints;
    hdi::core::HitData extraHit;
    std::array<bool, 5> toolFlags{};
    ToolMetrics toolMetrics;
    ToolValues toolValues;
    ToolSwitches toolSwitches;
    int64_t trailingSpare = 0;
};

// Kept for the maker's other plug-ins; they do nothing.
void emptyFunctionA();
void emptyFunctionB();

// The plug-in's one global state, built when the library loads and reset by the plug-in object.
extern qzGlobals theGlobals;
