/*
 * Tests runApplication against the simulated desktop of ControllerFixture. A run-loop driver
 * installed on the simulated application object takes the place of the system's event loop, so
 * each test controls virtual time while the program is inside runApplication. The existence of the
 * database file shows whether the controller has started. The tests check that startup waits for
 * the launch, that an untrusted process waits for the permission, and that a database failure ends
 * the run with status 1.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "ProcessEntry.h"
#include "Support/ControllerFixture.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;

class ProcessEntryTest : public ::testing::Test, protected testing::ControllerFixture {
protected:
    sim::SimApplicationObject& application() { return desktop.applicationObject(); }

    // Plays time forward a second at a time until the program asks to end or the time is up.
    void driveFor(platform::Duration limit) {
        // The loop stops at the first turn after termination is requested, so elapsed time shows
        // when the request came. The limit ends a run that never asks to stop.
        application().setRunLoopDriver([this, limit] {
            while (!application().terminationRequested() && desktop.loop().elapsed() < limit) {
                desktop.loop().advance(1s);
            }
        });
    }
};

TEST_F(ProcessEntryTest, RunsAnAccessoryApplicationWhoseControllerStartsUpOnTheLaunch) {
    bool sawRunning = false;
    application().setRunLoopDriver([&] {
        sawRunning = application().isRunning() && application().delegate() != nullptr;
        // The driver runs before any virtual time passes, so the launch has not been delivered yet
        // and no database may exist.
        EXPECT_FALSE(std::filesystem::exists(databasePath())) << "started before the launch was delivered";
        desktop.loop().advance(1s);
        EXPECT_TRUE(std::filesystem::exists(databasePath()));
        EXPECT_NE(application().mainMenu(), nullptr);
    });

    // Status 0 comes back once the driver returns. Afterwards the application has stopped running
    // and has recorded no termination request.
    EXPECT_EQ(runApplication(desktop.platform()), 0);
    EXPECT_TRUE(sawRunning);
    EXPECT_FALSE(application().isRunning());
    EXPECT_EQ(application().activationPolicy(), platform::ActivationPolicy::accessory);
    EXPECT_TRUE(application().terminations().empty());
}

// With no driver installed, runApplication still delivers the launch before it returns.
TEST_F(ProcessEntryTest, WithoutADriverDeliversTheLaunchAndReturns) {
    EXPECT_EQ(runApplication(desktop.platform()), 0);
    EXPECT_TRUE(std::filesystem::exists(databasePath()));
}

TEST_F(ProcessEntryTest, UntrustedProcessStartsOnceTheUserGrantsThePermission) {
    desktop.setTrusted(false);
    application().setRunLoopDriver([this] {
        desktop.loop().advance(5s);
        EXPECT_FALSE(std::filesystem::exists(databasePath()));
        desktop.setTrusted(true);
        desktop.loop().advance(1s);
    });
    EXPECT_EQ(runApplication(desktop.platform()), 0);
    EXPECT_TRUE(std::filesystem::exists(databasePath()));
    // Exactly one URL is opened while the process waits for trust.
    EXPECT_EQ(desktop.openedURLs().size(), 1u);
}

TEST_F(ProcessEntryTest, DatabaseFailureEndsTheProgramWithStatusOne) {
    // A plain file at the support path keeps the database from opening there.
    std::filesystem::remove_all(support.path());
    testing::writeFile(support.path(), "not a folder");
    driveFor(60s);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runApplication(desktop.platform()), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    // The driver stopped at the first turn after the request.
    EXPECT_EQ(desktop.loop().elapsed(), platform::Duration(1s));
    EXPECT_EQ(application().terminations(), std::vector<int>{1});
}

}  // namespace
}  // namespace varonel
