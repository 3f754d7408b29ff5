// A path or basic shape of a drawing in the host's segments: its subpaths in its own coordinates and
// the map from those to the document's.
#pragma once

#include "platform/core/suites.h"
#include "platform/host/svg/matrix.h"

#include <libxml/tree.h>

#include <cstddef>
#include <vector>

namespace standin::svg
{
struct Subpath
{
    std::vector<standin_api::DocSegment> segments;
    bool closed = false;
};

struct Shape
{
    xmlNode* node = nullptr;
    Matrix toDocument;
    std::vector<Subpath> subpaths;
};

// A host path holds at most this many anchors (its segment count is a signed 16-bit number).
inline constexpr size_t kMaxAnchors = 32767;

// The segment's anchor and handles carried by the map.
inline standin_api::DocSegment mapped(const Matrix& m, const standin_api::DocSegment& s)
{
    return standin_api::DocSegment{m.apply(s.p), m.apply(s.in), m.apply(s.out), s.corner};
}
} // namespace standin::svg
