#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "Support/ControllerFixture.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using platform::Duration;
using platform::Rect;

// A started controller with three applications of two windows each, past its start-up: the sweep
// has run and the first captures are stored.
class AppDelegateIdleTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* bundleID : {"com.example.Editor", "com.example.Mail", "com.example.Term"}) {
            const platform::Pid pid = testing::launchRegular(fixture.desktop, bundleID);
            fixture.desktop.addWindow(pid, {Rect(20, 40, 400, 300)});
            fixture.desktop.addWindow(pid, {Rect(60, 80, 500, 350)});
        }
        fixture.start();
        fixture.advance(3min);
    }

    testing::ControllerFixture fixture;
};

TEST_F(AppDelegateIdleTest, AnHourWithNothingHappeningWakesOnlyForTheCaptureTicks) {
    sim::SimMainLoop& loop = fixture.desktop.loop();
    loop.clearWakeUps();
    fixture.desktop.clearLog();
    const Duration start = loop.elapsed();
    fixture.advance(1h);

    // What ran, instant by instant.
    std::map<Duration, int> runsAt;
    for (const Duration at : loop.wakeUps()) {
        ++runsAt[at];
    }
    ASSERT_EQ(runsAt.size(), 120u);
    const Duration period = std::chrono::duration_cast<Duration>(AppDelegate::captureInterval);
    const Duration first = runsAt.begin()->first;
    EXPECT_GT(first, start);
    EXPECT_LE(first, start + period);
    int tick = 0;
    for (const auto& [at, runs] : runsAt) {
        EXPECT_EQ(at, first + tick * period) << "a wake-up between the capture ticks";
        // Every tick does the same work: nothing piles up from one tick to the next.
        EXPECT_EQ(runs, runsAt.begin()->second);
        ++tick;
    }
    // And every tick is a capture that stored the unchanged arrangement.
    const auto lines = fixture.desktop.logLines("capture");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("captured (timer) — 3 windows"); }),
              120);
}

}  // namespace
}  // namespace varonel
