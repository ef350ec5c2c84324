#include "Storage/StoredDocuments.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace varonel {
namespace {

using Json = nlohmann::json;

std::string dump(const Json& value) {
    try {
        return value.dump();
    } catch (const Json::exception& error) {
        throw StoredDocuments::WriteError(error.what());
    }
}

void appendNumber(std::string& out, float value) {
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

Json parse(std::string_view data) {
    return Json::parse(data.begin(), data.end(), nullptr, /*allow_exceptions=*/false);
}

std::optional<ZSlot> readSlot(const Json& entry) {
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

}  // namespace

std::string StoredDocuments::writePositions(const PositionsMap& positions) {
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

std::string StoredDocuments::writeWindowOrder(const std::vector<std::string>& windowOrder) {
    return dump(Json(windowOrder));
}

std::string StoredDocuments::writeZOrder(const std::vector<ZSlot>& zOrder) {
    Json entries = Json::array();
    for (const ZSlot& entry : zOrder) {
        entries.push_back(Json{{"bundleID", entry.bundleID}, {"slot", entry.slot}});
    }
    return dump(entries);
}

std::optional<std::vector<std::string>> StoredDocuments::readWindowOrder(std::string_view data) {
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

std::optional<std::vector<ZSlot>> StoredDocuments::readZOrder(std::string_view data) {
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

std::vector<std::string> StoredDocuments::windowOrderOrEmpty(const std::optional<std::string>& document) {
    if (!document) {
        return {};
    }
    return readWindowOrder(*document).value_or(std::vector<std::string>{});
}

}  // namespace varonel
