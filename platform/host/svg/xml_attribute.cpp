/*
 * Reads element names and unnamespaced attributes from libxml2 nodes as std::string, and builds
 * the label that messages use for an element.
 */
#include "platform/host/svg/xml_attribute.h"

#include "platform/host/svg/xml_document.h"

namespace standin::svg
{
std::string elementName(const xmlNode* node)
{
    return node != nullptr && node->name != nullptr ? reinterpret_cast<const char*>(node->name) : "";
}

std::string attribute(const xmlNode* node, const char* name)
{
    // The returned copy is allocated, so it is copied and then freed; an empty attribute also
    // gives "", and hasAttribute tells the two apart.
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr)
    {
        return {};
    }
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool hasAttribute(const xmlNode* node, const char* name)
{
    // A null namespace matches the same unnamespaced attributes that attribute() reads.
    return xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), nullptr) != nullptr;
}

std::string describeElement(const xmlNode* node)
{
    if (node == nullptr)
    {
        return "the drawing";
    }
    const std::string name = elementName(node);
    if (hasAttribute(node, "id"))
    {
        return name + " \"" + attribute(node, "id") + "\"";
    }
    if (writtenByEntity(node))
    {
        // Its line is one of the entity's text, or none.
        return name + " in an entity";
    }
    return name + " on line " + std::to_string(xmlGetLineNo(node));
}
} // namespace standin::svg
