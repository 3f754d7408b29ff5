#include "platform/host/svg/path_data_writer.h"

#include "platform/host/svg/closing.h"

#include <array>
#include <charconv>
#include <cstring>

namespace standin::svg
{
namespace
{
using standin_api::DocPoint;
using standin_api::DocSegment;

// The longest text of one number: sign, 17 digits, point and exponent.
constexpr size_t kNumberText = 24;
// The longest text of one side: " C" and six numbers, each after a space.
constexpr size_t kSideText = 2 + 6 * (1 + kNumberText);

// Writes one number after a space as the shortest text that reads back to the same double.
char* number(char* at, double value)
{
    *at++ = ' ';
    return std::to_chars(at, at + kNumberText, value).ptr;
}

char* point(char* at, const DocPoint& p)
{
    return number(number(at, p.x), p.y);
}

char* command(char* at, char letter)
{
    *at++ = ' ';
    *at++ = letter;
    return at;
}

// Equal to the bit, so that the coordinate a side leaves out reads back as the very same double
// (0 and -0 differ).
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A side is written straight only when its handles read back as the very doubles they are.
bool straight(const DocSegment& from, const DocSegment& to)
{
    return sameBits(from.out.x, from.p.x) && sameBits(from.out.y, from.p.y) && sameBits(to.in.x, to.p.x) &&
           sameBits(to.in.y, to.p.y);
}

// A straight side along an axis of the element's own frame gives only the coordinate it changes:
// a reader takes the other from the point it starts at, which is the number written before.
void appendSide(std::string& text, const DocSegment& from, const DocSegment& to)
{
    std::array<char, kSideText> side;
    char* at = side.data();
    if (straight(from, to))
    {
        const bool sameX = sameBits(from.p.x, to.p.x);
        const bool sameY = sameBits(from.p.y, to.p.y);
        if (sameY && !sameX)
        {
            at = number(command(at, 'H'), to.p.x);
        }
        else if (sameX && !sameY)
        {
            at = number(command(at, 'V'), to.p.y);
        }
        else
        {
            at = point(command(at, 'L'), to.p);
        }
    }
    else
    {
        at = point(point(point(command(at, 'C'), from.out), to.in), to.p);
    }
    text.append(side.data(), at);
}
} // namespace

std::string pathData(const std::vector<Subpath>& subpaths)
{
    std::string out;
    size_t anchors = 0;
    for (const Subpath& s : subpaths)
    {
        anchors += s.segments.size();
    }
    out.reserve(anchors * 40);
    for (const Subpath& s : subpaths)
    {
        if (s.segments.empty())
        {
            continue;
        }
        std::array<char, 2 + 2 * (1 + kNumberText)> start;
        char* at = start.data();
        if (!out.empty())
        {
            *at++ = ' ';
        }
        *at++ = 'M';
        out.append(start.data(), point(at, s.segments.front().p));
        for (size_t i = 1; i < s.segments.size(); ++i)
        {
            appendSide(out, s.segments[i - 1], s.segments[i]);
        }
        if (s.closed)
        {
            // A curved closing side is drawn out to the start; a straight one is the close itself,
            // unless the last anchor lies on the start: a reader takes a side ending there for the
            // closing side, so that one is drawn out too, and the anchor stays an anchor.
            const DocSegment& last = s.segments.back();
            const DocSegment& first = s.segments.front();
            if (!straight(last, first) ||
                (s.segments.size() > 1 && closesOnStart(last.p.x, last.p.y, first.p.x, first.p.y)))
            {
                appendSide(out, last, first);
            }
            out += " Z";
        }
    }
    return out;
}

} // namespace standin::svg
