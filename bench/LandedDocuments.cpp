#include "LandedDocuments.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "LandedJsonScanner.h"
#include "Storage/ColumnReader.h"

namespace varonel::bench::landed {
namespace {

// Events of a JSON array of strings.
class WindowOrderReader {
public:
    std::vector<std::string> windowOrder;

    bool startArray() { return !std::exchange(started_, true); }
    bool endArray() { return true; }
    bool string(std::string&& text) {
        if (!started_) {
            return false;
        }
        windowOrder.push_back(std::move(text));
        return true;
    }
    bool startObject() { return false; }
    bool key(std::string&&) { return false; }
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
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return nested();
    }
    bool endArray() {
        --depth_;
        return true;
    }
    bool startObject() {
        if (depth_ == 1) {
            depth_ = 2;
            bundleID_.reset();
            slot_.reset();
            return true;
        }
        return nested();
    }
    bool key(std::string&& name) {
        if (depth_ == 2) {
            member_ = name == "bundleID" ? Member::bundleID : name == "slot" ? Member::slot : Member::other;
        }
        return true;
    }
    bool endObject() {
        if (depth_-- != 2) {
            return true;
        }
        if (!bundleID_ || !slot_) {
            return false;  // one unreadable entry makes the whole list unreadable
        }
        zOrder.push_back(ZSlot{std::move(*bundleID_), *slot_});
        return true;
    }
    bool string(std::string&& text) {
        if (depth_ <= 1) {
            return false;
        }
        if (depth_ == 2) {
            take(member_ == Member::bundleID ? std::optional<std::string>(std::move(text)) : std::nullopt,
                 std::nullopt);
        }
        return true;
    }
    bool number(std::string_view text, bool integer) {
        if (depth_ <= 1) {
            return false;
        }
        // Only an integer that fits 64 signed bits is a slot.
        std::optional<std::int64_t> slot;
        std::int64_t value = 0;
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
        if (depth_ <= 1) {
            return false;
        }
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
    void take(std::optional<std::string>&& text, std::optional<std::int64_t> slot) {
        if (member_ == Member::bundleID) {
            bundleID_ = std::move(text);
        } else if (member_ == Member::slot) {
            slot_ = slot;
        }
    }

    int depth_ = 0;
    Member member_ = Member::other;
    std::optional<std::string> bundleID_;
    std::optional<std::int64_t> slot_;
};

}  // namespace

std::optional<std::vector<std::string>> readWindowOrder(std::string_view data) {
    WindowOrderReader reader;
    if (!landed::JsonScanner<WindowOrderReader>(data, reader).scan()) {
        return std::nullopt;
    }
    return std::move(reader.windowOrder);
}

std::optional<std::vector<ZSlot>> readZOrder(std::string_view data) {
    ZOrderReader reader;
    if (!landed::JsonScanner<ZOrderReader>(data, reader).scan()) {
        return std::nullopt;
    }
    return std::move(reader.zOrder);
}

std::optional<std::string> optionalBytes(SQLite::Statement& row, const char* column) {
    // The same checks as the stores' reading, then the copy the landed reading made.
    const std::optional<std::string_view> view = ColumnReader::optionalBytes(row, column);
    return view ? std::optional<std::string>(*view) : std::nullopt;
}

std::string bytes(SQLite::Statement& row, const char* column) {
    return std::string(ColumnReader::bytes(row, column));
}

std::vector<std::string> windowOrderOrEmpty(const std::optional<std::string>& document) {
    if (!document) {
        return {};
    }
    return readWindowOrder(*document).value_or(std::vector<std::string>{});
}

}  // namespace varonel::bench::landed
