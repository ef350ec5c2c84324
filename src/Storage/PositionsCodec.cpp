#include "Storage/PositionsCodec.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Storage/JsonFloat.h"
#include "Storage/JsonScanner.h"

namespace varonel {
namespace {

// Builds the map straight from the scanner's events, converting each number once. Both forms are
// followed at once: a member's value is an array of frames (current form) or an array of numbers
// (older form), and the document is in one form only when no member takes the other. An empty array
// fits both and is settled once the whole document has been seen.
//
// A member's numbers are gathered in buffers that serve the whole document; once its array is read,
// the member gets its list of frames in one allocation and each frame its numbers in one more, each
// at its final size.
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

    bool key(std::string_view name) {
        // Written documents list their members in the map's order, so the end is the place to look.
        const std::size_t before = positions_.size();
        const auto entry = positions_.try_emplace(positions_.end(), std::string(name));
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
            numbers_.clear();
            frameEnds_.clear();
            depth_ = Depth::memberValue;
            return true;
        case Depth::memberValue: depth_ = Depth::frame; return settle(Shape::frames);
        default: return false;
        }
    }

    bool endArray() {
        if (depth_ == Depth::frame) {
            frameEnds_.push_back(numbers_.size());
            depth_ = Depth::memberValue;
            return true;
        }
        takeFrames();
        depth_ = Depth::members;
        return true;
    }

    bool number(std::string_view text, bool integer) {
        if (depth_ != Depth::frame && (depth_ != Depth::memberValue || !settle(Shape::numbers))) {
            return false;
        }
        const std::optional<float> value = JsonFloat::read(text, integer);
        if (!value) {
            return false;
        }
        numbers_.push_back(*value);
        return true;
    }

    bool string(std::string_view) { return false; }
    bool boolean(bool) { return false; }
    bool null() { return false; }

private:
    enum class Depth { document, members, memberValue, frame, done };
    enum class Shape { empty, frames, numbers, replaced };

    struct Member {
        std::vector<NormalizedFrame>* frames;
        Shape shape;
    };

    // Fixes the shape of the member being read; a member cannot hold frames and numbers side by side.
    bool settle(Shape shape) {
        Member& member = members_.back();
        if (member.shape != Shape::empty && member.shape != shape) {
            return false;
        }
        member.shape = shape;
        return true;
    }

    // Hands the member whose array just ended its frames: the arrays it held, or in the older form
    // its numbers as its one frame.
    void takeFrames() {
        const Member& member = members_.back();
        std::vector<NormalizedFrame>& frames = *member.frames;
        if (member.shape == Shape::numbers) {
            frames.emplace_back(numbers_.begin(), numbers_.end());
            return;
        }
        frames.reserve(frameEnds_.size());
        std::size_t start = 0;
        for (const std::size_t end : frameEnds_) {
            frames.emplace_back(numbers_.begin() + static_cast<std::ptrdiff_t>(start),
                                numbers_.begin() + static_cast<std::ptrdiff_t>(end));
            start = end;
        }
    }

    PositionsMap positions_;
    std::vector<Member> members_;
    // The numbers of the member being read, and where each of its frames ends among them.
    std::vector<float> numbers_;
    std::vector<std::size_t> frameEnds_;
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
