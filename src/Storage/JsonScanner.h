#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Models/Utf8.h"

namespace varonel {

// Reads one JSON document from bytes and reports it to a handler as events, without building a
// tree and without converting numbers: a number is handed over as its text, so the reader that
// needs it converts it once, to the type it needs. It accepts exactly what the JSON library the
// stores were first written with accepts: a leading byte-order mark, strict UTF-8 inside strings,
// escapes with paired surrogates, the strict number grammar, and nothing but whitespace after the
// value up to the end or a NUL byte.
//
// The handler has these operations; each returns false to stop reading, which fails the document:
//   bool startObject();  bool key(std::string_view name);  bool endObject();
//   bool startArray();   bool endArray();
//   bool number(std::string_view text, bool integer);   // integer: no fraction and no exponent
//   bool string(std::string_view text);  bool boolean(bool value);  bool null();
// Names and strings are handed over unescaped and valid for the call only: a view of the input, or
// of the scanner's own buffer when the text has escapes, so that most texts are never copied.
template <class Handler>
class JsonScanner {
public:
    JsonScanner(std::string_view data, Handler& handler)
        : next_(data.data()), end_(data.data() + data.size()), handler_(handler) {}

    // True when the whole input is one well-formed document and the handler took every event.
    bool scan() {
        if (next_ != end_ && byte(*next_) == 0xEF) {
            if (end_ - next_ < 3 || byte(next_[1]) != 0xBB || byte(next_[2]) != 0xBF) {
                return false;
            }
            next_ += 3;
        }
        if (!value()) {
            return false;
        }
        skipWhitespace();
        // That library takes a NUL byte for the end of the input.
        return next_ == end_ || *next_ == '\0';
    }

private:
    static unsigned byte(char c) { return static_cast<unsigned char>(c); }

    // The bytes a string holds as they are: printable ASCII but the quote and the backslash. One
    // lookup a byte, in the loop that most of a document's bytes pass through.
    static constexpr std::array<bool, 256> plainText = [] {
        std::array<bool, 256> plain{};
        for (unsigned c = 0x20; c < 0x80; ++c) {
            plain[c] = c != '"' && c != '\\';
        }
        return plain;
    }();

    // The first byte from `from` on that is not `wanted`. Scanned through a local pointer: bytes read
    // through a char pointer might alias the cursor, which would otherwise be stored at every byte.
    template <class Wanted>
    const char* skipWhile(const char* from, Wanted wanted) const {
        while (from != end_ && wanted(*from)) {
            ++from;
        }
        return from;
    }

    void skipWhitespace() {
        next_ = skipWhile(next_, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    }

    // Nesting is followed with an explicit stack of "inside an object" flags rather than recursion,
    // so that a deeply nested document cannot exhaust the call stack.
    bool value() {
        std::vector<bool> open;  // true: object, false: array
        for (;;) {
            skipWhitespace();
            if (next_ == end_) {
                return false;
            }
            bool scalar = true;
            switch (*next_) {
            case '{':
                ++next_;
                if (!handler_.startObject()) {
                    return false;
                }
                skipWhitespace();
                if (next_ != end_ && *next_ == '}') {
                    ++next_;
                    if (!handler_.endObject()) {
                        return false;
                    }
                    break;
                }
                open.push_back(true);
                if (!memberName()) {
                    return false;
                }
                scalar = false;
                break;
            case '[':
                ++next_;
                if (!handler_.startArray()) {
                    return false;
                }
                skipWhitespace();
                if (next_ != end_ && *next_ == ']') {
                    ++next_;
                    if (!handler_.endArray()) {
                        return false;
                    }
                    break;
                }
                open.push_back(false);
                scalar = false;
                break;
            case '"': {
                std::string_view text;
                if (!stringText(text) || !handler_.string(text)) {
                    return false;
                }
                break;
            }
            case 't':
                if (!literal("true") || !handler_.boolean(true)) {
                    return false;
                }
                break;
            case 'f':
                if (!literal("false") || !handler_.boolean(false)) {
                    return false;
                }
                break;
            case 'n':
                if (!literal("null") || !handler_.null()) {
                    return false;
                }
                break;
            default:
                if (!number()) {
                    return false;
                }
                break;
            }
            if (!scalar) {
                continue;  // the first element or member value comes next
            }
            // A value is complete: close what it completes, then expect the next element.
            for (;;) {
                if (open.empty()) {
                    return true;
                }
                skipWhitespace();
                if (next_ == end_) {
                    return false;
                }
                const char c = *next_++;
                if (c == ',') {
                    if (open.back() && !memberName()) {
                        return false;
                    }
                    break;
                }
                if (c != (open.back() ? '}' : ']')) {
                    return false;
                }
                const bool object = open.back();
                open.pop_back();
                if (!(object ? handler_.endObject() : handler_.endArray())) {
                    return false;
                }
            }
        }
    }

    // A member's name and its colon.
    bool memberName() {
        skipWhitespace();
        if (next_ == end_ || *next_ != '"') {
            return false;
        }
        std::string_view name;
        if (!stringText(name) || !handler_.key(name)) {
            return false;
        }
        skipWhitespace();
        if (next_ == end_ || *next_ != ':') {
            return false;
        }
        ++next_;
        return true;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - next_) < word.size() || std::string_view(next_, word.size()) != word) {
            return false;
        }
        next_ += word.size();
        return true;
    }

    bool number() {
        const char* const start = next_;
        bool integer = true;
        if (next_ != end_ && *next_ == '-') {
            ++next_;
        }
        if (next_ == end_) {
            return false;
        }
        if (*next_ == '0') {
            ++next_;
        } else if (*next_ >= '1' && *next_ <= '9') {
            skipDigits();
        } else {
            return false;
        }
        if (next_ != end_ && *next_ == '.') {
            integer = false;
            ++next_;
            if (!skipDigits()) {
                return false;
            }
        }
        if (next_ != end_ && (*next_ == 'e' || *next_ == 'E')) {
            integer = false;
            ++next_;
            if (next_ != end_ && (*next_ == '+' || *next_ == '-')) {
                ++next_;
            }
            if (!skipDigits()) {
                return false;
            }
        }
        return handler_.number(std::string_view(start, static_cast<std::size_t>(next_ - start)), integer);
    }

    // At least one digit.
    bool skipDigits() {
        const char* const start = next_;
        next_ = skipWhile(next_, [](char c) { return c >= '0' && c <= '9'; });
        return next_ != start;
    }

    // The text of a string starting at its opening quote, unescaped, checked to be UTF-8: a view of
    // the input when the string has no escape, else of the unescaped copy in `unescaped_`.
    bool stringText(std::string_view& text) {
        const char* run = ++next_;
        if (!skipText()) {
            return false;
        }
        if (*next_ == '"') {
            text = std::string_view(run, static_cast<std::size_t>(next_++ - run));
            return true;
        }
        unescaped_.clear();
        for (;;) {
            unescaped_.append(run, next_);
            if (*next_ == '"') {
                ++next_;
                text = unescaped_;
                return true;
            }
            ++next_;  // the backslash
            if (!escape(unescaped_)) {
                return false;
            }
            run = next_;
            if (!skipText()) {
                return false;
            }
        }
    }

    // Passes over text up to the next quote or backslash; false at the end of the input, at a
    // control character (those must be escaped) or at bytes that are not UTF-8.
    bool skipText() {
        for (;;) {
            next_ = skipWhile(next_, [](char c) { return plainText[byte(c)]; });
            if (next_ == end_) {
                return false;
            }
            const unsigned c = byte(*next_);
            if (c == '"' || c == '\\') {
                return true;
            }
            if (c < 0x20 || !skipMultiByte()) {
                return false;
            }
        }
    }

    // One UTF-8 sequence of two to four bytes, with no overlong form, surrogate or value beyond
    // U+10FFFF.
    bool skipMultiByte() {
        const auto shape = Utf8::shapeAfter(byte(*next_));
        if (!shape) {
            return false;
        }
        unsigned low = shape->firstLow;
        unsigned high = shape->firstHigh;
        ++next_;
        for (std::size_t index = 0; index < shape->continuations; ++index, ++next_) {
            if (next_ == end_ || byte(*next_) < low || byte(*next_) > high) {
                return false;
            }
            low = Utf8::continuationLow;
            high = Utf8::continuationHigh;
        }
        return true;
    }

    bool escape(std::string& out) {
        if (next_ == end_) {
            return false;
        }
        switch (*next_++) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        long codepoint = hexQuad();
        if (codepoint >= 0xDC00 && codepoint <= 0xDFFF) {
            return false;  // a low surrogate must follow a high one
        }
        if (codepoint >= 0xD800 && codepoint <= 0xDBFF) {
            if (end_ - next_ < 2 || next_[0] != '\\' || next_[1] != 'u') {
                return false;
            }
            next_ += 2;
            const long low = hexQuad();
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (low - 0xDC00);
        }
        if (codepoint < 0) {
            return false;
        }
        appendUtf8(out, static_cast<std::uint32_t>(codepoint));
        return true;
    }

    // Four hexadecimal digits; -1 when they are not there.
    long hexQuad() {
        if (end_ - next_ < 4) {
            return -1;
        }
        long value = 0;
        for (int index = 0; index < 4; ++index) {
            const char c = *next_++;
            int digit = 0;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return -1;
            }
            value = value * 16 + digit;
        }
        return value;
    }

    static void appendUtf8(std::string& out, std::uint32_t codepoint) {
        if (codepoint < 0x80) {
            out += static_cast<char>(codepoint);
        } else if (codepoint < 0x800) {
            out += static_cast<char>(0xC0 | (codepoint >> 6));
            out += static_cast<char>(0x80 | (codepoint & 0x3F));
        } else if (codepoint < 0x10000) {
            out += static_cast<char>(0xE0 | (codepoint >> 12));
            out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codepoint & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (codepoint >> 18));
            out += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codepoint & 0x3F));
        }
    }

    const char* next_;
    const char* const end_;
    Handler& handler_;
    std::string unescaped_;
};

}  // namespace varonel
