/*
 * Formats text for the host's readable dumps and steps a caret over UTF-8 text. quoted escapes
 * control bytes, and frameText prints a frame. previousChar and nextChar skip continuation bytes,
 * so a caret always lands on the first byte of a character.
 */
#include "platform/host/host_text.h"

#include <sstream>

namespace standin
{
namespace
{
bool isContinuation(unsigned char c)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character: 0xA9 matches, 0xC3 does not.
    return (c & 0xC0) == 0x80;
}
} // namespace

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text)
    {
        if (c == '\n')
        {
            out += "\\n";
        }
        else if (c < 0x20 || c == 0x7F)
        {
            static const char* hex = "0123456789ABCDEF";
            out += "\\x";
            // Two uppercase hex digits: byte 0x1B becomes \x1B. Bytes from 0x80 up are not escaped
            // and pass through unchanged.
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string frameText(const standin_api::UIFrame& f)
{
    std::ostringstream out;
    out << "(" << f.x << "," << f.y << " " << f.width << "x" << f.height << ")";
    return out.str();
}

std::size_t previousChar(const std::string& s, std::size_t caret)
{
    if (caret == 0)
    {
        return 0;
    }
    std::size_t i = caret - 1;
    while (i > 0 && isContinuation(static_cast<unsigned char>(s[i])))
    {
        --i;
    }
    return i;
}

std::size_t nextChar(const std::string& s, std::size_t caret)
{
    if (caret >= s.size())
    {
        return s.size();
    }
    std::size_t i = caret + 1;
    while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i])))
    {
        ++i;
    }
    return i;
}
} // namespace standin
