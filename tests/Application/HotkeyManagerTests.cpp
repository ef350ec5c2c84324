/*
 * Drives HotkeyManager against a simulated desktop whose hot-key service records each
 * registration, call and installed handler. The fixture's recordCallbacks turns each callback into
 * a string in calls, and press sends a key with the manager's modifier set. Callbacks run only
 * once the desktop's loop is run, so tests press first and run the loop after. Expected
 * registrations come from fixedAndDigits: the S, U and R keys with ids 100 to 102, then one digit
 * key per layout whose id is its zero-based index.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Application/HotkeyManager.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/VirtualKeyCodes.h"

namespace varonel {
namespace {

using platform::ansiDigitKeys;
using platform::EventHotKeyID;
using platform::kVK_ANSI_5;
using platform::kVK_ANSI_6;
using platform::kVK_ANSI_R;
using platform::kVK_ANSI_S;
using platform::kVK_ANSI_U;
using sim::HotKeyCall;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Every registration must carry exactly this modifier set, and press uses it too; a press with
// Shift added finds no registration.
constexpr std::uint32_t controlOptionCommand = 0x1900;
// The first test checks this equals platform::fourCharCode("VRNL").
constexpr std::uint32_t signatureVRNL = 0x56524E4C;

struct KeyAndID {
    std::uint32_t keyCode;
    std::uint32_t id;
    friend bool operator==(const KeyAndID&, const KeyAndID&) = default;
    friend std::ostream& operator<<(std::ostream& out, const KeyAndID& k) {
        return out << "key " << k.keyCode << " id " << k.id;
    }
};

// Digit key i carries id i, so the 1 key reports index 0 and the 5 key reports 4. Digits at or
// beyond the count are left out.
std::vector<KeyAndID> fixedAndDigits(std::uint32_t digits) {
    std::vector<KeyAndID> expected{{kVK_ANSI_S, 100}, {kVK_ANSI_U, 101}, {kVK_ANSI_R, 102}};
    for (std::uint32_t i = 0; i < digits; ++i) {
        expected.push_back({ansiDigitKeys[i], i});
    }
    return expected;
}

class HotkeyManagerTest : public ::testing::Test {
protected:
    sim::SimDesktop desktop;
    sim::SimHotKeys& hotKeys = desktop.hotKeys();
    // Held by shared_ptr so a test can drop its reference while a press is still queued.
    std::shared_ptr<HotkeyManager> manager = HotkeyManager::create(desktop.platform());
    // Callback runs in the order they happened, as strings such as "apply 4" or "save".
    std::vector<std::string> calls;

    void recordCallbacks() {
        manager->onHotkey = [this](std::int64_t index) { calls.push_back("apply " + std::to_string(index)); };
        manager->onSaveHotkey = [this] { calls.push_back("save"); };
        manager->onUpdateHotkey = [this] { calls.push_back("update"); };
        manager->onRenameHotkey = [this] { calls.push_back("rename"); };
    }

    // The registered hot keys as key code and id, after checking what every one of them shares.
    std::vector<KeyAndID> active() {
        std::vector<KeyAndID> result;
        for (const auto& registration : hotKeys.registrations()) {
            EXPECT_EQ(registration.modifiers, controlOptionCommand);
            EXPECT_EQ(registration.hotKeyID.signature, signatureVRNL);
            result.push_back({registration.keyCode, registration.hotKeyID.id});
        }
        return result;
    }

    // The tests read an empty result as no registration matching the key and modifiers; otherwise
    // it is the status the press returned.
    std::optional<platform::OSStatus> press(std::uint32_t keyCode) {
        return hotKeys.press(keyCode, controlOptionCommand);
    }
};

TEST_F(HotkeyManagerTest, RegistersFixedKeysAndOneDigitPerLayoutUpToNine) {
    struct Case {
        std::int64_t count;
        std::uint32_t digits;
    };
    // Zero and negative counts register only the three fixed keys, and 12 stops at nine digits.
    // All five registrations use one manager, so the handler count checked after the loop covers
    // them all.
    for (const Case c : {Case{0, 0}, Case{-2, 0}, Case{1, 1}, Case{9, 9}, Case{12, 9}}) {
        manager->registerHotkeys(c.count);
        EXPECT_THAT(active(), ElementsAreArray(fixedAndDigits(c.digits))) << "count " << c.count;
    }
    EXPECT_EQ(hotKeys.installedHandlerCount(), 1u);
    EXPECT_EQ(platform::fourCharCode("VRNL"), signatureVRNL);
}

// The codes written out once, as the keyboard sends them: every other expectation is built from
// the same constants as the manager and could not tell a wrong code.
TEST_F(HotkeyManagerTest, RegistersTheCodesOfTheAnsiKeys) {
    manager->registerHotkeys(9);
    std::vector<std::uint32_t> codes;
    for (const KeyAndID& key : active()) {
        codes.push_back(key.keyCode);
    }
    // S, U, R, then the digits 1 to 9: 5 is 23 and 6 is 22.
    EXPECT_THAT(codes, ElementsAre(1u, 32u, 15u, 18u, 19u, 20u, 21u, 23u, 22u, 26u, 28u, 25u));
}

TEST_F(HotkeyManagerTest, ReregisteringReplacesTheWholeSetAndInstallsTheHandlerOnce) {
    manager->registerHotkeys(12);
    hotKeys.clearCalls();
    manager->registerHotkeys(3);

    EXPECT_THAT(active(), ElementsAreArray(fixedAndDigits(3)));
    const auto& log = hotKeys.calls();
    // Twelve unregistrations come first: three fixed keys plus nine digits from the first call.
    // Six registrations follow: three fixed plus three digits, with the S key first.
    ASSERT_EQ(log.size(), 12u + 6u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(log[i].kind, HotKeyCall::Kind::unregisterHotKey) << i;
        EXPECT_EQ(log[i].status, platform::noErr) << i;
    }
    EXPECT_EQ(log[12].kind, HotKeyCall::Kind::registerHotKey);
    EXPECT_EQ(log[12].hotKey.keyCode, kVK_ANSI_S);
    EXPECT_EQ(hotKeys.installedHandlerCount(), 1u);
    EXPECT_FALSE(press(ansiDigitKeys[3]));  // digit 4 is gone
}

TEST_F(HotkeyManagerTest, PressIsDeliveredLaterOnTheMainQueue) {
    recordCallbacks();
    manager->registerHotkeys(9);

    EXPECT_EQ(press(kVK_ANSI_5), platform::noErr);  // Control-Option-Command-5
    // The press returns noErr at once but only queues the callback, so nothing has run before the
    // loop does.
    EXPECT_TRUE(calls.empty());
    desktop.loop().runUntilIdle();
    // The 5 key is the fifth digit, so it reports zero-based index 4.
    EXPECT_THAT(calls, ElementsAre("apply 4"));

    calls.clear();
    for (std::uint32_t key : {kVK_ANSI_S, kVK_ANSI_U, kVK_ANSI_R, ansiDigitKeys[0], ansiDigitKeys[8]}) {
        press(key);
    }
    desktop.loop().runUntilIdle();
    // Callbacks run in press order; the first and ninth digit keys give indexes 0 and 8.
    EXPECT_THAT(calls, ElementsAre("save", "update", "rename", "apply 0", "apply 8"));
    // Shift is not part of the combinations.
    EXPECT_FALSE(hotKeys.press(kVK_ANSI_S, controlOptionCommand | platform::shiftKey));
}

TEST_F(HotkeyManagerTest, TheCallbackInstalledWhenTheBlockRunsIsCalled) {
    recordCallbacks();
    manager->registerHotkeys(5);
    press(kVK_ANSI_5);
    press(kVK_ANSI_U);
    // The callbacks are changed after the presses but before the loop runs. The replaced onHotkey
    // reports and the cleared onUpdateHotkey drops the U press, so each callback is read when its
    // queued block runs.
    manager->onHotkey = [this](std::int64_t index) { calls.push_back("replaced " + std::to_string(index)); };
    manager->onUpdateHotkey = nullptr;
    desktop.loop().runUntilIdle();
    EXPECT_THAT(calls, ElementsAre("replaced 4"));
}

TEST_F(HotkeyManagerTest, ACallbackMayReplaceCallbacksAndRegisterAgainWhileItRuns) {
    manager->onSaveHotkey = [this] {
        calls.push_back("save");
        manager->onSaveHotkey = [this] { calls.push_back("second save"); };
        // Re-registering with zero layouts keeps the fixed keys, so the second S press still
        // reaches the replaced callback.
        manager->registerHotkeys(0);
    };
    manager->registerHotkeys(2);
    press(kVK_ANSI_S);
    desktop.loop().runUntilIdle();
    press(kVK_ANSI_S);
    desktop.loop().runUntilIdle();
    EXPECT_THAT(calls, ElementsAre("save", "second save"));
}

TEST_F(HotkeyManagerTest, ACombinationTakenElsewhereAloneIsMissing) {
    recordCallbacks();
    // These combinations are now held elsewhere, so registering them fails while every other key
    // is still registered.
    hotKeys.takeCombination(kVK_ANSI_5, controlOptionCommand);
    hotKeys.takeCombination(kVK_ANSI_U, controlOptionCommand);
    manager->registerHotkeys(9);

    auto expected = fixedAndDigits(9);
    std::erase(expected, KeyAndID{kVK_ANSI_5, 4});
    std::erase(expected, KeyAndID{kVK_ANSI_U, 101});
    EXPECT_THAT(active(), ElementsAreArray(expected));

    EXPECT_FALSE(press(kVK_ANSI_5));
    EXPECT_EQ(press(kVK_ANSI_6), platform::noErr);
    EXPECT_EQ(press(kVK_ANSI_R), platform::noErr);
    desktop.loop().runUntilIdle();
    // The 6 key is digit index 5; the missing 5 key got no press result at all, so nothing was
    // queued for it.
    EXPECT_THAT(calls, ElementsAre("apply 5", "rename"));

    // Released since: the next registration picks it up.
    hotKeys.releaseCombination(kVK_ANSI_5, controlOptionCommand);
    manager->registerHotkeys(9);
    EXPECT_EQ(press(kVK_ANSI_5), platform::noErr);
}

TEST_F(HotkeyManagerTest, OnlyTheIDOfAnEventCounts) {
    recordCallbacks();
    manager->registerHotkeys(1);

    // The signature differs from the manager's, yet id 101 still reaches the update callback.
    EXPECT_EQ(hotKeys.sendHotKeyEvent(EventHotKeyID{platform::fourCharCode("ABCD"), 101}), platform::noErr);
    // No range test: an id outside the registered digits is still reported.
    EXPECT_EQ(hotKeys.sendHotKeyEvent(EventHotKeyID{signatureVRNL, 57}), platform::noErr);
    desktop.loop().runUntilIdle();
    EXPECT_THAT(calls, ElementsAre("update", "apply 57"));

    // An event without a readable id reports the event manager's status and schedules nothing.
    calls.clear();
    EXPECT_EQ(hotKeys.sendHotKeyEvent(std::nullopt), platform::eventParameterNotFoundErr);
    // No work was queued for the event without an id.
    EXPECT_EQ(desktop.loop().pendingWorkItems(), 0u);
    desktop.loop().runUntilIdle();
    EXPECT_TRUE(calls.empty());
}

TEST_F(HotkeyManagerTest, PressWithoutCallbackDoesNothing) {
    manager->registerHotkeys(3);
    // With no callbacks set, presses still return noErr and the loop drains with nothing left
    // pending.
    EXPECT_EQ(press(ansiDigitKeys[2]), platform::noErr);
    EXPECT_EQ(press(kVK_ANSI_S), platform::noErr);
    desktop.loop().runUntilIdle();
    EXPECT_EQ(desktop.loop().pendingWorkItems(), 0u);
}

TEST_F(HotkeyManagerTest, AFailedHandlerInstallationIsRetriedAtTheNextRegistration) {
    recordCallbacks();
    // Keys are still registered without the handler. A press of one then reports
    // eventNotHandledErr and reaches no callback.
    hotKeys.setHandlerInstallationFails(true);
    manager->registerHotkeys(1);
    EXPECT_EQ(hotKeys.installedHandlerCount(), 0u);
    EXPECT_THAT(active(), ElementsAreArray(fixedAndDigits(1)));
    EXPECT_EQ(press(kVK_ANSI_S), platform::eventNotHandledErr);

    hotKeys.setHandlerInstallationFails(false);
    // The next registration installs the handler the first one lacked.
    manager->registerHotkeys(1);
    EXPECT_EQ(hotKeys.installedHandlerCount(), 1u);
    EXPECT_EQ(press(kVK_ANSI_S), platform::noErr);
    desktop.loop().runUntilIdle();
    EXPECT_THAT(calls, ElementsAre("save"));
}

TEST_F(HotkeyManagerTest, APendingPressKeepsTheManagerUntilItRuns) {
    recordCallbacks();
    manager->registerHotkeys(2);
    press(ansiDigitKeys[1]);
    // After the test drops its reference, the handler stays installed and the queued press still
    // runs the callback.
    manager.reset();

    EXPECT_EQ(hotKeys.installedHandlerCount(), 1u);
    desktop.loop().runUntilIdle();
    EXPECT_THAT(calls, ElementsAre("apply 1"));
    // Gone with the block: every hot key and the handler are removed.
    EXPECT_TRUE(hotKeys.registrations().empty());
    EXPECT_EQ(hotKeys.installedHandlerCount(), 0u);
    EXPECT_EQ(hotKeys.calls().back().kind, HotKeyCall::Kind::removeHandler);
}

TEST_F(HotkeyManagerTest, UnregisterKeepsTheHandler) {
    manager->registerHotkeys(4);
    manager->unregister();
    EXPECT_TRUE(hotKeys.registrations().empty());
    EXPECT_EQ(hotKeys.installedHandlerCount(), 1u);
    // Unregistering removes every hot key, so S no longer matches, while the single handler stays
    // installed for a later registration.
    EXPECT_FALSE(press(kVK_ANSI_S));
}

}  // namespace
}  // namespace varonel
