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

struct GeometryRead
{
    std::vector<ShapeGeometry> shapes;
    // Elements whose content is not read (a nested viewport), for the notices.
    std::vector<xmlNode*> skipped;
    // Empty when the drawing was read; otherwise why not, in a few words.
    std::string error;
    xmlNode* errorNode = nullptr;
};

// Reads every path, rect, circle, ellipse, line, polyline and polygon under the root svg element
// (through g and a; defs, symbols, clip paths, text and nested svg elements are not drawn art).
// Arcs and quadratic curves arrive as cubics; subpaths are in the element's own coordinates.
GeometryRead readGeometry(xmlNode* root);
} // namespace standin::svg
