#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Alerts.h"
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

// The status item and its menu as the user finds them on opening it.
struct MenuPicture {
    struct Item {
        bool separator = false;
        std::string title;
        bool checked = false;
        std::string key;  // as the menu shows it ("⌃⌥⌘S"); empty for none
        bool enabled = true;
        bool hasSubmenu = false;
        std::vector<Item> submenu;
    };
    Duration at{};
    bool statusItem = false;  // false: nothing of the program's on the status bar
    std::optional<std::string> toolTip;
    std::string iconPNG;  // the status icon as rendered at two pixels per point; empty when none
    platform::Size iconSize;
    std::vector<Item> items;
};

// Everything the runner prints and draws: the time-stamped trace of the log, the commands as
// they are played, the `show` tables and pictures, the status menu, the dialogs as they come up and
// how they were answered, and failed expectations. Pictures of every kind are numbered in one
// series.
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
    // The menu as `show menu` prints and draws it; false when the picture cannot be written.
    bool showMenu(const MenuPicture& picture);
    // A dialog as it comes up, printed whatever the quietness; false when the picture cannot be
    // written.
    bool dialogShown(Duration at, const platform::Alert& alert);
    // What the answer did to the dialog: the text typed, the checkboxes changed, the button chosen.
    void dialogAnswered(Duration at, const platform::Alert& shown, const platform::Alert& answered,
                        std::int64_t response, bool scripted);

    // "[   12.500] auto-switch  text": virtual seconds with milliseconds, the category, the text.
    static std::string traceLine(Duration at, std::string_view category, std::string_view text);
    // "x,y wxh", each number with three places at most.
    static std::string frameText(const platform::Rect& frame);
    static std::vector<std::string> tables(const DesktopPicture& picture);
    static std::string svg(const DesktopPicture& picture);

    static std::vector<std::string> menuLines(const MenuPicture& picture);
    static std::string menuSvg(const MenuPicture& picture);
    static std::vector<std::string> dialogLines(const platform::Alert& alert);
    static std::string answerText(const platform::Alert& shown, const platform::Alert& answered, std::int64_t response,
                                  bool scripted);
    static std::string dialogSvg(Duration at, const platform::Alert& alert);

private:
    void print(std::string_view line);
    bool writePicture(const std::string& svg);

    std::ostream& out_;
    bool quiet_;
    std::optional<std::filesystem::path> svgFolder_;
    int pictures_ = 0;
};

}  // namespace varonel::scenario
