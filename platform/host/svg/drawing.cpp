#include "platform/host/svg/drawing.h"

#include "platform/host/svg/art_data.h"
#include "platform/host/svg/closing.h"
#include "platform/host/svg/conditions.h"
#include "platform/host/svg/xml_attribute.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <numeric>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace standin::svg
{
namespace
{
using standin_api::DocPoint;
using standin_api::DocSegment;

constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";

std::string elementName(const xmlNode* node)
{
    return node != nullptr && node->name != nullptr ? reinterpret_cast<const char*>(node->name) : "";
}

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

bool sameSegments(const std::vector<DocSegment>& a, const std::vector<DocSegment>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        const DocSegment& s = a[i];
        const DocSegment& t = b[i];
        if (s.p.x != t.p.x || s.p.y != t.p.y || s.in.x != t.in.x || s.in.y != t.in.y || s.out.x != t.out.x ||
            s.out.y != t.out.y)
        {
            return false;
        }
    }
    return true;
}

DocSegment mapped(const Matrix& m, const DocSegment& s)
{
    return DocSegment{m.apply(s.p), m.apply(s.in), m.apply(s.out), s.corner};
}

// libxml2's message in the program's own words where it speaks to libxml2's users (its options,
// its functions' names) rather than to the person who made the drawing.
std::string parserMessage(const xmlError& error)
{
    std::string text = error.message != nullptr ? error.message : "unreadable XML";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    {
        text.pop_back();
    }
    auto startsWith = [&text](const char* prefix) { return text.rfind(prefix, 0) == 0; };
    if (startsWith("Excessive depth in document"))
    {
        return "nested more than " + std::to_string(error.int1) + " levels deep";
    }
    if (startsWith("xmlParseElementChildrenContentDecl"))
    {
        return "an element declaration in the DTD nested too deep";
    }
    if (startsWith("Huge input lookup"))
    {
        return "a tag, attribute or text longer than the 10 MB this reader takes";
    }
    if (startsWith("AttValue length too long"))
    {
        return "an attribute longer than the 10 MB this reader takes";
    }
    if (startsWith("xmlSAX2Characters: huge text node"))
    {
        return "a text longer than the 10 MB this reader takes";
    }
    if (startsWith("xmlParseEntityRef: no name"))
    {
        return "a & that begins no entity or character reference (a & by itself is written &amp;)";
    }
    if (startsWith("xmlParseCharRef: invalid xmlChar value"))
    {
        return "a character reference to a character XML does not allow";
    }
    // "xmlParseStartTag: invalid element name": the function's name says nothing to a reader.
    if (startsWith("xml") && text.size() > 3 && std::isupper(static_cast<unsigned char>(text[3])) != 0)
    {
        const size_t colon = text.find(':');
        if (colon != std::string::npos && text.find(' ') >= colon - 1)
        {
            text.erase(0, text.find_first_not_of(' ', colon + 1));
        }
    }
    return text;
}

// The first parser message, kept instead of libxml2's own printing.
void keepFirstError(void* userData, xmlErrorPtr error)
{
    auto* message = static_cast<std::string*>(userData);
    if (!message->empty() || error == nullptr || error->level < XML_ERR_ERROR)
    {
        return;
    }
    *message = parserMessage(*error) + " (line " + std::to_string(error->line) + ")";
}

// A gzip stream begins with these two bytes: a compressed drawing (.svgz).
bool compressed(const std::string& text)
{
    return text.size() >= 2 && text[0] == '\x1f' && text[1] == '\x8b';
}

// The text handed to the parser a piece at a time. Given whole, libxml2 refuses any drawing over
// its lookahead limit (10 MB) unless its huge-input switch, which also lifts its other limits, is on.
struct TextSource
{
    const std::string& text;
    size_t at = 0;

    static int read(void* context, char* buffer, int length)
    {
        auto* source = static_cast<TextSource*>(context);
        const size_t n = std::min(static_cast<size_t>(std::max(length, 0)), source->text.size() - source->at);
        std::memcpy(buffer, source->text.data() + source->at, n);
        source->at += n;
        return static_cast<int>(n);
    }
};

// The same pieces pushed rather than pulled: the parser pulls 4 kB at a time, and rereads every
// attribute that runs across the end of one (most of a large drawing's path data) a character at a
// time, ten times slower. Null when the text is not well-formed.
xmlDoc* parsePieceByPiece(const std::string& text, int options)
{
    constexpr size_t kPiece = size_t{1} << 20;
    // The first bytes go with the context, which tells the encoding from them.
    const size_t first = std::min<size_t>(text.size(), 4);
    xmlParserCtxtPtr context =
        xmlCreatePushParserCtxt(nullptr, nullptr, text.data(), static_cast<int>(first), nullptr);
    if (context == nullptr)
    {
        return nullptr;
    }
    xmlCtxtUseOptions(context, options);
    bool failed = false;
    for (size_t at = first; at < text.size() && !failed; at += kPiece)
    {
        const size_t n = std::min(kPiece, text.size() - at);
        failed = xmlParseChunk(context, text.data() + at, static_cast<int>(n), 0) != 0;
    }
    if (!failed)
    {
        failed = xmlParseChunk(context, nullptr, 0, 1) != 0;
    }
    xmlDoc* doc = context->myDoc;
    if (failed || !context->wellFormed)
    {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(context);
    return doc;
}

// The attributes that give a basic shape its geometry; a shape rewritten as a path drops them.
const std::set<std::string>& geometryAttributes(const std::string& element)
{
    static const std::map<std::string, std::set<std::string>> table = {
        {"rect", {"x", "y", "width", "height", "rx", "ry"}},
        {"circle", {"cx", "cy", "r"}},
        {"ellipse", {"cx", "cy", "rx", "ry"}},
        {"line", {"x1", "y1", "x2", "y2"}},
        {"polyline", {"points"}},
        {"polygon", {"points"}},
        {"path", {}},
    };
    static const std::set<std::string> none;
    const auto it = table.find(element);
    return it != table.end() ? it->second : none;
}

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

// The art data text of one shape. A command tags every path it treats alike, so a shape most often
// carries what the one before it did: the text of the last one is kept with what it was made from.
class ArtDataText
{
public:
    const std::string& of(const std::vector<Drawing::Placed*>& byShape)
    {
        if (!sameAsLast(byShape))
        {
            last_.assign(byShape.size(), {});
            for (size_t k = 0; k < byShape.size(); ++k)
            {
                if (const Drawing::Placed* p = byShape[k]; p != nullptr)
                {
                    last_[k] = ArtEntry{p->art->tags, p->art->dictionary};
                }
            }
            text_ = artDataText(last_);
            valid_ = true;
        }
        return text_;
    }

private:
    bool sameAsLast(const std::vector<Drawing::Placed*>& byShape) const
    {
        if (!valid_ || byShape.size() != last_.size())
        {
            return false;
        }
        for (size_t k = 0; k < byShape.size(); ++k)
        {
            const Drawing::Placed* p = byShape[k];
            const bool same = p != nullptr
                                  ? p->art->tags == last_[k].tags && p->art->dictionary == last_[k].dictionary
                                  : last_[k].empty();
            if (!same)
            {
                return false;
            }
        }
        return true;
    }

    bool valid_ = false;
    std::vector<ArtEntry> last_;
    std::string text_;
};

bool hasIdWithin(const xmlNode* node, const std::set<std::string>& ids)
{
    for (; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent)
    {
        if (hasAttribute(node, "id") && ids.count(attribute(node, "id")) != 0)
        {
            return true;
        }
    }
    return false;
}

void collectIds(const xmlNode* node, std::set<std::string>& out)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type == XML_ELEMENT_NODE)
        {
            if (hasAttribute(node, "id"))
            {
                out.insert(attribute(node, "id"));
            }
            collectIds(node->children, out);
        }
    }
}
} // namespace

void Drawing::XmlDocDeleter::operator()(xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

Drawing::~Drawing() = default;

std::string Drawing::describe(const xmlNode* node)
{
    if (node == nullptr)
    {
        return "the drawing";
    }
    const std::string name = elementName(node);
    if (hasAttribute(node, "id"))
    {
        return name + " \"" + attribute(node, "id") + "\"";
    }
    return name + " on line " + std::to_string(xmlGetLineNo(node));
}

std::unique_ptr<Drawing> Drawing::open(const std::filesystem::path& file, std::string& error)
{
    const std::string name = file.string();
    struct stat info
    {
    };
    if (::stat(file.c_str(), &info) != 0)
    {
        error = name + ": no such file";
        return nullptr;
    }
    if (S_ISDIR(info.st_mode))
    {
        error = name + ": is a folder, not a drawing";
        return nullptr;
    }
    if (!S_ISREG(info.st_mode))
    {
        error = name + ": is not a regular file";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        error = name + ": cannot be read";
        return nullptr;
    }
    // Read in one piece at the size the file has: a stream grown by doubling copies a large
    // drawing several times over.
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // A file that grew since it was measured is read to its end all the same.
    in.clear(in.rdstate() & std::ios::badbit);
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        error = name + ": cannot be read";
        return nullptr;
    }
    return fromText(bytes, name, error);
}

std::unique_ptr<Drawing> Drawing::fromText(const std::string& text, const std::string& name,
                                           std::string& error)
{
    std::unique_ptr<Drawing> drawing(new Drawing());
    if (!drawing->read(text, name, error))
    {
        return nullptr;
    }
    drawing->source_ = text;
    return drawing;
}

bool Drawing::read(const std::string& text, const std::string& name, std::string& error)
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
    // No network, no external DTD or entity, entities left as references, the parser's limits on.
    std::string parseError;
    xmlSetStructuredErrorFunc(&parseError, &keepFirstError);
    doc_.reset(parsePieceByPiece(text, XML_PARSE_NONET));
    if (!doc_ || !parseError.empty())
    {
        // Pulled, the parser says more of what is wrong (a file cut short is "premature end of data",
        // not "extra content").
        parseError.clear();
        TextSource source{text};
        doc_.reset(xmlReadIO(&TextSource::read, nullptr, &source, nullptr, nullptr, XML_PARSE_NONET));
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc_ || !parseError.empty())
    {
        error = name + ": not readable XML: " + (parseError.empty() ? "unreadable XML" : parseError);
        return false;
    }
    hadDeclaration_ = text.compare(text.find_first_not_of(" \t\r\n\xEF\xBB\xBF"), 5, "<?xml") == 0;
    xmlNode* root = xmlDocGetRootElement(doc_.get());
    if (root == nullptr || elementName(root) != "svg" ||
        (root->ns != nullptr && std::string(reinterpret_cast<const char*>(root->ns->href)) != kSvgNamespace))
    {
        error = name + ": not an SVG drawing (the root is not an svg element in the SVG namespace)";
        return false;
    }
    if (root->ns == nullptr)
    {
        // Other readers draw such a file; most often a program wrote it without its namespace.
        notices_.push_back(std::string("the svg root names no namespace (xmlns=\"") + kSvgNamespace +
                           "\" is missing); read as SVG");
    }

    GeometryRead geometry = readGeometry(root, userLanguages());
    if (!geometry.error.empty())
    {
        error = name + ": " + describe(geometry.errorNode) + ": " + geometry.error;
        return false;
    }
    shapesInDefinitions_ = geometry.shapesInDefinitions;
    shapesNotChosen_ = geometry.shapesNotChosen;
    shapes_.reserve(geometry.shapes.size());
    for (const ShapeGeometry& read : geometry.shapes)
    {
        Shape& shape = shapes_.emplace_back(Shape{read.node, read.toDocument, {}});
        shape.subpaths.reserve(read.subpaths.size());
        for (const ReadSubpath& r : read.subpaths)
        {
            Subpath& subpath = shape.subpaths.emplace_back(Subpath{{}, r.closed});
            subpath.segments.reserve(r.anchors.size());
            for (const ReadAnchor& a : r.anchors)
            {
                subpath.segments.push_back(
                    DocSegment{{a.p.x, a.p.y}, {a.in.x, a.in.y}, {a.out.x, a.out.y}, a.corner});
            }
        }
    }
    geometry.shapes.clear();

    auto left = geometry.left.begin();
    placeable_.resize(shapes_.size());
    for (size_t i = 0; i <= shapes_.size(); ++i)
    {
        // Elements left while reading, each where it stands in the file.
        for (; left != geometry.left.end() && left->shapesBefore == i; ++left)
        {
            notices_.push_back(describe(left->node) + ": " + left->reason + "; left as it is");
        }
        if (i == shapes_.size())
        {
            break;
        }
        Shape& shape = shapes_[i];
        placeable_[i].assign(shape.subpaths.size(), true);
        if (const std::string why = unplaceable(shape); !why.empty())
        {
            notices_.push_back(describe(shape.node) + ": " + why + "; left as it is");
            placeable_[i].assign(shape.subpaths.size(), false);
            continue;
        }
        for (size_t k = 0; k < shape.subpaths.size(); ++k)
        {
            const Subpath& s = shape.subpaths[k];
            if (s.segments.size() > kMaxAnchors)
            {
                notices_.push_back(
                    describe(shape.node) +
                    (shape.subpaths.size() > 1 ? " (subpath " + std::to_string(k + 1) + ")" : "") + ": " +
                    std::to_string(s.segments.size()) + " anchors, more than a path holds (" +
                    std::to_string(kMaxAnchors) + "); left as it is");
                placeable_[i][k] = false;
            }
        }
        if (hasAttribute(shape.node, kArtDataAttribute))
        {
            std::vector<ArtEntry> data;
            if (!readArtData(attribute(shape.node, kArtDataAttribute), shape.subpaths.size(), data))
            {
                error = name + ": " + describe(shape.node) + ": its " + kArtDataAttribute +
                        " attribute is not readable";
                return false;
            }
        }
    }
    return true;
}

std::string Drawing::unplaceable(const Shape& shape)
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

bool Drawing::placeInto(Document& document, const std::vector<std::string>& ids, std::string& error)
{
    const std::set<std::string> wanted(ids.begin(), ids.end());
    if (!wanted.empty())
    {
        std::set<std::string> present;
        collectIds(xmlDocGetRootElement(doc_.get()), present);
        for (const std::string& id : wanted)
        {
            if (present.count(id) == 0)
            {
                error = "no element with the id \"" + id + "\"";
                return false;
            }
        }
    }
    for (size_t i = 0; i < shapes_.size(); ++i)
    {
        const Shape& shape = shapes_[i];
        const bool selected = wanted.empty() || hasIdWithin(shape.node, wanted);
        std::vector<ArtEntry> data;
        if (hasAttribute(shape.node, kArtDataAttribute))
        {
            readArtData(attribute(shape.node, kArtDataAttribute), shape.subpaths.size(), data);
        }
        for (size_t k = 0; k < shape.subpaths.size(); ++k)
        {
            if (!placeable_[i][k])
            {
                continue;
            }
            const Subpath& s = shape.subpaths[k];
            std::vector<DocSegment> segments;
            segments.reserve(s.segments.size());
            for (const DocSegment& segment : s.segments)
            {
                segments.push_back(mapped(shape.toDocument, segment));
            }
            HostArt& art = document.addPath(segments, s.closed, selected);
            if (k < data.size())
            {
                art.tags = data[k].tags;
                art.dictionary = data[k].dictionary;
            }
            placed_.push_back(
                Placed{&art, i, k, segments, std::move(segments), s.closed, art.tags, art.dictionary});
        }
    }
    return true;
}

bool Drawing::geometryChanged(const Placed& placed)
{
    return placed.art->closed != placed.closedBefore || !sameSegments(placed.art->segments, placed.before);
}

bool Drawing::treated(const Placed& placed)
{
    return placed.art->segmentWrites > 0 || placed.art->tagCalls > 0;
}

void Drawing::writeBack()
{
    // The placed art of each shape: its range in `byShapeOrder`.
    std::vector<size_t> first(shapes_.size() + 1, 0);
    for (const Placed& p : placed_)
    {
        ++first[p.shape + 1];
    }
    std::partial_sum(first.begin(), first.end(), first.begin());
    std::vector<Placed*> byShapeOrder(placed_.size());
    std::vector<size_t> next(first.begin(), first.end() - 1);
    for (Placed& p : placed_)
    {
        byShapeOrder[next[p.shape]++] = &p;
    }
    std::vector<Placed*> byShape;
    std::vector<char> changed;
    ArtDataText artDataText;
    for (size_t i = 0; i < shapes_.size(); ++i)
    {
        Shape& shape = shapes_[i];
        byShape.assign(shape.subpaths.size(), nullptr);
        changed.assign(shape.subpaths.size(), false);
        bool moved = false;
        bool retagged = false;
        for (size_t n = first[i]; n < first[i + 1]; ++n)
        {
            Placed& p = *byShapeOrder[n];
            byShape[p.subpath] = &p;
            changed[p.subpath] = geometryChanged(p);
            moved = moved || changed[p.subpath];
            retagged = retagged || p.art->tags != p.tagsBefore || p.art->dictionary != p.dictionaryBefore;
        }
        if (moved)
        {
            Matrix toOwn;
            shape.toDocument.inverse(toOwn);
            // What the file now holds is what a later save writes for the subpaths it leaves alone.
            for (size_t k = 0; k < shape.subpaths.size(); ++k)
            {
                if (!changed[k])
                {
                    continue;
                }
                Subpath& own = shape.subpaths[k];
                const HostArt& art = *byShape[k]->art;
                own.closed = art.closed;
                if (toOwn.isIdentity())
                {
                    own.segments.assign(art.segments.begin(), art.segments.end());
                    continue;
                }
                own.segments.resize(art.segments.size());
                std::transform(art.segments.begin(), art.segments.end(), own.segments.begin(),
                               [&toOwn](const DocSegment& s) { return mapped(toOwn, s); });
            }
            const std::string element = elementName(shape.node);
            if (element != "path")
            {
                for (const std::string& a : geometryAttributes(element))
                {
                    edits_.removeAttribute(shape.node, a);
                }
                edits_.rename(shape.node, "path");
            }
            edits_.setAttribute(shape.node, "d", pathData(shape.subpaths));
        }
        if (retagged)
        {
            if (const std::string& data = artDataText.of(byShape); !data.empty())
            {
                edits_.setAttribute(shape.node, kArtDataAttribute, data);
            }
            else
            {
                edits_.removeAttribute(shape.node, kArtDataAttribute);
            }
        }
        // What was written is what the next save measures against.
        for (Placed* p : byShape)
        {
            if (p != nullptr && changed[p->subpath])
            {
                p->before.assign(p->art->segments.begin(), p->art->segments.end());
                p->closedBefore = p->art->closed;
            }
            if (p != nullptr && retagged)
            {
                p->tagsBefore = p->art->tags;
                p->dictionaryBefore = p->art->dictionary;
            }
        }
    }
}

std::string Drawing::text()
{
    writeBack();
    if (std::optional<std::string> kept = edits_.applyTo(source_, doc_.get()))
    {
        return std::move(*kept);
    }
    // Only where the text cannot be kept byte for byte: the whole tree as libxml2 writes it.
    xmlBufferPtr buffer = xmlBufferCreate();
    const char* encoding =
        doc_->encoding != nullptr ? reinterpret_cast<const char*>(doc_->encoding) : nullptr;
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, encoding, hadDeclaration_ ? 0 : XML_SAVE_NO_DECL);
    std::string out;
    if (save != nullptr)
    {
        xmlSaveDoc(save, doc_.get());
        xmlSaveClose(save);
        out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    }
    xmlBufferFree(buffer);
    return out;
}

bool Drawing::save(const std::filesystem::path& file, std::string& error, std::string& notice)
{
    const std::string content = text();
    // A reader with libxml2's limits on (this one too) refuses longer attributes.
    constexpr size_t kLongestAttribute = 10'000'000;
    if (const auto [node, attribute] = edits_.longerThan(kLongestAttribute); node != nullptr)
    {
        error = file.string() + ": " + describe(node) + ": its new " + attribute +
                " would be longer than a drawing reader takes (10 MB in one attribute); not saved";
        return false;
    }
    if (content.empty())
    {
        error = file.string() + ": the drawing could not be written";
        return false;
    }
    return writeFileReplacing(file, content, error, notice);
}

bool Drawing::save(const std::filesystem::path& file, std::string& error)
{
    std::string notice;
    return save(file, error, notice);
}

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
