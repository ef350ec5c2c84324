#include "Storage/PositionsCodec.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Storage/JsonScanner.h"

namespace varonel {
namespace {

// Builds the map straight from the scanner's events, converting each number once. Both forms are
// followed at once: a member's value is an array of frames (current form) or an array of numbers
// (older form), and the document is in one form only when no member takes the other. An empty array
// fits both and is settled once the whole document has been seen.
class PositionsReader {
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

    bool startObject() {
        if (depth_ != Depth::document) {
            return false;
        }
        depth_ = Depth::members;
        return true;
    }

    bool key(std::string&& name) {
        // Written documents list their members in the map's order, so the end is the place to look.
        const std::size_t before = positions_.size();
        const auto entry = positions_.try_emplace(positions_.end(), std::move(name));
        if (positions_.size() == before) {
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

    bool endObject() {
        complete_ = true;
        depth_ = Depth::done;
        return true;
    }

    bool startArray() {
        switch (depth_) {
        case Depth::members:
            depth_ = Depth::memberValue;
            return true;
        case Depth::memberValue:
            if (!settle(Shape::frames)) {
                return false;
            }
            members_.back().frames->emplace_back().reserve(4);
            depth_ = Depth::frame;
            return true;
        default:
            return false;
        }
    }

    bool endArray() {
        depth_ = depth_ == Depth::frame ? Depth::memberValue : Depth::members;
        return true;
    }

    bool number(std::string_view text, bool integer) {
        const std::optional<float> value = toFloat(text, integer);
        return value && add(*value);
    }

    bool string(std::string&&) { return false; }
    bool boolean(bool) { return false; }
    bool null() { return false; }

private:
    enum class Depth { document, members, memberValue, frame, done };
    enum class Shape { empty, frames, numbers, replaced };

    struct Member {
        std::vector<NormalizedFrame>* frames;
        Shape shape;
    };

    bool add(float value) {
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

    // The float nearest to the number as written, for the common short numbers: when the digits
    // without the point make an integer below 2^24 and the decimal exponent is at most 10 either way,
    // both are exact floats and one multiplication or division rounds correctly. Nothing otherwise.
    static std::optional<float> shortNumber(std::string_view text) {
        const char* next = text.data();
        const char* const end = next + text.size();
        const bool negative = *next == '-';
        next += negative ? 1 : 0;
        std::uint32_t digits = 0;
        int exponent = 0;
        bool point = false;
        for (; next != end; ++next) {
            if (*next == '.') {
                point = true;
            } else if (*next >= '0' && *next <= '9') {
                digits = digits * 10 + static_cast<std::uint32_t>(*next - '0');
                exponent -= point ? 1 : 0;
                if (digits >= (1u << 24)) {
                    return std::nullopt;
                }
            } else {
                break;  // the exponent part
            }
        }
        if (next != end) {
            ++next;  // 'e' or 'E'
            const bool negativeExponent = *next == '-';
            next += *next == '-' || *next == '+' ? 1 : 0;
            if (end - next > 2) {
                return std::nullopt;
            }
            int written = 0;
            for (; next != end; ++next) {
                written = written * 10 + (*next - '0');
            }
            exponent += negativeExponent ? -written : written;
        }
        static constexpr float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
        if (exponent < -10 || exponent > 10) {
            return std::nullopt;
        }
        const float magnitude = exponent < 0 ? static_cast<float>(digits) / powers[-exponent]
                                             : static_cast<float>(digits) * powers[exponent];
        return negative ? -magnitude : magnitude;
    }

    // The float nearest to the number as written; nothing for a number beyond the finite range.
    static std::optional<float> toFloat(std::string_view text, bool integer) {
        if (const std::optional<float> single = shortNumber(text)) {
            // An integer is read as an integer first, and an integer zero has no sign.
            return integer && *single == 0 ? 0.0f : *single;
        }
        float single = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), single);
        if (error == std::errc() && end == text.data() + text.size()) {
            // An integer is read as an integer first, and an integer zero has no sign.
            return integer && single == 0 ? 0.0f : single;
        }
        // Beyond the float range: what the number is as a double decides. Rare, so the copy that
        // strtod needs does not matter.
        const double value = std::strtod(std::string(text).c_str(), nullptr);
        if (!std::isfinite(value) || std::fabs(value) >= 1) {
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
    if (JsonScanner<PositionsReader>(data, reader).scan()) {
        if (std::optional<PositionsMap> positions = reader.result()) {
            return std::move(*positions);
        }
    }
    throw CodecError(CodecError::unrecognizedFormat);
}

}  // namespace varonel
