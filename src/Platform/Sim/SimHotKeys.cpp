/*
 * Simulates event-manager hot keys on a single application target. Handlers, hot keys and
 * dispatched events all take their handles from one counter, so no two handles are equal and
 * ordered maps keep things in the order they were made. Every install, remove, register and
 * unregister call is appended to calls_ with its status, failed calls included. A press finds the
 * registered combination and dispatches a short-lived event through the handlers, newest first.
 * During that dispatch, hotKeyIDParameter can read the event's id.
 */
#include "Platform/Sim/SimHotKeys.h"

#include <algorithm>

namespace varonel::sim {

using platform::EventHotKeyID;
using platform::noErr;
using platform::OSStatus;

platform::OSResult<platform::EventHandlerRef> SimHotKeys::installEventHandler(
    platform::EventTargetRef target, platform::EventHandlerProc handler,
    const std::vector<platform::EventTypeSpec>& types, void* userData) {
    // A refused install is still recorded, with an empty registration.
    if (installationFails_ || target != applicationTarget || handler == nullptr) {
        calls_.push_back({HotKeyCall::Kind::installHandler, {}, platform::paramErr});
        return {platform::paramErr, std::nullopt};
    }
    // One counter for everything: for example, a handler takes 1, a hot key 2, and the next
    // handler 3. The handler map, ordered by handle, is therefore in installation order.
    const platform::EventHandlerRef ref{nextHandle_++};
    handlers_[ref] = Handler{handler, types, userData};
    calls_.push_back({HotKeyCall::Kind::installHandler, {}, noErr});
    return {noErr, ref};
}

OSStatus SimHotKeys::removeEventHandler(platform::EventHandlerRef handler) {
    // erase returns the count removed, so removing an unknown or already removed handler gives
    // paramErr.
    const OSStatus status = handlers_.erase(handler) > 0 ? noErr : platform::paramErr;
    calls_.push_back({HotKeyCall::Kind::removeHandler, {}, status});
    return status;
}

bool SimHotKeys::isRegistered(Combination combination) const {
    return std::any_of(hotKeys_.begin(), hotKeys_.end(), [&](const auto& entry) {
        return Combination{entry.second.keyCode, entry.second.modifiers} == combination;
    });
}

platform::OSResult<platform::EventHotKeyRef> SimHotKeys::registerEventHotKey(std::uint32_t keyCode,
                                                                             std::uint32_t modifiers,
                                                                             EventHotKeyID hotKeyID,
                                                                             platform::EventTargetRef target,
                                                                             std::uint32_t /*options*/) {
    const HotKeyRegistration registration{keyCode, modifiers, hotKeyID};
    OSStatus status = noErr;
    // The target is checked before any conflict. A combination held by another program, or already
    // registered here even under another id, gives eventHotKeyExistsErr.
    if (target != applicationTarget) {
        status = platform::paramErr;
    } else if (takenElsewhere_.contains({keyCode, modifiers}) || isRegistered({keyCode, modifiers})) {
        status = platform::eventHotKeyExistsErr;
    }
    // Recorded with the attempted registration before any early return, so failures appear in
    // calls_ too.
    calls_.push_back({HotKeyCall::Kind::registerHotKey, registration, status});
    if (status != noErr) {
        return {status, std::nullopt};
    }
    const platform::EventHotKeyRef ref{nextHandle_++};
    hotKeys_[ref] = registration;
    return {noErr, ref};
}

OSStatus SimHotKeys::unregisterEventHotKey(platform::EventHotKeyRef hotKey) {
    const auto found = hotKeys_.find(hotKey);
    if (found == hotKeys_.end()) {
        // An unknown or already unregistered ref is recorded with an empty registration.
        calls_.push_back({HotKeyCall::Kind::unregisterHotKey, {}, platform::eventHotKeyInvalidErr});
        return platform::eventHotKeyInvalidErr;
    }
    // Recorded before the erase, while found still points at the registration.
    calls_.push_back({HotKeyCall::Kind::unregisterHotKey, found->second, noErr});
    hotKeys_.erase(found);
    return noErr;
}

platform::OSResult<EventHotKeyID> SimHotKeys::hotKeyIDParameter(platform::EventRef event) {
    const auto found = liveEvents_.find(event);
    // An event that is not mid-dispatch gives paramErr. An event sent without an id gives
    // eventParameterNotFoundErr instead.
    if (found == liveEvents_.end()) {
        return {platform::paramErr, std::nullopt};
    }
    if (!found->second) {
        return {platform::eventParameterNotFoundErr, std::nullopt};
    }
    return {noErr, found->second};
}

std::vector<HotKeyRegistration> SimHotKeys::registrations() const {
    std::vector<HotKeyRegistration> result;
    for (const auto& [ref, registration] : hotKeys_) {
        result.push_back(registration);
    }
    return result;
}

// A set: taking the same combination twice and releasing it once frees it.
void SimHotKeys::takeCombination(std::uint32_t keyCode, std::uint32_t modifiers) {
    takenElsewhere_.insert({keyCode, modifiers});
}

void SimHotKeys::releaseCombination(std::uint32_t keyCode, std::uint32_t modifiers) {
    takenElsewhere_.erase({keyCode, modifiers});
}

std::optional<OSStatus> SimHotKeys::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    // The key down is recorded before lookup, so presses of combinations held elsewhere or
    // unregistered are recorded too.
    if (recordInput_) {
        recordInput_(platform::InputEventType::keyDown);
    }
    // Duplicate combinations are refused at registration, so at most one entry matches.
    for (const auto& [ref, registration] : hotKeys_) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers) {
            return sendHotKeyEvent(registration.hotKeyID);
        }
    }
    return std::nullopt;
}

OSStatus SimHotKeys::sendHotKeyEvent(std::optional<EventHotKeyID> hotKeyID) {
    const platform::EventRef event{nextHandle_++};
    liveEvents_[event] = hotKeyID;
    const platform::EventTypeSpec pressed{platform::kEventClassKeyboard, platform::kEventHotKeyPressed};

    // Copied first: a handler may install or remove handlers while it runs.
    std::vector<std::pair<platform::EventHandlerRef, Handler>> chain(handlers_.rbegin(), handlers_.rend());
    // Stays eventNotHandledErr when no live handler accepts the pressed type.
    OSStatus status = platform::eventNotHandledErr;
    // The copy is in reverse order, so the newest runs first. Handlers removed mid-dispatch are
    // skipped by the contains check, and handlers installed mid-dispatch are not in the copy.
    for (const auto& [ref, handler] : chain) {
        if (!handlers_.contains(ref) ||
            std::find(handler.types.begin(), handler.types.end(), pressed) == handler.types.end()) {
            continue;
        }
        status = handler.proc(platform::EventHandlerCallRef{ref.handle}, event, handler.userData);
        if (status != platform::eventNotHandledErr) {
            break;
        }
    }
    // Once dispatch ends, hotKeyIDParameter on this event returns paramErr.
    liveEvents_.erase(event);
    return status;
}

}  // namespace varonel::sim
