#pragma once

#include <limits>

namespace varonel::platform {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle with the platform's rules: accessors measure the standardised rectangle (width and
// height made non-negative), and the null rectangle stands for "no rectangle at all".
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    static Rect null();

    bool isNull() const;
    Rect standardized() const;
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const;
    double midY() const;
    double width() const;
    double height() const;

    // The smallest rectangle holding both; the null rectangle is the identity.
    Rect unionWith(const Rect& other) const;
    // The common part of the standardised rectangles, or the null rectangle when they have no
    // point in common. Rectangles sharing only an edge or a corner have a common part without
    // area, and so does a zero-size rectangle inside or on the edge of another.
    Rect intersection(const Rect& other) const;
    // Whether the intersection is not the null rectangle.
    bool intersects(const Rect& other) const;
    Rect offsetBy(double dx, double dy) const;

    // Same standardised origin and size; two null rectangles are equal.
    friend bool operator==(const Rect& a, const Rect& b);
};

}  // namespace varonel::platform
