/*
 * Typed reads of a value's variant, each giving a result only when the stored alternative matches,
 * with `asNumber` also widening integers. Lists and dictionaries sit behind shared pointers, so
 * `asList`, `asDictionary` and `member` return pointers into storage shared by every copy of the
 * value. Equality compares those by content rather than by pointer.
 */
#include "Platform/Value.h"

namespace varonel::platform {

// Depends on `Kind` listing its enumerators in the same order as the variant's alternatives, with
// index 0 (the monostate) as null.
Value::Kind Value::kind() const { return static_cast<Kind>(storage_.index()); }

std::optional<bool> Value::asBool() const {
    if (const auto* value = std::get_if<bool>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInteger() const {
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

// An integer 3 reads as 3.0; integers beyond 2^53 in magnitude can lose precision in the
// conversion.
std::optional<double> Value::asNumber() const {
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) {
        return static_cast<double>(*value);
    }
    if (const auto* value = std::get_if<double>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

const std::string* Value::asText() const { return std::get_if<std::string>(&storage_); }

std::optional<Point> Value::asPoint() const {
    if (const auto* value = std::get_if<Point>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<Size> Value::asSize() const {
    if (const auto* value = std::get_if<Size>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<Rect> Value::asRect() const {
    if (const auto* value = std::get_if<Rect>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<Element> Value::asElement() const {
    if (const auto* value = std::get_if<Element>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

const Value::List* Value::asList() const {
    if (const auto* value = std::get_if<std::shared_ptr<const List>>(&storage_)) {
        return value->get();
    }
    return nullptr;
}

const Value::Dictionary* Value::asDictionary() const {
    if (const auto* value = std::get_if<std::shared_ptr<const Dictionary>>(&storage_)) {
        return value->get();
    }
    return nullptr;
}

const Value* Value::member(const std::string& key) const {
    const Dictionary* dictionary = asDictionary();
    if (dictionary == nullptr) {
        return nullptr;
    }
    const auto found = dictionary->find(key);
    return found == dictionary->end() ? nullptr : &found->second;
}

// Values of different kinds are never equal, so integer 1 and real 1.0 differ; two separately
// built lists with equal members compare equal through their contents.
bool operator==(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
    case Value::Kind::list: return *a.asList() == *b.asList();
    case Value::Kind::dictionary: return *a.asDictionary() == *b.asDictionary();
    default: return a.storage_ == b.storage_;
    }
}

}  // namespace varonel::platform
