// The tags and dictionary entries of an element's subpaths, kept in the file in one attribute.
//
// Three forms read back: one object that every subpath carries (what is written when all share it,
// the common case), {"entries": [...], "subpaths": [i, ...]} giving each subpath an entry by index,
// and the older array of one entry per subpath. An output's attribute so stays near the size of its
// path data rather than some hundred bytes per subpath.
#pragma once

#include "platform/host/documents.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace standin::svg
{
// The attribute that keeps each art's tags and dictionary entries in the file.
inline constexpr const char* kArtDataAttribute = "data-kestrin";

// One subpath's tags and dictionary entries.
struct ArtEntry
{
    std::map<std::string, ArtTag> tags;
    std::map<std::string, std::string> dictionary;

    bool empty() const { return tags.empty() && dictionary.empty(); }
    bool operator==(const ArtEntry&) const = default;
};

// One subpath's tags and dictionary entries where they are kept, not copied.
struct ArtEntryOf
{
    const std::map<std::string, ArtTag>* tags = nullptr;
    const std::map<std::string, std::string>* dictionary = nullptr;
};

// The attribute's text for one entry per subpath; empty when no subpath carries anything.
std::string artDataText(const std::vector<ArtEntry>& subpaths);
std::string artDataText(const std::vector<ArtEntryOf>& subpaths);

// One entry per subpath read from the attribute's text; false when the text is in none of the forms
// or names more subpaths than the element has.
bool readArtData(const std::string& text, size_t subpaths, std::vector<ArtEntry>& out);
} // namespace standin::svg
