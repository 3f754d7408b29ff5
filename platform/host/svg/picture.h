// Views of an opened drawing for people and scripts: a picture of before and after, and the host
// document as JSON.
#pragma once

#include "platform/host/svg/drawing.h"

#include <string>

namespace standin::svg
{
// An SVG picture: every placed path as it was read (thin, light) under the same path now (dark);
// the paths the plug-in treated drawn in a colour of their own with their anchors marked.
std::string comparePicture(const Drawing& drawing);

// The placed paths as JSON: element, id, subpath, selection, segments, tags and dictionary entries,
// with the elements left alone.
std::string documentJson(const Drawing& drawing);
} // namespace standin::svg
