/*
 * Turns simulator events and pictures of the desktop, menus and dialogs into terminal lines and,
 * optionally, SVG files. Every line goes out through print, which passes it through forTerminal.
 * Each picture method also hands its SVG to writePicture, which numbers files in the optional
 * folder with one counter shared by all kinds of picture. quiet_ hides debug messages and the echo
 * of scenario commands. svg scales everything drawn into a bounded canvas, with a colour per
 * application.
 */
#include "Reporter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>

#include <fmt/format.h>

#include "ReportText.h"

namespace varonel::scenario {

namespace {

using ReportText::escapeXML;
using ReportText::number;
using ReportText::seconds;
using ReportText::table;

// What a desktop picture covers: every display and every visible window.
platform::Rect drawnBounds(const DesktopPicture& picture) {
    // If nothing is drawn, the bounds stay null and fall back to 800 x 500, so the scale below
    // never divides by zero.
    platform::Rect bounds = platform::Rect::null();
    for (const auto& display : picture.displays) {
        bounds = bounds.unionWith(display.frame);
    }
    for (const auto& window : picture.windows) {
        // Minimized windows are not drawn, so they do not widen the picture.
        if (!window.minimized) {
            bounds = bounds.unionWith(window.frame);
        }
    }
    return bounds.isNull() ? platform::Rect(0, 0, 800, 500) : bounds;
}

// Each application's place in the palette, the same for the whole run: in the order the
// applications first appear in the scenario; one the scenario does not name follows, in the order
// it is drawn.
std::map<std::string, std::size_t> colourPlaces(const DesktopPicture& picture) {
    std::map<std::string, std::size_t> places;
    for (const std::string& application : picture.applications) {
        // emplace never overwrites, and size() before insertion is the next free place. With
        // applications {A, B}, an unnamed C gets 2 and a repeated A keeps 0.
        places.emplace(application, places.size());
    }
    // Windows are walked in reverse, the same order svg draws them in, so unnamed applications are
    // numbered in drawing order.
    for (auto it = picture.windows.rbegin(); it != picture.windows.rend(); ++it) {
        places.emplace(it->application, places.size());
    }
    return places;
}

}  // namespace

std::string Reporter::frameText(const platform::Rect& frame) {
    // For example, Rect(0, -1080, 1920, 1080) prints "0,-1080 1920x1080".
    return fmt::format("{},{} {}x{}", number(frame.origin.x), number(frame.origin.y), number(frame.size.width),
                       number(frame.size.height));
}

Reporter::Reporter(std::ostream& out, bool quiet, std::optional<std::filesystem::path> svgFolder)
    : out_(out), quiet_(quiet), svgFolder_(std::move(svgFolder)) {}

std::string Reporter::traceLine(Duration at, std::string_view category, std::string_view text) {
    // Time is right-aligned in nine characters and the category padded to eleven: 1.5 s in
    // "scenario" gives "[    1.500] scenario     text".
    return fmt::format("[{:9.3f}] {:<11}  {}", seconds(at), category, text);
}

void Reporter::log(Duration at, std::string_view category, platform::LogLevel level, std::string_view message) {
    // Only debug messages are dropped, and only when quiet.
    if (level == platform::LogLevel::debug && quiet_) {
        return;
    }
    print(traceLine(at, category, message));
}

void Reporter::command(Duration at, const Command& command) {
    if (quiet_) {
        return;
    }
    print(traceLine(at, "scenario", fmt::format("{:>4}: {}", command.line, command.source)));
}

// Failures print even when quiet.
void Reporter::failure(int line, std::string_view message) { print(fmt::format("FAILED line {}: {}", line, message)); }

void Reporter::note(std::string_view message) { print(message); }

// Every line reaches the terminal through here: names from other programs may hold control
// characters that the terminal would act on.
void Reporter::print(std::string_view line) { out_ << ReportText::forTerminal(line) << '\n'; }

std::vector<std::string> Reporter::tables(const DesktopPicture& picture) {
    std::vector<std::string> lines;
    lines.push_back(fmt::format("show at {:.3f} s", seconds(picture.at)));
    std::vector<std::vector<std::string>> displays{{"display", "frame", "uuid", ""}};
    for (const auto& display : picture.displays) {
        displays.push_back(
            {display.name, frameText(display.frame), display.uuid.value_or("none"), display.main ? "main" : ""});
    }
    for (auto& line : table(displays)) {
        lines.push_back(std::move(line));
    }
    std::vector<std::vector<std::string>> windows{{"window", "app", "frame", ""}};
    for (const auto& window : picture.windows) {
        // Both states together read "minimized, frontmost app".
        std::string state = window.minimized ? "minimized" : "";
        if (window.frontmostApplication) {
            state += state.empty() ? "frontmost app" : ", frontmost app";
        }
        windows.push_back({window.name, window.application, frameText(window.frame), state});
    }
    // A line saying there are no windows replaces a table that would hold only its header.
    if (picture.windows.empty()) {
        lines.push_back("  no windows");
    } else {
        for (auto& line : table(windows)) {
            lines.push_back(std::move(line));
        }
    }
    lines.push_back(fmt::format("  frontmost: {}", picture.frontmost.empty() ? "none" : picture.frontmost));
    return lines;
}

bool Reporter::show(const DesktopPicture& picture) {
    for (const std::string& line : tables(picture)) {
        print(line);
    }
    // The tables print before the picture is written; false means only that the file could not be
    // written.
    return writePicture(svg(picture));
}

bool Reporter::showMenu(const MenuPicture& picture) {
    for (const std::string& line : menuLines(picture)) {
        print(line);
    }
    return writePicture(menuSvg(picture));
}

bool Reporter::dialogShown(Duration at, const platform::Alert& alert) {
    for (const std::string& line : dialogLines(alert)) {
        print(traceLine(at, "dialog", line));
    }
    return writePicture(dialogSvg(at, alert));
}

void Reporter::dialogAnswered(Duration at, const platform::Alert& shown, const platform::Alert& answered,
                              std::int64_t response, bool scripted) {
    print(traceLine(at, "dialog", answerText(shown, answered, response, scripted)));
}

bool Reporter::writePicture(const std::string& svg) {
    // With no folder, nothing is written, the counter does not move, and the call still succeeds.
    if (!svgFolder_) {
        return true;
    }
    // The counter moves before naming, so the first file is 001.svg; a failed write still uses up
    // its number.
    ++pictures_;
    const std::filesystem::path file = *svgFolder_ / fmt::format("{:03}.svg", pictures_);
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << svg;
    // Closing before the check makes a failure while flushing count as a failed write.
    stream.close();
    if (!stream) {
        print(fmt::format("cannot write {}", file.string()));
        return false;
    }
    print(fmt::format("  picture: {}", file.string()));
    return true;
}

std::string Reporter::svg(const DesktopPicture& picture) {
    // Scaled to a readable width.
    const platform::Rect bounds = drawnBounds(picture);
    constexpr double maxWidth = 1200;
    constexpr double maxHeight = 800;
    constexpr double margin = 20;
    constexpr double header = 34;
    constexpr double footer = 30;
    // The scale is never above 1. Bounds of 1920 x 2160 give min(1, 0.625, 0.370), so the picture
    // is ceil(711.1 + 40) = 752 wide and 800 + 104 = 904 high.
    const double scale = std::min({1.0, maxWidth / bounds.width(), maxHeight / bounds.height()});
    const double width = std::ceil(bounds.width() * scale + 2 * margin);
    const double height = std::ceil(bounds.height() * scale + 2 * margin + header + footer);
    // These map desktop coordinates into the picture, shifted by the margin and, for y, also by
    // the header row.
    const auto x = [&](double value) { return margin + (value - bounds.minX()) * scale; };
    const auto y = [&](double value) { return header + margin + (value - bounds.minY()) * scale; };
    const auto rect = [&](const platform::Rect& r) {
        return fmt::format(R"(x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}")", x(r.minX()), y(r.minY()),
                           r.width() * scale, r.height() * scale);
    };

    static constexpr const char* palette[] = {"#4e79a7", "#f28e2b", "#59a14f", "#e15759", "#76b7b2",
                                              "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac"};
    const std::map<std::string, std::size_t> colours = colourPlaces(picture);

    std::string out =
        fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" )"
                    R"(font-family="DejaVu Sans, sans-serif">)"
                    "\n",
                    width, height);
    out += fmt::format(R"(<rect x="0" y="0" width="{}" height="{}" fill="#ffffff"/>)"
                       "\n",
                       width, height);
    std::string title = fmt::format("t = {:.3f} s", seconds(picture.at));
    if (!picture.frontmost.empty()) {
        title += fmt::format("   frontmost: {}", picture.frontmost);
    }
    out += fmt::format(R"(<text x="{}" y="22" font-size="16" fill="#222">{}</text>)"
                       "\n",
                       margin, escapeXML(title));
    for (const auto& display : picture.displays) {
        out += fmt::format(R"(<rect {} fill="#f2f2f2" stroke="#333" stroke-width="2"/>)"
                           "\n",
                           rect(display.frame));
        // The display's name sits just inside its edge at the larger y.
        out += fmt::format(R"(<text x="{:.1f}" y="{:.1f}" font-size="13" fill="#555">{}{}</text>)"
                           "\n",
                           x(display.frame.minX()) + 6, y(display.frame.maxY()) - 6, escapeXML(display.name),
                           display.main ? " (main)" : "");
    }
    std::vector<std::string> minimized;
    // Going from the end of the list to its start paints the first window last, so it lies on top.
    for (auto it = picture.windows.rbegin(); it != picture.windows.rend(); ++it) {
        if (it->minimized) {
            // Inserting at the front while walking backwards keeps the minimized names in list
            // order.
            minimized.insert(minimized.begin(), it->name);
            continue;
        }
        // Places wrap around the ten colours, so the eleventh application shares the first one's
        // colour.
        const char* colour = palette[colours.at(it->application) % std::size(palette)];
        const bool front = it->frontmostApplication;
        // Windows of the frontmost application get a black outline four units wide.
        out += fmt::format(R"(<rect {} fill="{}" fill-opacity="0.85" stroke="{}" stroke-width="{}"/>)"
                           "\n",
                           rect(it->frame), colour, front ? "#000" : "#444", front ? 4 : 1);
        out += fmt::format(R"(<text x="{:.1f}" y="{:.1f}" font-size="13" fill="#000">{}{} ({})</text>)"
                           "\n",
                           x(it->frame.minX()) + 6, y(it->frame.minY()) + 17, front ? "★ " : "", escapeXML(it->name),
                           escapeXML(it->application));
    }
    if (!minimized.empty()) {
        std::string names;
        for (const auto& name : minimized) {
            // The names are joined first and escaped as one string.
            names += (names.empty() ? "" : ", ") + name;
        }
        // The list sits in the footer, 10 above the bottom edge.
        out += fmt::format(R"(<text x="{}" y="{:.1f}" font-size="13" fill="#555">minimized: {}</text>)"
                           "\n",
                           margin, height - 10, escapeXML(names));
    }
    out += "</svg>\n";
    return out;
}

}  // namespace varonel::scenario
