// The plug-in object of the squaring plug-in.
#pragma once

#include "platform/core/document.h"
#include "platform/core/geometry.h"
#include "squaring/squareMode.h"

#include <vector>

namespace panel
{
class Plugin
{
public:
    // ---- the squaring command ------------------------------------------------------------------
    // Straightens the selected paths of the current document onto the mode's axis, lays their
    // handles onto their anchors and tags each treated path with the axis angle.
    virtual void squareSelectedPaths(SquareMode mode);
    // New art objects for the selected path art of the current document; the caller deletes them.
    virtual std::vector<hdi::core::Art*> selectedPaths();
    // The centre of the art's combined bounds; (0, 0) for none.
    virtual hdi::core::ArtboardPoint selectionCenter(const std::vector<hdi::core::Art*>& arts);
    // The prevailing side direction of the paths in degrees, weighted by side length; 0 for none.
    virtual double dominantAxisAngle(const std::vector<hdi::core::Art*>& arts);

    virtual ~Plugin() = default;
};
} // namespace panel
