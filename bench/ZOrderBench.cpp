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
    const auto processes = static_cast<platform::Pid>(state.range(0));
    constexpr int windowCount = 300;
    std::mt19937 random(42);
    std::uniform_real_distribution<double> position(0, 2000);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    std::vector<ZOrderMatcher::Key> onScreen;
    std::vector<ZOrderMatcher::Key> candidates;
    for (int i = 0; i < windowCount; ++i) {
        const platform::Pid pid = 500 + i % processes;
        const Rect frame(position(random), position(random), 400 + i % 7 * 50, 300 + i % 5 * 40);
        onScreen.push_back({pid, frame});
        candidates.push_back({pid, Rect(frame.origin.x + jitter(random), frame.origin.y, frame.size.width,
                                        frame.size.height + jitter(random))});
    }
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
    std::vector<platform::Element> order = desktop.stackingOrder();
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    desktop.setStackingOrder(order);
    platform::Platform& port = desktop.platform();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppDelegate::captureZSlots(port, bundleIDs));
    }
}
BENCHMARK(captureZSlotsOfFortyApplications)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varonel

