#include "platform/host/svg/drawing_reader.h"

#include "platform/host/documents.h"
#include "platform/host/svg/art_data.h"
#include "platform/host/svg/xml_attribute.h"
#include "platform/host/svg/xml_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace standin::svg
{
namespace
{
using standin_api::DocPoint;
using standin_api::DocSegment;

constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";

bool finite(const DocPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool finite(const DocSegment& s)
{
    return finite(s.p) && finite(s.in) && finite(s.out);
}

bool allFinite(const std::vector<DocSegment>& segments)
{
    return std::all_of(segments.begin(), segments.end(), [](const DocSegment& s) { return finite(s); });
}

// A gzip stream begins with these two bytes: a compressed drawing (.svgz).
bool compressed(const std::string& text)
{
    return text.size() >= 2 && text[0] == '\x1f' && text[1] == '\x8b';
}

// Why a shape read from the file cannot become art (empty when it can).
std::string unplaceable(const Shape& shape)
{
    Matrix inverse;
    if (!shape.toDocument.isFinite())
    {
        return "its transform is out of range";
    }
    if (!shape.toDocument.inverse(inverse))
    {
        return "its transform cannot be inverted";
    }
    for (const Subpath& s : shape.subpaths)
    {
        if (!allFinite(s.segments))
        {
            return "a number that is not finite or out of range";
        }
        for (const DocSegment& segment : s.segments)
        {
            const DocSegment inDocument = mapped(shape.toDocument, segment);
            if (!finite(inDocument))
            {
                return "a coordinate out of range after its transform";
            }
            // The host holds no art beyond its canvas; left here rather than refused by the host.
            if (!onCanvas(inDocument.p) || !onCanvas(inDocument.in) || !onCanvas(inDocument.out))
            {
                return "a coordinate beyond the host's canvas (" +
                       std::to_string(static_cast<long>(standin_api::kDocCanvasLimit)) +
                       " points from the origin)";
            }
        }
    }
    return {};
}

// Whether each of the shape's subpaths may become art, with a notice for each refused.
void sortOutShape(const Shape& shape, std::vector<bool>& placeable, std::vector<std::string>& notices)
{
    placeable.assign(shape.subpaths.size(), true);
    std::string why;
    std::vector<ArtEntry> data;
    if (writtenByEntity(shape.node))
    {
        // Its text is the entity's, which may stand in many places: the save edits the file's own.
        why = "written by an entity, whose text a save does not change";
    }
    else if (hasAttribute(shape.node, kArtDataAttribute) &&
             !readArtData(attribute(shape.node, kArtDataAttribute), shape.subpaths.size(), data))
    {
        why = std::string("its ") + kArtDataAttribute + " cannot be read";
    }
    else
    {
        why = unplaceable(shape);
    }
    if (!why.empty())
    {
        notices.push_back(describeElement(shape.node) + ": " + why + "; left as it is");
        placeable.assign(shape.subpaths.size(), false);
        return;
    }
    for (size_t k = 0; k < shape.subpaths.size(); ++k)
    {
        const Subpath& s = shape.subpaths[k];
        if (s.segments.size() > kMaxAnchors)
        {
            notices.push_back(describeElement(shape.node) +
                              (shape.subpaths.size() > 1 ? " (subpath " + std::to_string(k + 1) + ")" : "") +
                              ": " + std::to_string(s.segments.size()) +
                              " anchors, more than a path holds (" + std::to_string(kMaxAnchors) +
                              "); left as it is");
            placeable[k] = false;
        }
    }
}
} // namespace

bool readDrawingFile(const std::filesystem::path& file, std::string& bytes, std::string& error)
{
    const std::string name = file.string();
    struct stat info
    {
    };
    if (::stat(file.c_str(), &info) != 0)
    {
        error = name + ": no such file";
        return false;
    }
    if (S_ISDIR(info.st_mode))
    {
        error = name + ": is a folder, not a drawing";
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        error = name + ": is not a regular file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        error = name + ": cannot be read";
        return false;
    }
    // Read in one piece at the size the file has: a stream grown by doubling copies a large
    // drawing several times over.
    bytes.assign(static_cast<size_t>(info.st_size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // A file that grew since it was measured is read to its end all the same.
    in.clear(in.rdstate() & std::ios::badbit);
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        error = name + ": cannot be read";
        return false;
    }
    return true;
}

bool parsableText(const std::string& text, const std::string& name, std::string& error)
{
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    {
        error = name + ": is empty";
        return false;
    }
    if (text.size() > static_cast<size_t>(INT32_MAX))
    {
        error = name + ": is too large";
        return false;
    }
    if (compressed(text))
    {
        const bool svgz = name.size() > 5 && name.compare(name.size() - 5, 5, ".svgz") == 0;
        error =
            name +
            ": is compressed (gzip, as an .svgz drawing is); unpack it first, for instance with: gunzip -c " +
            name + " > " + (svgz ? name.substr(0, name.size() - 1) : std::string("unpacked.svg"));
        return false;
    }
    return true;
}

bool svgRoot(const xmlNode* root, const std::string& name, std::vector<std::string>& notices,
             std::string& error)
{
    if (root == nullptr || elementName(root) != "svg" ||
        (root->ns != nullptr && std::string(reinterpret_cast<const char*>(root->ns->href)) != kSvgNamespace))
    {
        error = name + ": not an SVG drawing (the root is not an svg element in the SVG namespace)";
        return false;
    }
    if (root->ns == nullptr)
    {
        // Other readers draw such a file; most often a program wrote it without its namespace.
        notices.push_back(std::string("the svg root names no namespace (xmlns=\"") + kSvgNamespace +
                          "\" is missing); read as SVG");
    }
    return true;
}

std::vector<Shape> shapesOf(std::vector<ShapeGeometry>& read)
{
    std::vector<Shape> shapes;
    shapes.reserve(read.size());
    // Each subpath read is let go of once converted, so that the geometry is held about once, not twice.
    for (ShapeGeometry& r : read)
    {
        Shape& shape = shapes.emplace_back(Shape{r.node, r.toDocument, {}});
        shape.subpaths.reserve(r.subpaths.size());
        for (ReadSubpath& s : r.subpaths)
        {
            Subpath& subpath = shape.subpaths.emplace_back(Subpath{{}, s.closed});
            subpath.segments.reserve(s.anchors.size());
            for (const ReadAnchor& a : s.anchors)
            {
                subpath.segments.push_back(
                    DocSegment{{a.p.x, a.p.y}, {a.in.x, a.in.y}, {a.out.x, a.out.y}, a.corner});
            }
            std::vector<ReadAnchor>().swap(s.anchors);
        }
        std::vector<ReadSubpath>().swap(r.subpaths);
    }
    read.clear();
    return shapes;
}

void sortOut(const std::vector<Shape>& shapes, const std::vector<LeftElement>& left,
             std::vector<std::vector<bool>>& placeable, std::vector<std::string>& notices)
{
    auto next = left.begin();
    placeable.resize(shapes.size());
    for (size_t i = 0; i <= shapes.size(); ++i)
    {
        // Elements left while reading, each where it stands in the file.
        for (; next != left.end() && next->shapesBefore == i; ++next)
        {
            notices.push_back(describeElement(next->node) + ": " + next->reason + "; left as it is");
        }
        if (i < shapes.size())
        {
            sortOutShape(shapes[i], placeable[i], notices);
        }
    }
}
} // namespace standin::svg
