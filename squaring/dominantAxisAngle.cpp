/*
 * Finds the prevailing side direction of the given paths. Each path's sides between distinct
 * anchors are gathered, then pooled into the shared DirectionBins, whose heaviest bin gives the
 * result.
 */
#include "squaring/dominantAxisAngle.h"

#include "squaring/DirectionBins.h"
#include "squaring/walkSides.h"

namespace squaring
{
double dominantAxisAngle(const std::vector<hdi::core::Art*>& arts)
{
    DirectionBins bins;
    std::vector<hdi::core::ArtboardSegPoint> segs;
    // The segment buffer is shared by all paths rather than made anew for each.
    segs.reserve(1);
    std::vector<Side> sides;

    for (hdi::core::Art* art : arts)
    {
        hdi::core::ArtPath* path = art != nullptr ? art->path() : nullptr;
        if (path == nullptr)
        {
            continue;
        }
        const bool closed = art->isClosedPath(path);
        const int16_t n = art->pathSegmentCount(path);
        // A path of fewer than two segments has no side to read.
        if (n < 2)
        {
            continue;
        }
        // A path's sides are read first and pooled together. A segment the host does not give
        // leaves the path's remaining sides out.
        sides.clear();
        sides.reserve(static_cast<size_t>(n));
        walkSides(*art, path, n, closed, segs,
                  [&](const hdi::core::ArtboardSegPoint& previous, const hdi::core::ArtboardSegPoint& current,
                      int16_t, int16_t)
                  {
                      // A side whose two anchors coincide has no direction and is left out.
                      if (!sameAnchor(previous.p, current.p))
                      {
                          sides.push_back(Side{previous.p, current.p});
                      }
                  });
        bins.addSides(sides);
    }
    return bins.dominant();
}
} // namespace squaring
