#include "squaring/dominantAxis.h"

#include "squaring/sideWalk.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace squaring
{
namespace
{
// One pooled side direction: its running mean in degrees, how many sides joined and their
// summed whole-point lengths.
struct DirectionBin
{
    float angle = 0.0f;
    int64_t count = 0;
    int64_t weight = 0;
};

constexpr int kBinCount = 8;
constexpr double kTolerance = 5.0;

// A length truncated to whole points; lengths beyond the integer's range count as its largest
// value, and one that is not a number counts as none.
int64_t wholePoints(double length)
{
    constexpr double kBeyond = 9223372036854775808.0; // 2^63
    if (!(length >= 0.0))
    {
        return 0;
    }
    return length < kBeyond ? static_cast<int64_t>(length) : std::numeric_limits<int64_t>::max();
}

// The side's length in whole points, as wholePoints of the framework's distance gives it. The
// square root of the summed squares is much quicker and within a few units in the last place of
// that distance, so it truncates alike unless it lies that close to a whole number (or overflows).
int64_t sideWeight(const hdi::core::ArtboardPoint& p, const hdi::core::ArtboardPoint& q)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double quick = std::sqrt(dx * dx + dy * dy);
    if (quick < 1.0e15)
    {
        const double whole = std::trunc(quick);
        const double margin = quick * 1.0e-12;
        if (quick - whole > margin && whole + 1.0 - quick > margin)
        {
            return static_cast<int64_t>(whole);
        }
    }
    return wholePoints(p.distanceTo(q));
}

int64_t saturatingSum(int64_t a, int64_t b)
{
    return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}
} // namespace

double dominantAxisAngle(const std::vector<hdi::core::Art*>& arts)
{
    DirectionBin bins[kBinCount] = {};
    int16_t binsInUse = 0;
    std::vector<hdi::core::ArtboardSegPoint> segs;
    segs.reserve(1);

    for (hdi::core::Art* art : arts)
    {
        hdi::core::ArtPath* path = art != nullptr ? art->path() : nullptr;
        if (path == nullptr)
        {
            continue;
        }
        const bool closed = art->isClosedPath(path);
        const int16_t n = art->pathSegmentCount(path);
        if (n < 2)
        {
            continue;
        }
        // A segment the host does not give leaves the path's remaining sides out.
        walkSides(*art, path, n, closed, segs,
                  [&](const hdi::core::ArtboardSegPoint& previous, const hdi::core::ArtboardSegPoint& current,
                      int16_t, int16_t)
                  {
                      const hdi::core::ArtboardPoint& p = previous.p;
                      const hdi::core::ArtboardPoint& q = current.p;
                      if (sameAnchor(p, q))
                      {
                          return;
                      }
                      const int64_t w = sideWeight(p, q);
                      double d = p.angleTo(q).asDegrees();
                      // A side without a direction (a coordinate that is not a number) adds nothing.
                      if (std::isnan(d))
                      {
                          return;
                      }
                      if (d < 0.0)
                      {
                          d += 360.0;
                      }
                      while (d > 90.0)
                      {
                          d -= 90.0;
                      }
                      for (int k = 0; k < kBinCount; ++k)
                      {
                          DirectionBin& bin = bins[k];
                          if (k == binsInUse)
                          {
                              bin.angle = static_cast<float>(d);
                              bin.count = 1;
                              bin.weight = w;
                              ++binsInUse;
                              return;
                          }
                          const float a = bin.angle;
                          // A bin near 0 draws in a side just below 90 as a small negative direction.
                          if (a <= 5.0f && d + kTolerance > 90.0)
                          {
                              d -= 90.0;
                          }
                          if (std::fabs(static_cast<double>(a) - d) <= kTolerance)
                          {
                              bin.angle =
                                  static_cast<float>(a + (d - a) / static_cast<double>(bin.count + 1));
                              ++bin.count;
                              bin.weight = saturatingSum(bin.weight, w);
                              return;
                          }
                      }
                  });
    }

    double result = 0.0;
    int64_t best = 0;
    for (const DirectionBin& bin : bins)
    {
        if (bin.weight > best)
        {
            result = static_cast<double>(bin.angle);
            best = bin.weight;
        }
    }
    return result;
}
} // namespace squaring
