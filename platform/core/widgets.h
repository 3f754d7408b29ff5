// Widgets and the modal dialogs that hold them (panels: panel.h; popups: popup_menu.h). Every class
// is a handle on one shared record: copying shares it, a default-constructed handle is empty and
// every operation on it does nothing and returns false, 0 or an empty value. Dropping a handle leaves
// the host's widget alone; a dialog keeps the widgets added to it, with their callbacks, for as long
// as any handle on the dialog lives.
#pragma once

#include "platform/core/callback.h"
#include "platform/core/geometry.h"
#include "platform/core/suites.h"

#include <cstdint>
#include <memory>
#include <string>

namespace hdi::core
{
struct WidgetRecord;
struct DialogRecord;

// The picture ids of an image label in its normal and rollover states (light and dark look).
class ImageWithRolloverIDs
{
public:
    ImageWithRolloverIDs() = default;
    ImageWithRolloverIDs(int32_t normal, int32_t rollover, int32_t darkNormal, int32_t darkRollover)
        : normal(normal), rollover(rollover), darkNormal(darkNormal), darkRollover(darkRollover)
    {
    }
    bool operator==(const ImageWithRolloverIDs& rhs) const = default;

    int32_t normal = 0;
    int32_t rollover = 0;
    int32_t darkNormal = 0;
    int32_t darkRollover = 0;
};

class Widget
{
public:
    Widget() = default;
    virtual ~Widget() = default;
    bool isEmpty() const { return record_ == nullptr; }

    // The whole text (or title) as UTF-8.
    std::string text() const;
    bool setText(const std::string& text);
    bool enabled() const;
    bool setEnabled(bool enabled);
    // The widget becomes its window's keyboard focus; a disabled widget cannot.
    bool focus();
    // The window's content view takes the focus back.
    bool unfocus();
    // In the dialog's points, origin at its top-left corner.
    Rect frame() const;
    bool setHeight(double height);
    bool setToolTip(const std::string& tip);

protected:
    explicit Widget(std::shared_ptr<WidgetRecord> record) : record_(std::move(record)) {}
    static std::shared_ptr<WidgetRecord> make(const char* kind, const Rect& frame, const std::string& text);
    bool setAttribute(const char* name, int32_t value);
    bool setClick(const Callback& cb);

    std::shared_ptr<WidgetRecord> record_;

    friend class ModalDialog;
    friend class Panel;
    friend class WidgetGroup;
};

class Label : public Widget
{
public:
    Label() = default;
    // A one-line text label.
    Label(const Point& origin, const std::string& text, double width);
    // An image label showing the picture.
    Label(const Rect& frame, const ImageWithRolloverIDs& ids);

    bool setBold(bool bold);
    bool setClickCallback(const Callback& cb) { return setClick(cb); }
};

class Checkbox : public Widget
{
public:
    Checkbox() = default;
    // State 1 is on, 0 off, -1 mixed.
    Checkbox(const Point& origin, const std::string& title, int32_t state, double width);

    int32_t state() const;
    bool setState(int32_t state);
    // Runs after a click has changed the state.
    bool setClickCallback(const Callback& cb) { return setClick(cb); }
};

class TextField : public Widget
{
public:
    enum Alignment : int32_t
    {
        leftAlign = standin_api::kAlignLeft,
        centerAlign = standin_api::kAlignCenter,
        rightAlign = standin_api::kAlignRight
    };

    TextField() = default;
    TextField(const Point& origin, const std::string& text, double width);

    bool setAlignment(int32_t alignment);
    // Runs when editing of the field ends.
    bool setValueChangedCallback(const Callback& cb);
    // Runs on every change of the text while the field is edited.
    bool setValueChangingCallback(const Callback& cb);
    // The characters of the key press behind the change being reported; empty when no key press
    // caused it (a paste, for instance).
    std::string lastKeyText() const;
};

class Button : public Widget
{
public:
    enum Type : int32_t
    {
        cancelButton = standin_api::kButtonTypeCancel,   // pressed by Command-period
        defaultButton = standin_api::kButtonTypeDefault, // pressed by Return
        plainButton = standin_api::kButtonTypePlain      // no key equivalent
    };

    Button() = default;
    Button(const Point& origin, const std::string& title, double width);

    bool setType(int32_t type);
    bool setClickCallback(const Callback& cb) { return setClick(cb); }
};

class ModalDialog
{
public:
    ModalDialog() = default;
    ModalDialog(const std::string& title, const Size& size);
    bool isEmpty() const { return record_ == nullptr; }

    std::string title() const;
    // The widget is shown at its frame; the dialog keeps it (and its callbacks).
    bool addWidget(const Widget& widget);
    bool setSize(const Size& size);
    // Shows the dialog centred and runs it modally until dismiss; at once for a dialog never
    // built or destroyed.
    void show();
    // Ends the modal run; show returns once the running callback has returned.
    void dismiss();
    // Deletes the platform dialog; the handle stays but does nothing more.
    void destroy();

private:
    std::shared_ptr<DialogRecord> record_;
};

// Modifier key bits of currentModifierKeys.
enum ModifierKey : int32_t
{
    shiftKey = standin_api::kModifierShift,
    optionKey = standin_api::kModifierOption,
    controlKey = standin_api::kModifierControl,
    commandKey = standin_api::kModifierCommand
};

// Modifier keys held at the moment of the call, as ModifierKey bits.
int32_t currentModifierKeys();
} // namespace hdi::core
