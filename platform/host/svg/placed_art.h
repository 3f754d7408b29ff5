// One path art placed from a drawing, with what it was when placed and when last written: what a
// save measures a change against.
#pragma once

#include "platform/host/documents.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace standin::svg
{
struct PlacedArt
{
    HostArt* art = nullptr;
    size_t shape = 0;   // index into the drawing's shapes
    size_t subpath = 0; // index into the shape's subpaths
    // As read from the file, and as last written (what a change is measured against). Until a save
    // writes the art, what was last written is what was read: `before` stays empty rather than copy it.
    std::vector<standin_api::DocSegment> original;
    std::vector<standin_api::DocSegment> before;
    bool written = false;
    bool closedBefore = false;
    std::map<std::string, ArtTag> tagsBefore;
    std::map<std::string, std::string> dictionaryBefore;
};

// The segments a change is measured against: as last written, or as read.
const std::vector<standin_api::DocSegment>& lastWritten(const PlacedArt& placed);
// True when the art's geometry differs from what was last read or written.
bool geometryChanged(const PlacedArt& placed);
// True when the art's tags or dictionary entries differ from what was last read or written.
bool tagsChanged(const PlacedArt& placed);
// True when the plug-in wrote the art's segments or tagged it while it was open.
bool treated(const PlacedArt& placed);
} // namespace standin::svg
