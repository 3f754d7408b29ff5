/*
 * Turns short path text into host segments and checks host art against such text. parsePath splits
 * the text at whitespace, reading each token as an anchor with optional handles and a lone "z" as
 * the close. addPath hands the result to the document. pathIs parses the expected text the same
 * way and compares each segment in order within the tolerance.
 */
#include "tests/support/path_text.h"

#include "platform/host/host.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace testsupport
{
namespace
{
standin_api::DocPoint parsePoint(const std::string& text, const std::string& whole)
{
    // The point splits at its first comma, so "3,4,5" fails as a bad y.
    const auto comma = text.find(',');
    if (comma == std::string::npos)
    {
        throw std::invalid_argument("no comma in point \"" + text + "\" of \"" + whole + "\"");
    }
    char* end = nullptr;
    const std::string xs = text.substr(0, comma);
    const std::string ys = text.substr(comma + 1);
    const double x = std::strtod(xs.c_str(), &end);
    // strtod must use the whole string; an empty string is checked on its own, since strtod on ""
    // also leaves end at the terminator.
    if (xs.empty() || *end != '\0')
    {
        throw std::invalid_argument("bad x in \"" + text + "\" of \"" + whole + "\"");
    }
    const double y = std::strtod(ys.c_str(), &end);
    if (ys.empty() || *end != '\0')
    {
        throw std::invalid_argument("bad y in \"" + text + "\" of \"" + whole + "\"");
    }
    return standin_api::DocPoint{x, y};
}

bool near(const standin_api::DocPoint& a, const standin_api::DocPoint& b, double tolerance)
{
    // Each coordinate is checked on its own, so the tolerance bounds a square, not a distance.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}
} // namespace

ParsedPath parsePath(const std::string& text)
{
    ParsedPath path;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
    {
        // Once "z" is seen, any further token throws, another "z" included.
        if (path.closed)
        {
            throw std::invalid_argument("anchor after \"z\" in \"" + text + "\"");
        }
        if (token == "z")
        {
            path.closed = true;
            continue;
        }
        standin_api::DocSegment seg;
        // "~" counts only as the token's last character; without it, corner keeps its default.
        if (token.back() == '~')
        {
            seg.corner = false;
            token.pop_back();
        }
        // Split into the anchor and its marked handles.
        std::string anchor;
        std::string inHandle;
        std::string outHandle;
        std::string* part = &anchor;
        // Characters go to the anchor until '<' or '>' switches the target: "100,3>120,3~" gives
        // anchor "100,3", out handle "120,3" and an in handle equal to the anchor.
        for (char c : token)
        {
            if (c == '<')
            {
                part = &inHandle;
            }
            else if (c == '>')
            {
                part = &outHandle;
            }
            else
            {
                *part += c;
            }
        }
        seg.p = parsePoint(anchor, text);
        seg.in = token.find('<') != std::string::npos ? parsePoint(inHandle, text) : seg.p;
        seg.out = token.find('>') != std::string::npos ? parsePoint(outHandle, text) : seg.p;
        path.segments.push_back(seg);
    }
    return path;
}

standin::HostArt& addPath(standin::Document& doc, const std::string& text, bool selected)
{
    ParsedPath path = parsePath(text);
    return doc.addPath(std::move(path.segments), path.closed, selected);
}

std::string tagValue(const standin::HostArt& art, const std::string& name)
{
    auto it = art.tags.find(name);
    return it == art.tags.end() ? "<none>" : it->second.value;
}

std::string tagType(const standin::HostArt& art, const std::string& name)
{
    auto it = art.tags.find(name);
    return it == art.tags.end() ? "<none>" : it->second.type;
}

std::string dictionaryEntry(const standin::HostArt& art, const std::string& name)
{
    auto it = art.dictionary.find(name);
    return it == art.dictionary.end() ? "<none>" : it->second;
}

::testing::AssertionResult pathIs(const standin::HostArt& art, const std::string& expected, double tolerance)
{
    const ParsedPath want = parsePath(expected);
    // Kind, closed flag and segment count must match before any segment is compared. Segments then
    // match index by index, so the same shape starting at another anchor fails.
    bool same = art.kind == standin_api::kDocArtPath && art.closed == want.closed &&
                art.segments.size() == want.segments.size();
    for (size_t i = 0; same && i < want.segments.size(); ++i)
    {
        const auto& a = art.segments[i];
        const auto& w = want.segments[i];
        same = a.corner == w.corner && near(a.p, w.p, tolerance) && near(a.in, w.in, tolerance) &&
               near(a.out, w.out, tolerance);
    }
    if (same)
    {
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure();
    failure << "\n  expected: " << expected << "\n  actual:   " << standin::pathText(art) << "\n  tolerance "
            << tolerance << "\n";
    if (standin::Host::current() != nullptr)
    {
        failure << standin::Host::current()->dump();
    }
    return failure;
}
} // namespace testsupport
