// A drawing's text as libxml2's tree and back. Parsed with no network, no external DTD or entity,
// entities left as references and the parser's own limits on.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>

namespace standin::svg
{
struct XmlDocFree
{
    void operator()(xmlDoc* doc) const;
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// The tree of well-formed text; null with the parser's first error, in words for the person who made
// the drawing and with its line, in `error` when the text is not well-formed.
XmlDocPtr parseXml(const std::string& text, std::string& error);

// The whole tree as libxml2 writes it, in the encoding it was read in; empty when it cannot be
// written.
std::string xmlText(xmlDoc* doc, bool withDeclaration);
} // namespace standin::svg
