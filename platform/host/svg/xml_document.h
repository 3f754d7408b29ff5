// A drawing's text as libxml2's tree and back. Parsed with no network and no file but the drawing:
// internal entities are expanded while parsing, where the parser's limits on them hold, and the
// text they expand to is bounded as a whole; external entities and DTDs are never read.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace standin::svg
{
struct XmlDocFree
{
    void operator()(xmlDoc* doc) const;
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// The tree of well-formed text; null with the parser's first error, in words for the person who made
// the drawing and with its line, in `error` when the text is not well-formed. `notices` gets a line
// for each file outside the drawing that an entity names and that was not read.
XmlDocPtr parseXml(const std::string& text, std::string& error, std::vector<std::string>& notices);

// True for an element that an entity's replacement text wrote: it has no text of its own in the
// file. Only for trees parseXml made.
bool writtenByEntity(const xmlNode* node);

// While one lives, every parser on this thread is refused every external entity and DTD it asks
// for, whatever its options; `refused`, when given, gets the name of each.
class NoExternalLoads
{
public:
    explicit NoExternalLoads(std::vector<std::string>* refused = nullptr);
    ~NoExternalLoads();
    NoExternalLoads(const NoExternalLoads&) = delete;
    NoExternalLoads& operator=(const NoExternalLoads&) = delete;

private:
    xmlExternalEntityLoader previous_;
    std::vector<std::string>* refusedBefore_;
};

// The whole tree as libxml2 writes it, in the encoding it was read in; empty when it cannot be
// written.
std::string xmlText(xmlDoc* doc, bool withDeclaration);
} // namespace standin::svg
