#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Platform.h"
#include "Platform/VirtualKeyCodes.h"

namespace varonel {

// System-wide shortcuts with Control, Option and Command: S saves a new layout, U updates the
// current one, R renames it, and the digits 1 to 9 apply the current setup's first nine layouts.
// Each press is reported later on the main queue through the callback set at that moment.
// Main thread only.
class HotkeyManager : public std::enable_shared_from_this<HotkeyManager> {
public:
    // Always shared: a press keeps the manager alive until its callback has run.
    static std::shared_ptr<HotkeyManager> create(platform::Platform& platform);
    ~HotkeyManager();
    HotkeyManager(const HotkeyManager&) = delete;
    HotkeyManager& operator=(const HotkeyManager&) = delete;

    // A digit was pressed; the argument is the digit less one, the layout's index in the list
    // whose count was registered last.
    std::function<void(std::int64_t)> onHotkey;
    std::function<void()> onSaveHotkey;
    std::function<void()> onUpdateHotkey;
    std::function<void()> onRenameHotkey;

    // Replaces every hot key of the manager with S, U, R and the first min(count, 9) digits. A
    // combination that cannot be registered stays missing until the next call.
    void registerHotkeys(std::int64_t count);
    void unregister();

private:
    explicit HotkeyManager(platform::Platform& platform) : platform_(platform) {}

    static platform::OSStatus hotkeyEventHandler(platform::EventHandlerCallRef next, platform::EventRef event,
                                                 void* userData);
    void registerHotkey(std::uint32_t virtualKey, std::uint32_t id);
    void deliver(std::uint32_t id);

    static constexpr std::uint32_t saveVirtualKey = platform::kVK_ANSI_S;
    static constexpr std::uint32_t updateVirtualKey = platform::kVK_ANSI_U;
    static constexpr std::uint32_t renameVirtualKey = platform::kVK_ANSI_R;
    static constexpr platform::FourCharCode signature = platform::fourCharCode("VRNL");

    platform::Platform& platform_;
    std::vector<platform::EventHotKeyRef> hotKeyRefs_;
    std::optional<platform::EventHandlerRef> eventHandler_;
};

}  // namespace varonel
