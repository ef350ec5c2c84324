/*
 * Exercises WindowObserver on a simulated desktop through a Harness that records the loop time of
 * every callback call and reads messaging time-outs from the desktop's transcript. The tests fix
 * which applications are watched when start() runs: regular ones that accept an observer. They
 * check that window moves and selection changes settle separately, half a second after the last
 * event. They also cover how a newly launched regular application is tracked: it is probed on a
 * timer until a window larger than fifty points both ways shows up, and then reported once through
 * onAppFirstWindow. Other tests check that termination ends tracking, that a destroyed observer
 * leaves nothing firing, and that the first-window callback may replace itself or release the
 * observer while it runs.
 */
#include <gtest/gtest.h>

#include "Application/WindowObserver.h"
#include "Platform/Sim/SimDesktop.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using platform::ActivationPolicy;
using platform::Duration;
using platform::Element;
using platform::Pid;
using platform::Rect;
using sim::SimDesktop;

// One onAppFirstWindow call, with the loop time at which it happened.
struct Report {
    std::string bundleID;
    Element window;
    Duration at;
};

// A desktop with an observer whose callbacks record when they were called.
struct Harness {
    SimDesktop desktop;
    // This refers into desktop, so desktop must stay declared before it.
    sim::SimMainLoop& loop = desktop.loop();
    // Held as a shared_ptr so the tests can reset it and watch the observer's lifetime.
    std::shared_ptr<WindowObserver> observer;
    std::vector<Duration> settled;
    std::vector<Duration> selections;
    std::vector<Report> reports;
    // The placement callback reads this on every query, so a test can change it after start().
    bool placementEnabled = true;

    // Running the loop until it is idle delivers the launch notifications before the test goes on.
    Pid launch(std::optional<std::string> bundleID, ActivationPolicy policy = ActivationPolicy::regular) {
        const Pid pid = desktop.launchApplication({std::move(bundleID), std::nullopt, policy});
        loop.runUntilIdle();
        return pid;
    }

    // The loop runs until idle so the window-created notification reaches the observer.
    // addWindowQuietly, used elsewhere, skips that notification and leaves the window to be found
    // by polling.
    Element addWindow(Pid pid, Rect frame = Rect(0, 0, 800, 600)) {
        const Element window = desktop.addWindow(pid, {frame});
        loop.runUntilIdle();
        return window;
    }

    void startObserver() {
        observer = WindowObserver::create(desktop.platform());
        // Every callback stamps loop.elapsed(), so tests can compare exact debounce and poll
        // times.
        observer->onSettled = [this] { settled.push_back(loop.elapsed()); };
        observer->onSelectionChanged = [this] { selections.push_back(loop.elapsed()); };
        observer->onAppFirstWindow = [this](const std::string& bundleID, Element window) {
            reports.push_back({bundleID, window, loop.elapsed()});
        };
        observer->isPlacementEnabled = [this] { return placementEnabled; };
        observer->start();
    }

    // Messaging time-outs set on a process's application element with the given length, by time.
    std::vector<Duration> timeoutsSet(Pid pid, float seconds) const {
        std::vector<Duration> times;
        for (const sim::TranscriptEntry& entry : desktop.transcript()) {
            // The float argument is widened to double before the comparison, so 0.5f and 0.1f
            // match only a value stored from those same floats.
            if (entry.kind == sim::TranscriptEntry::Kind::setMessagingTimeout && entry.pid == pid &&
                entry.value.asNumber() == static_cast<double>(seconds)) {
                times.push_back(entry.at);
            }
        }
        return times;
    }

    // The first-window probes are the only calls with the short time-out.
    std::vector<Duration> probeTimes(Pid pid) const { return timeoutsSet(pid, 0.1f); }
};

// Inheriting the harness lets TEST_F bodies use desktop, loop and the recorders directly.
class WindowObserverTest : public ::testing::Test, protected Harness {};

TEST_F(WindowObserverTest, StartWatchesRegularApplicationsThatAcceptAnObserver) {
    const Pid editor = launch("com.example.Editor");
    const Pid refusing = launch("com.example.Refuser");
    const Pid browser = launch("com.example.Browser");
    const Pid helper = launch("com.example.Helper", ActivationPolicy::accessory);
    desktop.setRefusesObserver(refusing, true);
    const Element editorWindow = addWindow(editor);
    const Element refusingWindow = addWindow(refusing);
    const Element helperWindow = addWindow(helper);

    startObserver();
    // Two apps: editor and browser. The refusing one turns the observer down and the helper is an
    // accessory. The browser has no window and is still watched.
    EXPECT_EQ(desktop.logLines("observer"), (std::vector<std::string>{"watching 2 apps for window moves"}));
    EXPECT_EQ(timeoutsSet(editor, 0.5f).size(), 1u);
    EXPECT_EQ(timeoutsSet(browser, 0.5f).size(), 1u);
    EXPECT_TRUE(timeoutsSet(helper, 0.5f).empty());

    desktop.moveWindowAsUser(refusingWindow, Rect(10, 10, 800, 600));
    desktop.moveWindowAsUser(helperWindow, Rect(10, 10, 800, 600));
    loop.advance(1s);
    EXPECT_TRUE(settled.empty()) << "unwatched applications' moves count for nothing";

    desktop.moveWindowAsUser(editorWindow, Rect(10, 10, 800, 600));
    loop.advance(1s);
    EXPECT_EQ(settled.size(), 1u);

    // Applications already running when watching began are not launches.
    addWindow(editor);
    EXPECT_TRUE(observer->launchingBundleIDs().empty());
    EXPECT_TRUE(reports.empty());
}

// Moves come every 100ms from 0 to 900ms and alternate between x and width. Each one restarts the
// wait, so the only settle comes at 900+500 = 1400ms.
TEST_F(WindowObserverTest, BurstOfMovesAndResizesSettlesOnceHalfASecondAfterTheLast) {
    const Pid pid = launch("com.example.Editor");
    const Element window = addWindow(pid, Rect(0, 0, 400, 300));
    startObserver();
    const Duration start = loop.elapsed();

    for (int i = 0; i < 10; ++i) {
        Rect frame = desktop.frameOf(window);
        (i % 2 == 0 ? frame.origin.x : frame.size.width) += 10;
        desktop.moveWindowAsUser(window, frame);
        loop.advance(100ms);
    }
    loop.advance(2s);

    EXPECT_EQ(settled, (std::vector<Duration>{start + 900ms + 500ms}));
    EXPECT_TRUE(selections.empty());
}

TEST_F(WindowObserverTest, MovesAndSelectionChangesDebounceIndependently) {
    const Pid editor = launch("com.example.Editor");
    const Pid mail = launch("com.example.Mail");
    const Element window = addWindow(editor);
    startObserver();
    const Duration start = loop.elapsed();

    // The move at 0 settles at 500ms. The focus at 200ms starts the selection wait, and the
    // activation at 400ms restarts it, so the selection reports at 900ms.
    desktop.moveWindowAsUser(window, Rect(20, 0, 800, 600));
    loop.advance(200ms);
    desktop.focusWindowAsUser(window);
    loop.advance(200ms);
    desktop.activateAsUser(mail);  // an activation restarts the selection debounce, not the move's
    loop.advance(2s);

    EXPECT_EQ(settled, (std::vector<Duration>{start + 500ms}));
    EXPECT_EQ(selections, (std::vector<Duration>{start + 900ms}));
}

TEST(WindowObserverActivationTest, ActivatingAnotherApplicationChangesTheSelection) {
    const std::optional<std::string> own = "app.varonel.Varonel";
    struct Case {
        const char* name;
        std::optional<std::string> ownBundleID;
        bool carriesApplication;
        std::optional<std::string> activatedBundleID;
        std::size_t selections;
    };
    // Activating this program itself counts for nothing, and neither does an activation where both
    // bundle IDs are missing. An application without an ID still counts when this program has one,
    // and a notification that carries no application counts for nothing.
    const Case cases[] = {
        {"this program itself", own, true, own, 0},
        {"another application", own, true, "com.example.Editor", 1},
        {"an application without bundle identifier", own, true, std::nullopt, 1},
        {"both without bundle identifier", std::nullopt, true, std::nullopt, 0},
        {"no application in the notification", own, false, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case keeps one case's desktop and recorders out of the next.
        Harness h;
        h.desktop.setOwnBundleIdentifier(c.ownBundleID);
        const Pid pid = h.launch(c.activatedBundleID);
        h.startObserver();
        if (c.carriesApplication) {
            h.desktop.activateAsUser(pid);
        } else {
            h.desktop.postWorkspaceNotification(platform::WorkspaceNotification::didActivateApplication, std::nullopt);
        }
        h.loop.advance(1s);
        EXPECT_EQ(h.selections.size(), c.selections);
    }
}

TEST(WindowObserverActivationTest, TheProgramActivatingItselfChangesNoSelection) {
    Harness h;
    const Pid editor = h.launch("com.example.Editor");
    h.startObserver();
    // The program activates itself through its own application object. It becomes frontmost, yet
    // no selection change is reported.
    h.desktop.platform().applicationObject.activateIgnoringOtherApps();
    h.loop.advance(1s);
    EXPECT_EQ(h.desktop.frontmostPid(), SimDesktop::ownPid);
    EXPECT_TRUE(h.selections.empty());

    h.desktop.activateAsUser(editor);
    h.loop.advance(1s);
    EXPECT_EQ(h.selections.size(), 1u);
}

TEST(WindowObserverLaunchTest, OnlyRegularLaunchesAreWatchedAndOnlyWithPlacementOnAreTracked) {
    enum class Placement { absent, enabled, disabled };
    struct Case {
        const char* name;
        ActivationPolicy policy;
        Placement placement;
        bool observed;
        bool tracked;
    };
    const Case cases[] = {
        {"no placement callback", ActivationPolicy::regular, Placement::absent, true, true},
        {"placement enabled", ActivationPolicy::regular, Placement::enabled, true, true},
        {"placement disabled", ActivationPolicy::regular, Placement::disabled, true, false},
        {"accessory application", ActivationPolicy::accessory, Placement::enabled, false, false},
        {"prohibited application", ActivationPolicy::prohibited, Placement::enabled, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.startObserver();
        // The callback is installed by startObserver and then, in the absent case, cleared. So
        // "absent" tests a null placement callback, and the launch is still tracked.
        h.placementEnabled = c.placement != Placement::disabled;
        if (c.placement == Placement::absent) {
            h.observer->isPlacementEnabled = nullptr;
        }

        // The launch happens after the observer has started, so it counts as a launch. Being
        // watched for moves depends only on the regular policy; tracking also needs placement not
        // to be disabled.
        const Pid pid = h.launch("com.example.Editor", c.policy);
        EXPECT_EQ(h.observer->launchingBundleIDs().size(), c.tracked ? 1u : 0u);
        const Element window = h.addWindow(pid);
        EXPECT_EQ(h.reports.size(), c.tracked ? 1u : 0u);
        h.desktop.moveWindowAsUser(window, Rect(30, 30, 800, 600));
        h.loop.advance(1s);
        EXPECT_EQ(h.settled.size(), c.observed ? 1u : 0u);

        h.desktop.quitApplication(pid);
        h.loop.advance(1s);
        // After a quit and one second of loop time, nothing is left tracked in any case.
        EXPECT_TRUE(h.observer->launchingBundleIDs().empty());
    }
}

TEST_F(WindowObserverTest, FocusingAnotherWindowOfTheFrontApplicationChangesTheSelection) {
    const Pid editor = launch("com.example.Editor");
    addWindow(editor);
    const Element second = addWindow(editor);
    desktop.activateAsUser(editor);
    loop.runUntilIdle();
    startObserver();
    const Duration start = loop.elapsed();

    // A focus change inside the front application reports a selection 500ms later and no settle.
    desktop.focusWindowAsUser(second);
    loop.advance(1s);
    EXPECT_EQ(selections, (std::vector<Duration>{start + 500ms}));
    EXPECT_TRUE(settled.empty());
}

TEST_F(WindowObserverTest, PollReportsTheFirstPlaceableWindowInListOrder) {
    startObserver();
    const Pid pid = launch("com.example.Editor");
    loop.advance(10ms);
    // Windows added quietly can be found only by the poll. The 40x40 window is listed first but is
    // too small, so the first larger one is reported and the third is not.
    desktop.addWindowQuietly(pid, {Rect(0, 0, 40, 40)});
    const Element first = desktop.addWindowQuietly(pid, {Rect(0, 0, 800, 600)});
    desktop.addWindowQuietly(pid, {Rect(100, 100, 800, 600)});
    loop.advance(20ms);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].window, first);
}

TEST_F(WindowObserverTest, PollFindsAWindowWhoseNotificationIsLateAndReportsItOnce) {
    startObserver();
    const Pid pid = launch("com.example.Editor");
    const Duration launched = loop.elapsed();

    // Probes run at launch, at +25ms and at +50ms. The window appears at 30ms, so the 25ms probe
    // misses it and the 50ms probe reports it, which also ends both tracking and probing.
    loop.advance(30ms);
    const Element window = desktop.addWindowQuietly(pid, {Rect(0, 0, 800, 600)});
    EXPECT_EQ(observer->launchingBundleIDs(), (std::set<std::string>{"com.example.Editor"}));
    loop.advance(30ms);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].bundleID, "com.example.Editor");
    EXPECT_EQ(reports[0].window, window);
    EXPECT_EQ(reports[0].at, launched + 50ms);
    EXPECT_EQ(desktop.logLines("observer").back(), "first window (poll) for com.example.Editor — placing");
    EXPECT_TRUE(observer->launchingBundleIDs().empty());

    // A late notification for a window already reported adds no second report.
    desktop.postWindowCreated(window);
    loop.advance(1s);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(probeTimes(pid), (std::vector<Duration>{launched, launched + 25ms, launched + 50ms}));
}

TEST_F(WindowObserverTest, PollGivesUpAfterAboutSixSecondsAndTheNotificationStillReports) {
    startObserver();
    const Pid pid = launch("com.example.Editor");
    const Duration launched = loop.elapsed();
    loop.advance(7s);

    std::vector<Duration> expected;
    // Forty-one probes 25ms apart cover 0 to 1000ms. Attempts 41 to 57 then step 300ms from
    // 1300ms, and the last is at 1000 + 17*300 = 6100ms.
    for (int attempt = 0; attempt <= 40; ++attempt) {
        expected.push_back(launched + attempt * 25ms);
    }
    for (int attempt = 41; attempt <= 57; ++attempt) {
        expected.push_back(launched + 1s + (attempt - 40) * 300ms);
    }
    EXPECT_EQ(probeTimes(pid), expected);
    EXPECT_EQ(expected.back(), launched + 6100ms);
    EXPECT_TRUE(reports.empty());
    // The poll has stopped, but the launch is still tracked, so a window notification can still
    // report it.
    EXPECT_EQ(observer->launchingBundleIDs(), (std::set<std::string>{"com.example.Editor"}));

    const Element window = addWindow(pid);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].window, window);
    EXPECT_EQ(reports[0].at, launched + 7s);
    EXPECT_EQ(desktop.logLines("observer").back(), "first window for com.example.Editor — placing");
    EXPECT_TRUE(observer->launchingBundleIDs().empty());
}

TEST(WindowObserverPlaceableTest, FirstWindowMustBeLargerThanFiftyPointsBothWays) {
    struct Case {
        const char* name;
        Rect frame;
        sim::ReadFault sizeFault;
        bool reported;
    };
    // The test is strictly larger than fifty: 50 in either direction fails and 51x51 passes. A
    // size that cannot be read, or is of the wrong kind, also fails.
    const Case cases[] = {
        {"narrow", Rect(0, 0, 40, 300), sim::ReadFault::none, false},
        {"exactly fifty wide", Rect(0, 0, 50, 300), sim::ReadFault::none, false},
        {"exactly fifty high", Rect(0, 0, 300, 50), sim::ReadFault::none, false},
        {"just larger", Rect(0, 0, 51, 51), sim::ReadFault::none, true},
        {"size unreadable", Rect(0, 0, 800, 600), sim::ReadFault::error, false},
        {"size of the wrong kind", Rect(0, 0, 800, 600), sim::ReadFault::wrongType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.startObserver();
        const Pid pid = h.launch("com.example.Editor");
        const Element window = h.desktop.addWindowQuietly(pid, {c.frame});
        h.desktop.setReadFault(window, platform::ax::size, c.sizeFault);
        h.desktop.postWindowCreated(window);
        h.loop.advance(10s);  // the notification and the whole poll
        EXPECT_EQ(h.reports.size(), c.reported ? 1u : 0u);
    }
}

TEST_F(WindowObserverTest, SmallFirstWindowKeepsTheLaunchTrackedUntilALargeOne) {
    startObserver();
    const Pid pid = launch("com.example.Editor");
    loop.advance(10ms);
    // The 40-point window arrives with a notification, yet it ends neither tracking nor the poll.
    addWindow(pid, Rect(0, 0, 40, 300));
    loop.advance(90ms);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(observer->launchingBundleIDs(), (std::set<std::string>{"com.example.Editor"}));

    const Element large = addWindow(pid, Rect(0, 0, 800, 600));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].window, large);
    // After the report, ten more seconds of polling and notifications bring no second call.
    loop.advance(10s);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(WindowObserverTest, LaunchWithoutBundleIdentifierIsLoggedAsAnErrorAndNotReported) {
    startObserver();
    // With no bundle ID, no probe is set and nothing enters the tracked set, yet the process is
    // still remembered as a launch.
    const Pid pid = launch(std::nullopt);
    loop.advance(1s);
    EXPECT_TRUE(probeTimes(pid).empty()) << "nothing to poll for";
    EXPECT_TRUE(observer->launchingBundleIDs().empty());

    addWindow(pid);
    addWindow(pid);
    EXPECT_TRUE(reports.empty());
    std::vector<sim::SimLogEntry> errors;
    // Only error-level entries are kept, to count how many times the missing-ID launch was logged.
    for (const sim::SimLogEntry& entry : desktop.logEntries()) {
        if (entry.level == platform::LogLevel::error) {
            errors.push_back(entry);
        }
    }
    ASSERT_EQ(errors.size(), 1u) << "the launch is no longer tracked after the first window";
    EXPECT_EQ(errors[0].category, "observer");
    EXPECT_EQ(errors[0].message,
              "cold-launch window with no bundle id (pid " + std::to_string(pid) + ") — not placing");
}

TEST_F(WindowObserverTest, TerminationEndsTrackingAndThePoll) {
    startObserver();
    const Pid editor = launch("com.example.Editor");
    // Two Mail launches show up as one entry, because the tracked IDs are a set.
    launch("com.example.Mail");
    launch("com.example.Mail");
    loop.advance(100ms);
    EXPECT_EQ(observer->launchingBundleIDs(), (std::set<std::string>{"com.example.Editor", "com.example.Mail"}));

    desktop.quitApplication(editor);
    EXPECT_EQ(observer->launchingBundleIDs(), (std::set<std::string>{"com.example.Mail"}))
        << "a process that no longer runs counts for nothing, even before the notification";
    loop.runUntilIdle();
    // The probe count at the quit must not grow during the next ten seconds.
    const std::size_t probes = probeTimes(editor).size();
    loop.advance(10s);
    EXPECT_EQ(probeTimes(editor).size(), probes);
    EXPECT_EQ(observer->launchingBundleIDs(), (std::set<std::string>{"com.example.Mail"}));
}

TEST_F(WindowObserverTest, DestroyedObserverLeavesNothingBehindThatRuns) {
    const Pid editor = launch("com.example.Editor");
    const Element window = addWindow(editor);
    startObserver();
    const Pid launched = launch("com.example.Mail");
    desktop.moveWindowAsUser(window, Rect(40, 0, 800, 600));
    desktop.focusWindowAsUser(window);
    loop.runUntilIdle();
    // At least one debounce or probe is still queued when the observer is released.
    ASSERT_GT(loop.pendingWorkItems(), 0u);

    observer.reset();
    loop.advance(10s);
    desktop.moveWindowAsUser(window, Rect(80, 0, 800, 600));
    // The window added to the mail launch would have been reported had the observer lived.
    addWindow(launched);
    loop.advance(10s);

    EXPECT_TRUE(settled.empty());
    EXPECT_TRUE(selections.empty());
    EXPECT_TRUE(reports.empty());
}

// The first-window callback may replace itself or release the observer while it runs: the closure
// and the observer must outlive the call.
TEST(WindowObserverLifetimeTest, FirstWindowCallbackMayReplaceItselfOrReleaseTheObserver) {
    enum class Path { notification, poll };
    enum class Action { replace, release };
    struct Case {
        const char* name;
        Path path;
        Action action;
    };
    const Case cases[] = {
        {"notification, replaces itself", Path::notification, Action::replace},
        {"notification, releases the observer", Path::notification, Action::release},
        {"poll, replaces itself", Path::poll, Action::replace},
        {"poll, releases the observer", Path::poll, Action::release},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct State {
            Harness h;
            // The closure's captured token becomes the only owner once the local one is reset, so
            // an expired token means the closure has been destroyed.
            std::weak_ptr<int> token;
            // Watches the observer without keeping it alive.
            std::weak_ptr<WindowObserver> watched;
            Action action = Action::replace;
            int calls = 0;
            bool closureAliveInCall = false;
            bool observerAliveInCall = false;
        } state;
        state.action = c.action;
        state.h.startObserver();
        state.watched = state.h.observer;
        auto token = std::make_shared<int>(0);
        state.token = token;
        state.h.observer->onAppFirstWindow = [&state, token](const std::string&, Element) {
            State& s = state;  // read before the closure may be gone
            ++s.calls;
            if (s.action == Action::replace) {
                s.h.observer->onAppFirstWindow = [](const std::string&, Element) {};
            } else {
                s.h.observer.reset();
            }
            // Read after the replacement or release. Still alive here means the closure and the
            // observer both last until the call returns.
            s.closureAliveInCall = !s.token.expired();
            s.observerAliveInCall = !s.watched.expired();
        };
        token.reset();

        const Pid pid = state.h.launch("com.example.Editor");
        if (c.path == Path::notification) {
            state.h.addWindow(pid);
        } else {
            state.h.desktop.addWindowQuietly(pid, {Rect(0, 0, 800, 600)});
            state.h.loop.advance(30ms);
        }

        EXPECT_EQ(state.calls, 1);
        EXPECT_TRUE(state.closureAliveInCall);
        EXPECT_TRUE(state.observerAliveInCall);
        EXPECT_EQ(state.watched.expired(), c.action == Action::release) << "released once the call is over";
        // A second application with a window reaches neither the empty replacement nor the
        // released observer, so calls stays at one.
        state.h.addWindow(state.h.launch("com.example.Mail"));
        state.h.loop.advance(10s);
        EXPECT_EQ(state.calls, 1);
    }
}

}  // namespace
}  // namespace varonel
