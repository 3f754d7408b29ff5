#include "platform/host/user_interface.h"

namespace standin
{
UserInterface::UserInterface() : dialogs_(widgets_), panels_(widgets_, dialogs_)
{
    // What the user does to widgets goes into the record of the dialog running at the time, or else
    // of the panel action going on.
    widgets_.setLog(
        [this](const std::string& line)
        {
            if (dialogs_.anyRunning())
            {
                dialogs_.note(line);
            }
            else
            {
                panels_.note(line);
            }
        });
}

UserInterface::~UserInterface() = default;

std::string UserInterface::dump() const
{
    return dialogs_.dump() + panels_.dump();
}
} // namespace standin
