#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "Log.h"
#include "Platform/Sim/SimDesktop.h"

namespace varonel {
namespace {

using platform::LogLevel;

TEST(Log, RendersTheMessageIntoItsCategory) {
    sim::SimDesktop desktop;
    platform::SystemLog& log = desktop.platform().systemLog;
    // Arguments of mixed types (int, long, std::string, Pid) fill the {} placeholders in order.
    Log::write(log, Log::autoSwitch(), LogLevel::normal, "restoring z-order (warm) — {} windows for {}", 3, "A|B");
    Log::write(log, Log::capture(), LogLevel::debug, "captured z-order — {}/{} windows for {}", 3L, 5L,
               std::string("none"));
    Log::write(log, Log::observer(), LogLevel::error, "observer failed for pid {}", platform::Pid{501});

    const std::string subsystem = "app.varonel.Varonel";
    // Every category's entries carry the same subsystem, and each entry keeps its own category and
    // level.
    EXPECT_EQ(desktop.logEntries(),
              (std::vector<sim::SimLogEntry>{
                  {subsystem, "auto-switch", LogLevel::normal, "restoring z-order (warm) — 3 windows for A|B"},
                  {subsystem, "capture", LogLevel::debug, "captured z-order — 3/5 windows for none"},
                  {subsystem, "observer", LogLevel::error, "observer failed for pid 501"},
              }));
    // logLines filters by category, so only the auto-switch message comes back here.
    EXPECT_EQ(desktop.logLines("auto-switch"),
              (std::vector<std::string>{"restoring z-order (warm) — 3 windows for A|B"}));
}

// Run in a process of its own, so that this is the loggers' first use.
TEST(Log, FirstUseFromSeveralThreadsAtOnceMakesEachLoggerOnce) {
    sim::SimDesktop desktop;
    platform::SystemLog& log = desktop.platform().systemLog;
    constexpr int threadCount = 8;
    struct Seen {
        const platform::LogCategory* autoSwitch = nullptr;
        const platform::LogCategory* capture = nullptr;
        const platform::LogCategory* observer = nullptr;
    };
    std::vector<Seen> seen(threadCount);
    // The latch releases all eight threads together, so the first calls to the category accessors
    // overlap.
    std::latch start(threadCount);
    {
        // The jthreads join when this block ends, so the checks below see every thread's writes.
        std::vector<std::jthread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                seen[i] = Seen{&Log::autoSwitch(), &Log::capture(), &Log::observer()};
                Log::write(log, Log::autoSwitch(), LogLevel::normal, "thread {}", i);
                Log::write(log, Log::capture(), LogLevel::normal, "thread {}", i);
                Log::write(log, Log::observer(), LogLevel::normal, "thread {}", i);
            });
        }
    }
    // Each thread must have seen the same category object that the main thread gets afterwards.
    for (const Seen& s : seen) {
        EXPECT_EQ(s.autoSwitch, &Log::autoSwitch());
        EXPECT_EQ(s.capture, &Log::capture());
        EXPECT_EQ(s.observer, &Log::observer());
    }
    for (const char* category : {"auto-switch", "capture", "observer"}) {
        // With one write per thread to each category, each category holds exactly eight lines.
        EXPECT_EQ(desktop.logLines(category).size(), static_cast<std::size_t>(threadCount)) << category;
    }
    for (const sim::SimLogEntry& entry : desktop.logEntries()) {
        EXPECT_EQ(entry.subsystem, "app.varonel.Varonel");
    }
}

}  // namespace
}  // namespace varonel
