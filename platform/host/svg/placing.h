// A drawing's shapes placed into a host document: one path art for each subpath that may become art,
// in the document's coordinates.
#pragma once

#include "platform/host/documents.h"
#include "platform/host/svg/placed_art.h"
#include "platform/host/svg/shape.h"

#include <libxml/tree.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace standin::svg
{
// The first of `ids` that no element in the tree under `root` has; empty when every one is there.
std::string missingId(const xmlNode* root, const std::set<std::string>& ids);

// True when the element or one of its ancestors has one of `ids`.
bool hasIdWithin(const xmlNode* node, const std::set<std::string>& ids);

// Adds the subpaths of shape `index` that are `placeable` to the document, with the tags and
// dictionary entries of its art data, and appends each art to `placed`.
void placeShape(Document& document, const Shape& shape, size_t index, const std::vector<bool>& placeable,
                bool selected, TagCopies& copies, std::vector<PlacedArt>& placed);
} // namespace standin::svg
