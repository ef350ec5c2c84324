#include "Storage/PositionsCodec.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace varonel {
namespace {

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
        case Depth::members:
            depth_ = Depth::memberValue;
            return true;
        case Depth::memberValue:
            if (!settle(Shape::frames)) {
                return false;
            }
            members_.back().frames->emplace_back();
            depth_ = Depth::frame;
            return true;
        default:
            return false;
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

}  // namespace

PositionsCodec::CodecError::CodecError(Kind kind)
    : StoreFailure("positions data is in no recognised format"), kind_(kind) {}

PositionsMap PositionsCodec::decode(std::string_view data) {
    PositionsReader reader;
    if (Json::sax_parse(data.begin(), data.end(), &reader)) {
        if (std::optional<PositionsMap> positions = reader.result()) {
            return std::move(*positions);
        }
    }
    throw CodecError(CodecError::unrecognizedFormat);
}

}  // namespace varonel
