#pragma once

namespace varonel::platform {

// Input event types, with the platform's numbers.
enum class InputEventType : int {
    leftMouseDown = 1,
    rightMouseDown = 3,
    keyDown = 10,
    scrollWheel = 22,
};

class EventSource {
public:
    virtual ~EventSource() = default;
    // Seconds since the last event of the type in the combined session state.
    virtual double secondsSinceLastEvent(InputEventType type) = 0;
};

}  // namespace varonel::platform
