#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/SystemLog.h"
#include "Scenario.h"

namespace varonel::scenario {

// The desktop as a `show` draws it. Every frame is in top-left coordinates of the main display.
struct DesktopPicture {
    struct Display {
        std::string name;
        platform::Rect frame;
        std::optional<std::string> uuid;
        bool main = false;
    };
    struct Window {
        std::string name;
        std::string application;  // the alias it was launched as
        platform::Rect frame;
        bool minimized = false;
        bool frontmostApplication = false;
    };
    Duration at{};
    std::vector<Display> displays;
    std::vector<Window> windows;  // front to back
    std::string frontmost;        // the frontmost application's alias, or empty
    // Every application of the run in the order it first appears in the scenario: its place here
    // gives it its colour in every picture of the run.
    std::vector<std::string> applications;
};

// Everything the runner prints and draws: the time-stamped trace of the log, the commands as
// they are played, the `show` tables and pictures, and failed expectations.
class Reporter {
public:
    Reporter(std::ostream& out, bool quiet, std::optional<std::filesystem::path> svgFolder);

    void log(Duration at, std::string_view category, platform::LogLevel level, std::string_view message);
    void command(Duration at, const Command& command);
    void failure(int line, std::string_view message);
    void note(std::string_view message);
    // Prints the tables and, with a picture folder, writes the next numbered picture. Returns
    // false when the picture cannot be written.
    bool show(const DesktopPicture& picture);

    // "[   12.500] auto-switch  text": virtual seconds with milliseconds, the category, the text.
    static std::string traceLine(Duration at, std::string_view category, std::string_view text);
    // "x,y wxh", each number with three places at most.
    static std::string frameText(const platform::Rect& frame);
    static std::vector<std::string> tables(const DesktopPicture& picture);
    static std::string svg(const DesktopPicture& picture);

private:
    std::ostream& out_;
    bool quiet_;
    std::optional<std::filesystem::path> svgFolder_;
    int pictures_ = 0;
};

}  // namespace varonel::scenario
