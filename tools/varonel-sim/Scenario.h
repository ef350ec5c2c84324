#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "MenuPath.h"
#include "Platform/Geometry.h"
#include "Platform/Workspace.h"

// A scenario file as a list of commands: what the parser produces and the player plays.
namespace varonel::scenario {

using Duration = std::chrono::nanoseconds;

// Where a display stands: at a point (top-left coordinates of the main display) or next to
// another display.
struct Placement {
    enum class Kind { at, rightOf, leftOf, above, below };
    Kind kind = Kind::at;
    platform::Point at;
    std::string relativeTo;  // the other display's name, for every kind but `at`

    friend bool operator==(const Placement&, const Placement&) = default;
};

struct Display {
    std::string name;
    platform::Size size;
    std::optional<Placement> placement;  // none: to the right of the rightmost display
    enum class Uuid { derived, given, none };
    Uuid uuidKind = Uuid::derived;
    std::string uuid;  // when given
};
struct Undisplay {
    std::string name;
};
struct Rearrange {
    std::string name;
    Placement placement;
};

struct Launch {
    std::string bundle;
    std::optional<std::string> name;
    platform::ActivationPolicy policy = platform::ActivationPolicy::regular;
    std::string alias;  // the bundle identifier when no alias is given
};
struct Quit {
    std::string application;  // an alias or a bundle identifier
};
struct Open {
    std::string application;
    std::string window;
    platform::Rect frame;  // top-left coordinates of the main display
    bool minimized = false;
    std::optional<platform::Size> minimumSize;
    std::optional<Duration> late;
};
// A window moved to a new place, by the user (`drag`) or by its application (`appmove`).
struct Move {
    std::string window;
    platform::Point to;
    std::optional<platform::Size> size;
    bool byUser = true;
};
struct WindowAction {
    enum class Kind { minimize, unminimize, close, focus };
    Kind kind;
    std::string window;
};
struct Input {
    enum class Kind { key, click, scroll, mouseMove };
    Kind kind;
};
struct Lock {
    bool locked = true;
};
struct TrustOff {};
struct Grant {};
struct Start {};
struct Restart {};
struct Wait {
    Duration duration{};
};
struct Hotkey {
    char key = 'S';  // S, U, R or a digit 1 to 9
};
struct MenuChoice {
    MenuPath path;
};
struct Answer {
    std::string button;
    std::optional<std::string> name;
    std::vector<std::string> check;
    std::vector<std::string> uncheck;
};
struct Defaults {
    std::string key;
    // Absent: the key is removed.
    std::optional<std::variant<bool, std::int64_t, std::string>> value;
};
// What a `fault` command breaks: something of the whole desktop, of one window or of one
// application.
enum class FaultKind {
    windowServerUnreadable,
    scrambledRaises,
    databaseLocked,
    databaseUnopenable,
    unreadableFrame,
    unreadablePosition,
    unreadableSize,
    mistypedFrame,
    ignoresWrites,
    windowListUnreadable,
    refusesObserver,
    refusesNotifications,
};
struct Fault {
    std::string target;  // a window or an application; empty for the desktop
    FaultKind kind;
};

struct ExpectFrame {
    std::string window;
    platform::Rect frame;
    // Frames computed through normalised coordinates carry rounding noise.
    double tolerance = 0.01;
};
struct ExpectFront {
    std::vector<std::string> windows;  // front to back
};
struct ExpectFrontmost {
    std::string bundle;
};
struct ExpectLog {
    std::string text;
    bool present = true;  // false for `expect nolog`
};
// A path of one title names the first item with that title at any depth, in menu order.
struct ExpectMenu {
    MenuPath path;
    bool present = true;  // false for `expect nomenu`
    std::optional<bool> checked;
    std::optional<bool> enabled;
    std::optional<std::string> key;  // as the menu shows it ("⌃⌥⌘S"); empty for none
};
// Items of one menu level in this order; others may lie between.
struct ExpectMenuOrder {
    std::vector<MenuPath> items;
};
// Each detail is checked against the dialog as it came up.
struct ExpectDialog {
    std::string message;
    std::optional<std::vector<std::string>> buttons;       // all of them, in order
    std::optional<std::string> field;                      // the text field's value
    std::optional<std::string> placeholder;                // the text field's placeholder
    std::vector<std::pair<std::string, bool>> checkboxes;  // title and state, in this order
};
struct Show {
    enum class What { desktop, menu };
    What what = What::desktop;
};
struct ExpectExit {
    int status = 0;
};

using CommandBody =
    std::variant<Display, Undisplay, Rearrange, Launch, Quit, Open, Move, WindowAction, Input, Lock, TrustOff, Grant,
                 Start, Restart, Wait, Hotkey, MenuChoice, Answer, Defaults, Fault, ExpectFrame, ExpectFront,
                 ExpectFrontmost, ExpectLog, ExpectMenu, ExpectMenuOrder, ExpectDialog, ExpectExit, Show>;

struct Command {
    int line = 0;        // 1-based line of the file
    std::string source;  // the line as written, without its comment
    CommandBody body;
};

struct Scenario {
    std::vector<Command> commands;
};

// What is wrong with a file, and where.
struct ParseError {
    int line = 0;  // 0 when the file as a whole is at fault
    std::string message;
};

}  // namespace varonel::scenario
