// The host document of an opened drawing as JSON, for scripts.
#pragma once

#include "platform/host/svg/drawing.h"

#include <string>

namespace standin::svg
{
// The placed paths as JSON: element, id, subpath, selection, segments, tags and dictionary entries,
// with the elements left alone.
std::string documentJson(const Drawing& drawing);
} // namespace standin::svg
