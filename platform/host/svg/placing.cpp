/*
 * Checks ids in the tree and turns a shape's subpaths into host path art. missingId and
 * hasIdWithin look only at id attributes. placeShape maps each placeable subpath into document
 * coordinates and adds it to the document. It attaches tags and dictionary entries from the
 * element's art data by subpath index, then records a PlacedArt holding the closed flag and shared
 * copies of the tags as placed.
 */
#include "platform/host/svg/placing.h"

#include "platform/host/svg/art_data.h"
#include "platform/host/svg/xml_attribute.h"

#include <utility>

namespace standin::svg
{
namespace
{
using standin_api::DocSegment;

// Covers the node, its following siblings and every element below them; repeated ids collapse in
// the set.
void collectIds(const xmlNode* node, std::set<std::string>& out)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type == XML_ELEMENT_NODE)
        {
            if (hasAttribute(node, "id"))
            {
                out.insert(attribute(node, "id"));
            }
            collectIds(node->children, out);
        }
    }
}
} // namespace

std::string missingId(const xmlNode* root, const std::set<std::string>& ids)
{
    // With no ids asked for, nothing can be missing, so the tree is not walked.
    if (ids.empty())
    {
        return {};
    }
    std::set<std::string> present;
    collectIds(root, present);
    // The set is sorted, so "first" means the first missing id in sorted order.
    for (const std::string& id : ids)
    {
        if (present.count(id) == 0)
        {
            return id;
        }
    }
    return {};
}

bool hasIdWithin(const xmlNode* node, const std::set<std::string>& ids)
{
    // Stops at the first non-element parent, such as the document node, so only element ancestors
    // are checked.
    for (; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent)
    {
        if (hasAttribute(node, "id") && ids.count(attribute(node, "id")) != 0)
        {
            return true;
        }
    }
    return false;
}

void placeShape(Document& document, const Shape& shape, size_t index, const std::vector<bool>& placeable,
                bool selected, TagCopies& copies, std::vector<PlacedArt>& placed)
{
    std::vector<ArtEntry> data;
    if (hasAttribute(shape.node, kArtDataAttribute))
    {
        // Given the subpath count; its entries are matched to subpaths by index.
        readArtData(attribute(shape.node, kArtDataAttribute), shape.subpaths.size(), data);
    }
    for (size_t k = 0; k < shape.subpaths.size(); ++k)
    {
        // placeable is indexed by subpath and must be at least as long as the shape's subpath
        // list.
        if (!placeable[k])
        {
            continue;
        }
        const Subpath& s = shape.subpaths[k];
        std::vector<DocSegment> segments;
        segments.reserve(s.segments.size());
        for (const DocSegment& segment : s.segments)
        {
            segments.push_back(mapped(shape.toDocument, segment));
        }
        HostArt& art = document.addPath(std::move(segments), s.closed, selected);
        // Subpaths past the last art data entry are placed with no tags.
        if (k < data.size())
        {
            art.tags = data[k].tags;
            art.dictionary = data[k].dictionary;
        }
        // The copies are taken after the tags are set, so they hold the art data; consecutive
        // subpaths with equal tags share one copy. No Rewritten record exists until a save needs
        // one.
        placed.push_back(PlacedArt{&art, &shape, index, k, nullptr, s.closed, copies.tags.of(art.tags),
                                   copies.dictionaries.of(art.dictionary)});
    }
}
} // namespace standin::svg
