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
    // ---- the squaring command (see squaring/squareCommand.h and squaring/dominantAxis.h) --------
    void squareSelectedPaths(SquareMode mode);
    std::vector<hdi::core::Art*> selectedPaths();
    hdi::core::ArtboardPoint selectionCenter(const std::vector<hdi::core::Art*>& arts);
    double dominantAxisAngle(const std::vector<hdi::core::Art*>& arts);
};
} // namespace panel
