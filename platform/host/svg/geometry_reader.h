// The geometry of a drawing's shapes as SVG++ reads it from a parsed XML tree: each path or basic
// shape with its subpaths in its own coordinates and the map from those to the document.
#pragma once

#include "platform/host/svg/matrix.h"

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace standin::svg
{
// The reader's own plain types: its unit is slow to compile, so it depends on nothing that changes.
struct ReadPoint
{
    double x = 0.0;
    double y = 0.0;
};

struct ReadAnchor
{
    ReadPoint p;
    ReadPoint in;
    ReadPoint out;
    bool corner = true;
};

struct ReadSubpath
{
    std::vector<ReadAnchor> anchors;
    bool closed = false;
};

struct ShapeGeometry
{
    xmlNode* node = nullptr;
    // The element's own coordinates to the document's (every ancestor's transform and its own).
    Matrix toDocument;
    std::vector<ReadSubpath> subpaths;
};

// An element read but not placed, and why (a few words for a notice).
struct LeftElement
{
    xmlNode* node = nullptr;
    std::string reason;
    // How many shapes were read before it: where its notice goes among theirs, in file order.
    size_t shapesBefore = 0;
};

struct GeometryRead
{
    std::vector<ShapeGeometry> shapes;
    // Elements left as they are, with their content: one that cannot be read, or a viewport of no
    // size; the rest of the drawing is read all the same.
    std::vector<LeftElement> left;
    // Shapes not drawn by themselves: inside defs, symbol, clipPath, mask, pattern or marker.
    size_t shapesInDefinitions = 0;
    // Shapes in the children of a switch that it does not draw.
    size_t shapesNotChosen = 0;
    // Empty when the drawing was read; otherwise why not, in a few words.
    std::string error;
    xmlNode* errorNode = nullptr;
};

// Reads every path, rect, circle, ellipse, line, polyline and polygon under the root svg element
// (through g, a, nested svg elements placed by their viewports and the chosen child of each switch;
// definitions and text are not drawn art). Arcs and quadratic curves arrive as cubics; subpaths are in the
// element's own coordinates. `languages` are the user's, for systemLanguage. A root in no namespace has its
// elements in no namespace read as SVG's.
GeometryRead readGeometry(xmlNode* root, const std::vector<std::string>& languages);
} // namespace standin::svg
