// Large for one concept: besides the list, the text side needs the file's encoding, the places the
// parser found each element at, and a scan of the few start tags that change.
#include "platform/host/svg/source_edits.h"

#include "platform/host/svg/xml_document.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <string_view>
#include <unordered_map>

namespace standin::svg
{
namespace
{
const xmlChar* xml(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// ---- the file's encoding ---------------------------------------------------------------------------

struct Encoding
{
    size_t mark = 0;  // bytes of the byte order mark
    std::string name; // empty: UTF-8, the text as it is
};

bool isUtf8Compatible(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    // ASCII text is UTF-8 text, and what a save adds is ASCII.
    return name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII";
}

Encoding encodingOf(const std::string& source, const xmlDoc* doc)
{
    auto starts = [&](std::string_view bytes) { return std::string_view(source).starts_with(bytes); };
    using namespace std::string_view_literals;
    if (starts("\xEF\xBB\xBF"sv))
    {
        return {3, ""};
    }
    if (starts("\xFF\xFE"sv))
    {
        return {2, "UTF-16LE"};
    }
    if (starts("\xFE\xFF"sv))
    {
        return {2, "UTF-16BE"};
    }
    if (starts("<\0?\0"sv))
    {
        return {0, "UTF-16LE"};
    }
    if (starts("\0<\0?"sv))
    {
        return {0, "UTF-16BE"};
    }
    const char* declared = doc->encoding != nullptr ? reinterpret_cast<const char*>(doc->encoding) : nullptr;
    if (declared == nullptr || isUtf8Compatible(declared))
    {
        return {0, ""};
    }
    return {0, declared};
}

// The text in another encoding; nothing when a character has no place in it.
std::optional<std::string> convert(const std::string& to, const std::string& from, std::string_view text)
{
    iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
    {
        return std::nullopt;
    }
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t done = 0;
    bool ok = true;
    while (ok)
    {
        char* at = out.data() + done;
        size_t outLeft = out.size() - done;
        const size_t n = ::iconv(cd, inLeft > 0 ? &in : nullptr, &inLeft, &at, &outLeft);
        done = out.size() - outLeft;
        if (n != static_cast<size_t>(-1) && inLeft == 0)
        {
            break;
        }
        if (n == static_cast<size_t>(-1) && errno == E2BIG)
        {
            out.resize(out.size() * 2);
            continue;
        }
        ok = n != static_cast<size_t>(-1);
    }
    // A stateful encoding ends in its initial state.
    char* at = out.data() + done;
    size_t outLeft = out.size() - done;
    ok = ok && ::iconv(cd, nullptr, nullptr, &at, &outLeft) != static_cast<size_t>(-1);
    done = out.size() - outLeft;
    ::iconv_close(cd);
    if (!ok)
    {
        return std::nullopt;
    }
    out.resize(done);
    return out;
}

// ---- where the parser found each element ---------------------------------------------------------

// In document order: where each start tag's closing ">" or "/>" stands, and the offset just past the
// element's end.
struct Places
{
    std::vector<size_t> tagEnds;
    std::vector<size_t> ends;
    std::vector<size_t> open;
    xmlParserCtxtPtr main = nullptr;
};

// Elements an entity brings in are parsed apart from the file's own text: not placed.
Places* placesOf(void* context)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    auto* places = static_cast<Places*>(ctxt->_private);
    return places != nullptr && ctxt == places->main && ctxt->inputNr == 1 ? places : nullptr;
}

void startElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                  int, const xmlChar**)
{
    if (Places* places = placesOf(context))
    {
        places->open.push_back(places->tagEnds.size());
        places->tagEnds.push_back(
            static_cast<size_t>(xmlByteConsumed(static_cast<xmlParserCtxtPtr>(context))));
        places->ends.push_back(0);
    }
}

void endElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    if (Places* places = placesOf(context); places != nullptr && !places->open.empty())
    {
        places->ends[places->open.back()] =
            static_cast<size_t>(xmlByteConsumed(static_cast<xmlParserCtxtPtr>(context)));
        places->open.pop_back();
    }
}

void quiet(void*, xmlErrorPtr) {}

// Parses the UTF-8 text again with the reader's options, building no tree, in the reader's pieces.
std::optional<Places> placesIn(std::string_view text)
{
    xmlSAXHandler handler;
    xmlSAXVersion(&handler, 2);
    handler.startElementNs = &startElement;
    handler.endElementNs = &endElement;
    handler.startElement = nullptr;
    handler.endElement = nullptr;
    handler.characters = nullptr;
    handler.ignorableWhitespace = nullptr;
    handler.cdataBlock = nullptr;
    handler.comment = nullptr;
    handler.processingInstruction = nullptr;
    handler.reference = nullptr;

    constexpr size_t kPiece = size_t{1} << 20;
    const size_t first = std::min<size_t>(text.size(), 4);
    xmlParserCtxtPtr ctxt =
        xmlCreatePushParserCtxt(&handler, nullptr, text.data(), static_cast<int>(first), nullptr);
    if (ctxt == nullptr)
    {
        return std::nullopt;
    }
    Places places;
    places.main = ctxt;
    ctxt->_private = &places;
    // Entities are left unexpanded: only the file's own elements are placed.
    NoExternalLoads noLoads;
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    xmlSetStructuredErrorFunc(nullptr, &quiet);
    bool failed = false;
    for (size_t at = first; at < text.size() && !failed; at += kPiece)
    {
        const size_t n = std::min(kPiece, text.size() - at);
        failed = xmlParseChunk(ctxt, text.data() + at, static_cast<int>(n), 0) != 0;
    }
    failed = failed || xmlParseChunk(ctxt, nullptr, 0, 1) != 0 || !ctxt->wellFormed;
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt);
    if (failed || !places.open.empty())
    {
        return std::nullopt;
    }
    return places;
}

// The tree's elements of the file's own text, in the order the parser met them there. Those an
// entity wrote have no place in it.
void elementsInOrder(xmlNode* node, std::vector<xmlNode*>& out)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type == XML_ELEMENT_NODE && !writtenByEntity(node))
        {
            out.push_back(node);
            elementsInOrder(node->children, out);
        }
    }
}

// ---- one start tag -----------------------------------------------------------------------------------

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct TagAttribute
{
    std::string name;
    size_t from = 0;       // where the white space before its name begins
    size_t valueBegin = 0; // just after the opening quote
    size_t valueEnd = 0;   // at the closing quote
    char quote = '"';
};

struct StartTag
{
    size_t nameBegin = 0;
    size_t nameEnd = 0;
    size_t attributesEnd = 0; // past the last attribute (or the name)
    std::vector<TagAttribute> attributes;
};

// The start tag whose ">" or "/>" is at `tagEnd`, with the name `qualified`. In well-formed text no
// "<" stands inside a tag, so the tag opens at the last one before its end.
std::optional<StartTag> startTagAt(const std::string& text, size_t tagEnd, const std::string& qualified)
{
    if (tagEnd >= text.size() || (text[tagEnd] != '>' && text.compare(tagEnd, 2, "/>") != 0))
    {
        return std::nullopt;
    }
    const size_t open = text.rfind('<', tagEnd);
    if (open == std::string::npos || text.compare(open + 1, qualified.size(), qualified) != 0)
    {
        return std::nullopt;
    }
    StartTag tag;
    tag.nameBegin = open + 1;
    tag.nameEnd = tag.attributesEnd = open + 1 + qualified.size();
    size_t at = tag.nameEnd;
    if (at < tagEnd && !isSpace(text[at]))
    {
        return std::nullopt;
    }
    while (true)
    {
        const size_t from = at;
        while (at < tagEnd && isSpace(text[at]))
        {
            ++at;
        }
        if (at == tagEnd)
        {
            return tag;
        }
        if (at == from)
        {
            return std::nullopt;
        }
        TagAttribute a;
        a.from = from;
        const size_t nameBegin = at;
        while (at < tagEnd && !isSpace(text[at]) && text[at] != '=')
        {
            ++at;
        }
        a.name = text.substr(nameBegin, at - nameBegin);
        while (at < tagEnd && isSpace(text[at]))
        {
            ++at;
        }
        if (at >= tagEnd || text[at] != '=')
        {
            return std::nullopt;
        }
        ++at;
        while (at < tagEnd && isSpace(text[at]))
        {
            ++at;
        }
        if (at >= tagEnd || (text[at] != '"' && text[at] != '\''))
        {
            return std::nullopt;
        }
        a.quote = text[at];
        a.valueBegin = at + 1;
        const size_t close = text.find(a.quote, a.valueBegin);
        if (close == std::string::npos || close >= tagEnd)
        {
            return std::nullopt;
        }
        a.valueEnd = close;
        at = tag.attributesEnd = close + 1;
        tag.attributes.push_back(std::move(a));
    }
}

// The end tag that ends just before `end`: its name's place, or nothing when it is not `qualified`.
std::optional<size_t> endTagNameAt(const std::string& text, size_t end, const std::string& qualified)
{
    const size_t open = end > 0 ? text.rfind('<', end - 1) : std::string::npos;
    if (open == std::string::npos || text.compare(open, 2, "</") != 0 ||
        text.compare(open + 2, qualified.size(), qualified) != 0)
    {
        return std::nullopt;
    }
    return open + 2;
}

// An attribute value in plain ASCII, whatever the file's encoding: markup, white space a reader
// would fold and every other character written as a reference.
std::string attributeText(const std::string& value, char quote)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c == '&')
        {
            out += "&amp;";
        }
        else if (c == '<')
        {
            out += "&lt;";
        }
        else if (c == '>')
        {
            out += "&gt;";
        }
        else if (c == static_cast<unsigned char>(quote))
        {
            out += quote == '"' ? "&quot;" : "&apos;";
        }
        else if (c >= 0x20 && c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else
        {
            // One UTF-8 sequence (the tree holds only well-formed ones) as one character reference.
            const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            uint32_t code = length == 1 ? c : c & (0x7F >> length);
            for (int k = 1; k < length && i + 1 < value.size(); ++k)
            {
                code = (code << 6) | (static_cast<unsigned char>(value[++i]) & 0x3F);
            }
            char reference[16];
            std::snprintf(reference, sizeof reference, "&#x%X;", code);
            out += reference;
        }
    }
    return out;
}

struct Replacement
{
    size_t begin;
    size_t end;
    std::string text;
};

// The element's namespace prefix with its colon; empty for none.
std::string prefixOf(const xmlNode* node)
{
    return node->ns != nullptr && node->ns->prefix != nullptr
               ? std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":"
               : std::string();
}

// Renames the start tag whose end is at `tagEnd` from `before` to `prefix` and `name`, and the end
// tag the parser placed at `end` when the element has one. False when that end tag is not there.
bool replaceName(const std::string& text, size_t tagEnd, size_t end, const StartTag& tag, size_t prefix,
                 const std::string& before, const std::string& name, std::vector<Replacement>& out)
{
    out.push_back({tag.nameBegin + prefix, tag.nameEnd, name});
    if (text.compare(tagEnd, 2, "/>") == 0)
    {
        return true;
    }
    const std::optional<size_t> endName = endTagNameAt(text, end, before);
    if (!endName)
    {
        return false;
    }
    out.push_back({*endName + prefix, *endName + before.size(), name});
    return true;
}

// Each attribute set or removed in the start tag: a value changed in its own quotes, an attribute
// removed with the space before it, a new one added at the tag's end.
void replaceAttributes(const std::vector<std::pair<std::string, std::optional<std::string>>>& attributes,
                       const StartTag& tag, std::vector<Replacement>& out)
{
    std::string added;
    // New attributes take the quotes the element's last one has.
    const char quote = tag.attributes.empty() ? '"' : tag.attributes.back().quote;
    for (const auto& [name, value] : attributes)
    {
        const auto a = std::find_if(tag.attributes.begin(), tag.attributes.end(),
                                    [&](const TagAttribute& t) { return t.name == name; });
        if (a == tag.attributes.end())
        {
            if (value)
            {
                added += " " + name + "=" + quote + attributeText(*value, quote) + quote;
            }
        }
        else if (value)
        {
            out.push_back({a->valueBegin, a->valueEnd, attributeText(*value, a->quote)});
        }
        else
        {
            out.push_back({a->from, a->valueEnd + 1, ""});
        }
    }
    if (!added.empty())
    {
        out.push_back({tag.attributesEnd, tag.attributesEnd, added});
    }
}

// The source with the replacements made to `text`, its body in UTF-8 from `base` on (`converted`:
// from the source's own encoding). Kept and replaced stretches alternate; in another encoding each
// kept stretch must convert back to the very bytes it came from. Nothing when one does not, or when
// replacements overlap.
std::optional<std::string> spliced(const std::string& source, const Encoding& encoding, bool converted,
                                   const std::string& text, size_t base,
                                   std::vector<Replacement>& replacements)
{
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
    // Sized once for the whole text: a large drawing grown by doubling is held two or three times over.
    size_t size = source.size();
    for (const Replacement& r : replacements)
    {
        size += r.text.size();
    }
    std::string out;
    out.reserve(size);
    out.append(source, 0, encoding.mark);
    size_t kept = base;
    size_t original = encoding.mark;
    auto keep = [&](size_t upTo) -> bool
    {
        if (!converted)
        {
            out.append(text, kept, upTo - kept);
            kept = upTo;
            return true;
        }
        const std::optional<std::string> back =
            convert(encoding.name, "UTF-8", std::string_view(text).substr(kept, upTo - kept));
        if (!back || source.compare(original, back->size(), *back) != 0)
        {
            return false;
        }
        out += *back;
        original += back->size();
        kept = upTo;
        return true;
    };
    for (const Replacement& r : replacements)
    {
        if (r.begin < kept || !keep(r.begin))
        {
            return std::nullopt;
        }
        if (converted)
        {
            const std::optional<std::string> old =
                convert(encoding.name, "UTF-8", std::string_view(text).substr(r.begin, r.end - r.begin));
            const std::optional<std::string> now = convert(encoding.name, "UTF-8", r.text);
            if (!old || !now || source.compare(original, old->size(), *old) != 0)
            {
                return std::nullopt;
            }
            original += old->size();
            out += *now;
        }
        else
        {
            out += r.text;
        }
        kept = r.end;
    }
    if (!keep(text.size()) || (converted && original != source.size()))
    {
        return std::nullopt;
    }
    return out;
}
} // namespace

SourceEdits::Edit& SourceEdits::editOf(xmlNode* node)
{
    auto [it, added] = edits_.try_emplace(node);
    if (added)
    {
        it->second.name = reinterpret_cast<const char*>(node->name);
    }
    return it->second;
}

size_t SourceEdits::remember(xmlNode* node, const std::string& name, std::optional<std::string> value)
{
    auto& attributes = editOf(node).attributes;
    auto it =
        std::find_if(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == name; });
    if (it == attributes.end())
    {
        attributes.emplace_back(name, std::move(value));
        return attributes.size() - 1;
    }
    it->second = std::move(value);
    return static_cast<size_t>(it - attributes.begin());
}

bool SourceEdits::has(xmlNode* node, const std::string& name) const
{
    if (const auto found = edits_.find(node); found != edits_.end())
    {
        const auto& attributes = found->second.attributes;
        const auto it = std::find_if(attributes.begin(), attributes.end(),
                                     [&](const auto& a) { return a.first == name; });
        if (it != attributes.end())
        {
            return it->second.has_value();
        }
    }
    return xmlHasNsProp(node, xml(name), nullptr) != nullptr;
}

void SourceEdits::setAttribute(xmlNode* node, const std::string& name, const std::string& value)
{
    const size_t at = remember(node, name, value);
    treeEdits_.push_back(TreeEdit{node, static_cast<uint32_t>(at), true});
}

void SourceEdits::removeAttribute(xmlNode* node, const std::string& name)
{
    if (has(node, name))
    {
        const size_t at = remember(node, name, std::nullopt);
        treeEdits_.push_back(TreeEdit{node, static_cast<uint32_t>(at), false});
    }
}

void SourceEdits::applyToTree()
{
    // Each attribute's edits in the order they were made, so that the tree's attributes come in the
    // order they would have had the tree been changed at once; a value set and then changed again
    // ends as its last value.
    for (const TreeEdit& e : treeEdits_)
    {
        const auto& [name, value] = edits_.at(e.node).attributes[e.attribute];
        if (e.set)
        {
            xmlSetNsProp(e.node, nullptr, xml(name), xml(value ? *value : std::string()));
        }
        else if (xmlAttr* a = xmlHasNsProp(e.node, xml(name), nullptr))
        {
            xmlRemoveProp(a);
        }
    }
    treeEdits_.clear();
}

void SourceEdits::rename(xmlNode* node, const std::string& name)
{
    Edit& edit = editOf(node);
    if (edit.originalName.empty())
    {
        edit.originalName = edit.name;
    }
    edit.name = name;
    xmlNodeSetName(node, xml(name));
}

std::pair<const xmlNode*, std::string> SourceEdits::longerThan(size_t limit) const
{
    // A character grows at most sixfold as a reference ("&quot;"), so only long values are measured.
    constexpr size_t kMostGrowth = 6;
    for (const auto& [node, edit] : edits_)
    {
        for (const auto& [name, value] : edit.attributes)
        {
            if (value && value->size() > limit / kMostGrowth && attributeText(*value, '"').size() > limit)
            {
                return {node, name};
            }
        }
    }
    return {nullptr, {}};
}

std::optional<std::string> SourceEdits::applyTo(const std::string& source, xmlDoc* doc) const
{
    if (edits_.empty())
    {
        return source;
    }
    const Encoding encoding = encodingOf(source, doc);
    const std::string_view body = std::string_view(source).substr(encoding.mark);
    std::optional<std::string> converted;
    if (!encoding.name.empty())
    {
        converted = convert("UTF-8", encoding.name, body);
        if (!converted)
        {
            return std::nullopt;
        }
    }
    const std::string& text = converted ? *converted : source;
    const size_t base = converted ? 0 : encoding.mark;
    const std::optional<Places> places = placesIn(std::string_view(text).substr(base));
    std::vector<xmlNode*> elements;
    elementsInOrder(xmlDocGetRootElement(doc), elements);
    if (!places || places->tagEnds.size() != elements.size())
    {
        return std::nullopt;
    }

    std::vector<Replacement> replacements;
    size_t placed = 0;
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const auto found = edits_.find(elements[i]);
        if (found == edits_.end())
        {
            continue;
        }
        ++placed;
        const Edit& edit = found->second;
        const std::string prefix = prefixOf(elements[i]);
        const std::string before = prefix + (edit.originalName.empty() ? edit.name : edit.originalName);
        const std::optional<StartTag> tag = startTagAt(text, base + places->tagEnds[i], before);
        if (!tag)
        {
            return std::nullopt;
        }
        if (!edit.originalName.empty() && edit.originalName != edit.name &&
            !replaceName(text, base + places->tagEnds[i], base + places->ends[i], *tag, prefix.size(), before,
                         edit.name, replacements))
        {
            return std::nullopt;
        }
        replaceAttributes(edit.attributes, *tag, replacements);
    }
    // An edited element the file's own text does not hold (one an entity brought in).
    if (placed != edits_.size())
    {
        return std::nullopt;
    }
    return spliced(source, encoding, converted.has_value(), text, base, replacements);
}
} // namespace standin::svg
