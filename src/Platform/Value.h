#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Geometry.h"

namespace varonel::platform {

// A process identifier, as the platform hands it out.
using Pid = std::int32_t;

// An accessibility element (an application or one of its windows). Elements are handles: two
// elements are the same element when their handles are equal. The null element names nothing.
struct Element {
    std::uint64_t handle = 0;

    explicit operator bool() const { return handle != 0; }
    friend bool operator==(const Element&, const Element&) = default;
    friend auto operator<=>(const Element&, const Element&) = default;
};

// What the platform hands back where it gives an untyped object: an attribute value, a
// window-server entry, a user-defaults value, a device-description entry. Values are immutable
// and cheap to copy. Point, size and rect are the accessibility value kinds.
class Value {
public:
    using List = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;

    enum class Kind { null, boolean, integer, real, text, point, size, rect, element, list, dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : storage_(value) {}
    Value(int value) : storage_(static_cast<std::int64_t>(value)) {}
    Value(std::int64_t value) : storage_(value) {}
    Value(double value) : storage_(value) {}
    Value(const char* value) : storage_(std::string(value)) {}
    Value(std::string value) : storage_(std::move(value)) {}
    Value(Point value) : storage_(value) {}
    Value(Size value) : storage_(value) {}
    Value(Rect value) : storage_(value) {}
    Value(Element value) : storage_(value) {}
    Value(List value) : storage_(std::make_shared<const List>(std::move(value))) {}
    Value(Dictionary value) : storage_(std::make_shared<const Dictionary>(std::move(value))) {}

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }

    std::optional<bool> asBool() const;
    // Only an integer reads as an integer; a real does not.
    std::optional<std::int64_t> asInteger() const;
    // An integer or a real.
    std::optional<double> asNumber() const;
    const std::string* asText() const;
    std::optional<Point> asPoint() const;
    std::optional<Size> asSize() const;
    std::optional<Rect> asRect() const;
    std::optional<Element> asElement() const;
    const List* asList() const;
    const Dictionary* asDictionary() const;

    // A member of a dictionary value; null when this is no dictionary or the key is absent.
    const Value* member(const std::string& key) const;

    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Point, Size, Rect, Element,
                 std::shared_ptr<const List>, std::shared_ptr<const Dictionary>>
        storage_;
};

}  // namespace varonel::platform
