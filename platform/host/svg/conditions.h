// Which of a switch's children is drawn: the first whose conditional attributes hold for this
// reader (it implements no extension) and for the user's languages.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace standin::svg
{
// The user's languages as lower-case tags ("de-ch", then "de"), from LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG; "en" when none names one.
std::vector<std::string> userLanguages();

// True when the element's requiredExtensions and systemLanguage hold. requiredFeatures is not
// consulted: SVG 2 dropped it and readers treat it as holding.
bool conditionsHold(const xmlNode* element, const std::vector<std::string>& languages);

// The child a switch draws, or null when no child's conditions hold. Only elements in the switch's
// namespace take part; titles, descriptions and metadata are never drawn, so never chosen.
const xmlNode* chosenChild(const xmlNode* switchElement, const std::vector<std::string>& languages);
} // namespace standin::svg
