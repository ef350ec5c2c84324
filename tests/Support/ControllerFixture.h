#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Models/MonitorSignature.h"
#include "Platform/Sim/SimDesktop.h"
#include "Storage/StorageTestSupport.h"
#include "Support/AppDelegateTestAccess.h"
#include "Support/Desktop.h"

namespace varonel::testing {

// A simulated desktop with one 1440 x 900 display, an Application Support folder of its own, and
// a controller started on it on demand. Time moves only through `advance`.
class ControllerFixture {
public:
    ControllerFixture() {
        desktop.setApplicationSupportDirectories({support.path()});
        desktop.setDisplays({display(1, "11111111-1111-1111-1111-111111111111", {0, 0, 1440, 900})});
    }
    ~ControllerFixture() {
        controller.reset();
        desktop.loop().discardPending();
    }
    ControllerFixture(const ControllerFixture&) = delete;
    ControllerFixture& operator=(const ControllerFixture&) = delete;

    // Creates the controller and delivers the launch, then runs what is due at once.
    void start() {
        controller = AppDelegate::create(desktop.platform());
        controller->applicationDidFinishLaunching();
        desktop.loop().runUntilIdle();
    }

    void advance(std::chrono::duration<double> seconds) {
        desktop.loop().advance(std::chrono::duration_cast<platform::Duration>(seconds));
    }

    AppDelegateTestAccess access() { return AppDelegateTestAccess(*controller); }
    std::string signature() { return MonitorSignature::current(desktop.platform().screens); }
    std::filesystem::path databasePath() const { return support.path() / "Varonel" / "app.db"; }

    TemporaryFolder support;
    sim::SimDesktop desktop;
    std::shared_ptr<AppDelegate> controller;
};

}  // namespace varonel::testing
