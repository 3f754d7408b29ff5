// An element's name and its attributes in no namespace, as the reader, the switch's conditions and
// messages read them.
#pragma once

#include <libxml/tree.h>

#include <string>

namespace standin::svg
{
// The element's local name; empty for none.
std::string elementName(const xmlNode* node);

// The attribute's value; empty when the element has none.
std::string attribute(const xmlNode* node, const char* name);

bool hasAttribute(const xmlNode* node, const char* name);

// How messages name an element: its tag with its id, or with its line (or as an entity's); "the
// drawing" for none.
std::string describeElement(const xmlNode* node);
} // namespace standin::svg
