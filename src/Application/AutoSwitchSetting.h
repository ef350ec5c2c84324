#pragma once

#include "Platform/UserDefaults.h"

namespace varonel {

// The user's switch for automatic switching, capture and launch placement together.
namespace AutoSwitchSetting {

inline constexpr const char* key = "autoSwitch";

// On unless the key holds a value that reads as false: a key never written means on. Read anew
// on every call.
inline bool isOn(platform::UserDefaults& defaults) { return !defaults.object(key) || defaults.boolForKey(key); }

}  // namespace AutoSwitchSetting

}  // namespace varonel
