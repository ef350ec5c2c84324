#include "Reporter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace varonel::scenario {
namespace {

using namespace std::chrono_literals;

DesktopPicture twoDisplays() {
    DesktopPicture picture;
    picture.at = 12500ms;
    picture.displays = {{"Laptop", platform::Rect(0, 0, 1512, 982), "UUID-L", true},
                        {"Studio", platform::Rect(-524, -1440, 2560, 1440), std::nullopt, false}};
    picture.windows = {{"M1", "mail", platform::Rect(10, 20, 800, 600), false, true},
                       {"E<1>", "editor", platform::Rect(-400.0000001, -1000, 1200.5, 799.9999999), false, false},
                       {"M2", "mail", platform::Rect(0, 0, 300, 200), true, true}};
    picture.frontmost = "mail";
    return picture;
}

TEST(Reporter, TraceLinesCarryVirtualSecondsAndCategory) {
    EXPECT_EQ(Reporter::traceLine(12500ms, "auto-switch", "restoring last positions — 3 windows"),
              "[   12.500] auto-switch  restoring last positions — 3 windows");
    EXPECT_EQ(Reporter::traceLine(86400s + 1ms, "capture", "x"), "[86400.001] capture      x");
    EXPECT_EQ(Reporter::traceLine(0s, "observer", ""), "[    0.000] observer     ");
}

TEST(Reporter, QuietHidesDebugLinesAndCommandsOnly) {
    std::ostringstream loud;
    std::ostringstream quiet;
    for (auto* out : {&loud, &quiet}) {
        Reporter reporter(*out, out == &quiet, std::nullopt);
        reporter.log(1s, "capture", platform::LogLevel::debug, "debug line");
        reporter.log(2s, "capture", platform::LogLevel::normal, "normal line");
        reporter.log(3s, "capture", platform::LogLevel::error, "error line");
        reporter.command(4s, Command{7, "wait 1s", Wait{1s}});
    }
    EXPECT_NE(loud.str().find("debug line"), std::string::npos);
    EXPECT_NE(loud.str().find("   7: wait 1s"), std::string::npos);
    EXPECT_EQ(quiet.str().find("debug line"), std::string::npos);
    EXPECT_EQ(quiet.str().find("wait 1s"), std::string::npos);
    EXPECT_NE(quiet.str().find("normal line"), std::string::npos);
    EXPECT_NE(quiet.str().find("error line"), std::string::npos);
}

TEST(Reporter, TablesListDisplaysAndWindowsFrontToBack) {
    const auto lines = Reporter::tables(twoDisplays());
    const std::vector<std::string> expected{
        "show at 12.500 s",
        "  display  frame                 uuid",
        "  Laptop   0,0 1512x982          UUID-L  main",
        "  Studio   -524,-1440 2560x1440  none",
        "  window  app     frame",
        "  M1      mail    10,20 800x600          frontmost app",
        "  E<1>    editor  -400,-1000 1200.5x800",
        "  M2      mail    0,0 300x200            minimized, frontmost app",
        "  frontmost: mail",
    };
    EXPECT_EQ(lines, expected);
}

TEST(Reporter, PictureDrawsWindowsBackToFrontAndMarksTheFrontmostApplication) {
    const std::string svg = Reporter::svg(twoDisplays());
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // Display outlines with their names; the main display says so.
    EXPECT_NE(svg.find(">Laptop (main)</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Studio</text>"), std::string::npos);
    // The back window comes first in the file, so the front one is drawn over it.
    const auto back = svg.find("E&lt;1&gt; (editor)");
    const auto front = svg.find("★ M1 (mail)");
    ASSERT_NE(back, std::string::npos);
    ASSERT_NE(front, std::string::npos);
    EXPECT_LT(back, front);
    // A minimized window is not drawn as a rectangle but named under the picture.
    EXPECT_EQ(svg.find("M2 (mail)"), std::string::npos);
    EXPECT_NE(svg.find("minimized: M2"), std::string::npos);
    EXPECT_NE(svg.find("frontmost: mail"), std::string::npos);
    EXPECT_NE(svg.find("t = 12.500 s"), std::string::npos);
}

TEST(Reporter, PictureColoursApplicationsByTheirPlaceInTheRunThenByDrawingOrder) {
    DesktopPicture picture = twoDisplays();
    // "notes" has no window here but keeps the first colour; "mail" is not named and comes last.
    picture.applications = {"notes", "editor"};
    const std::string svg = Reporter::svg(picture);
    // The fill of the rectangle drawn just before the window's label.
    const auto fillOf = [&](const std::string& label) {
        const auto at = svg.find(label);
        const auto end = svg.rfind("\" fill-opacity", at);
        return at == std::string::npos || end == std::string::npos ? std::string() : svg.substr(end - 7, 7);
    };
    EXPECT_EQ(fillOf("E&lt;1&gt; (editor)"), "#f28e2b") << svg;
    EXPECT_EQ(fillOf("★ M1 (mail)"), "#59a14f") << svg;
}

TEST(Reporter, PictureScalesTheDesktopIntoView) {
    const std::string svg = Reporter::svg(twoDisplays());
    // The desktop spans x -524..2036 and y -1440..982: its height limits the scale to 800 px.
    const double scale = 800.0 / 2422.0;
    char size[64];
    std::snprintf(size, sizeof size, "width=\"%.0f\" height=\"%.0f\"", std::ceil(2560 * scale + 40),
                  std::ceil(2422 * scale + 40 + 34 + 30));
    EXPECT_NE(svg.find(size), std::string::npos) << size << "\n" << svg.substr(0, 200);
    // The main display's top-left corner sits 524 px right of and 1440 px below the corner.
    char laptop[64];
    std::snprintf(laptop, sizeof laptop, "x=\"%.1f\" y=\"%.1f\" width=\"%.1f\"", 20 + 524 * scale,
                  34 + 20 + 1440 * scale, 1512 * scale);
    EXPECT_NE(svg.find(laptop), std::string::npos) << laptop;
}

TEST(Reporter, ShowWritesNumberedPictures) {
    const auto folder = std::filesystem::temp_directory_path() / "varonel-reporter-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ostringstream out;
    Reporter reporter(out, true, folder);
    EXPECT_TRUE(reporter.show(twoDisplays()));
    EXPECT_TRUE(reporter.show(DesktopPicture{}));
    EXPECT_TRUE(std::filesystem::exists(folder / "001.svg"));
    EXPECT_TRUE(std::filesystem::exists(folder / "002.svg"));
    std::ifstream first(folder / "001.svg");
    std::stringstream content;
    content << first.rdbuf();
    EXPECT_EQ(content.str(), Reporter::svg(twoDisplays()));
    std::filesystem::remove_all(folder);
    Reporter broken(out, true, folder / "missing");
    EXPECT_FALSE(broken.show(DesktopPicture{}));
}

}  // namespace
}  // namespace varonel::scenario
