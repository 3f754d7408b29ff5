// A drawing file opened as a host document: each subpath of each path or basic shape becomes one
// path art; saving changes only the attributes (and names) of the elements whose art changed, in the
// text as it was read, so every other byte of the file stays as it was.
#pragma once

#include "platform/host/documents.h"
#include "platform/host/svg/art_data.h"
#include "platform/host/svg/geometry_reader.h"
#include "platform/host/svg/path_data_writer.h"
#include "platform/host/svg/placed_art.h"
#include "platform/host/svg/shape.h"
#include "platform/host/svg/source_edits.h"
#include "platform/host/svg/write_replacing.h"
#include "platform/host/svg/xml_document.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin::svg
{
class Drawing
{
public:
    // One path art placed from the drawing, with its geometry when it was placed.
    using Placed = PlacedArt;

    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Reads the file; null with a one-line reason in `error` when it is not a drawing this host reads.
    static std::unique_ptr<Drawing> open(const std::filesystem::path& file, std::string& error);
    // The same from text in memory; `name` stands for the file in messages.
    static std::unique_ptr<Drawing> fromText(const std::string& text, const std::string& name,
                                             std::string& error);

    // Adds every readable subpath to the document as path art, in file order. Selects all of them
    // when `ids` is empty, otherwise those of elements that have, or lie inside an element that
    // has, one of the ids. False with `error` when an id names no element of the drawing.
    bool placeInto(Document& document, const std::vector<std::string>& ids, std::string& error);

    // One line for each element or subpath left as it is (and why), in file order.
    const std::vector<std::string>& notices() const { return notices_; }
    const std::vector<Placed>& placed() const { return placed_; }
    // Shapes not drawn by themselves (in defs, symbol, clipPath, mask, pattern or marker), and shapes
    // in the children a switch does not draw: left as they are, not placed.
    size_t shapesInDefinitions() const { return shapesInDefinitions_; }
    size_t shapesNotChosen() const { return shapesNotChosen_; }
    const std::vector<Shape>& shapes() const { return shapes_; }
    // How messages name an element: its tag with its id, or with its line.
    static std::string describe(const xmlNode* node);

    // True when the art's geometry differs from what was last read or written.
    static bool geometryChanged(const Placed& placed);
    // True when the plug-in wrote the art's segments or tagged it while it was open.
    static bool treated(const Placed& placed);

    // Writes the placed art back and returns the whole file's text: the text as read with the
    // changed elements' attributes changed.
    std::string text();
    // The same text through a temporary file in the target's folder, renamed over the target (see
    // saveThroughLinks); `notice` gets a line for the user when there is something to tell.
    bool save(const std::filesystem::path& file, std::string& error, std::string& notice);
    bool save(const std::filesystem::path& file, std::string& error);
    // The text save would write to `file`; false with the reason save would refuse it.
    bool textToSave(const std::filesystem::path& file, std::string& content, std::string& error);

private:
    Drawing() = default;
    bool read(const std::string& text, const std::string& name, std::string& error);

    XmlDocPtr doc_;
    bool hadDeclaration_ = false;
    // The text as read, and the changes saves made to it.
    std::string source_;
    SourceEdits edits_;
    std::vector<Shape> shapes_;
    // Per shape: whether each subpath may become art (false: refused, with a notice).
    std::vector<std::vector<bool>> placeable_;
    std::vector<Placed> placed_;
    std::vector<std::string> notices_;
    size_t shapesInDefinitions_ = 0;
    size_t shapesNotChosen_ = 0;
};

} // namespace standin::svg
