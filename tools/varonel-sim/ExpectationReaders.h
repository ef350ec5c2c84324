#pragma once

#include "ScenarioNames.h"

namespace varonel::scenario::ScenarioParser {

// Reads what follows `expect`: the kind of expectation and its details.
CommandBody expectation(Line& line, Names& names);

}  // namespace varonel::scenario::ScenarioParser
