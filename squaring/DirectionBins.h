// The side directions the dominant-axis estimate pools: up to eight bins, each the running mean (a
// float, in degrees above -5 up to 90) of the directions within 5 degrees of it, with the sides'
// summed whole-point lengths.
#pragma once

#include "platform/core/geometry.h"

#include <cstdint>
#include <vector>

namespace squaring
{
// A side from p to q, two anchors apart.
struct Side
{
    hdi::core::ArtboardPoint p;
    hdi::core::ArtboardPoint q;
};

class DirectionBins
{
public:
    // Pools the sides in order, each exactly as its measured direction (ArtboardPoint::angleTo)
    // would. They are measured together by the quick atan2 first, which runs far quicker in a loop
    // of its own; a side is measured by the library when not every direction within the quick
    // one's error pools alike.
    void addSides(const std::vector<Side>& sides);
    // Pools the side by its measured direction; a side without one (a coordinate that is not a
    // number) adds nothing.
    void addMeasured(const Side& side);

    // The direction of the heaviest bin (the first of equals); 0 for none.
    double dominant() const;

    // Bins equal bit for bit.
    bool operator==(const DirectionBins& other) const;

private:
    // Where a direction goes and the mean its bin then takes (bin -1: every bin in use and none near
    // enough). With a margin, sure tells whether every direction within it goes alike.
    struct Placement
    {
        int bin = -1;
        bool created = false;
        bool sure = true;
        float angle = 0.0f;
    };
    // What can be worked out for a side apart from the bins: its whole-point length and, where the
    // quick atan2 applies, its quick direction in degrees.
    struct Measure
    {
        int64_t weight = 0;
        bool quick = false;
        double degrees = 0.0;
    };
    struct Bin
    {
        float angle = 0.0f;
        int64_t count = 0;
        int64_t weight = 0;
    };
    static constexpr int kBinCount = 8;

    Placement place(double degrees, double margin) const;
    void pool(const Placement& at, int64_t weight);

    Bin bins_[kBinCount] = {};
    int inUse_ = 0;
    std::vector<Measure> measures_;
};
} // namespace squaring
