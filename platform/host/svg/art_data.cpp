/*
 * Turns each subpath's tags and dictionary into one attribute's JSON text and back. Writing picks
 * the shortest form: empty text when nothing is carried, one shared object when every entry is
 * equal, else deduplicated entries with a per-subpath index. Reading accepts all three forms and
 * fills one entry per subpath, leaving subpaths the text does not reach empty.
 */
#include "platform/host/svg/art_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace standin::svg
{
namespace
{
using nlohmann::json;

// Empty parts are left out, so an empty entry gives {}; both pointers must be non-null.
json entryJson(const ArtEntryOf& entry)
{
    json out = json::object();
    if (!entry.tags->empty())
    {
        json tags = json::object();
        for (const auto& [name, tag] : *entry.tags)
        {
            tags[name] = {{"type", tag.type}, {"value", tag.value}};
        }
        out["tags"] = tags;
    }
    if (!entry.dictionary->empty())
    {
        out["dictionary"] = *entry.dictionary;
    }
    return out;
}

bool emptyEntry(const ArtEntryOf& e)
{
    return e.tags->empty() && e.dictionary->empty();
}

bool sameEntry(const ArtEntryOf& a, const ArtEntryOf& b)
{
    return *a.tags == *b.tags && *a.dictionary == *b.dictionary;
}

// A plug-in may hand the host any bytes as a value: what is not UTF-8 is written as U+FFFD.
std::string dumped(const json& data)
{
    return data.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Read tags and values are merged into out, so a failure part-way leaves what was read so far.
bool readEntry(const json& in, ArtEntry& out)
{
    if (!in.is_object())
    {
        return false;
    }
    if (const auto tags = in.find("tags"); tags != in.end())
    {
        if (!tags->is_object())
        {
            return false;
        }
        for (const auto& [name, tag] : tags->items())
        {
            if (!tag.is_object() || !tag.contains("type") || !tag.contains("value") ||
                !tag["type"].is_string() || !tag["value"].is_string())
            {
                return false;
            }
            out.tags[name] = ArtTag{tag["type"].get<std::string>(), tag["value"].get<std::string>()};
        }
    }
    if (const auto dictionary = in.find("dictionary"); dictionary != in.end())
    {
        if (!dictionary->is_object())
        {
            return false;
        }
        for (const auto& [key, value] : dictionary->items())
        {
            if (!value.is_string())
            {
                return false;
            }
            out.dictionary[key] = value.get<std::string>();
        }
    }
    return true;
}

// Each index picks a shared entry: entries [A, B] with subpaths [0, 1, 0] give A, B, A. out must
// already hold one entry per subpath; fewer indices leave the rest empty.
bool readIndexed(const json& in, size_t subpaths, std::vector<ArtEntry>& out)
{
    const auto entries = in.find("entries");
    const auto indices = in.find("subpaths");
    if (entries == in.end() || indices == in.end() || !entries->is_array() || !indices->is_array() ||
        indices->size() > subpaths)
    {
        return false;
    }
    std::vector<ArtEntry> read(entries->size());
    for (size_t i = 0; i < read.size(); ++i)
    {
        if (!readEntry((*entries)[i], read[i]))
        {
            return false;
        }
    }
    for (size_t k = 0; k < indices->size(); ++k)
    {
        const json& index = (*indices)[k];
        // Negative, fractional or out-of-range indices fail the whole read.
        if (!index.is_number_unsigned() || index.get<size_t>() >= read.size())
        {
            return false;
        }
        out[k] = read[index.get<size_t>()];
    }
    return true;
}
} // namespace

// Views point into the caller's entries, which outlive the call, so nothing is copied.
std::string artDataText(const std::vector<ArtEntry>& subpaths)
{
    std::vector<ArtEntryOf> of;
    of.reserve(subpaths.size());
    for (const ArtEntry& e : subpaths)
    {
        of.push_back(ArtEntryOf{&e.tags, &e.dictionary});
    }
    return artDataText(of);
}

std::string artDataText(const std::vector<ArtEntryOf>& subpaths)
{
    // Also true for no subpaths at all, which makes front() below safe.
    if (std::all_of(subpaths.begin(), subpaths.end(), emptyEntry))
    {
        return {};
    }
    if (std::all_of(subpaths.begin(), subpaths.end(),
                    [&](const ArtEntryOf& e) { return sameEntry(e, subpaths.front()); }))
    {
        return dumped(entryJson(subpaths.front()));
    }
    // Keyed by text, so that many subpaths with different entries cost no more than sorting them.
    std::map<std::string, size_t> index;
    json entries = json::array();
    json indices = json::array();
    for (const ArtEntryOf& e : subpaths)
    {
        json entry = entryJson(e);
        const auto [it, added] = index.emplace(dumped(entry), entries.size());
        if (added)
        {
            entries.push_back(std::move(entry));
        }
        indices.push_back(it->second);
    }
    return dumped(json{{"entries", entries}, {"subpaths", indices}});
}

bool readArtData(const std::string& text, size_t subpaths, std::vector<ArtEntry>& out)
{
    // Exceptions are off: text that is not JSON becomes a discarded value, neither array nor
    // object, and fails below.
    const json data = json::parse(text, nullptr, false);
    // Reset first so every form starts from empty entries, one per subpath.
    out.assign(subpaths, {});
    if (data.is_array())
    {
        // The older array form: a shorter array leaves the remaining subpaths empty.
        if (data.size() > subpaths)
        {
            return false;
        }
        for (size_t k = 0; k < data.size(); ++k)
        {
            if (!readEntry(data[k], out[k]))
            {
                return false;
            }
        }
        return true;
    }
    if (!data.is_object())
    {
        return false;
    }
    // Either key marks the indexed form, and readIndexed then requires both.
    if (data.contains("entries") || data.contains("subpaths"))
    {
        return readIndexed(data, subpaths, out);
    }
    // Any other object is the shared entry every subpath carries.
    ArtEntry every;
    if (!readEntry(data, every))
    {
        return false;
    }
    std::fill(out.begin(), out.end(), every);
    return true;
}
} // namespace standin::svg
