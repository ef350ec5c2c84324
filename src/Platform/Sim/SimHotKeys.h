#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Platform/EventSource.h"
#include "Platform/HotKeys.h"

namespace varonel::sim {

// A hot key as it stands registered.
struct HotKeyRegistration {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    platform::EventHotKeyID hotKeyID;

    friend bool operator==(const HotKeyRegistration&, const HotKeyRegistration&) = default;
};

// One call the system made, in the order it made them.
struct HotKeyCall {
    enum class Kind { installHandler, removeHandler, registerHotKey, unregisterHotKey };
    Kind kind;
    HotKeyRegistration hotKey;  // what was registered or unregistered; empty for handlers
    platform::OSStatus status = platform::noErr;

    friend bool operator==(const HotKeyCall&, const HotKeyCall&) = default;
};

// The event manager's hot keys and the application event target. Presses are dispatched at once
// to the handlers installed on the target, the latest first, as the main thread would.
class SimHotKeys final : public platform::HotKeys {
public:
    platform::EventTargetRef applicationEventTarget() override { return applicationTarget; }
    platform::OSResult<platform::EventHandlerRef> installEventHandler(platform::EventTargetRef target,
                                                                      platform::EventHandlerProc handler,
                                                                      const std::vector<platform::EventTypeSpec>& types,
                                                                      void* userData) override;
    platform::OSStatus removeEventHandler(platform::EventHandlerRef handler) override;
    platform::OSResult<platform::EventHotKeyRef> registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                                     platform::EventHotKeyID hotKeyID,
                                                                     platform::EventTargetRef target,
                                                                     std::uint32_t options) override;
    platform::OSStatus unregisterEventHotKey(platform::EventHotKeyRef hotKey) override;
    platform::OSResult<platform::EventHotKeyID> hotKeyIDParameter(platform::EventRef event) override;

    // The control face.
    // The hot keys registered now, in the order they were registered.
    std::vector<HotKeyRegistration> registrations() const;
    const std::vector<HotKeyCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    std::size_t installedHandlerCount() const { return handlers_.size(); }
    // Another program holds the combination: registering it fails until released.
    void takeCombination(std::uint32_t keyCode, std::uint32_t modifiers);
    void releaseCombination(std::uint32_t keyCode, std::uint32_t modifiers);
    void setHandlerInstallationFails(bool fails) { installationFails_ = fails; }
    // Told of the key down of every press, as the session's input state would be.
    void setInputRecorder(std::function<void(platform::InputEventType)> recorder) {
        recordInput_ = std::move(recorder);
    }
    // The user presses a combination: a key down, whatever program holds it. Returns the status the
    // handlers gave, or none when no hot key of this program has that combination.
    std::optional<platform::OSStatus> press(std::uint32_t keyCode, std::uint32_t modifiers);
    // Sends a hot-key-pressed event to the application target; without an id, the event carries
    // no readable hot-key id.
    platform::OSStatus sendHotKeyEvent(std::optional<platform::EventHotKeyID> hotKeyID);

    static constexpr platform::EventTargetRef applicationTarget{1};

private:
    struct Handler {
        platform::EventHandlerProc proc;
        std::vector<platform::EventTypeSpec> types;
        void* userData;
    };
    using Combination = std::pair<std::uint32_t, std::uint32_t>;

    bool isRegistered(Combination combination) const;

    std::map<platform::EventHandlerRef, Handler> handlers_;           // by installation order
    std::map<platform::EventHotKeyRef, HotKeyRegistration> hotKeys_;  // by registration order
    std::set<Combination> takenElsewhere_;
    std::map<platform::EventRef, std::optional<platform::EventHotKeyID>> liveEvents_;
    std::vector<HotKeyCall> calls_;
    std::function<void(platform::InputEventType)> recordInput_;
    bool installationFails_ = false;
    std::uint64_t nextHandle_ = 1;
};

}  // namespace varonel::sim
