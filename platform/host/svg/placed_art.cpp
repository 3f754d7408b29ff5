/*
 * Measures placed art against what it was. Until keepOriginal stores a Rewritten record, asRead
 * and geometryChanged compare with the shape's subpath mapped to document coordinates. After that
 * they use the stored original, and once a save has written the art, the stored before.
 * keepOriginal must run before a save alters the shape's subpath, or asRead would map the new
 * geometry. tagsChanged compares with the shared copies taken when the art was placed.
 */
#include "platform/host/svg/placed_art.h"

namespace standin::svg
{
namespace
{
using standin_api::DocSegment;

// Compares anchor and handles with ==, so 0 and -0 count as equal and NaN never does; the corner
// flag is not compared.
bool sameSegment(const DocSegment& s, const DocSegment& t)
{
    return s.p.x == t.p.x && s.p.y == t.p.y && s.in.x == t.in.x && s.in.y == t.in.y && s.out.x == t.out.x &&
           s.out.y == t.out.y;
}

bool sameSegments(const std::vector<DocSegment>& a, const std::vector<DocSegment>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (!sameSegment(a[i], b[i]))
        {
            return false;
        }
    }
    return true;
}

// A null copy stands for no tags, so the art is unchanged only when it still has none; this
// matches TagsTaken::of giving null for an empty map.
template <typename Map> bool same(const std::shared_ptr<const Map>& before, const Map& now)
{
    return before != nullptr ? *before == now : now.empty();
}
} // namespace

std::vector<DocSegment> asRead(const PlacedArt& placed)
{
    if (placed.rewritten != nullptr)
    {
        // Once rewritten, the shape's subpath no longer holds what was read, so the stored copy is
        // used.
        return placed.rewritten->original;
    }
    const Shape& shape = *placed.from;
    const std::vector<DocSegment>& own = shape.subpaths[placed.subpath].segments;
    std::vector<DocSegment> out;
    out.reserve(own.size());
    for (const DocSegment& s : own)
    {
        out.push_back(mapped(shape.toDocument, s));
    }
    return out;
}

void keepOriginal(PlacedArt& placed)
{
    // Only the first call stores, so the earliest read stays the original.
    if (placed.rewritten == nullptr)
    {
        // Mapped before the record exists; once it is set, asRead would return the new record's
        // empty original.
        std::vector<DocSegment> original = asRead(placed);
        placed.rewritten = std::make_unique<PlacedArt::Rewritten>();
        placed.rewritten->original = std::move(original);
    }
}

bool geometryChanged(const PlacedArt& placed)
{
    // A toggled close counts as a change even when every segment matches.
    if (placed.art->closed != placed.closedBefore)
    {
        return true;
    }
    if (const PlacedArt::Rewritten* r = placed.rewritten.get(); r != nullptr)
    {
        // Once written, the comparison is with the last write; before that, with what was read.
        return !sameSegments(placed.art->segments, r->written ? r->before : r->original);
    }
    // Against the shape's subpath mapped as it was when placed, without a copy.
    const Shape& shape = *placed.from;
    const std::vector<DocSegment>& own = shape.subpaths[placed.subpath].segments;
    const std::vector<DocSegment>& now = placed.art->segments;
    if (now.size() != own.size())
    {
        return true;
    }
    for (size_t i = 0; i < now.size(); ++i)
    {
        if (!sameSegment(now[i], mapped(shape.toDocument, own[i])))
        {
            return true;
        }
    }
    return false;
}

bool tagsChanged(const PlacedArt& placed)
{
    return !same(placed.tagsBefore, placed.art->tags) ||
           !same(placed.dictionaryBefore, placed.art->dictionary);
}

bool treated(const PlacedArt& placed)
{
    // Counts calls, not differences: writing the same segments back still marks the art treated.
    return placed.art->segmentWrites > 0 || placed.art->tagCalls > 0;
}
} // namespace standin::svg
