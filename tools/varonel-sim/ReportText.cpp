/*
 * Formats text for the simulator's reports: numbers to three places, text made displayable on a
 * terminal or inside XML, scenario-style quoting, width counting, column tables and base64. Both
 * display forms share one UTF-8 walk, `rewritten`, which decodes each character and passes it with
 * its bytes to a per-output callback; broken bytes become U+FFFD. table first runs each cell
 * through forTerminal and only then measures it with displayWidth.
 */
#include "ReportText.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "Models/Utf8.h"

namespace varonel::scenario::ReportText {

double seconds(std::chrono::nanoseconds at) { return std::chrono::duration<double>(at).count(); }

std::string number(double value) {
    // The value is rounded before the whole-number test, so 2.0004 prints "2", and 1.25 prints
    // "1.250" trimmed to "1.25". The 1e15 bound keeps the long long conversion in range.
    const double rounded = std::round(value * 1000) / 1000;
    if (rounded == std::trunc(rounded) && std::abs(rounded) < 1e15) {
        return fmt::format("{}", static_cast<long long>(rounded));
    }
    std::string text = fmt::format("{:.3f}", rounded);
    while (text.back() == '0') {
        text.pop_back();
    }
    return text;
}

namespace {

// Each character of the text in turn: a well-formed UTF-8 sequence goes to `character` with its
// code point; a byte that cannot start one, or the start of a sequence cut short up to where it
// breaks off, becomes one U+FFFD.
template <typename Character>
std::string rewritten(std::string_view text, Character character) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // An ASCII byte is its own character.
        if (lead < 0x80) {
            character(char32_t{lead}, text.substr(i, 1), out);
            ++i;
            continue;
        }
        const auto shape = Utf8::shapeAfter(lead);
        std::size_t length = 1;
        if (shape) {
            // The mask keeps the payload bits of the lead byte: 0x3F >> 1 = 0x1F for one
            // continuation, 0x0F for two and 0x07 for three.
            char32_t code = lead & (0x3Fu >> shape->continuations);
            for (std::size_t k = 0; k < shape->continuations && i + length < text.size(); ++k) {
                const auto next = static_cast<unsigned char>(text[i + length]);
                // Only the first continuation is checked against the lead's own range. A byte out
                // of range ends the sequence before it, and it is read again as a new lead on the
                // next turn.
                if (next < (k == 0 ? shape->firstLow : Utf8::continuationLow) ||
                    next > (k == 0 ? shape->firstHigh : Utf8::continuationHigh)) {
                    break;
                }
                code = (code << 6) | (next & 0x3Fu);
                ++length;
            }
            // A short sequence replaces the lead and its valid continuations with one U+FFFD.
            // "\xE2\x82A" becomes U+FFFD then "A".
            if (length == shape->continuations + 1) {
                character(code, text.substr(i, length), out);
                i += length;
                continue;
            }
        }
        // A lead with no shape consumes just its one byte.
        out += "\uFFFD";
        i += length;
    }
    return out;
}

// How a control character shows; none for any other character.
std::optional<std::string> visibleControl(char32_t c) {
    if (c < 0x20 || c == 0x7F) {
        return fmt::format("\\x{:02x}", static_cast<unsigned>(c));
    }
    if (c >= 0x80 && c <= 0x9F) {
        return fmt::format("\\u{:04x}", static_cast<unsigned>(c));
    }
    return std::nullopt;
}

}  // namespace

std::string forTerminal(std::string_view text) {
    return rewritten(text, [](char32_t c, std::string_view bytes, std::string& out) {
        // The line feed is kept so multi-line messages still break; tab and carriage return are
        // shown escaped.
        const auto visible = c == '\n' ? std::nullopt : visibleControl(c);
        out += visible ? std::string_view(*visible) : bytes;
    });
}

std::string escapeXML(std::string_view text) {
    return rewritten(text, [](char32_t c, std::string_view bytes, std::string& out) {
        // Markup characters are handled first. Tab, line feed and carriage return become numeric
        // references such as "&#10;", so an attribute value keeps them as written.
        switch (c) {
        case '&': out += "&amp;"; return;
        case '<': out += "&lt;"; return;
        case '>': out += "&gt;"; return;
        case '"': out += "&quot;"; return;
        case '\t':
        case '\n':
        case '\r': out += fmt::format("&#{};", static_cast<unsigned>(c)); return;
        case 0xFFFE:
        case 0xFFFF: out += fmt::format("\\u{:04x}", static_cast<unsigned>(c)); return;
        default: break;
        }
        // Any other control character, including ones XML 1.0 does not allow, is written as
        // visible escape text.
        const auto visible = visibleControl(c);
        out += visible ? std::string_view(*visible) : bytes;
    });
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        // Only the quote and the backslash need escaping, so a"b becomes "a\"b".
        if (c == '"' || c == '\\') {
            result += '\\';
        }
        result += c;
    }
    return result + '"';
}

std::size_t displayWidth(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

namespace {

std::string padded(std::string_view text, std::size_t width) {
    std::string result(text);
    // A cell already wider than the width gets no padding rather than an underflowing count.
    result.append(width > displayWidth(text) ? width - displayWidth(text) : 0, ' ');
    return result;
}

}  // namespace

std::vector<std::string> table(const std::vector<std::vector<std::string>>& cells) {
    // Measured as shown, so that a name with escaped characters lines up with the others.
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : cells) {
        rows.emplace_back();
        for (const std::string& cell : row) {
            rows.back().push_back(forTerminal(cell));
        }
    }
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length, so widths grows to the longest row seen.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], displayWidth(row[i]));
        }
    }
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line = "  ";
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The last cell is not padded. Other cells pad to the widest plus two, so "abc" in a
            // column 5 wide takes 7 characters.
            line += i + 1 == row.size() ? row[i] : padded(row[i], widths[i] + 2);
        }
        // Trailing spaces from empty last cells are trimmed.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string base64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each group of up to three bytes gives four characters, so 4 bytes give (4 + 2) / 3 x 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // Up to three bytes fill 24 bits, the first byte highest, and the 24 bits are then read as
        // four 6-bit indexes.
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (left > 1) {
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        // A short last group is padded with "=": "M" (0x4D) gives indexes 19 and 16, so the result
        // is "TQ==".
        out += left > 1 ? alphabet[(group >> 6) & 63] : '=';
        out += left > 2 ? alphabet[group & 63] : '=';
    }
    return out;
}

}  // namespace varonel::scenario::ReportText
