#include "platform/host/svg/write_back.h"

#include "platform/host/svg/art_data.h"
#include "platform/host/svg/path_data_writer.h"
#include "platform/host/svg/xml_attribute.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>

namespace standin::svg
{
namespace
{
using standin_api::DocSegment;

// The attributes that give a basic shape its geometry; a shape rewritten as a path drops them.
const std::set<std::string>& geometryAttributes(const std::string& element)
{
    static const std::map<std::string, std::set<std::string>> table = {
        {"rect", {"x", "y", "width", "height", "rx", "ry"}},
        {"circle", {"cx", "cy", "r"}},
        {"ellipse", {"cx", "cy", "rx", "ry"}},
        {"line", {"x1", "y1", "x2", "y2"}},
        {"polyline", {"points"}},
        {"polygon", {"points"}},
        {"path", {}},
    };
    static const std::set<std::string> none;
    const auto it = table.find(element);
    return it != table.end() ? it->second : none;
}

// The art data text of one shape. A command tags every path it treats alike, so a shape most often
// carries what the one before it did: the text of the last one is kept with the art it was made from
// (art whose tags a write-back leaves alone), not with a copy of every subpath's tags.
class ArtDataText
{
public:
    const std::string& of(const std::vector<PlacedArt*>& byShape)
    {
        if (!sameAsLast(byShape))
        {
            static const ArtEntry none;
            std::vector<ArtEntryOf> entries(byShape.size(), ArtEntryOf{&none.tags, &none.dictionary});
            for (size_t k = 0; k < byShape.size(); ++k)
            {
                if (const PlacedArt* p = byShape[k]; p != nullptr)
                {
                    entries[k] = ArtEntryOf{&p->art->tags, &p->art->dictionary};
                }
            }
            text_ = artDataText(entries);
            last_.assign(byShape.begin(), byShape.end());
            valid_ = true;
        }
        return text_;
    }

private:
    static bool untagged(const PlacedArt* p)
    {
        return p == nullptr || (p->art->tags.empty() && p->art->dictionary.empty());
    }

    static bool sameEntry(const PlacedArt* p, const PlacedArt* q)
    {
        if (p == nullptr || q == nullptr)
        {
            return untagged(p) && untagged(q);
        }
        return p->art->tags == q->art->tags && p->art->dictionary == q->art->dictionary;
    }

    bool sameAsLast(const std::vector<PlacedArt*>& byShape) const
    {
        if (!valid_ || byShape.size() != last_.size())
        {
            return false;
        }
        for (size_t k = 0; k < byShape.size(); ++k)
        {
            if (!sameEntry(byShape[k], last_[k]))
            {
                return false;
            }
        }
        return true;
    }

    bool valid_ = false;
    std::vector<const PlacedArt*> last_;
    std::string text_;
};

// The placed art of each shape: shape i's are order[first[i]] up to order[first[i + 1]].
struct ArtByShape
{
    std::vector<size_t> first;
    std::vector<PlacedArt*> order;
};

ArtByShape groupByShape(size_t shapes, std::vector<PlacedArt>& placed)
{
    ArtByShape groups{std::vector<size_t>(shapes + 1, 0), std::vector<PlacedArt*>(placed.size())};
    for (const PlacedArt& p : placed)
    {
        ++groups.first[p.shape + 1];
    }
    std::partial_sum(groups.first.begin(), groups.first.end(), groups.first.begin());
    std::vector<size_t> next(groups.first.begin(), groups.first.end() - 1);
    for (PlacedArt& p : placed)
    {
        groups.order[next[p.shape]++] = &p;
    }
    return groups;
}

// One shape's placed art by subpath (null where a subpath was not placed), and what changed.
struct ShapeArt
{
    std::vector<PlacedArt*> bySubpath;
    std::vector<char> changed;
    bool moved = false;
    bool retagged = false;
};

void collect(const ArtByShape& groups, size_t shape, size_t subpaths, ShapeArt& art)
{
    art.bySubpath.assign(subpaths, nullptr);
    art.changed.assign(subpaths, false);
    art.moved = false;
    art.retagged = false;
    for (size_t n = groups.first[shape]; n < groups.first[shape + 1]; ++n)
    {
        PlacedArt& p = *groups.order[n];
        art.bySubpath[p.subpath] = &p;
        art.changed[p.subpath] = geometryChanged(p);
        art.moved = art.moved || art.changed[p.subpath];
        art.retagged = art.retagged || tagsChanged(p);
    }
}

// What the file now holds is what a later save writes for the subpaths it leaves alone.
void takeChangedGeometry(Shape& shape, const ShapeArt& art)
{
    Matrix toOwn;
    shape.toDocument.inverse(toOwn);
    for (size_t k = 0; k < shape.subpaths.size(); ++k)
    {
        if (!art.changed[k])
        {
            continue;
        }
        Subpath& own = shape.subpaths[k];
        const HostArt& host = *art.bySubpath[k]->art;
        own.closed = host.closed;
        if (toOwn.isIdentity())
        {
            own.segments.assign(host.segments.begin(), host.segments.end());
            continue;
        }
        own.segments.resize(host.segments.size());
        std::transform(host.segments.begin(), host.segments.end(), own.segments.begin(),
                       [&toOwn](const DocSegment& s) { return mapped(toOwn, s); });
    }
}

void writeGeometry(Shape& shape, const ShapeArt& art, const ArtByShape& groups, size_t index,
                   SourceEdits& edits)
{
    // What was read of a subpath about to be rewritten is kept by each art placed from it.
    for (size_t n = groups.first[index]; n < groups.first[index + 1]; ++n)
    {
        if (art.changed[groups.order[n]->subpath])
        {
            keepOriginal(*groups.order[n]);
        }
    }
    takeChangedGeometry(shape, art);
    const std::string element = elementName(shape.node);
    if (element != "path")
    {
        for (const std::string& a : geometryAttributes(element))
        {
            edits.removeAttribute(shape.node, a);
        }
        edits.rename(shape.node, "path");
    }
    edits.setAttribute(shape.node, "d", pathData(shape.subpaths));
}

void writeArtData(xmlNode* node, const ShapeArt& art, ArtDataText& artDataText, SourceEdits& edits)
{
    if (const std::string& data = artDataText.of(art.bySubpath); !data.empty())
    {
        edits.setAttribute(node, kArtDataAttribute, data);
    }
    else
    {
        edits.removeAttribute(node, kArtDataAttribute);
    }
}

// What was written is what the next save measures against.
void markWritten(const ShapeArt& art, TagCopies& copies)
{
    for (PlacedArt* p : art.bySubpath)
    {
        if (p != nullptr && art.changed[p->subpath])
        {
            keepOriginal(*p);
            p->rewritten->before.assign(p->art->segments.begin(), p->art->segments.end());
            p->rewritten->written = true;
            p->closedBefore = p->art->closed;
        }
        if (p != nullptr && art.retagged)
        {
            p->tagsBefore = copies.tags.of(p->art->tags);
            p->dictionaryBefore = copies.dictionaries.of(p->art->dictionary);
        }
    }
}
} // namespace

void writeBack(std::vector<Shape>& shapes, std::vector<PlacedArt>& placed, SourceEdits& edits)
{
    const ArtByShape groups = groupByShape(shapes.size(), placed);
    ShapeArt art;
    ArtDataText artDataText;
    TagCopies copies;
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        Shape& shape = shapes[i];
        collect(groups, i, shape.subpaths.size(), art);
        if (art.moved)
        {
            writeGeometry(shape, art, groups, i, edits);
        }
        if (art.retagged)
        {
            writeArtData(shape.node, art, artDataText, edits);
        }
        markWritten(art, copies);
    }
}
} // namespace standin::svg
