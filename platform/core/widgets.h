// Modal dialogs and their widgets. Every class is a handle on one shared record: copying shares
// it, a default-constructed handle is empty and every operation on it does nothing.
#pragma once

#include <memory>

namespace hdi::core
{
struct WidgetRecord;
struct DialogRecord;

class Widget
{
public:
    Widget() = default;
    virtual ~Widget() = default;
    bool isEmpty() const { return record_ == nullptr; }

protected:
    std::shared_ptr<WidgetRecord> record_;
};

class Label : public Widget
{
};

class Checkbox : public Widget
{
};

class TextField : public Widget
{
};

class Button : public Widget
{
};

class ModalDialog
{
public:
    ModalDialog() = default;
    bool isEmpty() const { return record_ == nullptr; }

private:
    std::shared_ptr<DialogRecord> record_;
};
} // namespace hdi::core
