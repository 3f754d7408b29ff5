/*
 * Builds one SVG picture that compares a drawing's paths before and after treatment.
 * comparePicture first bounds every placed path, both as read and as it is now, so that one View
 * can map document points to pixels below a header. layersOf then sends each placed path either to
 * the untouched layer or, through addTreated, to the before, after, anchor and move layers, and it
 * keeps counts in a shared Layers. captionOf turns those counts into caption lines, legend sets
 * them under the colour samples, and comparePicture writes the layers so that anchors and moves
 * paint over the paths.
 */
#include "platform/host/svg/compare_picture.h"

#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace standin::svg
{
namespace
{
using standin_api::DocPoint;
using standin_api::DocSegment;

// Okabe and Ito's colours, told apart by people with any common colour blindness.
constexpr const char* kBeforeColour = "#e69f00";
constexpr const char* kAfterColour = "#0072b2";
constexpr const char* kMoveColour = "#d55e00";
constexpr const char* kUntouchedColour = "#999999";

// Pixels.
constexpr double kMinWidth = 800;
constexpr double kMaxWidth = 1600;
constexpr double kMaxDrawingHeight = 1600;
constexpr double kPad = 24;
// Height of the band above the drawing that holds the legend samples at y 22 and the caption lines
// at y 54 and 74.
constexpr double kHeader = 92;
// Radius in pixels of the ring around a moved anchor, used both in the picture and in its legend
// sample.
constexpr double kRing = 7;

std::string number(double value)
{
    std::array<char, 32> buffer;
    // to_chars writes the shortest text that reads back as the same double; mapping zero to 0.0
    // turns a negative zero into "0" rather than "-0".
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value == 0 ? 0.0 : value);
    return std::string(buffer.data(), result.ptr);
}

// Points for people: three figures, whole points from a hundred up.
std::string points(double value)
{
    std::array<char, 32> buffer;
    // From 100 up no decimals are shown, so 123.456 gives "123"; below that three significant
    // figures are shown, so 12.345 gives "12.3" and 0.0123456 gives "0.0123".
    std::snprintf(buffer.data(), buffer.size(), value >= 100 ? "%.0f" : "%.3g", value);
    return buffer.data();
}

// Escapes the characters that would break element text or a double-quoted attribute; apostrophes
// pass through because every attribute written here uses double quotes.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Starts inverted, with left at +infinity and right at -infinity, so the first point added sets
// every side and the box reads as empty until then.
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
    // Handles count as well as anchors, because a curve's control points can lie outside its
    // anchors and the picture must show the handles too.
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

// Document points to the picture's pixels: the drawing scaled to fit below the header.
struct View
{
    double scale = 1;
    double dx = 0;
    double dy = 0;
    double width = kMinWidth;
    double height = kMinWidth;

    explicit View(Box box)
    {
        if (box.empty())
        {
            // A drawing with no points becomes a zero-size box at the origin, so the picture still
            // gets its minimum size instead of infinite offsets.
            box = Box{0, 0, 0, 0};
        }
        const double w = box.right - box.left;
        const double h = box.bottom - box.top;
        // The drawing's width is clamped to 752..1552 pixels, which is 800..1600 less the padding;
        // a drawing 100 pt wide is scaled up by 7.52, and one 3000 pt wide is scaled down to about
        // 0.517.
        const double room = std::clamp(w, kMinWidth - 2 * kPad, kMaxWidth - 2 * kPad);
        // A drawing with zero width, such as one vertical line or a single point, keeps scale 1
        // and avoids a division by zero.
        scale = w > 0 ? room / w : 1.0;
        // A tall drawing is scaled down to 1600 pixels high and then is narrower than room. For
        // example, w 100 and h 500 at 7.52 would be 3760 high, so the scale becomes 3.2 and the
        // drawing is 320 wide.
        if (h * scale > kMaxDrawingHeight)
        {
            scale = kMaxDrawingHeight / h;
        }
        // The width is always room plus padding, 800 to 1600; the height is the header plus the
        // scaled drawing plus padding above and below.
        width = room + 2 * kPad;
        height = kHeader + h * scale + 2 * kPad;
        // This centres the scaled drawing in room and shifts its left edge there: with w 100 at
        // scale 3.2 it gains (752 - 320) / 2 = 216 pixels past the pad; dy puts the box's top at
        // 92 + 24 = 116.
        dx = kPad + (room - w * scale) / 2 - box.left * scale;
        dy = kHeader + kPad - box.top * scale;
    }
    double x(const DocPoint& p) const { return p.x * scale + dx; }
    double y(const DocPoint& p) const { return p.y * scale + dy; }
    // To a hundredth of a pixel, finer than any screen.
    DocPoint operator()(const DocPoint& p) const
    {
        // Rounding keeps the path and circle text short while moving nothing by more than half a
        // hundredth of a pixel.
        return {std::round(x(p) * 100.0) / 100.0, std::round(y(p) * 100.0) / 100.0};
    }
};

// Drawn in pixels, so strokes and marks keep their size however large the drawing is scaled (not
// every reader honours non-scaling strokes).
std::string pathElement(const std::vector<DocSegment>& segments, bool closed, const View& view)
{
    // Each anchor and both of its handles are mapped into pixels with the corner flag kept, then
    // written as a single subpath by pathData.
    std::vector<DocSegment> pixels;
    pixels.reserve(segments.size());
    for (const DocSegment& s : segments)
    {
        pixels.push_back(DocSegment{view(s.p), view(s.in), view(s.out), s.corner});
    }
    return "    <path d=\"" + pathData({Subpath{pixels, closed}}) + "\"/>\n";
}

// Whether a handle turned or changed length, seen from its anchor.
bool handlesChanged(const DocSegment& a, const DocSegment& b)
{
    // Handles are compared as offsets from their anchors, so shifting an anchor together with its
    // handles does not count. An offset going from (10, 0) to (10, 0.002) differs by 0.002 ≥
    // 0.001, which counts as changed.
    auto offset = [](const DocPoint& handle, const DocPoint& anchor) {
        return DocPoint{handle.x - anchor.x, handle.y - anchor.y};
    };
    auto apart = [](const DocPoint& u, const DocPoint& v)
    { return std::hypot(u.x - v.x, u.y - v.y) >= kLeastMove; };
    return apart(offset(a.in, a.p), offset(b.in, b.p)) || apart(offset(a.out, a.p), offset(b.out, b.p));
}

std::string plural(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A line of the legend: a sample of the stroke and its meaning.
std::string legendEntry(double x, double y, const std::string& sample, const std::string& label)
{
    // The group moves the sample's origin to (x, y) and sets the label 30 pixels to the right;
    // only the label is escaped, so the sample must already be markup.
    return "    <g transform=\"translate(" + number(x) + " " + number(y) + ")\">" + sample +
           "<text x=\"30\" y=\"4\">" + escaped(label) + "</text></g>\n";
}
// The picture's layers, each the text of its elements, and what the caption counts.
struct Layers
{
    std::string untouched;
    std::string before;
    std::string after;
    std::string anchors;
    std::string moves;
    // Counts placed arts, so one element with several treated subpaths adds one for each subpath.
    size_t treatedPaths = 0;
    // Anchors of treated paths as they are now, including paths whose anchor count changed and
    // whose moves are therefore never counted.
    size_t treatedAnchors = 0;
    size_t moved = 0;
    // Anchors that stayed within kLeastMove but whose handles turned or changed length.
    size_t reshaped = 0;
    double largest = 0;
    // Stays empty when no anchor moved, and captionOf shows it only when moved is above zero.
    std::string largestWhere;
};

// A treated path before and after, its anchors, and a line to a ring for each anchor that moved.
void addTreated(const Drawing::Placed& p, const std::string& element, const View& view, Layers& layers)
{
    // asRead gives the segments as the file had them; the before path uses the closed flag from
    // then and the after path uses the current one.
    const std::vector<DocSegment>& now = p.art->segments;
    const std::vector<DocSegment> original = asRead(p);
    ++layers.treatedPaths;
    layers.treatedAnchors += now.size();
    layers.before += pathElement(original, p.closedBefore, view);
    layers.after += pathElement(now, p.art->closed, view);
    // The plug-in keeps a path's anchors; where their number changed, no anchor is paired.
    const bool paired = original.size() == now.size();
    for (size_t i = 0; i < now.size(); ++i)
    {
        const DocPoint at = view(now[i].p);
        layers.anchors += "    <circle cx=\"" + number(at.x) + "\" cy=\"" + number(at.y) + "\" r=\"2\"/>\n";
        // Unpaired paths still show every current anchor but add nothing to moved or reshaped.
        if (!paired)
        {
            continue;
        }
        // Measured in document points, not pixels, so the caption and titles give the real
        // distance at any scale.
        const double distance = std::hypot(now[i].p.x - original[i].p.x, now[i].p.y - original[i].p.y);
        // Below 0.001 pt it is not a move; such an anchor counts only as reshaped, and only when
        // one of its handles changed.
        if (distance < kLeastMove)
        {
            layers.reshaped += handlesChanged(now[i], original[i]) ? 1 : 0;
            continue;
        }
        ++layers.moved;
        // The comparison is strict, so on a tie the first path in placed order keeps largestWhere.
        if (distance > layers.largest)
        {
            layers.largest = distance;
            layers.largestWhere = element;
        }
        const DocPoint was = view(original[i].p);
        // A hover title names the element, the anchor counted from 1 and the distance; the line
        // runs from the old pixel position to the ring at the new one.
        layers.moves += "    <g><title>" + escaped(element) + ", anchor " + std::to_string(i + 1) +
                        ": moved " + points(distance) + " pt</title><line x1=\"" + number(was.x) +
                        "\" y1=\"" + number(was.y) + "\" x2=\"" + number(at.x) + "\" y2=\"" + number(at.y) +
                        "\"/><circle cx=\"" + number(at.x) + "\" cy=\"" + number(at.y) + "\" r=\"" +
                        number(kRing) + "\"/></g>\n";
    }
}

// Paths are visited in placed order. Untreated paths are drawn as they are now, and treated ones
// are named after their shape's element, so the subpaths of one element share one name.
Layers layersOf(const Drawing& drawing, const View& view)
{
    Layers layers;
    for (const Drawing::Placed& p : drawing.placed())
    {
        if (!Drawing::treated(p))
        {
            layers.untouched += pathElement(p.art->segments, p.art->closed, view);
            continue;
        }
        addTreated(p, Drawing::describe(drawing.shapes()[p.shape].node), view, layers);
    }
    return layers;
}

// Always yields two lines, such as "12 paths, 3 treated" and "5 of 40 anchors moved, the largest
// move 2.5 pt (…)", or "no anchor moved" in place of the second.
std::vector<std::string> captionOf(const Drawing& drawing, const Layers& layers)
{
    std::vector<std::string> caption;
    caption.push_back(plural(drawing.placed().size(), "path", "paths") + ", " +
                      std::to_string(layers.treatedPaths) + " treated");
    caption.push_back(layers.moved == 0
                          ? "no anchor moved"
                          : std::to_string(layers.moved) + " of " + std::to_string(layers.treatedAnchors) +
                                " anchors moved, the largest move " + points(layers.largest) + " pt (" +
                                layers.largestWhere + ")");
    // The reshape count goes on the second line, for example "; 2 anchors kept in place with new
    // handles".
    if (layers.reshaped > 0)
    {
        caption.back() +=
            "; " + plural(layers.reshaped, "anchor", "anchors") + " kept in place with new handles";
    }
    return caption;
}

// What each colour and mark stands for, and the caption.
std::string legend(const std::vector<std::string>& caption)
{
    // The group's font, fill and stroke width apply to every sample and to the caption, and each
    // sample sets only its own stroke colour.
    std::string out = "  <g id=\"legend\" font-family=\"sans-serif\" font-size=\"13\" fill=\"#222222\" "
                      "stroke-width=\"2\">\n";
    out += legendEntry(
        kPad, 22, std::string("<line x2=\"24\" stroke=\"") + kBeforeColour + "\" stroke-dasharray=\"6 3\"/>",
        "before");
    out += legendEntry(kPad + 120, 22, std::string("<line x2=\"24\" stroke=\"") + kAfterColour + "\"/>",
                       "after");
    out += legendEntry(kPad + 240, 22, std::string("<line x2=\"24\" stroke=\"") + kUntouchedColour + "\"/>",
                       "not treated");
    out += legendEntry(kPad + 400, 22,
                       std::string("<g fill=\"none\" stroke=\"") + kMoveColour +
                           "\" stroke-width=\"1.5\"><line x2=\"17\"/><circle cx=\"17\" r=\"" + number(kRing) +
                           "\"/></g>",
                       "moved anchor: from where it was to the ring");
    out += "    <text id=\"caption\">";
    for (size_t i = 0; i < caption.size(); ++i)
    {
        // Caption lines go at y 54, 74 and so on, which keeps the two lines captionOf gives inside
        // the 92-pixel header.
        out += "<tspan x=\"" + number(kPad) + "\" y=\"" + number(54 + 20 * static_cast<double>(i)) + "\">" +
               escaped(caption[i]) + "</tspan>";
    }
    out += "</text>\n  </g>\n";
    return out;
}
} // namespace

// The box takes in both the original and the current segments, so neither the before nor the after
// outline falls outside the picture.
std::string comparePicture(const Drawing& drawing)
{
    Box box;
    for (const Drawing::Placed& p : drawing.placed())
    {
        box.add(asRead(p));
        box.add(p.art->segments);
    }
    // The View has to exist before the layers, because every element is written straight in pixel
    // coordinates.
    const View view(box);
    const Layers layers = layersOf(drawing, view);

    const std::string w = number(view.width);
    const std::string h = number(view.height);
    // Width and height match the viewBox, so one user unit is one pixel, as the pixel coordinates
    // in the layers assume.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    // The white background is written first so that everything after it paints on top of it.
    out += "  <rect width=\"" + w + "\" height=\"" + h + "\" fill=\"white\"/>\n";
    out += legend(captionOf(drawing, layers));
    // With fill none, closed paths show only their outlines; untouched, before and after are
    // written in that order, so the after line lies over the dashed before line.
    out += "  <g id=\"drawing\" fill=\"none\" stroke-linejoin=\"round\">\n";
    out += "   <g id=\"untouched\" stroke=\"" + std::string(kUntouchedColour) + "\" stroke-width=\"1.5\">\n" +
           layers.untouched + "   </g>\n";
    out += "   <g id=\"before\" stroke=\"" + std::string(kBeforeColour) +
           "\" stroke-width=\"2\" stroke-dasharray=\"6 3\">\n" + layers.before + "   </g>\n";
    out += "   <g id=\"after\" stroke=\"" + std::string(kAfterColour) + "\" stroke-width=\"1.5\">\n" +
           layers.after + "   </g>\n";
    out += "  </g>\n";
    // Anchors and then moves come after the drawing group, so the dots and rings paint over every
    // path.
    out += "  <g id=\"anchors\" fill=\"" + std::string(kAfterColour) + "\">\n" + layers.anchors + "  </g>\n";
    out += "  <g id=\"moves\" fill=\"none\" stroke=\"" + std::string(kMoveColour) +
           "\" stroke-width=\"1.5\">\n" + layers.moves + "  </g>\n</svg>\n";
    return out;
}
} // namespace standin::svg
