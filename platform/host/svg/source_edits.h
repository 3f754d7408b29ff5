// The changes a save makes to a drawing's elements (new geometry, a shape becoming a path, its art
// data), kept as a list, so that the saved file can be the text the drawing was read from with only
// those attributes and names changed: its line endings, byte order mark, encoding, quotes, empty
// elements, DOCTYPE and comments as they were; made to the parsed tree too when that is written.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin::svg
{
class SourceEdits
{
public:
    // Each is remembered for the text. A rename changes the tree at once; attributes change in the
    // tree only by applyToTree, as the tree is written only where the text cannot be kept, and a
    // drawing of many elements would otherwise hold each new value twice.
    void setAttribute(xmlNode* node, const std::string& name, const std::string& value);
    void removeAttribute(xmlNode* node, const std::string& name);
    void rename(xmlNode* node, const std::string& name);
    // Makes the attribute edits not yet made in the tree, in the order they were made.
    void applyToTree();

    bool empty() const { return edits_.empty(); }

    // The first element (and attribute) whose value, as written, is longer than `limit` bytes; null
    // when none is.
    std::pair<const xmlNode*, std::string> longerThan(size_t limit) const;

    // The text the drawing was read from, with the edits made to it and every other byte kept.
    // Nothing when that cannot be made sure of (an encoding whose text does not convert back to the
    // same bytes, or elements the parser does not place in the text): the caller then writes the tree.
    std::optional<std::string> applyTo(const std::string& source, xmlDoc* doc) const;

private:
    struct Edit
    {
        std::string originalName; // empty when not renamed
        std::string name;
        // In the order first set; no value: removed.
        std::vector<std::pair<std::string, std::optional<std::string>>> attributes;
    };
    // An attribute edit still to be made in the tree: which of the node's attributes, set or removed.
    struct TreeEdit
    {
        xmlNode* node;
        uint32_t attribute;
        bool set;
    };
    Edit& editOf(xmlNode* node);
    // The index of the attribute in the node's edit.
    size_t remember(xmlNode* node, const std::string& name, std::optional<std::string> value);
    // Whether the node has the attribute, as edited.
    bool has(xmlNode* node, const std::string& name) const;

    std::map<const xmlNode*, Edit> edits_;
    std::vector<TreeEdit> treeEdits_;
};
} // namespace standin::svg
