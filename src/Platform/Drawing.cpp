/*
 * Builds and inspects vector paths stored as a list of elements. Each builder method appends one
 * element, and `roundedRect` combines them into four straight sides and four cubic corners.
 * `boundingBox` and `translated` visit only the points each element kind uses, counted by
 * `pointCount`, because the unused slots of an element stay zero.
 */
#include "Platform/Drawing.h"

#include <algorithm>

namespace varonel::platform {

namespace {
// Places the control points of a cubic curve so that it follows a quarter ellipse closely.
constexpr double quarterArcControl = 0.5522847498307936;
}  // namespace

Path Path::roundedRect(const Rect& rect, double radiusX, double radiusY) {
    const Rect r = rect.standardized();
    // Radii are clamped to half the standardised side. For example, a 10 by 4 rectangle with radii
    // 5 and 5 gets rx 5 and ry 2. A negative radius becomes 0, which puts every control point of a
    // corner on the corner itself.
    const double rx = std::clamp(radiusX, 0.0, r.width() / 2);
    const double ry = std::clamp(radiusY, 0.0, r.height() / 2);
    const double kx = rx * quarterArcControl;
    const double ky = ry * quarterArcControl;
    const double minX = r.minX();
    const double minY = r.minY();
    const double maxX = r.maxX();
    const double maxY = r.maxY();

    Path path;
    // The path starts just past the bottom-left rounding and runs bottom edge, right edge, top
    // edge, left edge, with y up, before closing where it began.
    path.moveTo({minX + rx, minY});
    path.lineTo({maxX - rx, minY});
    // Each corner's two control points sit kx or ky away from the curve's ends, along the side
    // that leads into the corner.
    path.curveTo({maxX - rx + kx, minY}, {maxX, minY + ry - ky}, {maxX, minY + ry});
    path.lineTo({maxX, maxY - ry});
    path.curveTo({maxX, maxY - ry + ky}, {maxX - rx + kx, maxY}, {maxX - rx, maxY});
    path.lineTo({minX + rx, maxY});
    path.curveTo({minX + rx - kx, maxY}, {minX, maxY - ry + ky}, {minX, maxY - ry});
    path.lineTo({minX, minY + ry});
    path.curveTo({minX, minY + ry - ky}, {minX + rx - kx, minY}, {minX + rx, minY});
    path.closeSubpath();
    return path;
}

void Path::moveTo(Point point) { elements_.push_back({Element::Kind::moveTo, {point}}); }

void Path::lineTo(Point point) { elements_.push_back({Element::Kind::lineTo, {point}}); }

void Path::quadCurveTo(Point control, Point end) { elements_.push_back({Element::Kind::quadCurveTo, {control, end}}); }

void Path::curveTo(Point control1, Point control2, Point end) {
    elements_.push_back({Element::Kind::curveTo, {control1, control2, end}});
}

void Path::closeSubpath() { elements_.push_back({Element::Kind::closeSubpath, {}}); }

namespace {
std::size_t pointCount(Path::Element::Kind kind) {
    switch (kind) {
    case Path::Element::Kind::moveTo:
    case Path::Element::Kind::lineTo: return 1;
    case Path::Element::Kind::quadCurveTo: return 2;
    case Path::Element::Kind::curveTo: return 3;
    case Path::Element::Kind::closeSubpath: return 0;
    }
    // Kind values outside the enumeration read no points.
    return 0;
}
}  // namespace

Rect Path::boundingBox() const {
    bool any = false;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    for (const Element& element : elements_) {
        // Counting the zeroed unused slots would pull the box towards the origin, and
        // `closeSubpath` adds no point.
        for (std::size_t i = 0; i < pointCount(element.kind); ++i) {
            const Point p = element.points[i];
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            } else {
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        }
    }
    // For example, points (1,2) and (4,0) give Rect(1,0,3,2). A path with no points, or with only
    // `closeSubpath` elements, gives the null rectangle.
    return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect::null();
}

Path Path::translated(double dx, double dy) const {
    Path moved = *this;
    for (Element& element : moved.elements_) {
        // Unused slots stay zero, so the result compares equal to the same path built at the
        // shifted position.
        for (std::size_t i = 0; i < pointCount(element.kind); ++i) {
            element.points[i].x += dx;
            element.points[i].y += dy;
        }
    }
    return moved;
}

}  // namespace varonel::platform
