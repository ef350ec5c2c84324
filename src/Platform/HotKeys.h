#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace varonel::platform {

// The event manager's status codes (the values the platform uses).
using OSStatus = std::int32_t;
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;
inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventHotKeyExistsErr = -9878;
inline constexpr OSStatus eventHotKeyInvalidErr = -9879;

// Four ASCII characters as one big-endian 32-bit value.
using FourCharCode = std::uint32_t;
constexpr FourCharCode fourCharCode(const char (&code)[5]) {
    return (static_cast<FourCharCode>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<FourCharCode>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<FourCharCode>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<FourCharCode>(static_cast<unsigned char>(code[3]));
}

inline constexpr std::uint32_t kEventClassKeyboard = fourCharCode("keyb");
inline constexpr std::uint32_t kEventHotKeyPressed = 5;

// Modifier bits of a hot-key combination.
inline constexpr std::uint32_t cmdKey = 0x0100;
inline constexpr std::uint32_t shiftKey = 0x0200;
inline constexpr std::uint32_t optionKey = 0x0800;
inline constexpr std::uint32_t controlKey = 0x1000;

// What a hot key's events carry: the registering program's signature and its own number.
struct EventHotKeyID {
    FourCharCode signature = 0;
    std::uint32_t id = 0;
    friend bool operator==(const EventHotKeyID&, const EventHotKeyID&) = default;
};

struct EventTypeSpec {
    std::uint32_t eventClass = 0;
    std::uint32_t eventKind = 0;
    friend bool operator==(const EventTypeSpec&, const EventTypeSpec&) = default;
};

// An opaque reference handed out by the event manager; the zero handle names nothing.
template <typename Tag>
struct EventManagerHandle {
    std::uint64_t handle = 0;
    explicit operator bool() const { return handle != 0; }
    friend bool operator==(const EventManagerHandle&, const EventManagerHandle&) = default;
    friend auto operator<=>(const EventManagerHandle&, const EventManagerHandle&) = default;
};

using EventTargetRef = EventManagerHandle<struct EventTargetTag>;
using EventHandlerRef = EventManagerHandle<struct EventHandlerTag>;
using EventHotKeyRef = EventManagerHandle<struct EventHotKeyTag>;
using EventRef = EventManagerHandle<struct EventTag>;
using EventHandlerCallRef = EventManagerHandle<struct EventHandlerCallTag>;

// An installed handler: the next handler in the chain, the event, and the user data given at
// installation, which the event manager does not retain.
using EventHandlerProc = OSStatus (*)(EventHandlerCallRef next, EventRef event, void* userData);

// A status and, when the call succeeded, what it made.
template <typename T>
struct OSResult {
    OSStatus status = noErr;
    std::optional<T> value;
};

// System-wide hot keys, whose presses arrive as events at the target they were registered with.
// Handlers run on the main thread.
class HotKeys {
public:
    virtual ~HotKeys() = default;

    virtual EventTargetRef applicationEventTarget() = 0;
    virtual OSResult<EventHandlerRef> installEventHandler(EventTargetRef target, EventHandlerProc handler,
                                                          const std::vector<EventTypeSpec>& types, void* userData) = 0;
    virtual OSStatus removeEventHandler(EventHandlerRef handler) = 0;
    virtual OSResult<EventHotKeyRef> registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                         EventHotKeyID hotKeyID, EventTargetRef target,
                                                         std::uint32_t options) = 0;
    virtual OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) = 0;
    // The event's direct-object parameter read as a hot-key id.
    virtual OSResult<EventHotKeyID> hotKeyIDParameter(EventRef event) = 0;
};

}  // namespace varonel::platform
