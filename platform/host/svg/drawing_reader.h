// The reader's steps around the geometry: a drawing file's bytes, the checks its text and its root
// pass, and which of the shapes read may become art.
#pragma once

#include "platform/host/svg/geometry_reader.h"
#include "platform/host/svg/shape.h"

#include <libxml/tree.h>

#include <filesystem>
#include <string>
#include <vector>

namespace standin::svg
{
// The file's bytes; false with a one-line reason in `error` when it is missing, a folder, not a
// regular file or unreadable.
bool readDrawingFile(const std::filesystem::path& file, std::string& bytes, std::string& error);

// False with a one-line reason when the text is empty, too large for the parser or compressed.
bool parsableText(const std::string& text, const std::string& name, std::string& error);

// False with a one-line reason when the root is not an svg element in SVG's namespace. A root in no
// namespace is read as SVG's, with a notice.
bool svgRoot(const xmlNode* root, const std::string& name, std::vector<std::string>& notices,
             std::string& error);

// The shapes read, in the host's segments; empties `read` as it goes.
std::vector<Shape> shapesOf(std::vector<ShapeGeometry>& read);

// Which subpaths of each shape may become art, with a notice for each element left while reading and
// each shape or subpath refused here, in file order.
void sortOut(const std::vector<Shape>& shapes, const std::vector<LeftElement>& left,
             std::vector<std::vector<bool>>& placeable, std::vector<std::string>& notices);
} // namespace standin::svg
