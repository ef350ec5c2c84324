/*
 * Renders platform images offscreen with Cairo and reads glyph outlines with FreeType. renderImage
 * builds an ARGB32 surface sized points times scale, wraps it in a CairoContext, and lets the
 * image draw into it. The context mirrors each path into Cairo while keeping its own copy and
 * state, so each stroke or fill both paints pixels and appends a DrawingStep. The painted rows are
 * then copied into a SimBitmap, which can report per-pixel alpha or encode itself as PNG. SimFonts
 * shares one FreeType library among the fonts it creates; each SimFont opens its own face and
 * turns glyph contours into Paths through OutlineBuilder callbacks.
 */
#include "Platform/Sim/SimDrawing.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace varonel::sim {

using platform::BlendMode;
using platform::Color;
using platform::FillRule;
using platform::Path;
using platform::Point;

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Cairo = std::unique_ptr<cairo_t, CairoDeleter>;

// Replays each path element onto Cairo's current path in order; the Cairo path keeps growing until
// a stroke or fill consumes it.
void appendToCairo(cairo_t* cairo, const Path& path) {
    for (const Path::Element& element : path.elements()) {
        const auto& p = element.points;
        switch (element.kind) {
        case Path::Element::Kind::moveTo: cairo_move_to(cairo, p[0].x, p[0].y); break;
        case Path::Element::Kind::lineTo: cairo_line_to(cairo, p[0].x, p[0].y); break;
        case Path::Element::Kind::quadCurveTo: {
            // Cairo draws cubic curves only; this cubic traces the same quadratic curve.
            double x0 = p[0].x;
            double y0 = p[0].y;
            // The curve starts at Cairo's current point; when there is none, the control point
            // itself serves as the start.
            if (cairo_has_current_point(cairo)) {
                cairo_get_current_point(cairo, &x0, &y0);
            }
            // Each cubic control lies two thirds of the way from an endpoint toward the quadratic
            // control. Example: start (0,0), control (3,3) and end (6,0) give cubic controls (2,2)
            // and (4,2).
            const double k = 2.0 / 3.0;
            cairo_curve_to(cairo, x0 + k * (p[0].x - x0), y0 + k * (p[0].y - y0), p[1].x + k * (p[0].x - p[1].x),
                           p[1].y + k * (p[0].y - p[1].y), p[1].x, p[1].y);
            break;
        }
        case Path::Element::Kind::curveTo: cairo_curve_to(cairo, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        case Path::Element::Kind::closeSubpath: cairo_close_path(cairo); break;
        }
    }
}

// A graphics context over a Cairo surface that also records what it paints.
class CairoContext final : public platform::GraphicsContext {
public:
    // The context does not destroy the cairo_t; the caller keeps it alive for as long as the
    // context draws.
    explicit CairoContext(cairo_t* cairo) : cairo_(cairo) {}

    // Pushes the recorded state and Cairo's state together so the two stacks always have the same
    // depth.
    void saveGState() override {
        saved_.push_back(state_);
        cairo_save(cairo_);
    }
    void restoreGState() override {
        // An unmatched restore does nothing and also skips cairo_restore, which keeps both stacks
        // paired.
        if (saved_.empty()) {
            return;
        }
        state_ = saved_.back();
        saved_.pop_back();
        cairo_restore(cairo_);
    }
    // The colour, width and blend setters only change the recorded state; they reach Cairo when a
    // path is painted.
    void setStrokeColor(Color color) override { state_.stroke = color; }
    void setFillColor(Color color) override { state_.fill = color; }
    void setLineWidth(double width) override { state_.lineWidth = width; }
    void setBlendMode(BlendMode mode) override { state_.blendMode = mode; }

    // The path goes both to the recorded copy and to Cairo, so the recording matches the pixels;
    // several calls before one paint accumulate into a single step.
    void addPath(const Path& path) override {
        currentPath_.append(path);
        appendToCairo(cairo_, path);
    }

    // cairo_stroke consumes Cairo's path and record empties the copy, so the next paint starts
    // from an empty path on both sides. A stroke records the non-zero rule, which it does not use.
    void strokePath() override {
        applyPaint(state_.stroke);
        cairo_set_line_width(cairo_, state_.lineWidth);
        cairo_stroke(cairo_);
        record(DrawingStep::Kind::stroke, state_.stroke, FillRule::nonZero);
    }

    void fillPath(FillRule rule) override {
        applyPaint(state_.fill);
        cairo_set_fill_rule(cairo_, rule == FillRule::nonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cairo_);
        record(DrawingStep::Kind::fill, state_.fill, rule);
    }

    // Hands back every step recorded so far by moving them out of the context.
    std::vector<DrawingStep> takeSteps() { return std::move(steps_); }

private:
    // Cairo keeps its own state too; this copy is what the recording reports.
    struct State {
        Color stroke = Color::black();
        Color fill = Color::black();
        double lineWidth = 1;
        BlendMode blendMode = BlendMode::normal;
    };

    // Only the clear blend mode changes Cairo's operator; every other mode paints with ordinary
    // source-over.
    void applyPaint(Color color) {
        cairo_set_source_rgba(cairo_, color.red, color.green, color.blue, color.alpha);
        cairo_set_operator(cairo_, state_.blendMode == BlendMode::clear ? CAIRO_OPERATOR_CLEAR : CAIRO_OPERATOR_OVER);
    }

    // The current path moves into the step and is then replaced with a fresh Path, so the
    // moved-from object is never read.
    void record(DrawingStep::Kind kind, Color color, FillRule rule) {
        steps_.push_back(DrawingStep{kind, std::move(currentPath_), color, state_.lineWidth, state_.blendMode, rule});
        currentPath_ = Path();
    }

    cairo_t* cairo_;
    State state_;
    std::vector<State> saved_;
    Path currentPath_;
    std::vector<DrawingStep> steps_;
};

}  // namespace

// Bitmaps -----------------------------------------------------------------------------------------

int SimBitmap::alpha(int x, int y) const {
    // Coordinates are checked against the stored size; pixels are laid out row by row, width
    // entries per row.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel outside the bitmap");
    }
    // The shift by 24 takes the top byte of each ARGB32 word, which holds the alpha.
    return static_cast<int>(
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] >> 24);
}

std::string SimBitmap::png() const {
    // An empty bitmap gives the same empty result as an encoding failure, so callers cannot tell
    // the two apart.
    if (width_ <= 0 || height_ <= 0) {
        return {};
    }
    // Cairo takes writable data for the surface, so a copy is wrapped instead of the const pixels.
    // The copy is declared first so the surface that points into it is destroyed before it. The
    // stride of width times four matches the packed rows SimBitmap stores.
    std::vector<std::uint32_t> copy = pixels_;
    const Surface surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                              CAIRO_FORMAT_ARGB32, width_, height_, width_ * 4));
    std::string bytes;
    // Cairo hands the PNG out in chunks; each is appended to the string passed as the closure.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface.get(), append, &bytes) != CAIRO_STATUS_SUCCESS) {
        return {};
    }
    return bytes;
}

bool SimBitmap::writePNG(const std::filesystem::path& file) const {
    // When the encoding is empty, nothing is written and no file is opened.
    const std::string bytes = png();
    if (bytes.empty()) {
        return false;
    }
    // Closing before the check makes a failed final flush show in the stream state that is
    // returned.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.close();
    return static_cast<bool>(stream);
}

SimRendering renderImage(const platform::Image& image, platform::Size points, double scale) {
    // Pixel sizes round to the nearest integer: 10.3 points at scale 2 is 20.6, which gives 21
    // pixels.
    const int width = static_cast<int>(std::lround(points.width * scale));
    const int height = static_cast<int>(std::lround(points.height * scale));
    const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    const Cairo cairo(cairo_create(surface.get()));
    // For y-upwards images the translate is in device pixels, applied before scaling, and then y
    // is flipped. Example: with a height of 20 pixels and scale 2, point y 0 lands on pixel row 20
    // and y 10 on row 0.
    if (image.orientation() == platform::ImageOrientation::yUpwards) {
        cairo_translate(cairo.get(), 0, height);
        cairo_scale(cairo.get(), scale, -scale);
    } else {
        cairo_scale(cairo.get(), scale, scale);
    }

    CairoContext context(cairo.get());
    SimRendering rendering;
    // The destination rectangle is in points; the transform above maps it onto the whole bitmap.
    rendering.reportedSuccess = image.draw(&context, platform::Rect(0, 0, points.width, points.height));
    rendering.steps = context.takeSteps();

    // Flushing before reading the raw data makes all pending drawing visible in it.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Cairo rows can be padded out to the stride, so each row is copied separately into a tightly
    // packed buffer of width pixels per row.
    for (int row = 0; row < height; ++row) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width),
                    data + static_cast<std::ptrdiff_t>(row) * stride, static_cast<std::size_t>(width) * 4);
    }
    rendering.bitmap = SimBitmap(width, height, std::move(pixels));
    return rendering;
}

// Fonts -------------------------------------------------------------------------------------------

namespace {

// Fonts load from this fixed directory as the name plus .ttf.
constexpr const char* fontDirectory = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* regularFontName = "DejaVuSans";
constexpr const char* boldFontName = "DejaVuSans-Bold";

}  // namespace

// Holds the FreeType library handle; construction throws if FreeType fails to start, and copying
// is deleted so only one object calls FT_Done_FreeType.
struct SimFonts::Library {
    Library() {
        if (FT_Init_FreeType(&library) != 0) {
            throw std::runtime_error("FreeType could not start");
        }
    }
    ~Library() { FT_Done_FreeType(library); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    FT_Library library = nullptr;
};

namespace {

// Collects the contour callbacks of FT_Outline_Decompose into a Path. scale converts font units to
// points, and open tells whether a subpath has been started and not yet closed.
struct OutlineBuilder {
    Path path;
    double scale = 1;
    bool open = false;

    Point point(const FT_Vector* v) const {
        return {static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale};
    }
};

OutlineBuilder& builder(void* user) { return *static_cast<OutlineBuilder*>(user); }

// FreeType starts each contour with a move, so the previous contour is closed first and every
// contour ends up closed.
int moveTo(const FT_Vector* to, void* user) {
    OutlineBuilder& b = builder(user);
    if (b.open) {
        b.path.closeSubpath();
    }
    b.path.moveTo(b.point(to));
    b.open = true;
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    builder(user).path.lineTo(builder(user).point(to));
    return 0;
}

// FreeType's conic segments are quadratic, so they map directly onto quadCurveTo.
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    builder(user).path.quadCurveTo(builder(user).point(control), builder(user).point(to));
    return 0;
}

int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    OutlineBuilder& b = builder(user);
    b.path.curveTo(b.point(control1), b.point(control2), b.point(to));
    return 0;
}

class SimFont final : public platform::Font {
public:
    // Throws when the face file cannot be opened, so a SimFont always holds a valid face.
    SimFont(std::shared_ptr<SimFonts::Library> library, const std::string& file, double size, bool outlinesAvailable)
        : library_(std::move(library)), size_(size), outlinesAvailable_(outlinesAvailable) {
        if (FT_New_Face(library_->library, file.c_str(), 0, &face_) != 0) {
            throw std::runtime_error("font file cannot be read: " + file);
        }
    }
    ~SimFont() override { FT_Done_Face(face_); }
    SimFont(const SimFont&) = delete;
    SimFont& operator=(const SimFont&) = delete;

    platform::Glyph glyph(char16_t character) override {
        // FreeType returns glyph index 0 for a character the face lacks.
        return static_cast<platform::Glyph>(FT_Get_Char_Index(face_, character));
    }

    std::optional<Path> outline(platform::Glyph glyph) override {
        // The flag is fixed when the font is made; changing SimFonts later does not affect
        // existing fonts.
        if (!outlinesAvailable_) {
            return std::nullopt;
        }
        // Unscaled and unhinted: the outline as designed, scaled to points below.
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
            face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face_->glyph->outline.n_contours <= 0) {
            // Glyphs with no contours, such as a blank glyph, and non-outline glyphs give no
            // outline.
            return std::nullopt;
        }
        OutlineBuilder b;
        // Unscaled outlines are in font units. Example: at size 12 with 2048 units per em, a
        // coordinate of 1024 becomes 6 points.
        b.scale = size_ / static_cast<double>(face_->units_per_EM);
        // Zero shift and delta pass FreeType's coordinates through unchanged.
        const FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
        if (FT_Outline_Decompose(&face_->glyph->outline, &funcs, &b) != 0) {
            return std::nullopt;
        }
        // The last contour has no following move to close it, so it is closed here.
        if (b.open) {
            b.path.closeSubpath();
        }
        return std::move(b.path);
    }

private:
    std::shared_ptr<SimFonts::Library> library_;  // outlives the face
    FT_Face face_ = nullptr;
    double size_;
    bool outlinesAvailable_;
};

}  // namespace

// Every font made by this object shares this one library.
SimFonts::SimFonts() : library_(std::make_shared<Library>()) {}

SimFonts::~SimFonts() = default;

std::string SimFonts::systemFontName(double /*size*/, platform::FontWeight weight) {
    // The size is ignored; semibold and bold both map to the bold face, and any other weight maps
    // to the regular one.
    return weight == platform::FontWeight::semibold || weight == platform::FontWeight::bold ? boldFontName
                                                                                            : regularFontName;
}

std::unique_ptr<platform::Font> SimFonts::font(const std::string& name, double size) {
    // Any name other than the bold face's name falls back to the regular face, so unknown names
    // still load a font.
    const std::string known = name == boldFontName ? boldFontName : regularFontName;
    return std::make_unique<SimFont>(library_, std::string(fontDirectory) + known + ".ttf", size, outlinesAvailable_);
}

}  // namespace varonel::sim
