// An affine map of the plane in SVG's order [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
#pragma once

#include <cmath>

namespace standin::svg
{
struct Matrix
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

    // This map after `inner`: (this * inner)(p) = this(inner(p)).
    Matrix operator*(const Matrix& inner) const
    {
        return Matrix{a * inner.a + c * inner.b,     b * inner.a + d * inner.b,
                      a * inner.c + c * inner.d,     b * inner.c + d * inner.d,
                      a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }

    template <class Point> Point apply(const Point& p) const
    {
        return Point{a * p.x + c * p.y + e, b * p.x + d * p.y + f};
    }

    double determinant() const { return a * d - b * c; }
    bool isFinite() const
    {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
               std::isfinite(e) && std::isfinite(f);
    }
    bool isIdentity() const { return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0 && e == 0.0 && f == 0.0; }

    // False when the map flattens the plane (or its inverse would not be finite); `out` is then unchanged.
    bool inverse(Matrix& out) const
    {
        const double det = determinant();
        if (!isFinite() || det == 0.0 || !std::isfinite(1.0 / det))
        {
            return false;
        }
        const Matrix inv{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
        if (!inv.isFinite())
        {
            return false;
        }
        out = inv;
        return true;
    }
};
} // namespace standin::svg
