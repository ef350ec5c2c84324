#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace varonel::platform {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color black() { return {0, 0, 0, 1}; }
    friend bool operator==(const Color&, const Color&) = default;
};

// How painted pixels combine with those already there; `clear` erases whatever it covers.
enum class BlendMode { normal, clear };

enum class FillRule { nonZero, evenOdd };

// A vector path of subpaths, in the coordinates of whoever draws it.
class Path {
public:
    struct Element {
        enum class Kind { moveTo, lineTo, quadCurveTo, curveTo, closeSubpath };
        Kind kind;
        // The end point last; control points before it. Unused points stay zero.
        std::array<Point, 3> points{};
        friend bool operator==(const Element&, const Element&) = default;
    };

    // A rectangle with rounded corners; each radius is limited to half the side it rounds.
    static Path roundedRect(const Rect& rect, double radiusX, double radiusY);

    void moveTo(Point point);
    void lineTo(Point point);
    void quadCurveTo(Point control, Point end);
    void curveTo(Point control1, Point control2, Point end);
    void closeSubpath();
    void append(const Path& other) {
        elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    }

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }

    // The smallest rectangle holding every point of the path, control points included; the null
    // rectangle for an empty path.
    Rect boundingBox() const;
    Path translated(double dx, double dy) const;

    friend bool operator==(const Path&, const Path&) = default;

private:
    std::vector<Element> elements_;
};

// The destination of drawing operations. Painting uses the current path and clears it.
class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;

    virtual void saveGState() = 0;
    virtual void restoreGState() = 0;
    virtual void setStrokeColor(Color color) = 0;
    virtual void setFillColor(Color color) = 0;
    virtual void setLineWidth(double width) = 0;
    virtual void setBlendMode(BlendMode mode) = 0;
    virtual void addPath(const Path& path) = 0;
    virtual void strokePath() = 0;
    virtual void fillPath(FillRule rule) = 0;
};

// Whether y grows upwards (the default) or downwards in an image's drawing handler.
enum class ImageOrientation { yUpwards, flipped };

// An image whose pixels come from a handler, run whenever the platform needs the image at some
// resolution. The handler gets the destination rectangle in points and the context to draw into,
// none when the platform has no current context; it reports whether it drew.
class Image {
public:
    using DrawingHandler = std::function<bool(GraphicsContext* context, const Rect& destination)>;

    Image(Size size, ImageOrientation orientation, DrawingHandler handler)
        : size_(size), orientation_(orientation), handler_(std::move(handler)) {}

    Size size() const { return size_; }
    ImageOrientation orientation() const { return orientation_; }
    // A template image is tinted by the platform; only its alpha counts.
    bool isTemplate() const { return template_; }
    void setTemplate(bool isTemplate) { template_ = isTemplate; }

    bool draw(GraphicsContext* context, const Rect& destination) const {
        return handler_ ? handler_(context, destination) : false;
    }

private:
    Size size_;
    ImageOrientation orientation_;
    DrawingHandler handler_;
    bool template_ = false;
};

enum class FontWeight { regular, medium, semibold, bold };

using Glyph = std::uint16_t;

// One font at one size.
class Font {
public:
    virtual ~Font() = default;
    // The glyph of a UTF-16 code unit; glyph 0 when the font does not map it.
    virtual Glyph glyph(char16_t character) = 0;
    // The glyph's outline in points, from its origin on the baseline, y upwards; none when the
    // glyph has no outline.
    virtual std::optional<Path> outline(Glyph glyph) = 0;
};

class Fonts {
public:
    virtual ~Fonts() = default;
    // The name of the system's interface font at this size and weight.
    virtual std::string systemFontName(double size, FontWeight weight) = 0;
    // A font of that name and size; an unknown name gives the platform's fallback font.
    virtual std::unique_ptr<Font> font(const std::string& name, double size) = 0;
};

}  // namespace varonel::platform
