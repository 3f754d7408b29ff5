/*
 * Decides which child of an SVG switch is drawn, from the user's languages and each child's
 * conditional attributes. userLanguages gathers lower-case tags from the environment, and after
 * each tag it adds that tag's primary language. chosenChild walks the switch's children in order
 * and returns the first element that shares the switch's namespace, is not title, desc or
 * metadata, and passes conditionsHold.
 */
#include "platform/host/svg/conditions.h"

#include "platform/host/svg/xml_attribute.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace standin::svg
{
namespace
{
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
    {
        return {};
    }
    // The result runs from the first to the last non-blank character inclusive, and all-blank text
    // gives an empty string.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Empty parts are kept, so "a,,b" gives three parts and an empty text gives one empty part, never
// an empty vector.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;)
    {
        const size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
        {
            return parts;
        }
        at = end + 1;
    }
}

// "de_CH.UTF-8@euro" -> "de-ch"; empty for the C and POSIX locales.
std::string languageTag(const std::string& locale)
{
    std::string tag = lower(locale.substr(0, locale.find_first_of(".@")));
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag == "c" || tag == "posix" ? std::string() : tag;
}

void addLanguage(std::vector<std::string>& languages, const std::string& tag)
{
    if (tag.empty())
    {
        return;
    }
    // Someone who reads de-CH reads de too; drawings most often name only the language.
    for (const std::string& t : {tag, tag.substr(0, tag.find('-'))})
    {
        // Duplicates are skipped and the order is kept: "de_CH:de_AT" gives de-ch, de, de-at. A
        // tag without a hyphen yields itself twice, and the second copy is skipped.
        if (std::find(languages.begin(), languages.end(), t) == languages.end())
        {
            languages.push_back(t);
        }
    }
}

// True when a tag of the list is one of the user's languages, or begins with one followed by "-".
bool languageHolds(const std::string& list, const std::vector<std::string>& languages)
{
    for (const std::string& item : split(list, ','))
    {
        const std::string tag = lower(trimmed(item));
        for (const std::string& user : languages)
        {
            // A user's "de" holds for "de-CH" but not for "deu"; an empty item such as the one
            // between ",," never matches.
            if (!tag.empty() &&
                (tag == user || (tag.size() > user.size() && tag.compare(0, user.size(), user) == 0 &&
                                 tag[user.size()] == '-')))
            {
                return true;
            }
        }
    }
    return false;
}

bool sameNamespace(const xmlNode* a, const xmlNode* b)
{
    // An element with a namespace and one without never match; two without a namespace do.
    if (a->ns == nullptr || b->ns == nullptr)
    {
        return a->ns == b->ns;
    }
    return xmlStrEqual(a->ns->href, b->ns->href) != 0;
}

bool neverDrawn(const xmlNode* node)
{
    for (const char* name : {"title", "desc", "metadata"})
    {
        if (xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name)) != 0)
        {
            return true;
        }
    }
    return false;
}
} // namespace

std::vector<std::string> userLanguages()
{
    std::vector<std::string> languages;
    // Every entry of LANGUAGE is kept in order, and then only the first of LC_ALL, LC_MESSAGES and
    // LANG that is set and non-empty is added.
    if (const char* list = std::getenv("LANGUAGE"); list != nullptr)
    {
        for (const std::string& locale : split(list, ':'))
        {
            addLanguage(languages, languageTag(locale));
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        if (const char* locale = std::getenv(name); locale != nullptr && *locale != '\0')
        {
            addLanguage(languages, languageTag(locale));
            break;
        }
    }
    // "en" is also used when every variable named only the C or POSIX locale, since those give
    // empty tags.
    if (languages.empty())
    {
        languages.push_back("en");
    }
    return languages;
}

bool conditionsHold(const xmlNode* element, const std::vector<std::string>& languages)
{
    // This reader implements no extension, so any list of them, even an empty one, does not hold.
    if (hasAttribute(element, "requiredExtensions"))
    {
        return false;
    }
    // An empty systemLanguage splits into one empty item, which matches no language, so the
    // condition fails.
    return !hasAttribute(element, "systemLanguage") ||
           languageHolds(attribute(element, "systemLanguage"), languages);
}

const xmlNode* chosenChild(const xmlNode* switchElement, const std::vector<std::string>& languages)
{
    for (const xmlNode* child = switchElement->children; child != nullptr; child = child->next)
    {
        // Text and comment nodes are skipped by their type, and the first child that passes every
        // test wins.
        if (child->type == XML_ELEMENT_NODE && sameNamespace(child, switchElement) && !neverDrawn(child) &&
            conditionsHold(child, languages))
        {
            return child;
        }
    }
    return nullptr;
}
} // namespace standin::svg
