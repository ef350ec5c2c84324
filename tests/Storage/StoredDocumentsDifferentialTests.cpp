// Today's document readers and writers against the library-based ones they replaced
// (ReferenceDocuments.h): the same bytes written, the same error text, the same maps and lists read,
// float for float by bit pattern, and the same documents refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Storage/PositionsCodec.h"
#include "Storage/ReferenceDocuments.h"
#include "Storage/StoredDocuments.h"
#include "Support/SameBits.h"

namespace varonel {
namespace {

// Joins texts by appending; g++ 12 at -O3 warns falsely about `"literal" + std::string`.
template <class... Parts>
std::string concat(const Parts&... parts) {
    // The parts are appended left to right by a fold over the comma operator.
    std::string out;
    (out.append(parts), ...);
    return out;
}

// Turns a refusal into std::nullopt so that it can be compared with the reference reader's absent
// result; exceptions of any other type still propagate.
std::optional<PositionsMap> decodeNow(std::string_view data) {
    try {
        return PositionsCodec::decode(data);
    } catch (const PositionsCodec::CodecError&) {
        return std::nullopt;
    }
}

// Both absent, or equal maps with equal float bit patterns (so 0 and -0 differ).
bool sameBits(const std::optional<PositionsMap>& a, const std::optional<PositionsMap>& b) {
    // Two absent results agree, one absent and one present never agree, and two maps agree only
    // when every float has the same bits.
    return a.has_value() == b.has_value() && (!a || testing::sameBits(*a, *b));
}

// Every reader reads the document as its reference reads it. Returns whether all agreed, so that a
// loop over thousands of documents stops at the first disagreement.
bool readsAsBefore(std::string_view document) {
    // Every reader runs on every document whatever its kind, so documents meant for one reader
    // also check how the others refuse them.
    const bool positions = sameBits(decodeNow(document), reference::decodePositions(document));
    const bool windowOrder = StoredDocuments::readWindowOrder(document) == reference::readWindowOrder(document);
    const bool zOrder = StoredDocuments::readZOrder(document) == reference::readZOrder(document);
    EXPECT_TRUE(positions) << "positions: " << ::testing::PrintToString(std::string(document));
    EXPECT_TRUE(windowOrder) << "window order: " << ::testing::PrintToString(std::string(document));
    EXPECT_TRUE(zOrder) << "stacking order: " << ::testing::PrintToString(std::string(document));
    // The result lets a caller ASSERT and stop, while the EXPECTs above have already reported
    // which reader disagreed.
    return positions && windowOrder && zOrder;
}

// A write's bytes, or the text of its error.
template <class Write>
std::string outcome(Write write) {
    // The "bytes " and "error " prefixes keep written bytes from ever equalling an error's text.
    try {
        return concat("bytes ", write());
    } catch (const StoredDocuments::WriteError& error) {
        return std::string("error ") + error.what();
    }
}

bool writesAsBefore(const PositionsMap& positions, const std::vector<std::string>& windowOrder,
                    const std::vector<ZSlot>& zOrder) {
    // Outcomes are compared as strings, so the error messages must match exactly, not just the
    // fact that both writers failed.
    const bool samePositions = outcome([&] { return StoredDocuments::writePositions(positions); }) ==
                               outcome([&] { return reference::writePositions(positions); });
    const bool sameWindowOrder = outcome([&] { return StoredDocuments::writeWindowOrder(windowOrder); }) ==
                                 outcome([&] { return reference::writeWindowOrder(windowOrder); });
    const bool sameZOrder = outcome([&] { return StoredDocuments::writeZOrder(zOrder); }) ==
                            outcome([&] { return reference::writeZOrder(zOrder); });
    // On a mismatch, both sides are run again only to print them.
    EXPECT_TRUE(samePositions) << outcome([&] { return StoredDocuments::writePositions(positions); }) << "\n"
                               << outcome([&] { return reference::writePositions(positions); });
    EXPECT_TRUE(sameWindowOrder) << outcome([&] { return StoredDocuments::writeWindowOrder(windowOrder); }) << "\n"
                                 << outcome([&] { return reference::writeWindowOrder(windowOrder); });
    EXPECT_TRUE(sameZOrder) << outcome([&] { return StoredDocuments::writeZOrder(zOrder); }) << "\n"
                            << outcome([&] { return reference::writeZOrder(zOrder); });
    return samePositions && sameWindowOrder && sameZOrder;
}

TEST(StoredDocumentsDifferential, HandWrittenDocumentsReadAsBefore) {
    using namespace std::string_literals;
    // Literals with the `s` suffix keep their embedded NUL bytes, which a plain char-pointer
    // literal would cut off. The two adjacent literals near the end join into one document ending
    // in "x".
    const std::string documents[] = {
        // Both positions forms, the empty map, repeated members, spacing.
        "{}",
        "{ }",
        R"({"a":[[0.1,0.2,0.3,0.4],[1,2,3,4]],"b":[]})",
        R"({"a":[0.1,0.2,0.3,0.4],"b":[1,2,3,4]})",
        R"({"a":[],"b":[1,2]})",
        R"({"a":[[1,2,3],[1,2,3,4,5],[]]})",
        R"({"a":[1,2],"a":[[3]]})",
        R"({"a":[[3]],"a":[1,2]})",
        R"({"a":[],"a":[]})",
        R"({"a":[1],"b":[[2]],"a":[[1]]})",
        " \t\r\n{ \"with space\" : [ [ 1 , 2 ] ] , \"\" : [ [ ] ] }\n ",
        // Numbers at and beyond the edges of the 32-bit range, zeros, integers of every size.
        R"({"a":[[3.4028235e38,-3.4028235e38,1e-50,16777217,0.30000001]]})",
        R"({"a":[[3.4028235677973366e38]]})",
        R"({"a":[[3.4028235677973367e38]]})",
        R"({"a":[[3.4028236e38]]})",
        R"({"a":[[1e39]]})",
        R"({"a":[-3.5e38]})",
        R"({"a":[[1e400]]})",
        R"({"a":[[-1e400]]})",
        R"({"a":[[1e-400,-1e-400,1e-46,-1e-46,7.1e-46,1.4e-45,1e-45,1.17549435e-38]]})",
        R"({"a":[[0,-0,0.0,-0.0,0e5,-0E-5,1E+2,1e-0]]})",
        R"({"a":[[9223372036854775807,9223372036854775808,-9223372036854775808,-9223372036854775809]]})",
        R"({"a":[[18446744073709551615,18446744073709551616,340282356779733661637539395458142568448]]})",
        R"({"a":[[340282356779733661637539395458142568449,1000000000000000000000000000000000000000]]})",
        R"({"a":[[16777216.5,16777217.0000000001,0.1000000000000000055511151231257827]]})",
        // Malformed numbers and literals.
        R"({"a":[[01]]})",
        R"({"a":[[1.]]})",
        R"({"a":[[.5]]})",
        R"({"a":[[+1]]})",
        R"({"a":[[1e]]})",
        R"({"a":[[-]]})",
        R"({"a":[[1e+]]})",
        R"({"a":[[--1]]})",
        R"({"a":[[0x10]]})",
        R"({"a":[[Infinity]]})",
        R"({"a":[[NaN]]})",
        R"({"a":[[1,]]})",
        R"({"a":[[,1]]})",
        R"({"a":[[1 2]]})",
        // Not positions at all.
        "",
        " ",
        "not json",
        "[]",
        R"("text")",
        "null",
        "true",
        "1",
        R"({"a":[[1,2]],"b":[1,2]})",
        R"({"a":[[1],2]})",
        R"({"a":[[null]]})",
        R"({"a":[["0.5"]]})",
        R"({"a":[true]})",
        R"({"a":null})",
        R"({"a":{}})",
        R"({"a":[[[1]]]})",
        R"({"a":[[1,2]]})"
        "x",
        R"({"a":[[1,2]])",
        R"({"a":[[1,2]]}})",
        R"({"a" [[1]]})",
        R"({"a":[[1]],})",
        R"({,"a":[[1]]})",
        R"({a:[[1]]})",
        "{'a':[[1]]}",
        // Byte-order marks and NUL bytes.
        "\xEF\xBB\xBF{}",
        "\xEF\xBB\xBF[]",
        "\xEF\xBB{}",
        "\xEF{}",
        " \xEF\xBB\xBF{}",
        "\xEF\xBB\xBF",
        "{}\0garbage"s,
        "[]\0"s,
        "\0{}"s,
        "{\"a\":[[1]]} \0 ]"s,
        "{\"a\0\":[[1]]}"s,
        "[\"a\"\0]"s,
        // Strings: escapes, surrogates, UTF-8 of every length, what is not UTF-8.
        R"({"a\"b\\c\/d\b\f\n\r\t":[[1]]})",
        R"({"\u0041\u00e9\u20AC\ud83d\ude00":[[1]]})",
        R"({"\u0000":[[1]]})",
        R"({"\ud83d":[[1]]})",
        R"({"\ude00":[[1]]})",
        R"({"\ud83d\u0041":[[1]]})",
        R"({"\ud83dx":[[1]]})",
        R"({"\u12":[[1]]})",
        R"({"\u12G4":[[1]]})",
        R"({"\x":[[1]]})",
        R"({"\'":[[1]]})",
        "{\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\":[[1]]}",
        "{\"\xC0\x80\":[[1]]}",
        "{\"\xC2\":[[1]]}",
        "{\"\xE0\x9F\x80\":[[1]]}",
        "{\"\xED\xA0\x80\":[[1]]}",
        "{\"\xF0\x8F\xBF\xBF\":[[1]]}",
        "{\"\xF4\x90\x80\x80\":[[1]]}",
        "{\"\xF5\x80\x80\x80\":[[1]]}",
        "{\"\xFF\":[[1]]}",
        "{\"\x80\":[[1]]}",
        "{\"a\tb\":[[1]]}",
        "{\"a\nb\":[[1]]}",
        "{\"\x1F\":[[1]]}",
        R"({"abc)",
        R"({"abc\)",
        // Window orders.
        R"(["a","b"])",
        R"([])",
        R"(["a",1,"b"])",
        R"({"a":"b"})",
        R"("a")",
        R"(["a",null])",
        R"([["a"]])",
        R"(["a",])",
        R"(["a" "b"])",
        R"( [ "a" , "\u00e9" ] )",
        // Stacking orders: member order, other members of any shape, repeated members, slot ranges.
        R"([{"slot":1,"extra":true,"bundleID":"a"},{"bundleID":"b","slot":-2}])",
        R"([{"bundleID":"a","slot":1,"x":[[{"y":[1,{"z":null}]}],{}],"w":{"slot":"no"}}])",
        R"([{"bundleID":"a","slot":1,"bundleID":"b"}])",
        R"([{"bundleID":"a","slot":"1","slot":2}])",
        R"([{"bundleID":"a","slot":2,"slot":"1"}])",
        R"([{"bundleID":1,"slot":2,"bundleID":"c"}])",
        R"([{"bundleID":"a","slot":[1]}])",
        R"([{"bundleID":["a"],"slot":1}])",
        R"([{"bundleID":"a","slot":{}}])",
        R"([{"bundleID":"a","slot":null}])",
        R"([{"bundleID":"a","slot":true}])",
        R"([{"bundle\u0049D":"a","slot":1}])",
        R"([{"bundleID":"a","slot":1.5}])",
        R"([{"bundleID":"a","slot":1.0}])",
        R"([{"bundleID":"a","slot":1e2}])",
        R"([{"bundleID":"a","slot":-0}])",
        R"([{"bundleID":"a"}])",
        R"([{"slot":1}])",
        R"([{}])",
        R"([{"bundleID":"a","slot":"1"}])",
        R"([{"bundleID":7,"slot":1}])",
        R"([{"bundleID":"a","slot":9223372036854775807}])",
        R"([{"bundleID":"a","slot":9223372036854775808}])",
        R"([{"bundleID":"a","slot":-9223372036854775808}])",
        R"([{"bundleID":"a","slot":-9223372036854775809}])",
        R"([{"bundleID":"a","slot":18446744073709551616}])",
        R"([{"bundleID":"a","slot":1},"b"])",
        R"([{"bundleID":"a","slot":1},[]])",
        R"([{"bundleID":"a","slot":1},null])",
        R"([[{"bundleID":"a","slot":1}]])",
        R"({"bundleID":"a","slot":1})",
        R"([{"bundleID":"a","slot":1,"x":tru}])",
        R"([{"bundleID":"a","slot":1,"x":[}])",
        R"([{"bundleID":"a","slot":1}] x)",
        R"([{"bundleID":"a","slot":01}])",
    };
    // Failures are EXPECTs, so every document is checked and each disagreement is reported.
    for (const std::string& document : documents) {
        readsAsBefore(document);
    }
}

// The float as the positions writer writes it.
std::string writtenNumber(float value) {
    // The written text is {"":[[N]]}, so the number lies after six characters and before the last
    // three. For 0.5 the text is {"":[[0.5]]}, 12 characters, and substr(6, 3) gives "0.5".
    const std::string written = StoredDocuments::writePositions({{"", {{value}}}});
    return written.substr(6, written.size() - 9);  // inside {"":[[ and ]]}
}

// Writes the float as `format` does; `format` is a printf format for a double.
std::string formatted(const char* format, float value) {
    // With "%.40f" the largest floats need 39 integer digits, so snprintf cuts the text at 63
    // characters, leaving 23 fraction digits.
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

// Every exponent with a spread of mantissas and every sign, in the form the writer gives and in longer
// and shorter decimal forms, in documents of both positions forms. The writer's own form reads back
// to the same float; the other forms round.
TEST(StoredDocumentsDifferential, FloatsReadAsBeforeInBothForms) {
    // Stepping 65537 through 2^32 patterns gives about 65 535 values. The 64-bit counter lets the
    // loop pass 0xFFFFFFFF without wrapping.
    constexpr std::uint64_t stride = 65537;  // about 65 000 bit patterns, spread over every exponent
    std::vector<float> values;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += stride) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // NaN and infinity patterns are skipped, so every value can be written as a number.
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    // The ends of the range, where rounding meets the subnormals, infinity and zero.
    for (std::uint32_t bits = 0; bits < 256; ++bits) {
        // The bases are zero and the smallest subnormals, the 128 patterns on either side of the
        // smallest normal, the 256 patterns ending at the largest finite float, and those around
        // 1.0f. Each is also taken negated, which adds -0.
        for (const std::uint32_t base : {0u, 0x00800000u - 128, 0x7F7FFFFFu - 255, 0x3F800000u - 128}) {
            values.push_back(std::bit_cast<float>(base + bits));
            values.push_back(-std::bit_cast<float>(base + bits));
        }
    }
    // nullptr stands for the writer's own form. The others are shorter or longer decimal forms
    // that must round the same way in both readers.
    const char* const forms[] = {nullptr, "%.9g", "%.6g", "%.17g", "%.3e", "%.0f", "%.40f"};
    for (const char* form : forms) {
        // A thousand numbers per document keeps each document moderate, and ASSERT stops at the
        // first document that disagrees.
        constexpr std::size_t perDocument = 1000;
        for (std::size_t first = 0; first < values.size(); first += perDocument) {
            std::string numbers;
            for (std::size_t index = first; index < std::min(values.size(), first + perDocument); ++index) {
                if (!numbers.empty()) {
                    numbers += ',';
                }
                numbers += form ? formatted(form, values[index]) : writtenNumber(values[index]);
            }
            ASSERT_TRUE(readsAsBefore(concat("{\"a\":[[", numbers, "]]}"))) << form;
            // The same numbers in the flat form, where each number is one frame, next to an empty
            // second entry.
            ASSERT_TRUE(readsAsBefore(concat("{\"a\":[", numbers, "],\"b\":[]}"))) << form;
        }
    }
    // The writer's form reads back unchanged.
    for (const float value : values) {
        // The round trip must give the identical bit pattern, so -0 and subnormals survive.
        const auto read = decodeNow(StoredDocuments::writePositions({{"a", {{value}}}}));
        ASSERT_TRUE(read);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(read->at("a")[0][0]), std::bit_cast<std::uint32_t>(value));
    }
}

// Numbers halfway between two neighbouring floats, and the nearest doubles on either side, in 15 to
// 17 significant digits: a reading that rounds to a double first and then to a float can land on the
// wrong side of the halfway point.
TEST(StoredDocumentsDifferential, NumbersNearlyHalfwayBetweenFloatsReadAsBefore) {
    // Stepping 262147 from pattern 1 gives about 8 190 floats. Each stays below the largest finite
    // one, so `bits + 1` is finite too.
    constexpr std::uint32_t stride = 262147;  // about 8 000 positive finite floats, spread over every exponent
    std::vector<std::string> numbers;
    for (std::uint32_t bits = 1; bits < 0x7F7FFFFFu; bits += stride) {
        const double below = std::bit_cast<float>(bits);
        const double above = std::bit_cast<float>(bits + 1);
        // A float has 24 significant bits and a double 53, so the midpoint of two neighbours is
        // exact in double.
        const double halfway = below + (above - below) / 2;
        // Each midpoint is also taken with its nearest doubles just below and above it.
        for (const double value : {halfway, std::nextafter(halfway, below), std::nextafter(halfway, above)}) {
            // 17 significant digits name the double exactly, while 15 and 16 round it and may land
            // either side of the midpoint.
            for (const char* form : {"%.15g", "%.16g", "%.17g"}) {
                char text[64];
                std::snprintf(text, sizeof text, form, value);
                numbers.emplace_back(text);
            }
        }
    }
    constexpr std::size_t perDocument = 1000;
    for (std::size_t first = 0; first < numbers.size(); first += perDocument) {
        std::string document = "{\"a\":[[";
        for (std::size_t index = first; index < std::min(numbers.size(), first + perDocument); ++index) {
            // A comma goes before every number but the first.
            document += index == first ? "" : ",";
            document += numbers[index];
        }
        ASSERT_TRUE(readsAsBefore(concat(document, "]]}")));
    }
}

// Random documents built from the pieces the readers care about, then damaged: most are read by
// one reader or another, and every reader reads each as its reference does.
class DocumentGenerator {
public:
    // The fixed seed makes every run produce the same documents.
    explicit DocumentGenerator(std::uint32_t seed) : random_(seed) {}

    std::string positions() {
        std::string out = "{";
        // Zero to three members, and keys may repeat, so some documents have duplicate members.
        const int members = pick(4);
        for (int member = 0; member < members; ++member) {
            out += member ? "," : "";
            out += text() + ":[";
            // One member in four uses the flat form, where each frame is a bare number.
            const bool older = pick(4) == 0;
            const int count = pick(4);
            for (int frame = 0; frame < count; ++frame) {
                out += frame ? "," : "";
                // Nested frames hold zero to five numbers, so frames of other lengths than four
                // are common.
                out += older ? number() : concat("[", numbers(pick(6)), "]");
            }
            out += "]";
        }
        return out + "}";
    }

    std::string windowOrder() {
        std::string out = "[";
        const int count = pick(5);
        for (int index = 0; index < count; ++index) {
            out += index ? "," : "";
            // One entry in ten is not a string, which the window-order reader must deal with.
            out += pick(10) == 0 ? value(2) : text();
        }
        return out + "]";
    }

    std::string zOrder() {
        std::string out = "[";
        const int count = pick(4);
        for (int index = 0; index < count; ++index) {
            out += index ? "," : "";
            std::vector<std::string> members;
            // Each of bundleID and slot is left out one time in eight, and bundleID is a
            // non-string value one time in eight.
            if (pick(8)) {
                members.push_back(concat("\"bundleID\":", pick(8) ? text() : value(2)));
            }
            if (pick(8)) {
                members.push_back(
                    concat("\"slot\":", pick(4) ? std::to_string(static_cast<int>(pick(2000)) - 1000) : number()));
            }
            for (int extra = pick(3); extra > 0; --extra) {
                members.push_back(concat(text(), ":", value(3)));
            }
            // Shuffling puts bundleID, slot and the extra members in any order.
            std::shuffle(members.begin(), members.end(), random_);
            out += "{";
            for (std::size_t member = 0; member < members.size(); ++member) {
                out += concat(member ? "," : "", members[member]);
            }
            out += "}";
        }
        return out + "]";
    }

    // A few bytes changed, inserted or removed, mostly the ones that carry JSON's structure.
    std::string damaged(std::string document) {
        static const std::string alphabet = "{}[],:\"\\ -+.0123456789eEtrufalsn\x00\xEF\xBB\xBF\xC3\xA9\x80\x1F";
        for (int change = pick(3) + 1; change > 0; --change) {
            // Picking from size+1 positions lets an insertion append at the end. Replacing or
            // erasing at that position changes nothing.
            const auto at = static_cast<std::size_t>(pick(static_cast<int>(document.size()) + 1));
            const char c = alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
            switch (pick(3)) {
            case 0: document.insert(document.begin() + static_cast<std::ptrdiff_t>(at), c); break;
            case 1:
                if (at < document.size()) {
                    document[at] = c;
                }
                break;
            default:
                if (at < document.size()) {
                    document.erase(at, 1);
                }
            }
        }
        return document;
    }

    // Uniform over 0 to below-1; below must be positive.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

private:
    std::string numbers(int count) {
        std::string out;
        for (int index = 0; index < count; ++index) {
            out += concat(index ? "," : "", number());
        }
        return out;
    }

    std::string number() {
        static const char* const pieces[] = {"0",     "-0",     "1",     "-1",       "0.5",
                                             "1e-50", "3.5e38", "1e400", "16777217", "18446744073709551616",
                                             "-0.0",  "2.5E+3", "1e-46"};
        // One number in three comes from the fixed edge cases. The rest are random finite floats
        // in the writer's form.
        if (pick(3) == 0) {
            return pieces[pick(std::size(pieces))];
        }
        float value = std::numeric_limits<float>::infinity();
        // Random patterns with every exponent bit set are infinities or NaNs and are drawn again.
        while (!std::isfinite(value)) {
            value = std::bit_cast<float>(static_cast<std::uint32_t>(random_()));
        }
        return writtenNumber(value);
    }

    std::string text() {
        static const char* const pieces[] = {"a",        "com.example.App",  "bundleID", "slot",
                                             "\\u00e9",  "\\ud83d\\ude00",   "\\n",      "\\\"",
                                             "\xC3\xA9", "\xF0\x9F\x98\x80", "\\/",      " "};
        std::string out = "\"";
        // Zero to three pieces, so the empty key also appears. The pieces mix escapes and raw
        // multi-byte UTF-8.
        for (int piece = pick(4); piece > 0; --piece) {
            out += pieces[pick(std::size(pieces))];
        }
        return out + "\"";
    }

    std::string value(int depth) {
        // Above depth zero, arrays and objects are allowed. At depth zero only scalars are picked,
        // so nesting never exceeds the starting depth.
        switch (depth > 0 ? pick(7) : pick(5)) {
        case 0: return text();
        case 1: return number();
        case 2: return "true";
        case 3: return "null";
        case 4: return "false";
        case 5: {
            std::string out = "[";
            for (int index = pick(3); index > 0; --index) {
                // The index counts down to 1, so every element but the last is followed by a
                // comma.
                out += value(depth - 1) + (index > 1 ? "," : "");
            }
            return out + "]";
        }
        default: {
            std::string out = "{";
            for (int index = pick(3); index > 0; --index) {
                out += concat(text(), ":", value(depth - 1), index > 1 ? "," : "");
            }
            return out + "}";
        }
        }
    }

    std::mt19937 random_;
};

TEST(StoredDocumentsDifferential, GeneratedAndDamagedDocumentsReadAsBefore) {
    DocumentGenerator generate(20261214);
    // 6000 rounds of three documents, each read intact and damaged, make 36 000 documents.
    for (int round = 0; round < 6000; ++round) {
        const std::string documents[] = {generate.positions(), generate.windowOrder(), generate.zOrder()};
        for (const std::string& document : documents) {
            ASSERT_TRUE(readsAsBefore(document));
            ASSERT_TRUE(readsAsBefore(generate.damaged(document)));
        }
    }
}

TEST(StoredDocumentsDifferential, WritesTheSameBytesAndTheSameErrors) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The text with a NUL inside is built with an explicit length of 10, so the byte survives.
    std::vector<std::string> texts = {"", "a", "com.example.App", "a\"b\\c/d", "\b\f\n\r\t\x01\x1F\x7F",
                                      std::string("nul\0inside", 10), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                      // Not UTF-8, each failing at another byte or at the end.
                                      "\xC0\x80", "ab\xC2", "\xE0\x9F\x80", "x\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
                                      "\xF4\x90\x80\x80", "\xF5", "\xFF", "\x80", "\xE2\x82", "\xF0\x9F\x98",
                                      "\xE2(\xA1", "ok\xF0\x9F\x98\x80\xF0"};
    // Every byte at every place of a short text.
    for (int c = 0; c < 256; ++c) {
        texts.push_back(std::string(1, static_cast<char>(c)));
        // Each byte is also placed between "a" and two UTF-8 continuation bytes, so its effect as
        // a lead byte is tested.
        texts.push_back(concat("a", std::string(1, static_cast<char>(c)), "\x80\xBF"));
    }
    for (const std::string& text : texts) {
        // Each text serves at once as a positions key, a window-order entry and a stacking-order
        // bundleID.
        ASSERT_TRUE(writesAsBefore({{text, {{0.5f, -0.0f}}}}, {"a", text}, {{"a", 1}, {text, -7}}));
    }
    const std::vector<ZSlot> slots = {
        {"a", 0}, {"b", std::numeric_limits<std::int64_t>::max()}, {"c", std::numeric_limits<std::int64_t>::min()}};
    // The maps cover an empty frame, NaN and infinity, and a non-UTF-8 key. Where a map has two
    // faults, both writers must report the same one.
    const PositionsMap positions[] = {
        {},
        {{"a", {}}},
        {{"a", {{}}}, {"b", {{1, 2, 3, 4}, {0.1f, 1e-45f, -3.4028235e38f, 16777216}}}},
        {{"a", {{0.5f, nan}}}},
        {{"a", {{infinity}}}, {"\xFF", {{1}}}},
        {{"\xFF", {{infinity}}}},
    };
    for (const PositionsMap& map : positions) {
        ASSERT_TRUE(writesAsBefore(map, {}, slots));
    }
}

}  // namespace
}  // namespace varonel
