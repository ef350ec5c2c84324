#pragma once

#include <set>
#include <string>

#include "ScenarioLine.h"

namespace varonel::scenario::ScenarioParser {

// The names the file has declared so far.
struct Names {
    std::set<std::string> connectedDisplays;
    std::set<std::string> applications;  // aliases and bundle identifiers
    std::set<std::string> windows;
    bool started = false;
};

inline void requireDisplay(const Names& names, const std::string& name) {
    if (!names.connectedDisplays.contains(name)) {
        fail("unknown display \"{}\" (not connected)", name);
    }
}
inline void requireApplication(const Names& names, const std::string& name) {
    if (!names.applications.contains(name)) {
        fail("unknown application \"{}\" (no launch names it)", name);
    }
}
inline void requireWindow(const Names& names, const std::string& name) {
    if (!names.windows.contains(name)) {
        fail("unknown window \"{}\" (no open names it)", name);
    }
}

// Reads what follows a command's first word (or an expectation's) into its command.
using CommandReader = CommandBody (*)(Line& line, Names& names);

}  // namespace varonel::scenario::ScenarioParser
