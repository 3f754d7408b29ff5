// The changes a save makes to a drawing's elements (new geometry, a shape becoming a path, its art
// data), made to the parsed tree and also kept as a list, so that the saved file can be the text
// the drawing was read from with only those attributes and names changed: its line endings, byte
// order mark, encoding, quotes, empty elements, DOCTYPE and comments as they were.
#pragma once

#include <libxml/tree.h>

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
    // Each changes the tree at once and is remembered for the text.
    void setAttribute(xmlNode* node, const std::string& name, const std::string& value);
    void removeAttribute(xmlNode* node, const std::string& name);
    void rename(xmlNode* node, const std::string& name);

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
    Edit& editOf(xmlNode* node);
    void remember(xmlNode* node, const std::string& name, std::optional<std::string> value);

    std::map<const xmlNode*, Edit> edits_;
};
} // namespace standin::svg
