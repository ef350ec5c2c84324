#pragma once

// The stored-document readers and writers as they were when they went through the JSON library's
// parser and document tree. The differential tests hold today's readers and writers to them, byte
// for byte and bit for bit; nothing else uses this copy.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Models/Layout.h"
#include "Storage/StoredDocuments.h"

namespace varonel::reference {

using Json = nlohmann::json;

// Builds the map straight from the parser's events, without a document tree in between. Both forms
// are followed at once: a member's value is an array of frames (current form) or an array of numbers
// (older form), and the document is in one form only when no member takes the other. An empty array
// fits both and is settled once the whole document has been seen.
class PositionsReader final : public nlohmann::json_sax<Json> {
public:
    // The map when the whole document was read in one of the two forms.
    std::optional<PositionsMap> result() {
        bool sawFrames = false;
        bool sawNumbers = false;
        for (const Member& member : members_) {
            sawFrames = sawFrames || member.shape == Shape::frames;
            sawNumbers = sawNumbers || member.shape == Shape::numbers;
        }
        if (!complete_ || (sawFrames && sawNumbers)) {
            return std::nullopt;
        }
        if (sawNumbers) {
            // Older form: an empty array is a frame with no numbers.
            for (const Member& member : members_) {
                if (member.shape == Shape::empty) {
                    member.frames->emplace_back();
                }
            }
        }
        return std::move(positions_);
    }

    bool start_object(std::size_t) override {
        if (depth_ != Depth::document) {
            return false;
        }
        depth_ = Depth::members;
        return true;
    }

    bool key(string_t& name) override {
        auto [entry, inserted] = positions_.try_emplace(std::move(name));
        if (!inserted) {
            // A repeated member replaces the earlier one.
            entry->second.clear();
            for (Member& member : members_) {
                if (member.frames == &entry->second) {
                    member.shape = Shape::replaced;
                }
            }
        }
        members_.push_back(Member{&entry->second, Shape::empty});
        return true;
    }

    bool end_object() override {
        complete_ = true;
        depth_ = Depth::done;
        return true;
    }

    bool start_array(std::size_t) override {
        switch (depth_) {
        case Depth::members: depth_ = Depth::memberValue; return true;
        case Depth::memberValue:
            if (!settle(Shape::frames)) {
                return false;
            }
            members_.back().frames->emplace_back();
            depth_ = Depth::frame;
            return true;
        default: return false;
        }
    }

    bool end_array() override {
        depth_ = depth_ == Depth::frame ? Depth::memberValue : Depth::members;
        return true;
    }

    bool number_integer(number_integer_t value) override { return number(static_cast<float>(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(static_cast<float>(value)); }

    bool number_float(number_float_t value, const string_t& text) override {
        const std::optional<float> single = toFloat(value, text);
        return single && number(*single);
    }

    bool null() override { return false; }
    bool boolean(bool) override { return false; }
    bool string(string_t&) override { return false; }
    bool binary(binary_t&) override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Depth { document, members, memberValue, frame, done };
    enum class Shape { empty, frames, numbers, replaced };

    struct Member {
        std::vector<NormalizedFrame>* frames;
        Shape shape;
    };

    bool number(float value) {
        if (depth_ == Depth::frame) {
            members_.back().frames->back().push_back(value);
            return true;
        }
        if (depth_ != Depth::memberValue || !settle(Shape::numbers)) {
            return false;
        }
        auto& frames = *members_.back().frames;
        if (frames.empty()) {
            frames.emplace_back();
        }
        frames.back().push_back(value);
        return true;
    }

    // Fixes the shape of the member being read; a member cannot hold frames and numbers side by side.
    bool settle(Shape shape) {
        Member& member = members_.back();
        if (member.shape != Shape::empty && member.shape != shape) {
            return false;
        }
        member.shape = shape;
        return true;
    }

    // The float nearest to the number as written; nothing for a number beyond the finite range.
    static std::optional<float> toFloat(double value, const std::string& text) {
        float single = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), single);
        if (error == std::errc() && end == text.data() + text.size()) {
            return single;
        }
        if (std::fabs(value) >= 1) {
            return std::nullopt;  // rounds to infinity
        }
        // Too small even for a subnormal float: narrowing gives the nearest value, a zero.
        return static_cast<float>(value);
    }

    PositionsMap positions_;
    std::vector<Member> members_;
    Depth depth_ = Depth::document;
    bool complete_ = false;
};

// Nothing when the data is in neither positions form.
inline std::optional<PositionsMap> decodePositions(std::string_view data) {
    PositionsReader reader;
    if (Json::sax_parse(data.begin(), data.end(), &reader)) {
        return reader.result();
    }
    return std::nullopt;
}

inline std::string dump(const Json& value) {
    try {
        return value.dump();
    } catch (const Json::exception& error) {
        throw StoredDocuments::WriteError(error.what());
    }
}

inline void appendNumber(std::string& out, float value) {
    if (!std::isfinite(value)) {
        throw StoredDocuments::WriteError("a position is not a finite number");
    }
    if (value == 0 && std::signbit(value)) {
        // "-0" would read back as the integer 0 and lose its sign.
        out += "-0.0";
        return;
    }
    char digits[32];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, result.ptr);
}

inline Json parse(std::string_view data) {
    return Json::parse(data.begin(), data.end(), nullptr, /*allow_exceptions=*/false);
}

inline std::optional<ZSlot> readSlot(const Json& entry) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    const auto bundleID = entry.find("bundleID");
    const auto slot = entry.find("slot");
    if (bundleID == entry.end() || slot == entry.end() || !bundleID->is_string() || !slot->is_number_integer()) {
        return std::nullopt;
    }
    if (slot->is_number_unsigned() &&
        slot->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return ZSlot{bundleID->get<std::string>(), slot->get<std::int64_t>()};
}

inline std::string writePositions(const PositionsMap& positions) {
    // Written by hand so each number takes its shortest exact form; the JSON library still escapes
    // the names.
    std::string out = "{";
    for (const auto& [bundleID, frames] : positions) {
        if (out.size() > 1) {
            out += ',';
        }
        out += dump(Json(bundleID));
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

inline std::string writeWindowOrder(const std::vector<std::string>& windowOrder) { return dump(Json(windowOrder)); }

inline std::string writeZOrder(const std::vector<ZSlot>& zOrder) {
    Json entries = Json::array();
    for (const ZSlot& entry : zOrder) {
        entries.push_back(Json{{"bundleID", entry.bundleID}, {"slot", entry.slot}});
    }
    return dump(entries);
}

inline std::optional<std::vector<std::string>> readWindowOrder(std::string_view data) {
    const Json document = parse(data);
    if (!document.is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> windowOrder;
    windowOrder.reserve(document.size());
    for (const Json& entry : document) {
        if (!entry.is_string()) {
            return std::nullopt;
        }
        windowOrder.push_back(entry.get<std::string>());
    }
    return windowOrder;
}

inline std::optional<std::vector<ZSlot>> readZOrder(std::string_view data) {
    const Json document = parse(data);
    if (!document.is_array()) {
        return std::nullopt;
    }
    std::vector<ZSlot> zOrder;
    zOrder.reserve(document.size());
    for (const Json& entry : document) {
        std::optional<ZSlot> slot = readSlot(entry);
        if (!slot) {
            return std::nullopt;
        }
        zOrder.push_back(std::move(*slot));
    }
    return zOrder;
}

}  // namespace varonel::reference
