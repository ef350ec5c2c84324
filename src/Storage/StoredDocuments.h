#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/Layout.h"
#include "Storage/StoreFailure.h"

namespace varonel {

// The JSON documents a layout's positions, window order and stacking order are stored as. Writers
// produce compact UTF-8 text; the readers of the two lists report an unreadable document as nothing
// and leave the consequence to the store (positions are read by PositionsCodec).
namespace StoredDocuments {

// A value that has no JSON form: a number that is not finite, text that is not UTF-8.
class WriteError : public StoreFailure {
public:
    using StoreFailure::StoreFailure;
};

// Numbers are written with the fewest digits that read back as the same 32-bit float.
std::string writePositions(const PositionsMap& positions);
std::string writeWindowOrder(const std::vector<std::string>& windowOrder);
std::string writeZOrder(const std::vector<ZSlot>& zOrder);

// A JSON array of strings.
std::optional<std::vector<std::string>> readWindowOrder(std::string_view data);
// The window order of a column: NULL or an unreadable document reads as the empty list.
std::vector<std::string> windowOrderOrEmpty(std::optional<std::string_view> document);

// A JSON array of objects, each with a string "bundleID" and an integer "slot"; other members are
// ignored, and one unreadable entry makes the whole list unreadable.
std::optional<std::vector<ZSlot>> readZOrder(std::string_view data);

}  // namespace StoredDocuments
}  // namespace varonel
