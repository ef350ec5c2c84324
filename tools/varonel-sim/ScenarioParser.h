#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Scenario.h"

namespace varonel::scenario {

// Reads a scenario file's text into commands. Pure: it knows the names the file itself declares
// (displays, applications, windows) and rejects a name used before it exists, so that every
// mistake is reported with its line before anything runs.
namespace ScenarioParser {

std::variant<Scenario, ParseError> parse(std::string_view text);

// "500ms", "12s", "2m", "1h", with an optional decimal fraction ("1.5s") read exactly, to the
// nanosecond; none for anything else.
std::optional<Duration> parseDuration(std::string_view word);

}  // namespace ScenarioParser

}  // namespace varonel::scenario
