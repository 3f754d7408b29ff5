#include "platform/host/svg/xml_document.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace standin::svg
{
namespace
{
// libxml2's message in the program's own words where it speaks to libxml2's users (its options,
// its functions' names) rather than to the person who made the drawing.
std::string parserMessage(const xmlError& error)
{
    std::string text = error.message != nullptr ? error.message : "unreadable XML";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    {
        text.pop_back();
    }
    auto startsWith = [&text](const char* prefix) { return text.rfind(prefix, 0) == 0; };
    if (startsWith("Excessive depth in document"))
    {
        return "nested more than " + std::to_string(error.int1) + " levels deep";
    }
    if (startsWith("xmlParseElementChildrenContentDecl"))
    {
        return "an element declaration in the DTD nested too deep";
    }
    if (startsWith("Huge input lookup"))
    {
        return "a tag, attribute or text longer than the 10 MB this reader takes";
    }
    if (startsWith("AttValue length too long"))
    {
        return "an attribute longer than the 10 MB this reader takes";
    }
    if (startsWith("xmlSAX2Characters: huge text node"))
    {
        return "a text longer than the 10 MB this reader takes";
    }
    if (startsWith("xmlParseEntityRef: no name"))
    {
        return "a & that begins no entity or character reference (a & by itself is written &amp;)";
    }
    if (startsWith("xmlParseCharRef: invalid xmlChar value"))
    {
        return "a character reference to a character XML does not allow";
    }
    // "xmlParseStartTag: invalid element name": the function's name says nothing to a reader.
    if (startsWith("xml") && text.size() > 3 && std::isupper(static_cast<unsigned char>(text[3])) != 0)
    {
        const size_t colon = text.find(':');
        if (colon != std::string::npos && text.find(' ') >= colon - 1)
        {
            text.erase(0, text.find_first_not_of(' ', colon + 1));
        }
    }
    return text;
}

// Entity references may expand to this much text in all before the file's own size counts: a
// drawing that names its namespaces or a few shapes through entities never comes near it.
constexpr size_t kFreeExpansion = 10'000'000;
// Past that, to at most this many times the file's size, as libxml2 bounds entities in content.
constexpr size_t kMostAmplification = 10;
// libxml2's own bound on its entity depth.
constexpr int kDeepestEntities = 40;

// The file's elements carry this mark; those an entity wrote do not.
char fileElementMark;

// What one parse learns beyond the tree: its first error, the entities it is expanding and how much
// text they have made, and the reason it was stopped, if this side stopped it.
struct ParseState
{
    xmlParserCtxtPtr main = nullptr;
    size_t fileSize = 0;
    size_t expanded = 0;
    // The parser's entity depth reached (two for each entity in content, one in an attribute), and
    // the most entities within each other.
    int deepest = 0;
    size_t mostLevels = 0;
    // The entities being expanded, each with the depth it was looked up at.
    std::vector<std::pair<int, std::string>> expanding;
    std::string stopped;
    int stoppedLine = 0;
    std::string firstError;
    int firstErrorCode = 0;
    int firstErrorLine = 0;
};

ParseState* stateOf(void* context)
{
    return static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void stop(ParseState& state, xmlParserCtxtPtr context, std::string reason)
{
    if (state.stopped.empty())
    {
        state.stopped = std::move(reason);
        state.stoppedLine = state.main->input != nullptr ? state.main->input->line : 0;
    }
    xmlStopParser(context);
    xmlStopParser(state.main);
}

// libxml2 parses an entity's text apart from where it is used: its parser knows the namespace in
// scope, but the element it builds there cannot find its declaration and is left in none. It is
// given the namespace the parser knew, declared on itself, so that it keeps it wherever it is copied.
void keepNamespace(xmlNode* node, const xmlChar* prefix, const xmlChar* uri)
{
    if (uri == nullptr || (node->ns != nullptr && node->ns->href != nullptr))
    {
        return;
    }
    for (xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
    {
        if (ns->href == nullptr && xmlStrEqual(ns->prefix, prefix) != 0)
        {
            ns->href = xmlStrdup(uri);
            node->ns = ns;
            return;
        }
    }
    node->ns = xmlNewNs(node, uri, prefix);
}

// Marks the elements of the file's own text. An entity's text is parsed by a context of its own,
// and the elements it wrote are copied from there for each later reference: neither is marked.
void startElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri,
                  int namespaces, const xmlChar** namespaceList, int attributes, int defaulted,
                  const xmlChar** attributeList)
{
    xmlSAX2StartElementNs(context, name, prefix, uri, namespaces, namespaceList, attributes, defaulted,
                          attributeList);
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    ParseState* state = stateOf(context);
    if (state == nullptr || ctxt->node == nullptr)
    {
        return;
    }
    if (ctxt == state->main)
    {
        ctxt->node->_private = &fileElementMark;
    }
    else
    {
        keepNamespace(ctxt->node, prefix, uri);
    }
}

// Every reference to an internal entity is looked up here as the parser expands it: a reference
// to an entity being expanded is a loop, and the text made in all is bounded. libxml2 bounds an
// entity's expansion in content, and each attribute to 10 MB, but not attributes taken together.
xmlEntityPtr getEntity(void* context, const xmlChar* name)
{
    xmlEntityPtr entity = xmlSAX2GetEntity(context, name);
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    ParseState* state = stateOf(context);
    if (state == nullptr || entity == nullptr || entity->etype != XML_INTERNAL_GENERAL_ENTITY)
    {
        return entity;
    }
    const std::string entityName = reinterpret_cast<const char*>(name);
    auto& expanding = state->expanding;
    while (!expanding.empty() && expanding.back().first >= ctxt->depth)
    {
        expanding.pop_back();
    }
    const auto again = std::find_if(expanding.begin(), expanding.end(),
                                    [&](const auto& e) { return e.second == entityName; });
    if (again != expanding.end())
    {
        std::string loop;
        for (auto e = again; e != expanding.end(); ++e)
        {
            loop += "&" + e->second + "; -> ";
        }
        stop(*state, ctxt, "an entity that refers to itself (" + loop + "&" + entityName + ";)");
        return nullptr;
    }
    expanding.emplace_back(ctxt->depth, entityName);
    state->deepest = std::max(state->deepest, ctxt->depth);
    state->mostLevels = std::max(state->mostLevels, expanding.size());
    state->expanded += static_cast<size_t>(std::max(entity->length, 0));
    if (state->expanded > kFreeExpansion && state->expanded / kMostAmplification > state->fileSize)
    {
        stop(*state, ctxt,
             "entity references that expand to more than " + std::to_string(kFreeExpansion / 1'000'000) +
                 " MB of text, over " + std::to_string(kMostAmplification) + " times the file's size");
        return nullptr;
    }
    return entity;
}

// The first parser message, kept instead of libxml2's own printing.
void keepFirstError(void* userData, xmlErrorPtr error)
{
    auto* state = static_cast<ParseState*>(userData);
    if (!state->firstError.empty() || error == nullptr || error->level < XML_ERR_ERROR)
    {
        return;
    }
    state->firstError = parserMessage(*error);
    state->firstErrorCode = error->code;
    state->firstErrorLine = error->line;
}

// Bytes no text holds: control characters other than white space, in the first few hundred.
bool binary(const std::string& text)
{
    const size_t n = std::min<size_t>(text.size(), 512);
    return std::any_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n),
                       [](char c)
                       {
                           const auto u = static_cast<unsigned char>(c);
                           return u < 0x20 && c != '\t' && c != '\n' && c != '\r';
                       });
}

// The reason a parse failed, for the person who made the drawing.
std::string failure(const ParseState& state, const std::string& text)
{
    if (!state.stopped.empty())
    {
        return state.stopped + " (line " + std::to_string(state.stoppedLine) + ")";
    }
    if (state.firstError.empty())
    {
        return "unreadable XML";
    }
    std::string message = state.firstError;
    if (state.firstErrorCode == XML_ERR_DOCUMENT_EMPTY && binary(text))
    {
        // libxml2 says "Document is empty" or "Start tag expected" of a picture or an archive.
        return "binary data, not text";
    }
    if (state.firstErrorCode == XML_ERR_ENTITY_LOOP)
    {
        // libxml2 says "Detected an entity reference loop" of any expansion it bounds; loops are
        // found above, before it.
        message = state.deepest >= kDeepestEntities
                      ? "entities within entities nested " + std::to_string(state.mostLevels) +
                            " deep, deeper than the parser follows"
                      : "entity references that expand to far more text than the file holds";
    }
    else if (state.firstErrorCode == XML_ERR_ATTRIBUTE_NOT_FINISHED && state.expanded > 0 &&
             message.rfind("an attribute longer than", 0) == 0 && text.size() <= kFreeExpansion)
    {
        // No attribute of the file's own is that long: entities made it so.
        message = "entity references that expand an attribute past the 10 MB this reader takes";
    }
    return message + " (line " + std::to_string(state.firstErrorLine) + ")";
}

// The parser's handlers for a drawing: libxml2's own tree building, with the two above.
xmlSAXHandler drawingHandler()
{
    xmlSAXHandler handler;
    xmlSAXVersion(&handler, 2);
    handler.startElementNs = &startElement;
    handler.getEntity = &getEntity;
    return handler;
}

// Entities expanded while parsing, never a network or a file; no external DTD, no huge input.
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOENT;

// The text handed to the parser a piece at a time. Given whole, libxml2 refuses any drawing over
// its lookahead limit (10 MB) unless its huge-input switch, which also lifts its other limits, is on.
struct TextSource
{
    const std::string& text;
    size_t at = 0;

    static int read(void* context, char* buffer, int length)
    {
        auto* source = static_cast<TextSource*>(context);
        const size_t n = std::min(static_cast<size_t>(std::max(length, 0)), source->text.size() - source->at);
        std::memcpy(buffer, source->text.data() + source->at, n);
        source->at += n;
        return static_cast<int>(n);
    }
};

// The tree when the context parsed well-formed text; frees the context.
xmlDoc* finish(xmlParserCtxtPtr context, bool failed)
{
    xmlDoc* doc = context->myDoc;
    if (failed || !context->wellFormed)
    {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(context);
    return doc;
}

// The same pieces pushed rather than pulled: the parser pulls 4 kB at a time, and rereads every
// attribute that runs across the end of one (most of a large drawing's path data) a character at a
// time, ten times slower. Null when the text is not well-formed.
xmlDoc* parsePieceByPiece(const std::string& text, ParseState& state)
{
    constexpr size_t kPiece = size_t{1} << 20;
    // The first bytes go with the context, which tells the encoding from them.
    const size_t first = std::min<size_t>(text.size(), 4);
    xmlSAXHandler handler = drawingHandler();
    xmlParserCtxtPtr context =
        xmlCreatePushParserCtxt(&handler, nullptr, text.data(), static_cast<int>(first), nullptr);
    if (context == nullptr)
    {
        return nullptr;
    }
    xmlCtxtUseOptions(context, kOptions);
    context->_private = &state;
    state.main = context;
    bool failed = false;
    for (size_t at = first; at < text.size() && !failed; at += kPiece)
    {
        const size_t n = std::min(kPiece, text.size() - at);
        failed = xmlParseChunk(context, text.data() + at, static_cast<int>(n), 0) != 0;
    }
    if (!failed)
    {
        failed = xmlParseChunk(context, nullptr, 0, 1) != 0;
    }
    return finish(context, failed || !state.stopped.empty());
}

// Pulled, the parser says more of what is wrong (a file cut short is "premature end of data", not
// "extra content").
xmlDoc* parsePulled(const std::string& text, ParseState& state)
{
    TextSource source{text};
    xmlSAXHandler handler = drawingHandler();
    xmlParserCtxtPtr context =
        xmlCreateIOParserCtxt(&handler, nullptr, &TextSource::read, nullptr, &source, XML_CHAR_ENCODING_NONE);
    if (context == nullptr)
    {
        return nullptr;
    }
    xmlCtxtUseOptions(context, kOptions);
    context->_private = &state;
    state.main = context;
    const bool failed = xmlParseDocument(context) != 0;
    return finish(context, failed || !state.stopped.empty());
}

thread_local std::vector<std::string>* refusedLoads = nullptr;

xmlParserInputPtr refuseLoad(const char* url, const char* id, xmlParserCtxtPtr)
{
    if (refusedLoads != nullptr)
    {
        refusedLoads->push_back(url != nullptr ? url : id != nullptr ? id : "");
    }
    return nullptr;
}
} // namespace

void XmlDocFree::operator()(xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

NoExternalLoads::NoExternalLoads(std::vector<std::string>* refused)
    : previous_(xmlGetExternalEntityLoader()), refusedBefore_(refusedLoads)
{
    xmlSetExternalEntityLoader(&refuseLoad);
    refusedLoads = refused;
}

NoExternalLoads::~NoExternalLoads()
{
    xmlSetExternalEntityLoader(previous_);
    refusedLoads = refusedBefore_;
}

bool writtenByEntity(const xmlNode* node)
{
    return node->_private != &fileElementMark;
}

XmlDocPtr parseXml(const std::string& text, std::string& error, std::vector<std::string>& notices)
{
    std::vector<std::string> refused;
    ParseState state;
    state.fileSize = text.size();
    XmlDocPtr doc;
    {
        NoExternalLoads noLoads(&refused);
        xmlSetStructuredErrorFunc(&state, &keepFirstError);
        doc.reset(parsePieceByPiece(text, state));
        if (!doc || !state.firstError.empty())
        {
            doc.reset();
            if (state.stopped.empty())
            {
                state = ParseState{};
                state.fileSize = text.size();
                doc.reset(parsePulled(text, state));
            }
        }
        xmlSetStructuredErrorFunc(nullptr, nullptr);
    }
    if (!doc || !state.firstError.empty() || !state.stopped.empty())
    {
        error = failure(state, text);
        return nullptr;
    }
    std::sort(refused.begin(), refused.end());
    refused.erase(std::unique(refused.begin(), refused.end()), refused.end());
    for (const std::string& name : refused)
    {
        notices.push_back("an entity's text in " + name + ", outside the drawing, is not read");
    }
    return doc;
}

std::string xmlText(xmlDoc* doc, bool withDeclaration)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    const char* encoding = doc->encoding != nullptr ? reinterpret_cast<const char*>(doc->encoding) : nullptr;
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, encoding, withDeclaration ? 0 : XML_SAVE_NO_DECL);
    std::string out;
    if (save != nullptr)
    {
        xmlSaveDoc(save, doc);
        xmlSaveClose(save);
        out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    }
    xmlBufferFree(buffer);
    return out;
}
} // namespace standin::svg
