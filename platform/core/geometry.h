// Plain geometry and colour values of the framework. Artboard coordinates are in points with y
// growing downwards, so directions count counter-clockwise as seen on screen.
#pragma once

#include "platform/core/angle.h"

#include <cmath>

namespace hdi::core
{
// A point in a dialog or panel, in pixels.
class Point
{
public:
    Point() = default;
    Point(double x, double y) : x(x), y(y) {}
    // A new point moved by (dx, dy).
    Point offset(double dx, double dy) const { return Point(x + dx, y + dy); }
    bool operator==(const Point& rhs) const = default;

    double x = 0.0;
    double y = 0.0;
};

class Size
{
public:
    Size() = default;
    Size(double width, double height) : width(width), height(height) {}
    bool operator==(const Size& rhs) const = default;

    double width = 0.0;
    double height = 0.0;
};

class Rect
{
public:
    Rect() = default;
    Rect(const Point& origin, const Size& size) : origin(origin), size(size) {}
    Rect(double x, double y, double width, double height) : origin(x, y), size(width, height) {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    Point topRight() const { return Point(origin.x + size.width, origin.y); }
    bool operator==(const Rect& rhs) const = default;

    Point origin;
    Size size;
};

class ArtboardPoint
{
public:
    ArtboardPoint() = default;
    ArtboardPoint(double x, double y) : x(x), y(y) {}

    void scale(double factor) { scale(factor, factor); }
    void scale(double horizontal, double vertical);
    void offset(double dx, double dy);

    // Strictly within the tolerance on both axes.
    bool equalWithinTol(const ArtboardPoint& other, double tolerance) const
    {
        return std::fabs(x - other.x) < tolerance && std::fabs(y - other.y) < tolerance;
    }
    double distanceTo(const ArtboardPoint& other) const { return std::hypot(other.x - x, other.y - y); }
    // Direction to the other point: -atan2(dy, dx), counter-clockwise on screen.
    Angle angleTo(const ArtboardPoint& other) const { return Angle(-std::atan2(other.y - y, other.x - x)); }

    bool operator==(const ArtboardPoint& rhs) const = default;

    double x = 0.0;
    double y = 0.0;
};

class ArtboardRect
{
public:
    ArtboardRect() = default;
    ArtboardRect(double x, double y, double width, double height) : x(x), y(y), width(width), height(height)
    {
    }

    ArtboardRect unionWith(const ArtboardRect& other) const;
    ArtboardPoint center() const { return ArtboardPoint(x + width / 2.0, y + height / 2.0); }
    bool operator==(const ArtboardRect& rhs) const = default;

    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// One anchor of a path: the anchor point, its in and out direction handles and the corner flag.
class ArtboardSegPoint
{
public:
    ArtboardSegPoint() = default;
    ArtboardSegPoint(const ArtboardPoint& p, const ArtboardPoint& in, const ArtboardPoint& out, bool corner)
        : p(p), in(in), out(out), corner(corner)
    {
    }
    bool operator==(const ArtboardSegPoint& rhs) const = default;

    ArtboardPoint p;
    ArtboardPoint in;
    ArtboardPoint out;
    bool corner = false;
};

class Color
{
public:
    Color() = default;
    Color(double r, double g, double b, double a) : r(r), g(g), b(b), a(a) {}
    static Color red() { return Color(1.0, 0.0, 0.0, 1.0); }
    bool operator==(const Color& rhs) const = default;

    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;
};

// The result of a hit test; a new one records no hit.
class HitData
{
public:
    HitData() = default;
    bool hit() const { return hit_; }
    bool operator==(const HitData& rhs) const = default;

private:
    bool hit_ = false;
};
} // namespace hdi::core
