#include "platform/host/svg/placed_art.h"

namespace standin::svg
{
namespace
{
using standin_api::DocSegment;

bool sameSegments(const std::vector<DocSegment>& a, const std::vector<DocSegment>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        const DocSegment& s = a[i];
        const DocSegment& t = b[i];
        if (s.p.x != t.p.x || s.p.y != t.p.y || s.in.x != t.in.x || s.in.y != t.in.y || s.out.x != t.out.x ||
            s.out.y != t.out.y)
        {
            return false;
        }
    }
    return true;
}

template <typename Map> bool same(const std::shared_ptr<const Map>& before, const Map& now)
{
    return before != nullptr ? *before == now : now.empty();
}
} // namespace

const std::vector<DocSegment>& lastWritten(const PlacedArt& placed)
{
    return placed.written ? placed.before : placed.original;
}

bool geometryChanged(const PlacedArt& placed)
{
    return placed.art->closed != placed.closedBefore ||
           !sameSegments(placed.art->segments, lastWritten(placed));
}

bool tagsChanged(const PlacedArt& placed)
{
    return !same(placed.tagsBefore, placed.art->tags) ||
           !same(placed.dictionaryBefore, placed.art->dictionary);
}

bool treated(const PlacedArt& placed)
{
    return placed.art->segmentWrites > 0 || placed.art->tagCalls > 0;
}
} // namespace standin::svg
