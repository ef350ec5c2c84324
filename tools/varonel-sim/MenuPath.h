#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varonel::scenario {

// A status-menu item: its title and the titles of the items leading to it, from the top.
using MenuPath = std::vector<std::string>;

// How a scenario writes a menu path: the titles joined by "/", a "/" within a title written "\/".
namespace MenuPaths {

// The path from a text as read, where each slash at one of `literalSlashes` was written "\/";
// none when a title is empty.
std::optional<MenuPath> split(std::string_view text, const std::vector<std::size_t>& literalSlashes);

// The path as a scenario writes it.
std::string written(const MenuPath& path);

}  // namespace MenuPaths

}  // namespace varonel::scenario
