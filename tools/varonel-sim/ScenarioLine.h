#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Scenario.h"

// The parser's reading of one line: its words and the values they stand for. Each mistake is
// thrown as a LineError, to which the parser adds the line's number.
namespace varonel::scenario::ScenarioParser {

struct Word {
    std::string text;
    bool quoted = false;
    // Where a text holds a "/" written "\/": part of a menu title, not between two titles.
    std::vector<std::size_t> literalSlashes;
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
// escapes a quote, a backslash or a slash), and "#" outside quotes starts a comment. `source` is
// the line without its comment.
std::vector<Word> splitWords(std::string_view line, std::string& source);

// Digits with an optional decimal fraction ("16.9") counted in `unit`, read exactly; none for any
// other form, for a fraction that is no whole number of nanoseconds and for more than the longest
// time a scenario may name.
std::optional<Duration> exactDuration(std::string_view number, Duration unit);

// The words of one line, read from left to right.
class Line {
public:
    explicit Line(std::vector<Word> words) : words_(std::move(words)) {}

    bool atEnd() const { return next_ >= words_.size(); }
    const Word* peek() const { return atEnd() ? nullptr : &words_[next_]; }
    bool peekIs(std::string_view keyword) const;
    bool peekQuoted() const { return peek() != nullptr && peek()->quoted; }

    std::string name(std::string_view what);
    std::string text(std::string_view what);
    MenuPath path(std::string_view what);
    platform::Point point(std::string_view what);
    platform::Size size(std::string_view what);
    double number(std::string_view what);
    Duration duration(std::string_view what);
    void keyword(std::string_view expected);
    // The rest of the line as words joined by one space.
    std::string rest(std::string_view what);
    void end() const;

private:
    const Word& take(std::string_view what);
    template <typename Read>
    auto value(std::string_view what, Read read, std::string_view expected);

    std::vector<Word> words_;
    std::size_t next_ = 0;
};

}  // namespace varonel::scenario::ScenarioParser
