#include "platform/host/svg/xml_document.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cctype>
#include <cstring>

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

// The first parser message, kept instead of libxml2's own printing.
void keepFirstError(void* userData, xmlErrorPtr error)
{
    auto* message = static_cast<std::string*>(userData);
    if (!message->empty() || error == nullptr || error->level < XML_ERR_ERROR)
    {
        return;
    }
    *message = parserMessage(*error) + " (line " + std::to_string(error->line) + ")";
}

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

// The same pieces pushed rather than pulled: the parser pulls 4 kB at a time, and rereads every
// attribute that runs across the end of one (most of a large drawing's path data) a character at a
// time, ten times slower. Null when the text is not well-formed.
xmlDoc* parsePieceByPiece(const std::string& text, int options)
{
    constexpr size_t kPiece = size_t{1} << 20;
    // The first bytes go with the context, which tells the encoding from them.
    const size_t first = std::min<size_t>(text.size(), 4);
    xmlParserCtxtPtr context =
        xmlCreatePushParserCtxt(nullptr, nullptr, text.data(), static_cast<int>(first), nullptr);
    if (context == nullptr)
    {
        return nullptr;
    }
    xmlCtxtUseOptions(context, options);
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
    xmlDoc* doc = context->myDoc;
    if (failed || !context->wellFormed)
    {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(context);
    return doc;
}
} // namespace

void XmlDocFree::operator()(xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

XmlDocPtr parseXml(const std::string& text, std::string& error)
{
    std::string parseError;
    xmlSetStructuredErrorFunc(&parseError, &keepFirstError);
    XmlDocPtr doc(parsePieceByPiece(text, XML_PARSE_NONET));
    if (!doc || !parseError.empty())
    {
        // Pulled, the parser says more of what is wrong (a file cut short is "premature end of data",
        // not "extra content").
        parseError.clear();
        TextSource source{text};
        doc.reset(xmlReadIO(&TextSource::read, nullptr, &source, nullptr, nullptr, XML_PARSE_NONET));
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc || !parseError.empty())
    {
        error = parseError.empty() ? "unreadable XML" : parseError;
        return nullptr;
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
