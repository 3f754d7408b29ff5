/*
 * Builds UserAction values, one factory for each Kind, and turns an action back into a short line
 * for messages. Each factory sets the kind and only the field that kind reads, so the other fields
 * keep their defaults. type splits text into one key action for each character.
 */
#include "platform/host/user_actions.h"

#include "platform/host/host_text.h"

#include <utility>

namespace standin
{
std::string UserAction::describe() const
{
    // Every Kind has a case; "?" is reached only for a value outside the enum.
    switch (kind)
    {
    case Kind::key:
        return "key " + quoted(text);
    case Kind::paste:
        return "paste " + quoted(text);
    case Kind::click:
        return "click " + quoted(text);
    case Kind::clickAt:
        return "click widget #" + std::to_string(index);
    case Kind::clickImage:
        return "click picture " + std::to_string(picture);
    case Kind::focusOn:
        return "focus on " + quoted(text);
    case Kind::pressReturn:
        return "press Return";
    case Kind::pressCancel:
        // pressCancel is described as the key the scripted user presses, not by its kind.
        return "press Command-period";
    case Kind::hold:
        return "hold modifiers " + std::to_string(modifiers);
    case Kind::endEditing:
        // endEditing is described as the Tab key that ends editing of the field.
        return "press Tab";
    case Kind::run:
        return "run test code";
    }
    return "?";
}

namespace user
{
std::vector<UserAction> type(const std::string& characters)
{
    std::vector<UserAction> out;
    // The loop advances to the index nextChar returns, so a multi-byte UTF-8 character becomes one
    // key action, as the header promises; an empty string gives no actions.
    for (std::size_t i = 0; i < characters.size();)
    {
        std::size_t next = nextChar(characters, i);
        out.push_back(key(characters.substr(i, next - i)));
        i = next;
    }
    return out;
}

UserAction key(const std::string& keyText)
{
    UserAction a;
    a.kind = UserAction::Kind::key;
    a.text = keyText;
    return a;
}

UserAction paste(const std::string& text)
{
    UserAction a;
    a.kind = UserAction::Kind::paste;
    a.text = text;
    return a;
}

UserAction click(const std::string& widgetText)
{
    UserAction a;
    a.kind = UserAction::Kind::click;
    a.text = widgetText;
    return a;
}

UserAction clickAt(std::size_t index)
{
    UserAction a;
    a.kind = UserAction::Kind::clickAt;
    a.index = index;
    return a;
}

UserAction clickImage(int32_t pictureId)
{
    UserAction a;
    a.kind = UserAction::Kind::clickImage;
    a.picture = pictureId;
    return a;
}

UserAction focusOn(const std::string& widgetText)
{
    UserAction a;
    a.kind = UserAction::Kind::focusOn;
    a.text = widgetText;
    return a;
}

UserAction pressReturn()
{
    UserAction a;
    a.kind = UserAction::Kind::pressReturn;
    return a;
}

UserAction pressCommandPeriod()
{
    UserAction a;
    a.kind = UserAction::Kind::pressCancel;
    return a;
}

UserAction hold(int32_t modifierKeys)
{
    UserAction a;
    a.kind = UserAction::Kind::hold;
    a.modifiers = modifierKeys;
    return a;
}

UserAction endEditing()
{
    UserAction a;
    a.kind = UserAction::Kind::endEditing;
    return a;
}

// The code is moved into the action and runs inside the modal run; run is also the default kind of
// a UserAction built without a factory.
UserAction run(std::function<void(Dialogs&)> code)
{
    UserAction a;
    a.kind = UserAction::Kind::run;
    a.code = std::move(code);
    return a;
}
} // namespace user
} // namespace standin
