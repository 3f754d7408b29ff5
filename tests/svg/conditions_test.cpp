/*
 * Checks how the user's languages are taken from the locale variables and how a switch element
 * picks the child it draws. LocaleVariables clears the four variables for one case and puts them
 * back when it goes; chosen wraps the children in an svg switch, parses them with libxml2 and
 * names the child chosenChild returns.
 */
#include "platform/host/svg/conditions.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace
{
using standin::svg::chosenChild;
using standin::svg::userLanguages;

// Sets the locale variables for one test and puts back what they were.
class LocaleVariables
{
public:
    LocaleVariables()
    {
        // Every variable is saved and then unset, so each case starts with none of them and sets
        // only its own.
        for (const char* name : kNames)
        {
            const char* value = std::getenv(name);
            saved_.emplace_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~LocaleVariables()
    {
        // saved_ is filled in kNames order, so index i restores the variable of the same name, or
        // removes one that was unset before.
        for (size_t i = 0; i < std::size(kNames); ++i)
        {
            if (saved_[i])
            {
                ::setenv(kNames[i], saved_[i]->c_str(), 1);
            }
            else
            {
                ::unsetenv(kNames[i]);
            }
        }
    }
    // The cases show an earlier name in this list winning over a later one, as LC_ALL does over
    // LANG and LANGUAGE's list comes before LANG.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::optional<std::string>> saved_;
};

TEST(UserLanguages, FromTheLocaleVariablesInTheirOrder)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> variables;
        std::vector<std::string> languages;
    } cases[] = {
        {"None", {}, {"en"}},
        {"CLocale", {{"LANG", "C.UTF-8"}}, {"en"}},
        {"Lang", {{"LANG", "de_CH.UTF-8"}}, {"de-ch", "de"}},
        {"Modifier", {{"LANG", "sr_RS@latin"}}, {"sr-rs", "sr"}},
        {"AllOverridesLang", {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}}, {"fr-fr", "fr"}},
        {"MessagesBeforeLang", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "it_IT"}}, {"it-it", "it"}},
        {"LanguageListFirst",
         {{"LANGUAGE", "pt_BR:en"}, {"LANG", "de_DE.UTF-8"}},
         {"pt-br", "pt", "en", "de-de", "de"}},
    };
    // Worked case: LANG=de_CH.UTF-8 gives de-ch and then de, in lower case with a hyphen and the
    // codeset dropped; with LANGUAGE=pt_BR:en, its list comes first and LANG's languages follow.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The scope lives for one pass of the loop, so the variables are put back before the next
        // case sets its own.
        LocaleVariables scope;
        for (const auto& [name, value] : c.variables)
        {
            ::setenv(name, value, 1);
        }
        EXPECT_EQ(userLanguages(), c.languages);
    }
}

struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The id of the child the switch draws ("" when none has one, "none" when it draws no child).
std::string chosen(const std::string& children, const std::vector<std::string>& languages)
{
    const std::string text =
        "<svg xmlns='http://www.w3.org/2000/svg'><switch>" + children + "</switch></svg>";
    std::unique_ptr<xmlDoc, XmlDocFree> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET));
    EXPECT_TRUE(doc) << text;
    // The switch is the root's first child here, with no text before it, so its children list is
    // what chosenChild walks.
    const xmlNode* choice = chosenChild(xmlDocGetRootElement(doc.get())->children, languages);
    if (choice == nullptr)
    {
        return "none";
    }
    // xmlGetNoNsProp reads id only when it has no namespace; a chosen child without one gives the
    // empty string.
    xmlChar* id = xmlGetNoNsProp(choice, reinterpret_cast<const xmlChar*>("id"));
    const std::string out = id != nullptr ? reinterpret_cast<const char*>(id) : "";
    xmlFree(id);
    return out;
}

TEST(Switch, DrawsTheFirstChildInTheUsersLanguage)
{
    const struct
    {
        const char* name;
        const char* children;
        std::vector<std::string> languages;
        const char* chosen;
    } cases[] = {
        {"SameLanguage", "<g id='de' systemLanguage='de'/><g id='en' systemLanguage='en'/>", {"en"}, "en"},
        {"OneOfAList", "<g id='a' systemLanguage='fr, en-GB ,de'/><g id='b'/>", {"de"}, "a"},
        {"RegionOfTheUsersLanguage", "<g id='a' systemLanguage='en-US'/><g id='b'/>", {"en"}, "a"},
        {"NotAPrefixOfAWord", "<g id='a' systemLanguage='english'/><g id='b'/>", {"en"}, "b"},
        {"UsersRegionAndItsLanguage", "<g id='a' systemLanguage='en'/>", {"en-gb", "en"}, "a"},
        {"OtherRegion", "<g id='a' systemLanguage='en-US'/><g id='b'/>", {"en-gb"}, "b"},
        {"CaseDoesNotMatter", "<g id='a' systemLanguage='EN-us'/>", {"en-us"}, "a"},
        {"EmptyNeverHolds", "<g id='a' systemLanguage=''/><g id='b'/>", {"en"}, "b"},
        {"AnyExtensionFails",
         "<g id='a' requiredExtensions='http://example.com/x'/><g id='b'/>",
         {"en"},
         "b"},
        {"BothMustHold", "<g id='a' systemLanguage='en' requiredExtensions=''/><g id='b'/>", {"en"}, "b"},
        {"NoneHolds", "<g id='a' systemLanguage='fr'/>", {"en"}, "none"},
        {"TextsAndCommentsAreNotChildren", " text <!-- note --><desc/><metadata/><g id='a'/>", {"en"}, "a"},
    };
    // OneOfAList shows the list split at commas with spaces trimmed; NotAPrefixOfAWord shows en
    // matching en-US but not english.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chosen(c.children, c.languages), c.chosen);
    }
}
} // namespace
