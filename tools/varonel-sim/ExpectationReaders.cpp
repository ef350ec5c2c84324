/*
 * Parses what follows `expect` on a scenario line into one expectation body. `expectation` reads
 * the kind word, looks it up in a fixed table and hands the same Line cursor to the matching
 * reader. That reader consumes the tokens left to right and reports any problem through `fail`.
 * Window names are checked with requireWindow, and options that may appear once go through
 * setOnce. Readers with a fixed shape finish with line.end() to reject trailing words, while the
 * ones that loop until atEnd need no such check.
 */
#include "ExpectationReaders.h"

#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace varonel::scenario::ScenarioParser {

namespace {

// A second value fails instead of overwriting the first. Paired words share one slot, so "checked
// unchecked" is rejected too.
template <typename T>
void setOnce(std::optional<T>& slot, T value, std::string_view what) {
    if (slot) {
        fail("{} given twice", what);
    }
    slot = std::move(value);
}

ExpectMenu expectMenu(Line& line, bool present) {
    // Options are read only for a present menu, so `nomenu` followed by any option fails at
    // line.end().
    ExpectMenu e{line.path("menu title"), present, {}, {}, {}};
    while (present && !line.atEnd()) {
        const std::string option = line.name("menu item option");
        if (option == "checked" || option == "unchecked") {
            setOnce(e.checked, option == "checked", "checked or unchecked");
        } else if (option == "enabled" || option == "disabled") {
            setOnce(e.enabled, option == "enabled", "enabled or disabled");
        } else if (option == "key") {
            setOnce(e.key, line.text("key equivalent"), "key");
        } else {
            fail("unknown menu item option \"{}\": expected checked, unchecked, enabled, disabled or key", option);
        }
    }
    line.end();
    return e;
}

ExpectMenuOrder expectMenuOrder(Line& line) {
    ExpectMenuOrder e;
    // The first path is read before the loop, so a line with none fails inside line.path.
    e.items.push_back(line.path("menu title"));
    while (!line.atEnd()) {
        e.items.push_back(line.path("menu title"));
    }
    if (e.items.size() < 2) {
        fail("expect menuorder needs at least two items");
    }
    // The parent is the path minus its last title. {"File","Open"} and {"File","Close"} share
    // {"File"}, so adding {"Edit","Copy"} fails; one-title paths all share an empty parent.
    const auto parent = [](const MenuPath& path) { return MenuPath(path.begin(), path.end() - 1); };
    for (const MenuPath& item : e.items) {
        if (parent(item) != parent(e.items.front())) {
            fail("expect menuorder names items of one level: \"{}\" lies in another menu than \"{}\"", item.back(),
                 e.items.front().back());
        }
    }
    return e;
}

ExpectDialog expectDialog(Line& line) {
    ExpectDialog e;
    e.message = line.text("dialog message");
    while (!line.atEnd()) {
        const std::string option = line.name("dialog option");
        if (option == "button") {
            // The list is created on the first `button`, so "no buttons given" stays distinct from
            // a list. Later `button` words append to it rather than fail.
            if (!e.buttons) {
                e.buttons.emplace();
            }
            // At least one title is read, and reading continues while the next token is quoted.
            do {
                e.buttons->push_back(line.text("button title"));
            } while (line.peekQuoted());
        } else if (option == "field") {
            setOnce(e.field, line.text("field value"), "field");
        } else if (option == "placeholder") {
            setOnce(e.placeholder, line.text("placeholder"), "placeholder");
        } else if (option == "checkbox") {
            // Each checkbox is a quoted title followed by on or off, repeated while a quoted title
            // follows.
            do {
                std::string title = line.text("checkbox title");
                const std::string state = line.name("checkbox state");
                if (state != "on" && state != "off") {
                    fail("bad checkbox state \"{}\": expected on or off", state);
                }
                e.checkboxes.emplace_back(std::move(title), state == "on");
            } while (line.peekQuoted());
        } else {
            fail("unknown dialog option \"{}\": expected button, field, placeholder or checkbox", option);
        }
    }
    return e;
}

CommandBody expectFrame(Line& line, Names& names) {
    ExpectFrame e;
    e.window = line.name("window");
    requireWindow(names, e.window);
    const platform::Point origin = line.point("window position");
    const platform::Size size = line.size("window size");
    e.frame = platform::Rect(origin.x, origin.y, size.width, size.height);
    // The tolerance is optional; when anything follows the size it must be `tol` and a number.
    if (!line.atEnd()) {
        line.keyword("tol");
        e.tolerance = line.number("tolerance");
        // Zero is accepted; only a negative tolerance fails.
        if (e.tolerance < 0) {
            fail("bad tolerance: it cannot be negative");
        }
    }
    line.end();
    return e;
}

CommandBody expectFront(Line& line, Names& names) {
    ExpectFront e;
    e.windows.push_back(line.name("window"));
    while (!line.atEnd()) {
        e.windows.push_back(line.name("window"));
    }
    // Names are checked before the count, so an unknown window is reported even on a one-name
    // line.
    for (const std::string& window : e.windows) {
        requireWindow(names, window);
    }
    if (e.windows.size() < 2) {
        fail("expect front needs at least two windows");
    }
    return e;
}

CommandBody expectFrontmost(Line& line, Names&) {
    ExpectFrontmost e{line.name("bundle identifier")};
    line.end();
    return e;
}

// The template flag lets one function serve both `log` and `nolog`.
template <bool present>
CommandBody expectLog(Line& line, Names&) {
    ExpectLog e{line.text("log text"), present};
    line.end();
    return e;
}

CommandBody expectExit(Line& line, Names&) {
    const std::string status = line.name("exit status");
    int value = 0;
    // from_chars must use up the whole word. "12x" stops early, "+5" does not parse, and "-1" and
    // "300" parse but fall outside 0..255, so all four fail.
    const auto [ptr, ec] = std::from_chars(status.data(), status.data() + status.size(), value);
    if (ec != std::errc() || ptr != status.data() + status.size() || value < 0 || value > 255) {
        fail("bad exit status \"{}\": expected a whole number from 0 to 255", status);
    }
    line.end();
    return ExpectExit{value};
}

}  // namespace

CommandBody expectation(Line& line, Names& names) {
    // The table is built once. The lambdas adapt readers that take no Names or need the present
    // flag.
    static const std::map<std::string_view, CommandReader> readers{
        {"frame", expectFrame},
        {"front", expectFront},
        {"frontmost", expectFrontmost},
        {"log", expectLog<true>},
        {"nolog", expectLog<false>},
        {"menu", [](Line& line, Names&) -> CommandBody { return expectMenu(line, true); }},
        {"nomenu", [](Line& line, Names&) -> CommandBody { return expectMenu(line, false); }},
        {"menuorder", [](Line& line, Names&) -> CommandBody { return expectMenuOrder(line); }},
        {"dialog", [](Line& line, Names&) -> CommandBody { return expectDialog(line); }},
        {"exit", expectExit},
    };
    const std::string what = line.name("what to expect");
    const auto reader = readers.find(what);
    if (reader == readers.end()) {
        fail("unknown expectation \"{}\": expected frame, front, frontmost, log, nolog, menu, nomenu, menuorder, "
             "dialog or exit",
             what);
    }
    return reader->second(line, names);
}

}  // namespace varonel::scenario::ScenarioParser
