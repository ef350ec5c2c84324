#include "Application/HotkeyManager.h"

#include <algorithm>

namespace varonel {

using platform::EventHandlerCallRef;
using platform::EventRef;
using platform::OSStatus;

namespace {

constexpr std::uint32_t saveHotkeyID = 100;
constexpr std::uint32_t updateHotkeyID = 101;
constexpr std::uint32_t renameHotkeyID = 102;

// Control, Option and Command together, without Shift.
constexpr std::uint32_t hotkeyModifiers = platform::cmdKey | platform::optionKey | platform::controlKey;

// Called through a copy: the callback may replace itself while it runs.
void call(const std::function<void()>& callback) {
    if (auto copy = callback) {
        copy();
    }
}

}  // namespace

std::shared_ptr<HotkeyManager> HotkeyManager::create(platform::Platform& platform) {
    return std::shared_ptr<HotkeyManager>(new HotkeyManager(platform));
}

HotkeyManager::~HotkeyManager() {
    unregister();
    // The handler holds this manager as unretained user data; it must go with it.
    if (eventHandler_) {
        platform_.hotKeys.removeEventHandler(*eventHandler_);
    }
}

void HotkeyManager::registerHotkeys(std::int64_t count) {
    platform::assertMainThread(platform_.mainLoop);
    unregister();
    if (!eventHandler_) {
        // A failed installation leaves the handler absent; the next registration tries again.
        platform::HotKeys& hotKeys = platform_.hotKeys;
        eventHandler_ = hotKeys
                            .installEventHandler(hotKeys.applicationEventTarget(), &HotkeyManager::hotkeyEventHandler,
                                                 {{platform::kEventClassKeyboard, platform::kEventHotKeyPressed}}, this)
                            .value;
    }
    registerHotkey(saveVirtualKey, saveHotkeyID);
    registerHotkey(updateVirtualKey, updateHotkeyID);
    registerHotkey(renameVirtualKey, renameHotkeyID);
    const std::int64_t digits = std::min<std::int64_t>(count, platform::ansiDigitKeys.size());
    for (std::int64_t i = 0; i < digits; ++i) {
        registerHotkey(platform::ansiDigitKeys[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(i));
    }
}

void HotkeyManager::registerHotkey(std::uint32_t virtualKey, std::uint32_t id) {
    platform::HotKeys& hotKeys = platform_.hotKeys;
    const auto result =
        hotKeys.registerEventHotKey(virtualKey, hotkeyModifiers, {signature, id}, hotKeys.applicationEventTarget(), 0);
    // A combination held elsewhere stays missing, silently.
    if (result.status == platform::noErr && result.value) {
        hotKeyRefs_.push_back(*result.value);
    }
}

void HotkeyManager::unregister() {
    platform::assertMainThread(platform_.mainLoop);
    for (const platform::EventHotKeyRef ref : hotKeyRefs_) {
        platform_.hotKeys.unregisterEventHotKey(ref);
    }
    hotKeyRefs_.clear();
}

OSStatus HotkeyManager::hotkeyEventHandler(EventHandlerCallRef /*next*/, EventRef event, void* userData) {
    if (!event || userData == nullptr) {
        return platform::eventNotHandledErr;
    }
    HotkeyManager& manager = *static_cast<HotkeyManager*>(userData);
    const auto parameter = manager.platform_.hotKeys.hotKeyIDParameter(event);
    if (parameter.status != platform::noErr) {
        return parameter.status;
    }
    if (!parameter.value) {
        return platform::eventParameterNotFoundErr;
    }
    // Only the id counts; the signature is not compared. The callback runs later on the main
    // queue, never inside the event dispatch, and the block keeps the manager until then.
    manager.platform_.mainLoop.async(
        [self = manager.shared_from_this(), id = parameter.value->id] { self->deliver(id); });
    return platform::noErr;
}

void HotkeyManager::deliver(std::uint32_t id) {
    switch (id) {
    case saveHotkeyID: call(onSaveHotkey); break;
    case updateHotkeyID: call(onUpdateHotkey); break;
    case renameHotkeyID: call(onRenameHotkey); break;
    default:
        if (auto callback = onHotkey) {
            callback(static_cast<std::int64_t>(id));
        }
        break;
    }
}

}  // namespace varonel
