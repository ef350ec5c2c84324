#include "Log.h"

namespace varonel::Log {

// Function-local statics: made at first use, and thread-safe to make.
const platform::LogCategory& autoSwitch() {
    static const platform::LogCategory category{subsystem, "auto-switch"};
    return category;
}

const platform::LogCategory& capture() {
    static const platform::LogCategory category{subsystem, "capture"};
    return category;
}

const platform::LogCategory& observer() {
    static const platform::LogCategory category{subsystem, "observer"};
    return category;
}

}  // namespace varonel::Log
