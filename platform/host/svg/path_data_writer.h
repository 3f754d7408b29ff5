// Subpaths written as the d attribute of a path element.
#pragma once

#include "platform/host/svg/shape.h"

#include <string>
#include <vector>

namespace standin::svg
{
// Path data for subpaths, numbers written as the shortest text that reads back to the same double.
std::string pathData(const std::vector<Subpath>& subpaths);
} // namespace standin::svg
