#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Drawing.h"

namespace varonel::sim {

// One painting operation as the context carried it out, with the state in force at that moment.
struct DrawingStep {
    enum class Kind { stroke, fill };
    Kind kind;
    platform::Path path;
    platform::Color color;  // the stroke colour of a stroke, the fill colour of a fill
    double lineWidth = 1;
    platform::BlendMode blendMode = platform::BlendMode::normal;
    platform::FillRule fillRule = platform::FillRule::nonZero;
};

// Rendered pixels: 32-bit premultiplied ARGB, rows from the top.
class SimBitmap {
public:
    SimBitmap() = default;
    SimBitmap(int width, int height, std::vector<std::uint32_t> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}

    int width() const { return width_; }
    int height() const { return height_; }
    // The coverage of one pixel, 0 (transparent) to 255 (opaque); column x from the left, row y
    // from the top.
    int alpha(int x, int y) const;
    // The bitmap as a PNG file's bytes; empty when it cannot be encoded.
    std::string png() const;
    // Returns whether the file was written.
    bool writePNG(const std::filesystem::path& file) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

struct SimRendering {
    bool reportedSuccess = false;
    std::vector<DrawingStep> steps;
    SimBitmap bitmap;
};

// Runs the image's handler as the platform does when it needs the image at this size: into a
// transparent bitmap of points × scale pixels, with the destination rectangle in points.
SimRendering renderImage(const platform::Image& image, platform::Size points, double scale);

// Fonts from the font files of this machine; the DejaVu family stands in for the system font.
class SimFonts final : public platform::Fonts {
public:
    SimFonts();
    ~SimFonts() override;
    SimFonts(const SimFonts&) = delete;
    SimFonts& operator=(const SimFonts&) = delete;

    std::string systemFontName(double size, platform::FontWeight weight) override;
    std::unique_ptr<platform::Font> font(const std::string& name, double size) override;

    // The control face: fonts made afterwards give no outline for any glyph.
    void setOutlinesAvailable(bool available) { outlinesAvailable_ = available; }

    struct Library;

private:
    std::shared_ptr<Library> library_;
    bool outlinesAvailable_ = true;
};

}  // namespace varonel::sim
