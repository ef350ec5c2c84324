#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Value.h"

namespace varonel::platform {

// One screen as the windowing toolkit lists it. The frame is in the toolkit's coordinates: origin
// at the bottom-left corner of the primary display, y upwards.
struct Screen {
    Value deviceDescription;  // a dictionary; its "NSScreenNumber" entry may be absent or no number
    Rect frame;
};

inline constexpr const char* screenNumberKey = "NSScreenNumber";

class Screens {
public:
    virtual ~Screens() = default;

    virtual std::vector<Screen> screens() = 0;
    // The display's UUID as 36-character upper-case text, or nothing when it has none.
    virtual std::optional<std::string> displayUUID(std::uint32_t displayNumber) = 0;
};

}  // namespace varonel::platform
