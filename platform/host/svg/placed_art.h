// One path art placed from a drawing, with what it was when placed and when last written: what a
// save measures a change against.
#pragma once

#include "platform/host/documents.h"
#include "platform/host/svg/shape.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin::svg
{
struct PlacedArt
{
    HostArt* art = nullptr;
    const Shape* from = nullptr; // the shape it was placed from, which the drawing holds while open
    size_t shape = 0;            // index into the drawing's shapes
    size_t subpath = 0;          // index into the shape's subpaths
    // Once a save rewrites the shape's subpath the art was placed from, what was read is kept here,
    // and once a save writes the art, what it wrote (what a change is measured against). Until then
    // what was read is the shape's subpath mapped to the document and what was last written is what
    // was read: art a save never rewrites holds neither, not even the empty lists.
    struct Rewritten
    {
        std::vector<standin_api::DocSegment> original;
        std::vector<standin_api::DocSegment> before;
        bool written = false;
    };
    std::unique_ptr<Rewritten> rewritten;
    bool closedBefore = false;
    // Null where there were none. A command tags every path it treats alike, so art whose tags are
    // alike shares one copy (see TagsTaken) rather than hold its own.
    std::shared_ptr<const std::map<std::string, ArtTag>> tagsBefore;
    std::shared_ptr<const std::map<std::string, std::string>> dictionaryBefore;
};

// Copies of art's tags or dictionary as read or written, one kept for each run of art alike.
template <typename Map> class TagsTaken
{
public:
    std::shared_ptr<const Map> of(const Map& now)
    {
        if (now.empty())
        {
            return nullptr;
        }
        if (last_ == nullptr || *last_ != now)
        {
            last_ = std::make_shared<const Map>(now);
        }
        return last_;
    }

private:
    std::shared_ptr<const Map> last_;
};

struct TagCopies
{
    TagsTaken<std::map<std::string, ArtTag>> tags;
    TagsTaken<std::map<std::string, std::string>> dictionaries;
};

// The art's segments as read from the file.
std::vector<standin_api::DocSegment> asRead(const PlacedArt& placed);
// Keeps what was read before a save rewrites the shape's subpath it was placed from.
void keepOriginal(PlacedArt& placed);
// True when the art's geometry differs from what was last read or written.
bool geometryChanged(const PlacedArt& placed);
// True when the art's tags or dictionary entries differ from what was last read or written.
bool tagsChanged(const PlacedArt& placed);
// True when the plug-in wrote the art's segments or tagged it while it was open.
bool treated(const PlacedArt& placed);
} // namespace standin::svg
