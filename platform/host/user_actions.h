// The scripted user's vocabulary: the keys, modifier keys and actions that tests queue for a
// modal dialog (see dialogs.h).
#pragma once

#include "platform/core/suites.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standin
{
class Dialogs;

// Key texts of keys that are not characters.
namespace keys
{
inline const std::string deleteBackward = "\x7F";
inline const std::string upArrow = "\xEF\x9C\x80";       // U+F700
inline const std::string downArrow = "\xEF\x9C\x81";     // U+F701
inline const std::string leftArrow = "\xEF\x9C\x82";     // U+F702
inline const std::string rightArrow = "\xEF\x9C\x83";    // U+F703
inline const std::string forwardDelete = "\xEF\x9C\xA8"; // U+F728
inline const std::string home = "\xEF\x9C\xA9";          // U+F729
inline const std::string end = "\xEF\x9C\xAB";           // U+F72B
} // namespace keys

// Modifier key bits, as the framework reports them.
namespace modifiers
{
inline constexpr int32_t shift = standin_api::kModifierShift;
inline constexpr int32_t option = standin_api::kModifierOption;
inline constexpr int32_t control = standin_api::kModifierControl;
inline constexpr int32_t command = standin_api::kModifierCommand;
} // namespace modifiers

// One thing the scripted user does inside a modal run.
struct UserAction
{
    enum class Kind
    {
        key,         // one key press into the focused field
        paste,       // text pasted into the focused field through the menu
        click,       // a click on the widget whose text is `text`
        clickAt,     // a click on the dialog's widget number `index` (0 = first added)
        clickImage,  // a click on the image label showing picture `picture`
        focusOn,     // the keyboard focus moves to the widget whose text is `text` (Tab)
        pressReturn, // the default button
        pressCancel, // Command-period: the cancel button
        hold,        // from now on these modifier keys are held
        endEditing,  // Tab: editing of the focused field ends
        run          // test code, run inside the modal run
    };
    Kind kind = Kind::run;
    std::string text;
    std::size_t index = 0;
    int32_t picture = 0;
    int32_t modifiers = 0;
    std::function<void(Dialogs&)> code;
    std::string describe() const;
};

namespace user
{
// Each UTF-8 character of `characters` is one key press.
std::vector<UserAction> type(const std::string& characters);
UserAction key(const std::string& keyText);
UserAction paste(const std::string& text);
UserAction click(const std::string& widgetText);
UserAction clickAt(std::size_t index);
UserAction clickImage(int32_t pictureId);
// With full keyboard access the user can Tab to any control, buttons included.
UserAction focusOn(const std::string& widgetText);
UserAction pressReturn();
UserAction pressCommandPeriod();
UserAction hold(int32_t modifierKeys);
UserAction endEditing();
UserAction run(std::function<void(Dialogs&)> code);
} // namespace user
} // namespace standin
