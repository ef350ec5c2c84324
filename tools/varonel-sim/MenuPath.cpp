/*
 * Converts between a scenario's written menu path and its list of titles: split breaks at slashes
 * not marked literal, and written rejoins the titles with "/" and writes each "/" inside a title
 * as "\/".
 */
#include "MenuPath.h"

#include <algorithm>

namespace varonel::scenario::MenuPaths {

std::optional<MenuPath> split(std::string_view text, const std::vector<std::size_t>& literalSlashes) {
    // Starting with one empty title makes text without slashes a one-title path, and "A/B" gives
    // {"A","B"}.
    MenuPath parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool literal = std::find(literalSlashes.begin(), literalSlashes.end(), i) != literalSlashes.end();
        if (text[i] == '/' && !literal) {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    // Empty text, a leading or trailing slash, or "//" each leave an empty title, which gives no
    // path.
    if (std::any_of(parts.begin(), parts.end(), [](const std::string& part) { return part.empty(); })) {
        return std::nullopt;
    }
    return parts;
}

std::string written(const MenuPath& path) {
    std::string text;
    for (const std::string& title : path) {
        if (!text.empty()) {
            text += '/';
        }
        for (const char c : title) {
            text += c == '/' ? std::string("\\/") : std::string(1, c);
        }
    }
    return text;
}

}  // namespace varonel::scenario::MenuPaths
