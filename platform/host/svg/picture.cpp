/*
 * Builds two views of an opened drawing from its placed paths. comparePicture first bounds every
 * placed path's read and current segments, handles included, and then writes an SVG: a white
 * backdrop, the paths as read in a light group, and the current paths in a second group, dark or
 * red. Anchor dots for treated art are gathered in their own string and written last, so they lie
 * above every path. documentJson walks the same placed list and emits each path's element, id,
 * segments, tags and dictionary, with the drawing's notices beside them.
 */
#include "platform/host/svg/picture.h"

#include <libxml/tree.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace standin::svg
{
namespace
{
using standin_api::DocPoint;
using standin_api::DocSegment;

// Shortest text that reads back to the same double; 32 characters hold any double's text.
std::string number(double value)
{
    std::array<char, 32> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// libxml hands back its own copy of the value, which is freed once it is in the string; an absent
// id and an empty one both give an empty string.
std::string idOf(const xmlNode* node)
{
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>("id"));
    if (value == nullptr)
    {
        return {};
    }
    std::string id(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return id;
}

// Starts inverted, with left and top at plus infinity and right and bottom at minus infinity, so
// the first point added sets all four sides and empty() holds until then.
struct Box
{
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    void add(const DocPoint& p)
    {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Handles are added as well as anchors, so the box holds each curve's control points and with
    // them the curve.
    void add(const std::vector<DocSegment>& segments)
    {
        for (const DocSegment& s : segments)
        {
            add(s.p);
            add(s.in);
            add(s.out);
        }
    }
    bool empty() const { return !(left <= right); }
};

std::string pathElement(const std::vector<DocSegment>& segments, bool closed, const std::string& attributes)
{
    return "    <path d=\"" + pathData({Subpath{segments, closed}}) + "\" " + attributes + "/>\n";
}
} // namespace

std::string comparePicture(const Drawing& drawing)
{
    Box box;
    for (const Drawing::Placed& p : drawing.placed())
    {
        box.add(p.original);
        box.add(p.art->segments);
    }
    if (box.empty())
    {
        // Aggregate order is left, top, right, bottom: a 100 by 100 square at the origin.
        box = Box{0, 0, 100, 100};
    }
    // The larger side, at least 1. For a box 200 wide and 50 tall: size 200, margin 20, viewBox
    // -20 -20 240 90, dot radius 1.3.
    const double size = std::max({box.right - box.left, box.bottom - box.top, 1.0});
    const double margin = size * 0.05 + 10.0;
    const double left = box.left - margin;
    const double top = box.top - margin;
    const double width = box.right - box.left + 2 * margin;
    const double height = box.bottom - box.top + 2 * margin;
    const double dot = size * 0.004 + 0.5;

    // The width attribute caps the shown size at 1200 while the viewBox keeps the whole extent.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" +
                      number(left) + " " + number(top) + " " + number(width) + " " + number(height) +
                      "\" width=\"" + number(std::min(width, 1200.0)) + "\">\n";
    out += "  <rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" + number(width) +
           "\" height=\"" + number(height) + "\" fill=\"white\"/>\n";
    out += "  <g id=\"before\" fill=\"none\" stroke=\"#9db4c8\" stroke-width=\"1\" "
           "vector-effect=\"non-scaling-stroke\">\n";
    for (const Drawing::Placed& p : drawing.placed())
    {
        // With a non-scaling stroke, lines keep the same screen width whatever the viewBox scale.
        out += pathElement(p.original, p.closedBefore, "vector-effect=\"non-scaling-stroke\"");
    }
    out += "  </g>\n  <g id=\"after\" fill=\"none\" stroke-width=\"2\">\n";
    // Dots are written after the "after" group closes, so they draw over all paths.
    std::string dots;
    for (const Drawing::Placed& p : drawing.placed())
    {
        const bool treated = Drawing::treated(p);
        std::string attributes = std::string("stroke=\"") + (treated ? "#c0392b" : "#222222") +
                                 "\" vector-effect=\"non-scaling-stroke\"";
        // p.shape indexes the drawing's shapes; a non-empty id goes out as data-id.
        const std::string id = idOf(drawing.shapes()[p.shape].node);
        if (!id.empty())
        {
            attributes += " data-id=\"" + id + "\"";
        }
        out += pathElement(p.art->segments, p.art->closed, attributes);
        if (treated)
        {
            for (const DocSegment& s : p.art->segments)
            {
                dots += "    <circle cx=\"" + number(s.p.x) + "\" cy=\"" + number(s.p.y) + "\" r=\"" +
                        number(dot) + "\"/>\n";
            }
        }
    }
    out += "  </g>\n  <g id=\"treated-anchors\" fill=\"#c0392b\">\n" + dots + "  </g>\n</svg>\n";
    return out;
}

std::string documentJson(const Drawing& drawing)
{
    // Each point becomes a two-element [x, y] array.
    auto point = [](const DocPoint& p) { return nlohmann::json::array({p.x, p.y}); };
    nlohmann::json paths = nlohmann::json::array();
    for (const Drawing::Placed& p : drawing.placed())
    {
        const xmlNode* node = drawing.shapes()[p.shape].node;
        nlohmann::json segments = nlohmann::json::array();
        for (const DocSegment& s : p.art->segments)
        {
            segments.push_back(
                {{"anchor", point(s.p)}, {"in", point(s.in)}, {"out", point(s.out)}, {"corner", s.corner}});
        }
        nlohmann::json tags = nlohmann::json::object();
        for (const auto& [name, tag] : p.art->tags)
        {
            tags[name] = {{"type", tag.type}, {"value", tag.value}};
        }
        const std::string id = idOf(node);
        // An absent or empty id is written as JSON null.
        paths.push_back({{"element", reinterpret_cast<const char*>(node->name)},
                         {"id", id.empty() ? nlohmann::json() : nlohmann::json(id)},
                         {"subpath", p.subpath},
                         {"selected", p.art->selected},
                         {"treated", Drawing::treated(p)},
                         {"closed", p.art->closed},
                         {"segments", segments},
                         {"tags", tags},
                         {"dictionary", p.art->dictionary}});
    }
    // dump(1) indents each level by one space.
    return nlohmann::json{{"paths", paths}, {"leftAlone", drawing.notices()}}.dump(1) + "\n";
}
} // namespace standin::svg
