/*
 * Benchmarks stacking-order work in three ways. The first matches on-screen window keys to
 * candidate keys with ZOrderMatcher; the other two run AppDelegate's z-slot and window-order
 * captures on a simulated desktop. All inputs, including the shuffled stacking orders, are built
 * once before the timed loop, and fixed seeds make every run see the same data. Only the call
 * under test runs in each iteration.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "AppDelegate.h"
#include "Application/ZOrderMatcher.h"
#include "Platform/Sim/SimDesktop.h"

namespace varonel {
namespace {

using platform::Rect;

// 300 on-screen windows and the same 300 windows as candidates, read a point or so apart and
// listed in another order, spread over the given number of processes.
void matchThreeHundredWindows(benchmark::State& state) {
    // Registered with 1 and 60. Pids are 500 + i % processes, so with 1 all 300 windows share one
    // process, and with 60 each of the 60 processes has 5 windows.
    const auto processes = static_cast<platform::Pid>(state.range(0));
    constexpr int windowCount = 300;
    std::mt19937 random(42);
    std::uniform_real_distribution<double> position(0, 2000);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    std::vector<ZOrderMatcher::Key> onScreen;
    std::vector<ZOrderMatcher::Key> candidates;
    for (int i = 0; i < windowCount; ++i) {
        const platform::Pid pid = 500 + i % processes;
        // i % 7 gives widths from 400 to 700 in steps of 50, and i % 5 gives heights from 300 to
        // 460 in steps of 40.
        const Rect frame(position(random), position(random), 400 + i % 7 * 50, 300 + i % 5 * 40);
        onScreen.push_back({pid, frame});
        // Only x and height are jittered, each by less than half a point. y and width are copied
        // exactly, and the order call receives zOrderMatchTolerance.
        candidates.push_back({pid, Rect(frame.origin.x + jitter(random), frame.origin.y, frame.size.width,
                                        frame.size.height + jitter(random))});
    }
    // Uses the same seeded generator, so the candidate order is shuffled the same way in every
    // run.
    std::shuffle(candidates.begin(), candidates.end(), random);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZOrderMatcher::order(onScreen, candidates, zOrderMatchTolerance));
    }
}
BENCHMARK(matchThreeHundredWindows)->Arg(1)->Arg(60)->Unit(benchmark::kMicrosecond);

// The stacking-order capture over 40 applications with 5 windows each on the simulated desktop.
void captureZSlotsOfFortyApplications(benchmark::State& state) {
    sim::SimDesktop desktop;
    std::set<std::string> bundleIDs;
    for (int app = 0; app < 40; ++app) {
        const std::string bundleID = "com.example.App" + std::to_string(app);
        bundleIDs.insert(bundleID);
        const auto pid = desktop.launchApplication({bundleID, bundleID, platform::ActivationPolicy::regular});
        for (int window = 0; window < 5; ++window) {
            desktop.addWindow(pid, {Rect(app * 20.0 + window * 7, window * 30.0, 600, 400)});
        }
    }
    // The shuffled order is written back so that the stacking order does not simply follow
    // creation order.
    std::vector<platform::Element> order = desktop.stackingOrder();
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    desktop.setStackingOrder(order);
    platform::Platform& port = desktop.platform();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppDelegate::captureZSlots(port, bundleIDs));
    }
}
BENCHMARK(captureZSlotsOfFortyApplications)->Unit(benchmark::kMicrosecond);

// The window order of the same 800 windows as 40 applications of 20 windows and as 160 of 5, in a
// shuffled stacking order: each window should cost the same however many applications there are.
void captureWindowOrderOf800Windows(benchmark::State& state) {
    const auto applications = static_cast<int>(state.range(0));
    const auto windowsEach = static_cast<int>(state.range(1));
    sim::SimDesktop desktop;
    std::set<std::string> bundleIDs;
    for (int app = 0; app < applications; ++app) {
        const std::string bundleID = "com.example.application" + std::to_string(app);
        bundleIDs.insert(bundleID);
        const auto pid = desktop.launchApplication({bundleID, bundleID, platform::ActivationPolicy::regular});
        for (int window = 0; window < windowsEach; ++window) {
            desktop.addWindow(pid, {Rect(app * 7.0 + window * 11, window * 13.0, 600, 400)});
        }
    }
    std::vector<platform::Element> order = desktop.stackingOrder();
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    desktop.setStackingOrder(order);
    platform::Platform& port = desktop.platform();
    // Checked once before timing. If the capture does not return one entry per application, the
    // run is marked skipped instead of being measured.
    if (AppDelegate::captureWindowOrder(port, bundleIDs).size() != bundleIDs.size()) {
        state.SkipWithError("not every application is in the window order");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppDelegate::captureWindowOrder(port, bundleIDs));
    }
}
BENCHMARK(captureWindowOrderOf800Windows)->Args({40, 20})->Args({160, 5})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varonel
