/*
 * Implements the rectangle rules. The null rectangle is marked by an infinite origin, measurements
 * work on the standardised copy, and most operations pass null through or treat it as the
 * identity.
 */
#include "Platform/Geometry.h"

#include <algorithm>
#include <cmath>

namespace varonel::platform {

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();
}

// `isNull` tests each origin coordinate, so any rectangle with an infinite x or y counts as null,
// whatever its size.
Rect Rect::null() { return Rect(infinity, infinity, 0, 0); }

bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

Rect Rect::standardized() const {
    if (isNull()) {
        return null();
    }
    Rect result = *this;
    // A negative size moves the origin. For example, Rect(10,0,-4,3) becomes (6,0,4,3).
    if (result.size.width < 0) {
        result.origin.x += result.size.width;
        result.size.width = -result.size.width;
    }
    if (result.size.height < 0) {
        result.origin.y += result.size.height;
        result.size.height = -result.size.height;
    }
    return result;
}

double Rect::minX() const { return standardized().origin.x; }
double Rect::minY() const { return standardized().origin.y; }
// For null, max and mid give infinity and width and height give 0; min is infinity through
// `standardized`.
double Rect::maxX() const { return isNull() ? infinity : minX() + width(); }
double Rect::maxY() const { return isNull() ? infinity : minY() + height(); }
double Rect::midX() const { return isNull() ? infinity : minX() + width() / 2; }
double Rect::midY() const { return isNull() ? infinity : minY() + height() / 2; }
double Rect::width() const { return isNull() ? 0 : std::abs(size.width); }
double Rect::height() const { return isNull() ? 0 : std::abs(size.height); }

Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) {
        // Two null rectangles give null.
        return other.standardized();
    }
    if (other.isNull()) {
        return standardized();
    }
    const double x1 = std::min(minX(), other.minX());
    const double y1 = std::min(minY(), other.minY());
    const double x2 = std::max(maxX(), other.maxX());
    const double y2 = std::max(maxY(), other.maxY());
    // For example, (0,0,2,2) and (3,1,1,1) give (0,0,4,2).
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) {
        return null();
    }
    // For example, (0,0,2,2) and (2,1,3,3) give x1 = x2 = 2, so the result is (2,1,0,1).
    const double x1 = std::max(minX(), other.minX());
    const double y1 = std::max(minY(), other.minY());
    const double x2 = std::min(maxX(), other.maxX());
    const double y2 = std::min(maxY(), other.maxY());
    // Touching is intersecting: a shared edge or corner gives a rectangle without area, not none.
    if (x2 < x1 || y2 < y1) {
        return null();
    }
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

bool Rect::intersects(const Rect& other) const { return !intersection(other).isNull(); }

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) {
        return null();
    }
    // The result is standardised first, so a negative size comes out positive after the move.
    Rect result = standardized();
    result.origin.x += dx;
    result.origin.y += dy;
    return result;
}

bool operator==(const Rect& a, const Rect& b) {
    if (a.isNull() || b.isNull()) {
        return a.isNull() && b.isNull();
    }
    const Rect sa = a.standardized();
    const Rect sb = b.standardized();
    // For example, (10,0,-4,3) equals (6,0,4,3).
    return sa.origin == sb.origin && sa.size == sb.size;
}

}  // namespace varonel::platform
