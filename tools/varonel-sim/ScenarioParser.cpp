/*
 * Turns a scenario file into commands, one for each line that holds any words, and checks each
 * line against the names declared above it. parse cuts the text at newlines and splits each line
 * into words. command then looks up the first word in a table of readers. Each reader consumes its
 * arguments from the Line and records new displays, applications and windows in the shared Names,
 * so that later lines may refer to them. The first LineError stops parsing and is returned with
 * its line number.
 */
#include "ScenarioParser.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "ExpectationReaders.h"
#include "ScenarioLine.h"
#include "ScenarioNames.h"

namespace varonel::scenario::ScenarioParser {

namespace {

// The placements relative to another display, by the word that names each.
struct RelativePlacement {
    std::string_view word;
    Placement::Kind kind;
};
// The words a relative placement is written with, searched in order by relativePlacement.
constexpr RelativePlacement relativePlacements[] = {
    {"right-of", Placement::Kind::rightOf},
    {"left-of", Placement::Kind::leftOf},
    {"above", Placement::Kind::above},
    {"below", Placement::Kind::below},
};

// A linear search of the four relative placement words; "at" is not among them and gets no kind
// here.
std::optional<Placement::Kind> relativePlacement(std::string_view word) {
    const auto found = std::find_if(std::begin(relativePlacements), std::end(relativePlacements),
                                    [&](const RelativePlacement& relative) { return relative.word == word; });
    return found == std::end(relativePlacements) ? std::nullopt : std::optional(found->kind);
}

// Only looks and never consumes, so display can tell an optional placement from the uuid options
// that may follow the size.
bool isPlacementWord(const Line& line) {
    const Word* word = line.peek();
    return word != nullptr && !word->quoted && (word->text == "at" || relativePlacement(word->text));
}

// Where the display `placed` goes: at a point, or beside another connected display.
Placement placement(Line& line, const Names& names, const std::string& placed) {
    // The self check can only trigger from rearrange. In display the new name is not connected
    // yet, so requireDisplay has already refused it as unknown.
    Placement result;
    const std::string word = line.name("a placement");
    if (word == "at") {
        result.kind = Placement::Kind::at;
        result.at = line.point("display position");
        return result;
    }
    const auto kind = relativePlacement(word);
    if (!kind) {
        fail("unknown placement \"{}\": expected at, right-of, left-of, above or below", word);
    }
    result.kind = *kind;
    result.relativeTo = line.name("display name");
    requireDisplay(names, result.relativeTo);
    if (result.relativeTo == placed) {
        fail("a display cannot stand next to itself");
    }
    return result;
}

// The first display connected, including one connected after all others were undisplayed, takes no
// placement because it becomes the main display. Without uuid or nouuid, uuidKind keeps Display's
// own default. The name is added to Names only after every check has passed.
CommandBody display(Line& line, Names& names) {
    Display d;
    d.name = line.name("display name");
    if (names.connectedDisplays.contains(d.name)) {
        fail("display \"{}\" is connected already", d.name);
    }
    d.size = line.size("display size");
    if (isPlacementWord(line)) {
        if (names.connectedDisplays.empty()) {
            fail("the first display is the main display at 0,0 and takes no placement");
        }
        d.placement = placement(line, names, d.name);
    }
    if (line.peekIs("uuid")) {
        line.keyword("uuid");
        d.uuidKind = Display::Uuid::given;
        d.uuid = line.name("UUID");
    } else if (line.peekIs("nouuid")) {
        line.keyword("nouuid");
        d.uuidKind = Display::Uuid::none;
    }
    line.end();
    names.connectedDisplays.insert(d.name);
    return d;
}

// Options may come in any order, and a repeated option keeps its last value. Both the bundle
// identifier and the alias become application names, so either can be named by quit, open and
// fault. Only the alias is checked against window names.
CommandBody launch(Line& line, Names& names) {
    Launch l;
    l.bundle = line.name("bundle identifier");
    l.alias = l.bundle;
    while (!line.atEnd()) {
        const std::string option = line.name("option");
        if (option == "name") {
            l.name = line.text("application name");
        } else if (option == "policy") {
            const std::string policy = line.name("activation policy");
            if (policy == "regular") {
                l.policy = platform::ActivationPolicy::regular;
            } else if (policy == "accessory") {
                l.policy = platform::ActivationPolicy::accessory;
            } else if (policy == "prohibited") {
                l.policy = platform::ActivationPolicy::prohibited;
            } else {
                fail("unknown activation policy \"{}\": expected regular, accessory or prohibited", policy);
            }
        } else if (option == "as") {
            l.alias = line.name("alias");
        } else {
            fail("unknown launch option \"{}\": expected name, policy or as", option);
        }
    }
    if (names.windows.contains(l.alias)) {
        fail("\"{}\" names a window already", l.alias);
    }
    names.applications.insert(l.bundle);
    names.applications.insert(l.alias);
    return l;
}

// The window name must be new among both windows and applications, which keeps a later fault
// target from being read two ways.
CommandBody open(Line& line, Names& names) {
    Open o;
    o.application = line.name("application");
    requireApplication(names, o.application);
    line.keyword("as");
    o.window = line.name("window name");
    if (names.windows.contains(o.window) || names.applications.contains(o.window)) {
        fail("\"{}\" is taken already", o.window);
    }
    const platform::Point origin = line.point("window position");
    const platform::Size size = line.size("window size");
    o.frame = platform::Rect(origin.x, origin.y, size.width, size.height);
    while (!line.atEnd()) {
        const std::string option = line.name("option");
        if (option == "minimized") {
            o.minimized = true;
        } else if (option == "minsize") {
            o.minimumSize = line.size("minimum size");
        } else if (option == "late") {
            // A bare number counts milliseconds.
            const Word* word = line.peek();
            // The word is only peeked first. "late 250" reads as 250 ms through exactDuration and
            // is then consumed with name. "late 1.5s" fails that bare reading and goes to
            // duration, which needs a unit.
            if (word != nullptr && !word->quoted) {
                if (const auto ms = exactDuration(word->text, std::chrono::milliseconds(1))) {
                    line.name("delay");
                    o.late = *ms;
                    continue;
                }
            }
            o.late = line.duration("delay");
        } else {
            fail("unknown open option \"{}\": expected minimized, minsize or late", option);
        }
    }
    names.windows.insert(o.window);
    return o;
}

// drag and appmove share this reader; the template flag tells a user's drag from the application
// moving its own window. The size after the position is optional.
template <bool byUser>
CommandBody move(Line& line, Names& names) {
    Move m;
    m.byUser = byUser;
    m.window = line.name("window");
    requireWindow(names, m.window);
    m.to = line.point("window position");
    if (!line.atEnd()) {
        m.size = line.size("window size");
    }
    line.end();
    return m;
}

CommandBody answer(Line& line, Names&) {
    Answer a;
    // The button is taken as written, quoted or bare, so a button title with a space needs quotes.
    a.button = line.peek() != nullptr && line.peek()->quoted ? line.text("button") : line.name("button");
    while (!line.atEnd()) {
        const std::string option = line.name("option");
        if (option == "name") {
            a.name = line.text("typed name");
        } else if (option == "check" || option == "uncheck") {
            auto& list = option == "check" ? a.check : a.uncheck;
            list.push_back(line.name("bundle identifier"));
            // A check or uncheck list runs until the line ends or the next option word. "check a b
            // uncheck c" puts a and b in check and c in uncheck.
            while (!line.atEnd() && !line.peekIs("name") && !line.peekIs("check") && !line.peekIs("uncheck")) {
                list.push_back(line.name("bundle identifier"));
            }
        } else {
            fail("unknown answer option \"{}\": expected name, check or uncheck", option);
        }
    }
    return a;
}

// The value's form picks its type. true and false give a boolean, a quoted text gives a string,
// remove gives an empty value that deletes the key, and any other bare word must read whole as a
// 64-bit integer: "12" and "-3" pass, "1.5" and "12k" fail.
CommandBody defaults(Line& line, Names&) {
    Defaults d;
    d.key = line.name("defaults key");
    const Word* word = line.peek();
    if (word == nullptr) {
        fail("missing defaults value");
    }
    if (word->quoted) {
        d.value = line.text("defaults value");
    } else {
        const std::string value = line.name("defaults value");
        if (value == "true" || value == "false") {
            d.value = value == "true";
        } else if (value == "remove") {
            d.value.reset();
        } else {
            std::int64_t integer = 0;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), integer);
            if (ec != std::errc() || ptr != value.data() + value.size()) {
                fail("bad defaults value \"{}\": expected true, false, an integer, a text or remove", value);
            }
            d.value = integer;
        }
    }
    line.end();
    return d;
}

// What each fault of the language is called and what it acts on.
enum class FaultTarget { desktop, window, application };
// Fault names are matched against the words joined by Line::rest, and each name is looked up
// together with its target.
struct FaultName {
    std::string_view words;
    FaultKind kind;
    FaultTarget target;
};
// A name is found only for its own target, so a window fault named on an application, or a desktop
// fault with a target word in front, is not found.
constexpr FaultName faultNames[] = {
    {"window server unreadable", FaultKind::windowServerUnreadable, FaultTarget::desktop},
    {"scrambled raises", FaultKind::scrambledRaises, FaultTarget::desktop},
    {"database locked", FaultKind::databaseLocked, FaultTarget::desktop},
    {"database unopenable", FaultKind::databaseUnopenable, FaultTarget::desktop},
    {"unreadable frame", FaultKind::unreadableFrame, FaultTarget::window},
    {"unreadable position", FaultKind::unreadablePosition, FaultTarget::window},
    {"unreadable size", FaultKind::unreadableSize, FaultTarget::window},
    {"mistyped frame", FaultKind::mistypedFrame, FaultTarget::window},
    {"ignores writes", FaultKind::ignoresWrites, FaultTarget::window},
    {"window list unreadable", FaultKind::windowListUnreadable, FaultTarget::application},
    {"refuses observer", FaultKind::refusesObserver, FaultTarget::application},
    {"refuses notifications", FaultKind::refusesNotifications, FaultTarget::application},
};

std::optional<FaultKind> faultNamed(std::string_view words, FaultTarget target) {
    const auto found = std::find_if(std::begin(faultNames), std::end(faultNames), [&](const FaultName& name) {
        return name.words == words && name.target == target;
    });
    return found == std::end(faultNames) ? std::nullopt : std::optional(found->kind);
}

// The whole text is first tried as a desktop fault. Otherwise the first word is the target and the
// rest the fault: in "fault editor unreadable frame", the target is editor and the words are
// unreadable frame. A target known as a window is read as a window even if it is also an
// application name, and then only window faults are searched.
CommandBody fault(Line& line, Names& names) {
    const std::string all = line.rest("fault");
    if (const auto kind = faultNamed(all, FaultTarget::desktop)) {
        return Fault{"", *kind};
    }
    const auto space = all.find(' ');
    const std::string target = all.substr(0, space);
    const std::string words = space == std::string::npos ? "" : all.substr(space + 1);
    if (words.empty()) {
        fail("missing fault kind");
    }
    if (!names.windows.contains(target) && !names.applications.contains(target)) {
        fail("unknown fault \"{}\": neither a desktop fault nor a known window or application", all);
    }
    const bool window = names.windows.contains(target);
    const auto kind = faultNamed(words, window ? FaultTarget::window : FaultTarget::application);
    if (!kind) {
        fail("unknown {} fault \"{}\"", window ? "window" : "application", words);
    }
    return Fault{target, *kind};
}

// Removing the name makes later lines that name this display fail until a display line connects it
// again.
CommandBody undisplay(Line& line, Names& names) {
    Undisplay u{line.name("display name")};
    requireDisplay(names, u.name);
    line.end();
    names.connectedDisplays.erase(u.name);
    return u;
}

// A placement is required here and "at" is allowed. Which display is main is not tracked in Names,
// so moving the main display is refused only when the scenario plays.
CommandBody rearrange(Line& line, Names& names) {
    Rearrange r;
    r.name = line.name("display name");
    requireDisplay(names, r.name);
    r.placement = placement(line, names, r.name);
    line.end();
    return r;
}

// The application stays in Names after quitting, so later lines naming it still parse. Whether it
// is running is checked only when the scenario plays.
CommandBody quit(Line& line, Names& names) {
    Quit q{line.name("application")};
    requireApplication(names, q.application);
    line.end();
    return q;
}

// One reader serves minimize, unminimize, close and focus; the template argument carries the
// action.
template <WindowAction::Kind kind>
CommandBody windowAction(Line& line, Names& names) {
    WindowAction a{kind, line.name("window")};
    requireWindow(names, a.window);
    line.end();
    return a;
}

// key, click, scroll and mousemove take no arguments; the template argument says which input it
// is.
template <Input::Kind kind>
CommandBody input(Line& line, Names&) {
    line.end();
    return Input{kind};
}

template <bool locked>
CommandBody lock(Line& line, Names&) {
    line.end();
    return Lock{locked};
}

// "trust off" is the only form, and it must come before the first start; grant has no such limit.
CommandBody trust(Line& line, Names& names) {
    line.keyword("off");
    line.end();
    if (names.started) {
        fail("trust off comes before start");
    }
    return TrustOff{};
}

CommandBody grant(Line& line, Names&) {
    line.end();
    return Grant{};
}

// Only one start per scenario; names.started also lets trust and restart check their order.
CommandBody start(Line& line, Names& names) {
    line.end();
    if (names.started) {
        fail("Varonel is started already (restart starts it again)");
    }
    names.started = true;
    return Start{};
}

// restart needs an earlier start but may repeat any number of times.
CommandBody restart(Line& line, Names& names) {
    line.end();
    if (!names.started) {
        fail("restart before start");
    }
    return Restart{};
}

CommandBody wait(Line& line, Names&) {
    Wait w{line.duration("duration")};
    line.end();
    return w;
}

CommandBody hotkey(Line& line, Names&) {
    const std::string key = line.name("hot key");
    // Exactly one character from S, U, R and 1 to 9; a lower-case s or 0 fails.
    if (key.size() != 1 || std::string_view("SUR123456789").find(key[0]) == std::string_view::npos) {
        fail("unknown hot key \"{}\": expected S, U, R or a digit 1 to 9", key);
    }
    line.end();
    return Hotkey{key[0]};
}

CommandBody menu(Line& line, Names&) {
    MenuChoice m{line.path("menu title")};
    line.end();
    return m;
}

CommandBody show(Line& line, Names&) {
    Show s;
    // Only a bare show and show menu are accepted.
    if (line.peekIs("menu")) {
        line.keyword("menu");
        s.what = Show::What::menu;
    }
    line.end();
    return s;
}

CommandBody command(Line& line, Names& names) {
    // Built once on first use. A verb must match a key exactly and case-sensitively. expect goes
    // to the expectation reader with the same Line and Names.
    static const std::map<std::string_view, CommandReader> readers{
        {"display", display},
        {"undisplay", undisplay},
        {"rearrange", rearrange},
        {"launch", launch},
        {"quit", quit},
        {"open", open},
        {"drag", move<true>},
        {"appmove", move<false>},
        {"minimize", windowAction<WindowAction::Kind::minimize>},
        {"unminimize", windowAction<WindowAction::Kind::unminimize>},
        {"close", windowAction<WindowAction::Kind::close>},
        {"focus", windowAction<WindowAction::Kind::focus>},
        {"key", input<Input::Kind::key>},
        {"click", input<Input::Kind::click>},
        {"scroll", input<Input::Kind::scroll>},
        {"mousemove", input<Input::Kind::mouseMove>},
        {"lock", lock<true>},
        {"unlock", lock<false>},
        {"trust", trust},
        {"grant", grant},
        {"start", start},
        {"restart", restart},
        {"wait", wait},
        {"hotkey", hotkey},
        {"menu", menu},
        {"answer", answer},
        {"defaults", defaults},
        {"fault", fault},
        {"expect", expectation},
        {"show", show},
    };
    // name refuses a quoted first word, so a line that begins with a text fails here.
    const std::string verb = line.name("command");
    const auto reader = readers.find(verb);
    if (reader == readers.end()) {
        fail("unknown command \"{}\"", verb);
    }
    return reader->second(line, names);
}

}  // namespace

std::optional<Duration> parseDuration(std::string_view word) {
    struct Unit {
        std::string_view suffix;
        Duration length;
    };
    // "ms" before "m" and "s", so that the longest suffix wins.
    static constexpr Unit units[] = {{"ms", std::chrono::milliseconds(1)},
                                     {"s", std::chrono::seconds(1)},
                                     {"m", std::chrono::minutes(1)},
                                     {"h", std::chrono::hours(1)}};
    // The first suffix that ends the word decides, and its result is returned even when it is
    // none. If "s" came first, "500ms" would leave "500m", which fails. The size check needs at
    // least one character before the suffix, so a lone "ms" is not read as an empty number.
    for (const Unit& unit : units) {
        if (word.size() > unit.suffix.size() && word.ends_with(unit.suffix)) {
            return exactDuration(word.substr(0, word.size() - unit.suffix.size()), unit.length);
        }
    }
    return std::nullopt;
}

// Lines are numbered from 1, and blank and comment-only lines count too, so the numbers match the
// file. Those lines add no command, and Names carries declarations from line to line.
std::variant<Scenario, ParseError> parse(std::string_view text) {
    Scenario scenario;
    Names names;
    int number = 0;
    std::size_t start = 0;
    // The loop runs while start <= size, so a last line without a newline is still read. A text
    // ending in a newline yields one more empty line, which adds nothing.
    while (start <= text.size()) {
        const auto newline = text.find('\n', start);
        const std::string_view raw =
            text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        ++number;
        // Only LineError is caught. The first one ends parsing, and no partial scenario is
        // returned.
        try {
            std::string source;
            Line line(splitWords(raw, source));
            if (!line.atEnd()) {
                scenario.commands.push_back(Command{number, source, command(line, names)});
            }
        } catch (const LineError& error) {
            return ParseError{number, error.what()};
        }
        if (newline == std::string_view::npos) {
            break;
        }
        start = newline + 1;
    }
    return scenario;
}

}  // namespace varonel::scenario::ScenarioParser
