#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Models/Utf8.h"

// The JSON scanner as the refresh before it shared its list read with: kept unchanged for the copying
// refresh (CopyingMenuRefresh.cpp) alone, so that the reference goes on doing the work it did while
// the stores' own scanner gets faster. Its handler's operations are the ones that scanner had:
//   bool startObject();  bool key(std::string&& name);  bool endObject();
//   bool startArray();   bool endArray();
//   bool number(std::string_view text, bool integer);   // integer: no fraction and no exponent
//   bool string(std::string&& text);  bool boolean(bool value);  bool null();
namespace varonel::bench::landed {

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

    void skipWhitespace() {
        while (next_ != end_ && (*next_ == ' ' || *next_ == '\n' || *next_ == '\r' || *next_ == '\t')) {
            ++next_;
        }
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
                std::string text;
                if (!stringBody(text) || !handler_.string(std::move(text))) {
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
        std::string name;
        if (!stringBody(name) || !handler_.key(std::move(name))) {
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
        while (next_ != end_ && *next_ >= '0' && *next_ <= '9') {
            ++next_;
        }
        return next_ != start;
    }

    // The text of a string starting at its opening quote, unescaped, checked to be UTF-8.
    bool stringBody(std::string& out) {
        ++next_;
        for (;;) {
            const char* const run = next_;
            while (next_ != end_ && byte(*next_) >= 0x20 && byte(*next_) < 0x80 && *next_ != '"' && *next_ != '\\') {
                ++next_;
            }
            out.append(run, next_);
            if (next_ == end_) {
                return false;
            }
            const unsigned c = byte(*next_);
            if (c == '"') {
                ++next_;
                return true;
            }
            if (c == '\\') {
                ++next_;
                if (!escape(out)) {
                    return false;
                }
            } else if (c < 0x20) {
                return false;  // control characters must be escaped
            } else if (!multiByte(out)) {
                return false;
            }
        }
    }

    // One UTF-8 sequence of two to four bytes, with no overlong form, surrogate or value beyond
    // U+10FFFF.
    bool multiByte(std::string& out) {
        const auto shape = Utf8::shapeAfter(byte(*next_));
        if (!shape) {
            return false;
        }
        unsigned low = shape->firstLow;
        unsigned high = shape->firstHigh;
        const char* const start = next_++;
        for (std::size_t index = 0; index < shape->continuations; ++index, ++next_) {
            if (next_ == end_ || byte(*next_) < low || byte(*next_) > high) {
                return false;
            }
            low = Utf8::continuationLow;
            high = Utf8::continuationHigh;
        }
        out.append(start, next_);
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
};

}  // namespace varonel::bench::landed
