// An element's attributes in no namespace, as the reader and the switch's conditions read them.
#pragma once

#include <libxml/tree.h>

#include <string>

namespace standin::svg
{
// The attribute's value; empty when the element has none.
std::string attribute(const xmlNode* node, const char* name);

bool hasAttribute(const xmlNode* node, const char* name);
} // namespace standin::svg
