/*
 * Turns a layout's positions, window order and stacking order into compact JSON text, and reads
 * the two lists back by scanning with JsonScanner into small event readers. The writers build the
 * text by hand: strings go through appendString, which checks UTF-8 with the shapes from Utf8 and
 * throws WriteError on bad bytes, and floats go through appendNumber. Each reader answers every
 * scanner event with whether the document is still acceptable; it answers false to refuse the
 * document, and a failed scan makes the read function return nothing.
 */
#include "Storage/StoredDocuments.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "Models/Utf8.h"
#include "Storage/JsonScanner.h"

namespace varonel {
namespace {

// Error messages name bytes in upper case; escapes are written in lower case.
constexpr char upperHex[] = "0123456789ABCDEF";
constexpr char lowerHex[] = "0123456789abcdef";

// Two upper-case hex digits for error messages; for example, 0xC3 gives "C3".
std::string hexByte(unsigned char value) { return {upperHex[value / 16], upperHex[value % 16]}; }

// Appends the text as a JSON string: quotes, backslashes and control characters escaped, everything
// else copied as it is. Text that is not UTF-8 cannot be written; the messages are the ones the
// stores have always reported.
void appendString(std::string& out, std::string_view text) {
    out += '"';
    // Index counts bytes, so error messages give byte offsets into the text.
    std::size_t index = 0;
    while (index < text.size()) {
        const auto c = static_cast<unsigned char>(text[index]);
        // A byte of 0x80 or above must lead a multi-byte sequence: its shape gives how many
        // continuation bytes follow and the range the first of them must fall in; a byte with no
        // shape cannot lead and throws.
        if (c >= 0x80) {
            const auto shape = Utf8::shapeAfter(c);
            if (!shape) {
                throw StoredDocuments::WriteError("[json.exception.type_error.316] invalid UTF-8 byte at index " +
                                                  std::to_string(index) + ": 0x" + hexByte(c));
            }
            const std::size_t continuations = shape->continuations;
            unsigned low = shape->firstLow;
            unsigned high = shape->firstHigh;
            for (std::size_t next = 1; next <= continuations; ++next) {
                // Text that ends inside a sequence is reported by its last byte; for example,
                // "a\xC3" names 0xC3.
                if (index + next == text.size()) {
                    throw StoredDocuments::WriteError(
                        "[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0x" +
                        hexByte(static_cast<unsigned char>(text.back())));
                }
                const auto following = static_cast<unsigned char>(text[index + next]);
                // A byte outside the range is reported at its own index, not at the lead byte's.
                if (following < low || following > high) {
                    throw StoredDocuments::WriteError("[json.exception.type_error.316] invalid UTF-8 byte at index " +
                                                      std::to_string(index + next) + ": 0x" + hexByte(following));
                }
                // Only the first continuation uses the lead byte's narrower range; every later one
                // uses the general continuation range.
                low = Utf8::continuationLow;
                high = Utf8::continuationHigh;
            }
            out.append(text.data() + index, continuations + 1);
            index += continuations + 1;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                const char escaped[] = {'\\', 'u', '0', '0', lowerHex[c / 16], lowerHex[c % 16]};
                out.append(escaped, sizeof escaped);
            } else {
                out += static_cast<char>(c);
            }
        }
        ++index;
    }
    out += '"';
}

void appendNumber(std::string& out, float value) {
    // NaN and the infinities have no JSON form.
    if (!std::isfinite(value)) {
        throw StoredDocuments::WriteError("a position is not a finite number");
    }
    // Only negative zero takes this path; positive zero goes through to_chars.
    if (value == 0 && std::signbit(value)) {
        // "-0" would read back as the integer 0 and lose its sign.
        out += "-0.0";
        return;
    }
    char digits[32];
    // With no precision given, to_chars writes the shortest text that reads back as the same
    // float; for example, 0.1f gives 0.1 and 1.0f gives 1.
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, result.ptr);
}

// Events of a JSON array of strings.
class WindowOrderReader {
public:
    std::vector<std::string> windowOrder;

    // The first array is the list itself; exchange returns true for any array after it, so a
    // nested array is refused.
    bool startArray() { return !std::exchange(started_, true); }
    bool endArray() { return true; }
    // A string outside the list, that is a bare top-level string, is refused.
    bool string(std::string_view text) {
        if (!started_) {
            return false;
        }
        windowOrder.emplace_back(text);
        return true;
    }
    // Any other kind of value, whether at the top or in the list, makes the document unreadable.
    bool startObject() { return false; }
    bool key(std::string_view) { return false; }
    bool endObject() { return false; }
    bool number(std::string_view, bool) { return false; }
    bool boolean(bool) { return false; }
    bool null() { return false; }

private:
    bool started_ = false;
};

// Events of a JSON array of stacking-order entries. Members other than "bundleID" and "slot" may
// hold anything and are passed over; of a repeated member the last one counts.
class ZOrderReader {
public:
    std::vector<ZSlot> zOrder;

    bool startArray() {
        // depth_ is 1 inside the list, 2 inside an entry, and higher inside a member's nested
        // value; the first array raises it from 0 to 1.
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return nested();
    }
    // Closing either the list or a nested array steps back one level.
    bool endArray() {
        --depth_;
        return true;
    }
    bool startObject() {
        // An object directly in the list starts an entry; clearing both fields stops one entry's
        // members from carrying into the next.
        if (depth_ == 1) {
            depth_ = 2;
            bundleID_.reset();
            slot_.reset();
            return true;
        }
        return nested();
    }
    bool key(std::string_view name) {
        // Keys inside nested values are passed over; only an entry's own keys choose where the
        // next value goes.
        if (depth_ == 2) {
            member_ = name == "bundleID" ? Member::bundleID : name == "slot" ? Member::slot : Member::other;
        }
        return true;
    }
    bool endObject() {
        // This compares the depth before stepping back, so only the closing of an entry, at depth
        // 2, checks and stores it.
        if (depth_-- != 2) {
            return true;
        }
        if (!bundleID_ || !slot_) {
            return false;  // one unreadable entry makes the whole list unreadable
        }
        zOrder.push_back(ZSlot{std::move(*bundleID_), *slot_});
        return true;
    }
    bool string(std::string_view text) {
        // A string that is the whole document, or that sits directly in the list, is refused.
        if (depth_ <= 1) {
            return false;
        }
        if (depth_ == 2) {
            take(text, std::nullopt);
        }
        return true;
    }
    bool number(std::string_view text, bool integer) {
        if (depth_ <= 1) {
            // As with strings, numbers must sit inside an entry.
            return false;
        }
        // Only an integer that fits 64 signed bits is a slot.
        std::optional<std::int64_t> slot;
        std::int64_t value = 0;
        // from_chars fails outside the int64 range, for example on 9223372036854775808, and a
        // fraction such as 2.5 is no integer; either leaves the slot absent, so an entry that
        // names it as "slot" is unreadable.
        if (integer && std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc()) {
            slot = value;
        } else if (!std::isfinite(std::strtod(std::string(text).c_str(), nullptr))) {
            return false;  // a number beyond the 64-bit float range makes the document unreadable
        }
        if (depth_ == 2) {
            take(std::nullopt, slot);
        }
        return true;
    }
    bool boolean(bool) { return scalar(); }
    bool null() { return scalar(); }

private:
    enum class Member { bundleID, slot, other };

    // An array or object inside an entry: its member's value is then neither a text nor a slot.
    bool nested() {
        // This refuses a top-level object and an array placed directly in the list.
        if (depth_ <= 1) {
            return false;
        }
        // Only at depth 2 does the nested value belong to a named member; for example, "slot":[1]
        // leaves the slot absent.
        if (depth_ == 2) {
            take(std::nullopt, std::nullopt);
        }
        ++depth_;
        return true;
    }
    bool scalar() {
        if (depth_ <= 1) {
            return false;
        }
        if (depth_ == 2) {
            take(std::nullopt, std::nullopt);
        }
        return true;
    }
    // The value of the member just named.
    void take(std::optional<std::string_view> text, std::optional<std::int64_t> slot) {
        // A bundleID that is not text clears any earlier one, so {"bundleID":"a","bundleID":1}
        // leaves the entry without one.
        if (member_ == Member::bundleID) {
            if (text) {
                bundleID_.emplace(*text);
            } else {
                bundleID_.reset();
            }
        } else if (member_ == Member::slot) {
            // A slot member takes whatever the value produced, which is absent for anything but an
            // int64 integer.
            slot_ = slot;
        }
    }

    int depth_ = 0;
    Member member_ = Member::other;
    std::optional<std::string> bundleID_;
    std::optional<std::int64_t> slot_;
};

}  // namespace

// Writes each application's frames as an array of number arrays; for example, bundle "a" with one
// frame {1, 2.5} gives {"a":[[1,2.5]]}.
std::string StoredDocuments::writePositions(const PositionsMap& positions) {
    std::string out = "{";
    for (const auto& [bundleID, frames] : positions) {
        // A size above 1 means an entry already follows the opening brace, so a comma is needed
        // first.
        if (out.size() > 1) {
            out += ',';
        }
        appendString(out, bundleID);
        out += ":[";
        for (std::size_t frame = 0; frame < frames.size(); ++frame) {
            out += frame == 0 ? "[" : ",[";
            for (std::size_t index = 0; index < frames[frame].size(); ++index) {
                if (index > 0) {
                    out += ',';
                }
                appendNumber(out, frames[frame][index]);
            }
            out += ']';
        }
        out += ']';
    }
    out += '}';
    return out;
}

std::string StoredDocuments::writeWindowOrder(const std::vector<std::string>& windowOrder) {
    std::string out = "[";
    for (const std::string& bundleID : windowOrder) {
        if (out.size() > 1) {
            out += ',';
        }
        appendString(out, bundleID);
    }
    out += ']';
    return out;
}

// Writes each entry with exactly the two members readZOrder requires, the slot as a decimal
// integer; for example, {"bundleID":"a","slot":2}.
std::string StoredDocuments::writeZOrder(const std::vector<ZSlot>& zOrder) {
    std::string out = "[";
    for (const ZSlot& entry : zOrder) {
        if (out.size() > 1) {
            out += ',';
        }
        out += "{\"bundleID\":";
        appendString(out, entry.bundleID);
        out += ",\"slot\":";
        char digits[24];
        const auto result = std::to_chars(std::begin(digits), std::end(digits), entry.slot);
        out.append(digits, result.ptr);
        out += '}';
    }
    out += ']';
    return out;
}

// A failed scan, whether from malformed JSON or a refused event, reads as nothing; "[]" reads as a
// present, empty list.
std::optional<std::vector<std::string>> StoredDocuments::readWindowOrder(std::string_view data) {
    WindowOrderReader reader;
    if (!JsonScanner<WindowOrderReader>(data, reader).scan()) {
        return std::nullopt;
    }
    return std::move(reader.windowOrder);
}

// For example, [{"bundleID":"a","slot":2,"x":[1]}] reads as one entry, while [{"bundleID":"a"}]
// reads as nothing.
std::optional<std::vector<ZSlot>> StoredDocuments::readZOrder(std::string_view data) {
    ZOrderReader reader;
    if (!JsonScanner<ZOrderReader>(data, reader).scan()) {
        return std::nullopt;
    }
    return std::move(reader.zOrder);
}

// NULL and an unreadable document both collapse to the empty list, so callers cannot tell them
// apart.
std::vector<std::string> StoredDocuments::windowOrderOrEmpty(std::optional<std::string_view> document) {
    if (!document) {
        return {};
    }
    return readWindowOrder(*document).value_or(std::vector<std::string>{});
}

}  // namespace varonel
