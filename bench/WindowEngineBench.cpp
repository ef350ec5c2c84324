// Reading, fitting and moving every window of a busy desktop: 40 applications with 5 windows each.
//
// The simulated desktop does real work for every port call, so the engine's figure holds both our
// code and the simulation. The port-calls benchmark makes the very same calls with none of our
// logic; the difference between the two per-window figures is what our own code costs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Application/LayoutSolver.h"
#include "Application/WindowMover.h"
#include "Platform/Sim/SimDesktop.h"
#include "WindowGeometry/DesktopCanvas.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using platform::Element;
using platform::Pid;
using platform::Rect;

constexpr int applicationCount = 40;
constexpr int windowsPerApplication = 5;
constexpr int windowCount = applicationCount * windowsPerApplication;

// The desktop and two layouts of it; passes alternate between the layouts so that every pass
// really moves and resizes every window, some shrinking and some growing.
struct BusyDesktop {
    sim::SimDesktop desktop;
    platform::Platform& port = desktop.platform();
    std::vector<std::string> bundleIDs;
    std::vector<Pid> pids;
    std::vector<std::vector<Element>> windows;
    Layout layouts[2];
    Rect canvas;
    // The frames each layout gives each window, in window order, for the port-calls benchmark.
    std::vector<Rect> targets[2];

    BusyDesktop() {
        desktop.setDisplays({sim::DisplaySpec{platform::Value(std::int64_t{1}), "DISPLAY-A", Rect(0, 0, 2560, 1440)}});
        canvas = DesktopCanvas::current(port.screens);
        for (int a = 0; a < applicationCount; ++a) {
            const std::string bundleID = "com.example.App" + std::to_string(a);
            const Pid pid =
                desktop.launchApplication({bundleID, "App" + std::to_string(a), platform::ActivationPolicy::regular});
            bundleIDs.push_back(bundleID);
            pids.push_back(pid);
            windows.emplace_back();
            for (int w = 0; w < windowsPerApplication; ++w) {
                const Rect frame(20.0 * w + a, 10.0 * w + a, 800, 600);
                windows.back().push_back(desktop.addWindow(pid, {frame}));
                for (int l = 0; l < 2; ++l) {
                    const Rect target = l == 0 ? Rect(30.0 * w, 20.0 * a, 1000 - 10.0 * w, 500 + 5.0 * a)
                                               : Rect(400 + 10.0 * w, 5.0 * a, 700 + 10.0 * a, 900 - 20.0 * w);
                    layouts[l].positions[bundleID].push_back(DesktopCanvas::normalize(target, canvas));
                    targets[l].push_back(*DesktopCanvas::denormalize(layouts[l].positions[bundleID].back(), canvas));
                }
            }
        }
        layouts[0].windowOrder = bundleIDs;
        layouts[1].windowOrder = bundleIDs;
    }

    // Runs the activations and forgets the transcript, as both benchmarks must.
    void settle() {
        desktop.loop().advance(5s);
        desktop.clearTranscript();
    }
};

void setPerWindowCounter(benchmark::State& state) {
    state.counters["per_window"] =
        benchmark::Counter(windowCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Our code together with the simulation it drives.
void BM_WindowEngine(benchmark::State& state) {
    BusyDesktop busy;
    WindowMover mover(busy.port);
    std::size_t pass = 0;
    for (auto _ : state) {
        const Layout& layout = busy.layouts[pass++ % 2];
        const Rect canvas = DesktopCanvas::current(busy.port.screens);
        const WindowSnapshot snapshot = WindowReader::snapshot(busy.port);
        const std::vector<WindowMove> moves = LayoutSolver::solve(layout, canvas, snapshot, {});
        mover.apply(moves, layout.windowOrder, layout.focusedBundleID);
        busy.settle();
        benchmark::DoNotOptimize(moves.data());
    }
    setPerWindowCounter(state);
}
BENCHMARK(BM_WindowEngine)->Unit(benchmark::kMicrosecond);

// The simulation alone: the same port calls the engine makes in one pass, with none of our logic.
void BM_SimulatedPortCalls(benchmark::State& state) {
    BusyDesktop busy;
    platform::Accessibility& ax = busy.port.accessibility;
    platform::Workspace& workspace = busy.port.workspace;
    std::size_t pass = 0;
    for (auto _ : state) {
        const std::vector<Rect>& targets = busy.targets[pass++ % 2];
        benchmark::DoNotOptimize(busy.port.screens.screens());
        // Reading: the window list of every application, then position and size of each window.
        benchmark::DoNotOptimize(workspace.runningApplications());
        for (int a = 0; a < applicationCount; ++a) {
            const Element application = ax.createApplicationElement(busy.pids[a]);
            benchmark::DoNotOptimize(ax.copyAttributeValue(application, platform::ax::windows));
            for (const Element window : busy.windows[a]) {
                benchmark::DoNotOptimize(ax.copyAttributeValue(window, platform::ax::position));
                benchmark::DoNotOptimize(ax.copyAttributeValue(window, platform::ax::size));
            }
        }
        // Moving: the window list again, the minimized state, and each frame set twice.
        benchmark::DoNotOptimize(workspace.runningApplications());
        std::size_t t = 0;
        for (int a = 0; a < applicationCount; ++a) {
            const Element application = ax.createApplicationElement(busy.pids[a]);
            benchmark::DoNotOptimize(ax.copyAttributeValue(application, platform::ax::windows));
            for (const Element window : busy.windows[a]) {
                benchmark::DoNotOptimize(ax.copyAttributeValue(window, platform::ax::minimized));
            }
            for (const Element window : busy.windows[a]) {
                const Rect& target = targets[t++];
                for (int twice = 0; twice < 2; ++twice) {
                    benchmark::DoNotOptimize(ax.copyAttributeValue(window, platform::ax::position));
                    benchmark::DoNotOptimize(ax.copyAttributeValue(window, platform::ax::size));
                    ax.setAttributeValue(window, platform::ax::position, *ax.createPointValue(target.origin));
                    ax.setAttributeValue(window, platform::ax::size, *ax.createSizeValue(target.size));
                }
            }
        }
        // Activating every application in turn.
        for (std::size_t i = 0; i < busy.bundleIDs.size(); ++i) {
            busy.port.mainLoop.asyncAfter(50ms * static_cast<int>(i), [&workspace, &bundleID = busy.bundleIDs[i]] {
                workspace.activate(workspace.runningApplications(bundleID).front().pid,
                                   platform::ActivationOptions::ignoringOtherApps);
            });
        }
        busy.settle();
    }
    setPerWindowCounter(state);
}
BENCHMARK(BM_SimulatedPortCalls)->Unit(benchmark::kMicrosecond);

// The solver alone, which touches no port at all.
void BM_LayoutSolver(benchmark::State& state) {
    BusyDesktop busy;
    const WindowSnapshot snapshot = WindowReader::snapshot(busy.port);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LayoutSolver::solve(busy.layouts[0], busy.canvas, snapshot, {}));
    }
    setPerWindowCounter(state);
}
BENCHMARK(BM_LayoutSolver)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varonel
