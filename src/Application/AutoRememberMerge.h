#pragma once

#include <set>
#include <string>

#include "Models/Layout.h"

namespace varonel {

// How a fresh capture of window positions is folded into the positions a setup remembers.
namespace AutoRememberMerge {

// The remembered positions with every freshly captured application's list replaced whole, except
// for applications still launching, which keep what was remembered (or stay absent). Nothing is
// ever removed.
PositionsMap merge(const PositionsMap& existing, const PositionsMap& snapshot, const std::set<std::string>& launching);

}  // namespace AutoRememberMerge

}  // namespace varonel
