#include "platform/host/user_interface.h"

namespace standin
{
UserInterface::UserInterface() : dialogs_(widgets_)
{
    // What the user does to widgets goes into the record of the dialog running at the time.
    widgets_.setLog([this](const std::string& line) { dialogs_.note(line); });
}

UserInterface::~UserInterface() = default;

std::string UserInterface::dump() const
{
    return dialogs_.dump();
}
} // namespace standin
