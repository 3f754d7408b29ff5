/*
 * Manages a Drawing through its life. open or fromText parses the text, checks its svg root, reads
 * the geometry and decides which subpaths may be placed; placeInto then adds those subpaths to a
 * host document. text and save write the art back, applying edits to the source text when it can
 * be kept and otherwise writing the whole tree. source_ is set only after a successful read, and
 * placed_ stays empty until placeInto.
 */
#include "platform/host/svg/drawing.h"

#include "platform/host/svg/conditions.h"
#include "platform/host/svg/drawing_reader.h"
#include "platform/host/svg/placing.h"
#include "platform/host/svg/write_back.h"
#include "platform/host/svg/xml_attribute.h"

#include <algorithm>
#include <set>
#include <utility>

namespace standin::svg
{
Drawing::~Drawing() = default;

std::string Drawing::describe(const xmlNode* node)
{
    return describeElement(node);
}

std::unique_ptr<Drawing> Drawing::open(const std::filesystem::path& file, std::string& error)
{
    std::string bytes;
    if (!readDrawingFile(file, bytes, error))
    {
        return nullptr;
    }
    // The file's path becomes the name used in every message.
    return fromText(bytes, file.string(), error);
}

std::unique_ptr<Drawing> Drawing::fromText(const std::string& text, const std::string& name,
                                           std::string& error)
{
    // new is used instead of make_unique because the constructor is private.
    std::unique_ptr<Drawing> drawing(new Drawing());
    if (!drawing->read(text, name, error))
    {
        return nullptr;
    }
    // The source text is kept only after the read succeeded; on failure null is returned, so a
    // half-read Drawing never escapes.
    drawing->source_ = text;
    return drawing;
}

bool Drawing::read(const std::string& text, const std::string& name, std::string& error)
{
    if (!parsableText(text, name, error))
    {
        return false;
    }
    std::string parseError;
    doc_ = parseXml(text, parseError, notices_);
    if (!doc_)
    {
        error = name + ": not readable XML: " + parseError;
        return false;
    }
    // Records whether the text began with an XML declaration after blanks and byte-order-mark
    // bytes, so xmlText can match that when it writes the whole tree.
    hadDeclaration_ = text.compare(text.find_first_not_of(" \t\r\n\xEF\xBB\xBF"), 5, "<?xml") == 0;
    xmlNode* root = xmlDocGetRootElement(doc_.get());
    if (!svgRoot(root, name, notices_, error))
    {
        return false;
    }
    // The languages are read from the environment at each read, so a switch resolves by the locale
    // the drawing was opened under.
    GeometryRead geometry = readGeometry(root, userLanguages());
    if (!geometry.error.empty())
    {
        error = name + ": " + describe(geometry.errorNode) + ": " + geometry.error;
        return false;
    }
    shapesInDefinitions_ = geometry.shapesInDefinitions;
    shapesNotChosen_ = geometry.shapesNotChosen;
    shapes_ = shapesOf(geometry.shapes);
    // Fills placeable_ with one entry for each shape and appends notices in file order.
    sortOut(shapes_, geometry.left, placeable_, notices_);
    return true;
}

bool Drawing::placeInto(Document& document, const std::vector<std::string>& ids, std::string& error)
{
    // The set drops duplicate ids, and an unknown id is reported before anything is placed, so a
    // failed call leaves placed_ and the document as they were.
    const std::set<std::string> wanted(ids.begin(), ids.end());
    if (const std::string missing = missingId(xmlDocGetRootElement(doc_.get()), wanted); !missing.empty())
    {
        error = "no element with the id \"" + missing + "\"";
        return false;
    }
    // The placeable subpaths are counted so that placed_ grows only once, on top of whatever
    // earlier calls placed.
    size_t placeable = 0;
    for (const std::vector<bool>& subpaths : placeable_)
    {
        placeable += static_cast<size_t>(std::count(subpaths.begin(), subpaths.end(), true));
    }
    placed_.reserve(placed_.size() + placeable);
    TagCopies copies;
    for (size_t i = 0; i < shapes_.size(); ++i)
    {
        // With no ids every shape is selected; otherwise a shape is selected when it or an element
        // around it has a wanted id.
        const bool selected = wanted.empty() || hasIdWithin(shapes_[i].node, wanted);
        placeShape(document, shapes_[i], i, placeable_[i], selected, copies, placed_);
    }
    return true;
}

bool Drawing::geometryChanged(const Placed& placed)
{
    return svg::geometryChanged(placed);
}

bool Drawing::treated(const Placed& placed)
{
    return svg::treated(placed);
}

std::string Drawing::text()
{
    // Placed art is written back first, so the edits applied next reflect its current geometry.
    writeBack(shapes_, placed_, edits_);
    if (std::optional<std::string> kept = edits_.applyTo(source_, doc_.get()))
    {
        return std::move(*kept);
    }
    // Only where the text cannot be kept byte for byte: the whole tree as libxml2 writes it.
    edits_.applyToTree();
    return xmlText(doc_.get(), hadDeclaration_);
}

bool Drawing::textToSave(const std::filesystem::path& file, std::string& content, std::string& error)
{
    content = text();
    // A reader with libxml2's limits on (this one too) refuses longer attributes.
    constexpr size_t kLongestAttribute = 10'000'000;
    // Checked after text(), which fills edits_; content is set even when the save is refused. The
    // limit is 10'000'000 bytes.
    if (const auto [node, attribute] = edits_.longerThan(kLongestAttribute); node != nullptr)
    {
        error = file.string() + ": " + describe(node) + ": its new " + attribute +
                " would be longer than a drawing reader takes (10 MB in one attribute); not saved";
        return false;
    }
    // Empty text means the drawing could not be written, and it is refused instead of emptying the
    // file.
    if (content.empty())
    {
        error = file.string() + ": the drawing could not be written";
        return false;
    }
    return true;
}

bool Drawing::save(const std::filesystem::path& file, std::string& error, std::string& notice)
{
    std::string content;
    // saveThroughLinks runs only when textToSave accepts the content.
    return textToSave(file, content, error) && saveThroughLinks(file, content, error, notice);
}

bool Drawing::save(const std::filesystem::path& file, std::string& error)
{
    std::string notice;
    // Any notice is dropped here; callers that want it use the three-argument save.
    return save(file, error, notice);
}
} // namespace standin::svg
