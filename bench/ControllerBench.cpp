// The controller's own work end to end on the simulated desktop. Each benchmark reports, per
// iteration, the time spent in the simulation behind the platform port ("simulation_us") and the
// rest, our own code ("ours_us"), which includes the database.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "AppDelegate.h"
#include "Models/MonitorSignature.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimHotKeys.h"
#include "Storage/AppDatabase.h"
#include "Storage/LayoutStore.h"
#include "Storage/StorageTestSupport.h"
#include "Support/AppDelegateTestAccess.h"
#include "Support/Desktop.h"
#include "TimedPlatform.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using platform::Rect;
using Clock = std::chrono::steady_clock;

// Windows per application, unless a benchmark says otherwise.
constexpr int windowsEach = 5;

std::string bundleIDOf(int application) { return "com.example.application" + std::to_string(application); }

// A simulated desktop with one 1440 x 900 display, the given number of regular applications with
// five windows each (or as many as given), an Application Support folder of its own, and the
// controller on the timed port.
class Desk {
public:
    explicit Desk(int applications, int windowsPerApplication = windowsEach) {
        desktop.setApplicationSupportDirectories({support.path()});
        desktop.setDisplays({testing::display(1, "11111111-1111-1111-1111-111111111111", {0, 0, 1440, 900})});
        for (int application = 0; application < applications; ++application) {
            const platform::Pid pid = testing::launchRegular(desktop, bundleIDOf(application));
            for (int window = 0; window < windowsPerApplication; ++window) {
                // Frames a few points apart from every other window's, so the stacking order is unambiguous.
                desktop.addWindow(pid, {Rect(application * 17 % 700 + window * 9, application * 11 % 400 + window * 13,
                                             400 + window * 20, 300 + application % 7 * 10)});
            }
        }
    }
    ~Desk() {
        controller.reset();
        desktop.loop().discardPending();
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    void start() {
        controller = AppDelegate::create(timed.platform());
        controller->applicationDidFinishLaunching();
        desktop.loop().runUntilIdle();
    }
    // Start-up done: the sweep has run and the first captures are stored.
    void startAndSettle() {
        start();
        desktop.loop().advance(std::chrono::duration_cast<platform::Duration>(3min));
        desktop.clearLog();
    }
    AppDelegateTestAccess access() { return AppDelegateTestAccess(*controller); }
    std::string signature() { return MonitorSignature::current(desktop.platform().screens); }

    testing::TemporaryFolder support;
    sim::SimDesktop desktop;
    bench::TimedPlatform timed{desktop.platform()};
    std::shared_ptr<AppDelegate> controller;
};

// Splits the time of the measured calls into the simulation's and ours.
class Split {
public:
    template <typename Work>
    void measure(Desk& desk, Work&& work) {
        desk.timed.clock.reset();
        const Clock::time_point start = Clock::now();
        work();
        total_ += Clock::now() - start;
        simulation_ += desk.timed.clock.spent();
    }

    void report(benchmark::State& state) const {
        using Micro = std::chrono::duration<double, std::micro>;
        const auto perIteration = benchmark::Counter::kAvgIterations;
        state.counters["simulation_us"] = benchmark::Counter(Micro(simulation_).count(), perIteration);
        state.counters["ours_us"] = benchmark::Counter(Micro(total_ - simulation_).count(), perIteration);
    }

private:
    Clock::duration total_{};
    Clock::duration simulation_{};
};

Layout storedLayout(int index, int applications, const std::string& signature) {
    Layout layout{
        .id = Uuid::random(),
        .name = "Layout " + std::to_string(index),
        .monitorBucket = signature,
        .positions = {},
        .windowOrder = {},
        .focusedBundleID = bundleIDOf(0),
        .zOrder = {},
        .createdAt = TimePoint(std::chrono::duration<double>(1.7e9 + index)),
        .lastUsedAt = TimePoint(std::chrono::duration<double>(1.7e9 + index + 0.5)),
    };
    for (int application = 0; application < applications; ++application) {
        for (int window = 0; window < windowsEach; ++window) {
            const float step = static_cast<float>(application * windowsEach + window + index + 1) / 1013.0f;
            layout.positions[bundleIDOf(application)].push_back({step, 0.5f - step / 3, 0.4f, 0.3f});
            layout.zOrder.push_back(ZSlot{bundleIDOf(application), window});
        }
        layout.windowOrder.push_back(bundleIDOf(application));
    }
    return layout;
}

// The main-thread step of a capture: the snapshot read, the live walk, the stacking order matched
// and the arrangement merged and stored.
void measureCaptureStep(benchmark::State& state, int applications, int windowsPerApplication) {
    Desk desk(applications, windowsPerApplication);
    desk.startAndSettle();
    const WindowSnapshot snapshot = WindowReader::snapshot(desk.desktop.platform());
    const std::string signature = desk.signature();
    Split split;
    for (auto _ : state) {
        split.measure(desk, [&] { desk.access().completeCapture("timer", signature, snapshot); });
        desk.desktop.clearLog();
    }
    split.report(state);
    state.counters["windows"] = applications * windowsPerApplication;
}

// Run with 10 to 80 applications of five windows each.
void BM_CaptureMainThreadStep(benchmark::State& state) {
    measureCaptureStep(state, static_cast<int>(state.range(0)), windowsEach);
}
BENCHMARK(BM_CaptureMainThreadStep)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

// The same 800 windows as 40 applications of 20 windows and as 160 applications of 5: what the
// step costs may follow the windows, not the windows times the applications.
void BM_CaptureStepOf800Windows(benchmark::State& state) {
    measureCaptureStep(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_CaptureStepOf800Windows)->Args({40, 20})->Args({160, 5})->Unit(benchmark::kMicrosecond);

// One tick of the capture timer with nothing changed: 40 applications of five windows, the
// background snapshot included.
void BM_IdleCaptureTick(benchmark::State& state) {
    Desk desk(40);
    desk.startAndSettle();
    Split split;
    for (auto _ : state) {
        split.measure(desk, [&] { desk.desktop.loop().advance(std::chrono::duration_cast<platform::Duration>(30s)); });
        desk.desktop.clearLog();
    }
    split.report(state);
}
BENCHMARK(BM_IdleCaptureTick)->Unit(benchmark::kMicrosecond);

// A menu refresh: the setup's layouts read from the database, the menu rebuilt and the hot keys
// registered again, with 10 or 50 stored layouts of 40 applications. Before it measures, one refresh
// must leave the stored layouts, their menu and their hot keys behind, within its allocation budget.

// Blocks allocated through operator new by one refresh, for each stored layout of 40 applications
// with five windows each. Measured at 657 a layout with 10 layouts and 638 with 50; the budget leaves
// about 7 % and 10 % of headroom, so a change that copies the list again, or allocates per number,
// goes over it.
constexpr std::uint64_t allocationBudgetPerLayout = 700;

// What a refresh leaves behind.
struct MenuState {
    std::vector<std::string> menu;
    std::vector<sim::HotKeyRegistration> hotKeys;
    std::vector<Layout> layouts;

    friend bool operator==(const MenuState&, const MenuState&) = default;
};

MenuState menuStateOf(Desk& desk) {
    return {desk.desktop.statusBar().item().menuLines(), desk.desktop.hotKeys().registrations(),
            desk.access().currentLayouts()};
}

// The desktop of 40 applications after start-up, with its stored layouts.
struct DeskWithLayouts {
    std::unique_ptr<Desk> desk;
    std::vector<Layout> stored;
};

DeskWithLayouts deskWithLayouts(std::int64_t count) {
    DeskWithLayouts result{std::make_unique<Desk>(40), {}};
    Desk& desk = *result.desk;
    desk.startAndSettle();
    for (int index = 0; index < count; ++index) {
        result.stored.push_back(storedLayout(index, 40, desk.signature()));
        desk.access().layoutStore()->upsert(result.stored.back());
    }
    return result;
}

// The state a refresh must reach: the stored layouts (oldest first) handed straight to the menu and
// the hot keys. The desk names no setup and has no default or last-used layout. Everything is
// cleared again afterwards, so that only the refresh can bring it back.
MenuState expectedMenuState(Desk& desk, const std::vector<Layout>& stored) {
    const AppDelegateTestAccess access = desk.access();
    access.statusBar()->update(std::make_shared<const std::vector<Layout>>(stored), std::nullopt, std::nullopt,
                               std::nullopt);
    access.hotkeyManager().registerHotkeys(static_cast<std::int64_t>(stored.size()));
    access.setCurrentLayouts(stored);
    MenuState expected = menuStateOf(desk);
    access.statusBar()->update(std::make_shared<const std::vector<Layout>>(), std::nullopt, std::nullopt, std::nullopt);
    access.hotkeyManager().unregister();
    access.setCurrentLayouts({});
    return expected;
}

void BM_MenuRefresh(benchmark::State& state) {
    const auto [desk, stored] = deskWithLayouts(state.range(0));
    const MenuState expected = expectedMenuState(*desk, stored);
    const std::uint64_t before = bench::allocations();
    desk->access().refreshMenu();
    const std::uint64_t allocated = bench::allocations() - before;
    if (menuStateOf(*desk) != expected) {
        state.SkipWithError("the refresh leaves another menu, other hot keys or other layouts than the stored ones");
        return;
    }
    const std::uint64_t budget = allocationBudgetPerLayout * stored.size();
    if (allocated > budget) {
        const std::string message = "the refresh allocated " + std::to_string(allocated) +
                                    " blocks, over its budget of " + std::to_string(budget);
        state.SkipWithError(message.c_str());
        return;
    }
    Split split;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t start = bench::allocations();
        split.measure(*desk, [&] { desk->access().refreshMenu(); });
        allocations += bench::allocations() - start;
    }
    split.report(state);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MenuRefresh)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// Automatic switching: a second display plugged in and out again, each switch restoring the
// arrangement captured for that setup (40 applications of five windows). One iteration is two
// switches, each given ten seconds of virtual time: long enough for the restore and its stacking
// steps, short enough that no capture tick falls outside the settling time.
void BM_AutoSwitchWithRestore(benchmark::State& state) {
    Desk desk(40);
    const sim::DisplaySpec main = testing::display(1, "11111111-1111-1111-1111-111111111111", {0, 0, 1440, 900});
    const sim::DisplaySpec external =
        testing::display(2, "22222222-2222-2222-2222-222222222222", {1440, 0, 2560, 1440});
    const auto plug = [&](std::vector<sim::DisplaySpec> displays) {
        desk.desktop.setDisplays(std::move(displays));
        desk.desktop.postScreenParametersChanged();
    };
    desk.startAndSettle();
    // A capture of each setup, so that each switch has something to restore.
    plug({main, external});
    desk.desktop.loop().advance(std::chrono::duration_cast<platform::Duration>(1min));
    plug({main});
    desk.desktop.loop().advance(std::chrono::duration_cast<platform::Duration>(1min));
    desk.desktop.clearLog();
    Split split;
    benchmark::IterationCount restores = 0;
    for (auto _ : state) {
        split.measure(desk, [&] {
            plug({main, external});
            desk.desktop.loop().advance(std::chrono::duration_cast<platform::Duration>(10s));
            plug({main});
            desk.desktop.loop().advance(std::chrono::duration_cast<platform::Duration>(10s));
        });
        for (const std::string& line : desk.desktop.logLines("auto-switch")) {
            restores += line.starts_with("restoring ") && !line.starts_with("restoring z-order") ? 1 : 0;
        }
        desk.desktop.clearLog();
    }
    if (restores != 2 * state.iterations()) {
        state.SkipWithError("not every switch restored an arrangement");
    }
    split.report(state);
}
BENCHMARK(BM_AutoSwitchWithRestore)->Unit(benchmark::kMicrosecond);

// Start-up on a desktop of 40 applications: the database opened (created and migrated when new),
// the stores, observers, status item and timer set up, and the first menu refresh, with no stored
// layouts or with 50.
void BM_StartUp(benchmark::State& state) {
    // A database holding the layouts, copied into each fresh Application Support folder.
    testing::TemporaryFolder templateFolder;
    const std::filesystem::path templateFile = templateFolder.path() / "app.db";
    const std::string signature = Desk(0).signature();
    {
        AppDatabase database(templateFile);
        LayoutStore store(database);
        for (int index = 0; index < state.range(0); ++index) {
            store.upsert(storedLayout(index, 40, signature));
        }
    }
    std::unique_ptr<Desk> desk;
    Split split;
    for (auto _ : state) {
        state.PauseTiming();
        desk.reset();
        desk = std::make_unique<Desk>(40);
        std::filesystem::create_directories(desk->support.path() / "Varonel");
        std::filesystem::copy_file(templateFile, desk->support.path() / "Varonel" / "app.db");
        state.ResumeTiming();
        split.measure(*desk, [&] { desk->start(); });
    }
    if (desk->access().currentLayouts().size() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("the first refresh did not list the stored layouts");
    }
    split.report(state);
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varonel
