/*
 * Forwards the plug-in object's squaring members to the free functions of the same names in
 * namespace squaring, adding nothing of their own.
 */
#include "squaring/plugin.h"

#include "squaring/dominantAxis.h"
#include "squaring/squareCommand.h"

namespace panel
{
void Plugin::squareSelectedPaths(SquareMode mode)
{
    squaring::squareSelectedPaths(mode);
}

std::vector<hdi::core::Art*> Plugin::selectedPaths()
{
    return squaring::selectedPaths();
}

hdi::core::ArtboardPoint Plugin::selectionCenter(const std::vector<hdi::core::Art*>& arts)
{
    return squaring::selectionCenter(arts);
}

double Plugin::dominantAxisAngle(const std::vector<hdi::core::Art*>& arts)
{
    return squaring::dominantAxisAngle(arts);
}
} // namespace panel
