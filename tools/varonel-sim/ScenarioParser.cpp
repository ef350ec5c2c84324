#include "ScenarioParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

namespace varonel::scenario::ScenarioParser {

namespace {

struct Word {
    std::string text;
    bool quoted = false;
};

// A mistake in the line being read; the parser adds the line number.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <typename... Args>
[[noreturn]] void fail(fmt::format_string<Args...> format, Args&&... args) {
    throw LineError(fmt::format(format, std::forward<Args>(args)...));
}

// Splits a line into words: spaces separate, double quotes hold a text with spaces (a backslash
// escapes a quote or a backslash), and "#" outside quotes starts a comment.
std::vector<Word> splitWords(std::string_view line, std::string& source) {
    std::vector<Word> words;
    std::size_t i = 0;
    std::size_t end = line.size();
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') {
            end = i;
            break;
        }
        Word word;
        if (c == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word.text += line[i++];
                    continue;
                }
                word.text += d;
            }
            if (!closed) {
                fail("a text has no closing double quote");
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"' &&
                   line[i] != '#') {
                word.text += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    source = std::string(line.substr(0, end));
    while (!source.empty() && (source.back() == ' ' || source.back() == '\t' || source.back() == '\r')) {
        source.pop_back();
    }
    return words;
}

std::optional<double> parseNumber(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0;
    const char* first = text.data();
    if (*first == '+') {
        return std::nullopt;
    }
    const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::pair<double, double>> parsePair(std::string_view text, char separator) {
    const auto at = text.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const auto a = parseNumber(text.substr(0, at));
    const auto b = parseNumber(text.substr(at + 1));
    if (!a || !b) {
        return std::nullopt;
    }
    return std::pair{*a, *b};
}

// The words of one line, read from left to right.
class Line {
public:
    explicit Line(std::vector<Word> words) : words_(std::move(words)) {}

    bool atEnd() const { return next_ >= words_.size(); }
    const Word* peek() const { return atEnd() ? nullptr : &words_[next_]; }
    bool peekIs(std::string_view keyword) const {
        const Word* word = peek();
        return word != nullptr && !word->quoted && word->text == keyword;
    }

    std::string name(std::string_view what) {
        const Word& word = take(what);
        if (word.quoted || word.text.empty()) {
            fail("{} must be a single word, not a quoted text", what);
        }
        return word.text;
    }
    std::string text(std::string_view what) {
        const Word& word = take(what);
        if (!word.quoted) {
            fail("{} must be a text in double quotes", what);
        }
        return word.text;
    }
    platform::Point point(std::string_view what) {
        const Word& word = take(what);
        const auto pair = word.quoted ? std::nullopt : parsePair(word.text, ',');
        if (!pair) {
            fail("bad {} \"{}\": expected X,Y", what, word.text);
        }
        return {pair->first, pair->second};
    }
    platform::Size size(std::string_view what) {
        const Word& word = take(what);
        const auto pair = word.quoted ? std::nullopt : parsePair(word.text, 'x');
        if (!pair || pair->first <= 0 || pair->second <= 0) {
            fail("bad {} \"{}\": expected WxH with positive numbers", what, word.text);
        }
        return {pair->first, pair->second};
    }
    double number(std::string_view what) {
        const Word& word = take(what);
        const auto value = word.quoted ? std::nullopt : parseNumber(word.text);
        if (!value) {
            fail("bad {} \"{}\": expected a number", what, word.text);
        }
        return *value;
    }
    Duration duration(std::string_view what) {
        const Word& word = take(what);
        const auto value = word.quoted ? std::nullopt : parseDuration(word.text);
        if (!value) {
            fail("bad {} \"{}\": expected a time such as 500ms, 12s, 2m or 1h", what, word.text);
        }
        return *value;
    }
    void keyword(std::string_view expected) {
        const Word& word = take(fmt::format("\"{}\"", expected));
        if (word.quoted || word.text != expected) {
            fail("expected \"{}\", found \"{}\"", expected, word.text);
        }
    }
    // The rest of the line as words joined by one space.
    std::string rest(std::string_view what) {
        if (atEnd()) {
            fail("missing {}", what);
        }
        std::string joined;
        while (!atEnd()) {
            if (!joined.empty()) {
                joined += ' ';
            }
            joined += words_[next_++].text;
        }
        return joined;
    }
    void end() const {
        if (!atEnd()) {
            fail("unexpected \"{}\"", words_[next_].text);
        }
    }

private:
    const Word& take(std::string_view what) {
        if (atEnd()) {
            fail("missing {}", what);
        }
        return words_[next_++];
    }

    std::vector<Word> words_;
    std::size_t next_ = 0;
};

// The names the file has declared so far.
struct Names {
    std::set<std::string> connectedDisplays;
    std::set<std::string> applications;  // aliases and bundle identifiers
    std::set<std::string> windows;
    bool started = false;
};

void requireDisplay(const Names& names, const std::string& name) {
    if (!names.connectedDisplays.contains(name)) {
        fail("unknown display \"{}\" (not connected)", name);
    }
}
void requireApplication(const Names& names, const std::string& name) {
    if (!names.applications.contains(name)) {
        fail("unknown application \"{}\" (no launch names it)", name);
    }
}
void requireWindow(const Names& names, const std::string& name) {
    if (!names.windows.contains(name)) {
        fail("unknown window \"{}\" (no open names it)", name);
    }
}

Placement placement(Line& line, const Names& names) {
    Placement result;
    const std::string word = line.name("a placement");
    if (word == "at") {
        result.kind = Placement::Kind::at;
        result.at = line.point("display position");
        return result;
    }
    static const std::map<std::string, Placement::Kind> relative{{"right-of", Placement::Kind::rightOf},
                                                                  {"left-of", Placement::Kind::leftOf},
                                                                  {"above", Placement::Kind::above},
                                                                  {"below", Placement::Kind::below}};
    const auto found = relative.find(word);
    if (found == relative.end()) {
        fail("unknown placement \"{}\": expected at, right-of, left-of, above or below", word);
    }
    result.kind = found->second;
    result.relativeTo = line.name("display name");
    requireDisplay(names, result.relativeTo);
    return result;
}

bool isPlacementWord(const Line& line) {
    return line.peekIs("at") || line.peekIs("right-of") || line.peekIs("left-of") || line.peekIs("above") ||
           line.peekIs("below");
}

Display display(Line& line, Names& names) {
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
        d.placement = placement(line, names);
        if (d.placement->relativeTo == d.name) {
            fail("a display cannot stand next to itself");
        }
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

Launch launch(Line& line, Names& names) {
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

Open open(Line& line, Names& names) {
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
            if (word != nullptr && !word->quoted) {
                // Read as a duration in milliseconds, with the same bounds as a written-out one.
                if (const auto delay = parseDuration(std::string(word->text) + "ms")) {
                    line.name("delay");
                    o.late = *delay;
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

Move move(Line& line, const Names& names, bool byUser) {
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

Answer answer(Line& line) {
    Answer a;
    a.button = line.peek() != nullptr && line.peek()->quoted ? line.text("button") : line.name("button");
    while (!line.atEnd()) {
        const std::string option = line.name("option");
        if (option == "name") {
            a.name = line.text("typed name");
        } else if (option == "check" || option == "uncheck") {
            auto& list = option == "check" ? a.check : a.uncheck;
            list.push_back(line.name("bundle identifier"));
            while (!line.atEnd() && !line.peekIs("name") && !line.peekIs("check") && !line.peekIs("uncheck")) {
                list.push_back(line.name("bundle identifier"));
            }
        } else {
            fail("unknown answer option \"{}\": expected name, check or uncheck", option);
        }
    }
    return a;
}

Defaults defaults(Line& line) {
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

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

Fault fault(Line& line, const Names& names) {
    const std::string all = line.rest("fault");
    if (contains(desktopFaultKinds(), all)) {
        return Fault{"", all};
    }
    const auto space = all.find(' ');
    Fault f{all.substr(0, space), space == std::string::npos ? "" : all.substr(space + 1)};
    if (f.kind.empty()) {
        fail("missing fault kind");
    }
    if (names.windows.contains(f.target)) {
        if (!contains(windowFaultKinds(), f.kind)) {
            fail("unknown window fault \"{}\"", f.kind);
        }
    } else if (names.applications.contains(f.target)) {
        if (!contains(applicationFaultKinds(), f.kind)) {
            fail("unknown application fault \"{}\"", f.kind);
        }
    } else {
        fail("unknown fault \"{}\": neither a desktop fault nor a known window or application", all);
    }
    return f;
}

CommandBody expect(Line& line, const Names& names) {
    const std::string what = line.name("what to expect");
    if (what == "frame") {
        ExpectFrame e;
        e.window = line.name("window");
        requireWindow(names, e.window);
        const platform::Point origin = line.point("window position");
        const platform::Size size = line.size("window size");
        e.frame = platform::Rect(origin.x, origin.y, size.width, size.height);
        if (!line.atEnd()) {
            line.keyword("tol");
            e.tolerance = line.number("tolerance");
            if (e.tolerance < 0) {
                fail("bad tolerance: it cannot be negative");
            }
        }
        line.end();
        return e;
    }
    if (what == "front") {
        ExpectFront e;
        e.windows.push_back(line.name("window"));
        while (!line.atEnd()) {
            e.windows.push_back(line.name("window"));
        }
        for (const std::string& window : e.windows) {
            requireWindow(names, window);
        }
        if (e.windows.size() < 2) {
            fail("expect front needs at least two windows");
        }
        return e;
    }
    if (what == "frontmost") {
        ExpectFrontmost e{line.name("bundle identifier")};
        line.end();
        return e;
    }
    if (what == "log" || what == "nolog") {
        ExpectLog e{line.text("log text"), what == "log"};
        line.end();
        return e;
    }
    if (what == "menu" || what == "nomenu") {
        ExpectMenu e{line.text("menu title"), what == "menu"};
        line.end();
        return e;
    }
    if (what == "dialog") {
        ExpectDialog e{line.text("dialog message")};
        line.end();
        return e;
    }
    fail("unknown expectation \"{}\": expected frame, front, frontmost, log, nolog, menu, nomenu or dialog", what);
}

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    if (std::any_of(parts.begin(), parts.end(), [](const std::string& part) { return part.empty(); })) {
        fail("bad menu path \"{}\": a title is empty", path);
    }
    return parts;
}

CommandBody command(Line& line, Names& names) {
    const std::string verb = line.name("command");
    const auto windowAction = [&](WindowAction::Kind kind) -> CommandBody {
        WindowAction a{kind, line.name("window")};
        requireWindow(names, a.window);
        line.end();
        return a;
    };
    const auto input = [&](Input::Kind kind) -> CommandBody {
        line.end();
        return Input{kind};
    };
    if (verb == "display") {
        return display(line, names);
    }
    if (verb == "undisplay") {
        Undisplay u{line.name("display name")};
        requireDisplay(names, u.name);
        line.end();
        names.connectedDisplays.erase(u.name);
        return u;
    }
    if (verb == "rearrange") {
        Rearrange r;
        r.name = line.name("display name");
        requireDisplay(names, r.name);
        r.placement = placement(line, names);
        if (r.placement.relativeTo == r.name) {
            fail("a display cannot stand next to itself");
        }
        line.end();
        return r;
    }
    if (verb == "launch") {
        return launch(line, names);
    }
    if (verb == "quit") {
        Quit q{line.name("application")};
        requireApplication(names, q.application);
        line.end();
        return q;
    }
    if (verb == "open") {
        return open(line, names);
    }
    if (verb == "drag" || verb == "appmove") {
        return move(line, names, verb == "drag");
    }
    if (verb == "minimize") {
        return windowAction(WindowAction::Kind::minimize);
    }
    if (verb == "unminimize") {
        return windowAction(WindowAction::Kind::unminimize);
    }
    if (verb == "close") {
        return windowAction(WindowAction::Kind::close);
    }
    if (verb == "focus") {
        return windowAction(WindowAction::Kind::focus);
    }
    if (verb == "key") {
        return input(Input::Kind::key);
    }
    if (verb == "click") {
        return input(Input::Kind::click);
    }
    if (verb == "scroll") {
        return input(Input::Kind::scroll);
    }
    if (verb == "mousemove") {
        return input(Input::Kind::mouseMove);
    }
    if (verb == "lock" || verb == "unlock") {
        line.end();
        return Lock{verb == "lock"};
    }
    if (verb == "trust") {
        line.keyword("off");
        line.end();
        if (names.started) {
            fail("trust off comes before start");
        }
        return TrustOff{};
    }
    if (verb == "grant") {
        line.end();
        return Grant{};
    }
    if (verb == "start") {
        line.end();
        if (names.started) {
            fail("Varonel is started already (restart starts it again)");
        }
        names.started = true;
        return Start{};
    }
    if (verb == "restart") {
        line.end();
        if (!names.started) {
            fail("restart before start");
        }
        return Restart{};
    }
    if (verb == "wait") {
        Wait w{line.duration("duration")};
        line.end();
        return w;
    }
    if (verb == "hotkey") {
        const std::string key = line.name("hot key");
        if (key.size() != 1 || std::string_view("SUR123456789").find(key[0]) == std::string_view::npos) {
            fail("unknown hot key \"{}\": expected S, U, R or a digit 1 to 9", key);
        }
        line.end();
        return Hotkey{key[0]};
    }
    if (verb == "menu") {
        MenuChoice m{splitPath(line.text("menu title"))};
        line.end();
        return m;
    }
    if (verb == "answer") {
        return answer(line);
    }
    if (verb == "defaults") {
        return defaults(line);
    }
    if (verb == "fault") {
        return fault(line, names);
    }
    if (verb == "expect") {
        return expect(line, names);
    }
    if (verb == "show") {
        line.end();
        return Show{};
    }
    fail("unknown command \"{}\"", verb);
}

}  // namespace

std::optional<Duration> parseDuration(std::string_view word) {
    struct Unit {
        std::string_view suffix;
        double seconds;
    };
    // "ms" before "m" and "s", so that the longest suffix wins.
    static constexpr Unit units[] = {{"ms", 0.001}, {"s", 1}, {"m", 60}, {"h", 3600}};
    for (const Unit& unit : units) {
        if (word.size() > unit.suffix.size() && word.ends_with(unit.suffix)) {
            const auto value = parseNumber(word.substr(0, word.size() - unit.suffix.size()));
            if (!value || *value < 0) {
                return std::nullopt;
            }
            const double seconds = *value * unit.seconds;
            if (seconds > 1e9) {
                return std::nullopt;
            }
            return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
        }
    }
    return std::nullopt;
}

const std::vector<std::string>& windowFaultKinds() {
    static const std::vector<std::string> kinds{"unreadable frame", "unreadable position", "unreadable size",
                                                "mistyped frame", "ignores writes"};
    return kinds;
}

const std::vector<std::string>& applicationFaultKinds() {
    static const std::vector<std::string> kinds{"window list unreadable", "refuses observer",
                                                "refuses notifications"};
    return kinds;
}

const std::vector<std::string>& desktopFaultKinds() {
    static const std::vector<std::string> kinds{"window server unreadable", "scrambled raises", "database locked"};
    return kinds;
}

std::variant<Scenario, ParseError> parse(std::string_view text) {
    Scenario scenario;
    Names names;
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto newline = text.find('\n', start);
        const std::string_view raw =
            text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        ++number;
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
