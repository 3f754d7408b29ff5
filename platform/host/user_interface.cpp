#include "platform/host/user_interface.h"

#include <sstream>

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

bool UserInterface::addPicture(int32_t id, const std::string& format, const std::string& bytes)
{
    if (bytes.empty())
    {
        return false;
    }
    pictures_[id] = Picture{format, bytes};
    return true;
}

std::string UserInterface::dump() const
{
    std::ostringstream out;
    out << dialogs_.dump() << panels_.dump();
    out << "pictures:";
    for (const auto& [id, picture] : pictures_)
    {
        out << " " << id << " (" << picture.format << ", " << picture.bytes.size() << " bytes)";
    }
    out << "\n";
    return out.str();
}
} // namespace standin
