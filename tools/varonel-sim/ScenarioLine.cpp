/*
 * Cuts one scenario line into words and reads typed values from them. splitWords separates plain
 * and quoted words, records where escaped slashes sat, and returns the line without its comment. A
 * Line then walks those words from left to right, and every reader goes through take, so each
 * reader consumes exactly the words it accepts. Numbers share parseNumber and parsePair, and
 * durations go through exactDuration, which does its arithmetic in integers. Every rejection calls
 * fail, which throws a LineError.
 */
#include "ScenarioLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "ScenarioParser.h"

namespace varonel::scenario::ScenarioParser {

namespace {

// Accepts only a text that from_chars reads completely as a finite double. "12.5" and "-3" give
// numbers; "12px", "+3", "inf" and "nan" give none.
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

// Splits at the first separator only. In "1,2,3" the second half is "2,3", which then fails to
// parse, and both halves must be numbers.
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

// The longest time a scenario may name; far beyond the runner's own limit of a virtual day.
constexpr Duration longestDuration = std::chrono::seconds(1'000'000'000);

// True only for at least one ASCII digit and nothing else. An empty text is false, so
// exactDuration refuses ".5" and "5." as well as an empty word.
bool digitsOnly(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Spaces, tabs and carriage returns separate words. A bare word ends at whitespace, a double quote
// or "#", so ab"c d" gives the two words ab and c d, while a "#" inside quotes stays part of the
// text. Inside quotes, a backslash before a quote, backslash or slash yields that character alone;
// before any other character the backslash is kept.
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
                // The recorded position is the index the slash takes in the word's text, so "a\/b"
                // records 1. MenuPaths::split can then keep that slash inside a title.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\' || line[i] == '/')) {
                    if (line[i] == '/') {
                        word.literalSlashes.push_back(word.text.size());
                    }
                    word.text += line[i++];
                    continue;
                }
                word.text += d;
            }
            // Reaching the end of the line without a closing quote fails the whole line; the rest
            // is not taken as the text.
            if (!closed) {
                fail("a text has no closing double quote");
            }
        } else {
            // A quote or "#" ends a bare word without being consumed, so the outer loop starts a
            // quoted word or a comment there.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"' &&
                   line[i] != '#') {
                word.text += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    // source runs up to the first "#" outside quotes, or to the line's end. Only trailing blanks
    // are trimmed, so leading indentation stays in it.
    source = std::string(line.substr(0, end));
    while (!source.empty() && (source.back() == ' ' || source.back() == '\t' || source.back() == '\r')) {
        source.pop_back();
    }
    return words;
}

// In whole nanoseconds and without binary floating point, so that "16.9s" is exactly 16 900 ms.
std::optional<Duration> exactDuration(std::string_view number, Duration unit) {
    // Splits at the first point. A second point lands in the fraction and fails digitsOnly, and an
    // empty part on either side fails too.
    const auto point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    if (!digitsOnly(whole) || (point != std::string_view::npos && !digitsOnly(fraction))) {
        return std::nullopt;
    }
    // limit is the number of whole units that fit in longestDuration. Checking after each digit
    // stops a long digit string before the multiplication can overflow.
    const std::int64_t limit = longestDuration / unit;
    std::int64_t units = 0;
    for (const char digit : whole) {
        units = units * 10 + (digit - '0');
        if (units > limit) {
            return std::nullopt;
        }
    }
    // The fraction is digits / 10^places of a unit. Of a unit of at most an hour, a fraction of more
    // than eighteen significant places is never a whole number of nanoseconds (nor is one of more
    // than thirteen), and up to eighteen the arithmetic below stays within 64 bits.
    while (fraction.ends_with('0')) {
        fraction.remove_suffix(1);
    }
    // Trailing zeros were dropped just above, so "1.500" counts only its significant digits toward
    // the eighteen places.
    if (fraction.size() > 18) {
        return std::nullopt;
    }
    std::int64_t digits = 0;
    std::int64_t scale = 1;
    for (const char digit : fraction) {
        digits = digits * 10 + (digit - '0');
        scale *= 10;
    }
    // unit * digits / scale in whole nanoseconds, reduced first so that nothing overflows.
    const std::int64_t common = std::gcd(unit.count(), scale);
    // For "16.9" in seconds, digits is 9 and scale 10. The gcd with 1 000 000 000 ns is 10, so
    // scale/common is 1, the check passes, and 100 000 000 × 9 ns is added. For "0.0000005" in
    // milliseconds, the gcd of 1 000 000 and 10 000 000 leaves 10, and 5 % 10 is not 0, so half a
    // nanosecond is refused.
    if (digits % (scale / common) != 0) {
        return std::nullopt;
    }
    const Duration total = units * unit + Duration(unit.count() / common * (digits / (scale / common)));
    // The whole part alone stays within the limit, but the fraction can push the total past it:
    // "1000000000.5" in seconds passes the digit check and is refused here.
    if (total > longestDuration) {
        return std::nullopt;
    }
    return total;
}

// A quoted word never counts as a keyword, so "uuid" written in quotes is not taken for the
// option.
bool Line::peekIs(std::string_view keyword) const {
    const Word* word = peek();
    return word != nullptr && !word->quoted && word->text == keyword;
}

std::string Line::name(std::string_view what) {
    const Word& word = take(what);
    if (word.quoted || word.text.empty()) {
        fail("{} must be a single word, not a quoted text", what);
    }
    return word.text;
}

std::string Line::text(std::string_view what) {
    const Word& word = take(what);
    if (!word.quoted) {
        fail("{} must be a text in double quotes", what);
    }
    return word.text;
}

// The escaped-slash positions go to MenuPaths::split together with the text. When it gives none,
// the line fails with the empty-title message.
MenuPath Line::path(std::string_view what) {
    const Word& word = take(what);
    if (!word.quoted) {
        fail("{} must be a text in double quotes", what);
    }
    auto path = MenuPaths::split(word.text, word.literalSlashes);
    if (!path) {
        fail("bad menu path \"{}\": a title is empty", word.text);
    }
    return std::move(*path);
}

// The next word read by `read`, which gives none for a word it does not take.
template <typename Read>
auto Line::value(std::string_view what, Read read, std::string_view expected) {
    // The word is consumed before it is checked. A quoted word is refused without calling read, so
    // "12s" in quotes is no duration.
    const Word& word = take(what);
    const auto value = word.quoted ? std::nullopt : read(word.text);
    if (!value) {
        fail("bad {} \"{}\": expected {}", what, word.text, expected);
    }
    return *value;
}

platform::Point Line::point(std::string_view what) {
    const auto pair = value(
        what, [](std::string_view text) { return parsePair(text, ','); }, "X,Y");
    return {pair.first, pair.second};
}

// A zero or negative side, as in 0x600, is refused, so every size this reader returns has both
// sides positive.
platform::Size Line::size(std::string_view what) {
    const auto positive = [](std::string_view text) {
        const auto pair = parsePair(text, 'x');
        return pair && pair->first > 0 && pair->second > 0 ? pair : std::nullopt;
    };
    const auto pair = value(what, positive, "WxH with positive numbers");
    return {pair.first, pair.second};
}

double Line::number(std::string_view what) { return value(what, parseNumber, "a number"); }

Duration Line::duration(std::string_view what) {
    return value(what, parseDuration, "a time such as 500ms, 12s, 2m or 1h");
}

// When the line has run out, the message names the keyword in quotes, for example: missing "as".
void Line::keyword(std::string_view expected) {
    const Word& word = take(fmt::format("\"{}\"", expected));
    if (word.quoted || word.text != expected) {
        fail("expected \"{}\", found \"{}\"", expected, word.text);
    }
}

// Quotes are dropped and the words are joined with single spaces. Fault words typed with extra
// spaces therefore still match the single-spaced names in the fault table.
std::string Line::rest(std::string_view what) {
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

// Called after the last argument a command takes; the first leftover word is named in the error.
void Line::end() const {
    if (!atEnd()) {
        fail("unexpected \"{}\"", words_[next_].text);
    }
}

// Every reader takes its word here, so a missing argument always fails with what that reader was
// looking for.
const Word& Line::take(std::string_view what) {
    if (atEnd()) {
        fail("missing {}", what);
    }
    return words_[next_++];
}

}  // namespace varonel::scenario::ScenarioParser
