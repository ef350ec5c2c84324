/*
 * Exercises LiveArrangement on a simulated desktop whose transcript records each attribute write
 * and raise with its virtual time, and whose log collects the auto-switch lines. remember and
 * restore keep window frames per signature and set them back through a WindowMover. rememberOrder,
 * restoreZOrder, restoreZOrderCarryover and restoreZOrderCold start a raise task that runs in
 * passes on the desktop's loop, so tests advance virtual time before checking raises.
 * RaiseTaskTest scrambles the stacking order after chosen passes to drive the retry, stuck and
 * landed outcomes. The static helpers nextStagger, staggerPause and inversionCount are checked
 * directly.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Application/LiveArrangement.h"
#include "Application/WindowMover.h"
#include "Support/Desktop.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using platform::Element;
using platform::Rect;
using sim::TranscriptEntry;

class LiveArrangementTest : public ::testing::Test {
protected:
    sim::SimDesktop desktop;
    platform::Platform& port = desktop.platform();
    std::shared_ptr<LiveArrangement> arrangement = LiveArrangement::create(port);
    // Handed to restore, which sets frames through it.
    WindowMover mover{port};

    struct Window {
        platform::Pid pid;
        Element element;
        Rect frame;
    };

    Window open(const std::string& bundleID, Rect frame) {
        const auto running = port.workspace.runningApplications(bundleID);
        // A second window of an application already running joins its process instead of launching
        // another.
        const platform::Pid pid = running.empty() ? testing::launchRegular(desktop, bundleID) : running.front().pid;
        return Window{pid, desktop.addWindow(pid, {frame}), frame};
    }

    static ZOrderWindow zWindow(const Window& window) { return ZOrderWindow{window.element, window.pid, window.frame}; }
    static LiveArrangement::TrackedWindow tracked(const std::string& bundleID, const Window& window,
                                                  std::int64_t slot) {
        return LiveArrangement::TrackedWindow{bundleID, window.pid, window.element, window.frame, slot};
    }

    // The elements raised so far, in order, with the virtual time of each raise in milliseconds.
    std::vector<std::pair<Element, long long>> raises() const {
        std::vector<std::pair<Element, long long>> result;
        for (const TranscriptEntry& entry : desktop.transcript()) {
            if (entry.kind == TranscriptEntry::Kind::performAction && entry.name == platform::ax::raise) {
                result.emplace_back(entry.element,
                                    std::chrono::duration_cast<std::chrono::milliseconds>(entry.at).count());
            }
        }
        return result;
    }
    std::vector<Element> raisedElements() const {
        std::vector<Element> result;
        for (const auto& [element, at] : raises()) {
            result.push_back(element);
        }
        return result;
    }
    std::vector<std::string> autoSwitchLog() const { return desktop.logLines("auto-switch"); }
    std::size_t writesTo(Element element) const {
        std::size_t count = 0;
        for (const TranscriptEntry& entry : desktop.transcript()) {
            // Counts every attribute write to the element, whatever the attribute.
            count += entry.kind == TranscriptEntry::Kind::setAttribute && entry.element == element;
        }
        return count;
    }
};

// Live restore ------------------------------------------------------------------------------------

TEST_F(LiveArrangementTest, RestoreWithoutAnEntryTouchesNothing) {
    // With nothing remembered for the signature, restore returns no applications and leaves the
    // transcript empty.
    EXPECT_TRUE(arrangement->restore("A|B", mover).empty());
    EXPECT_TRUE(desktop.transcript().empty());
}

TEST_F(LiveArrangementTest, RestoreSetsLivingWindowsBackAndPrunesClosedOnes) {
    const Window kept = open("com.example.Editor", Rect(0, 0, 800, 600));
    const Window closed = open("com.example.Editor", Rect(100, 100, 400, 300));
    const Window gone = open("com.example.Mail", Rect(10, 10, 500, 500));
    // The entry for sig holds two editor windows and one mail window, each with its frame at
    // capture.
    arrangement->remember({{"com.example.Editor", {{kept.element, kept.frame}, {closed.element, closed.frame}}},
                           {"com.example.Mail", {{gone.element, gone.frame}}}},
                          "sig");
    desktop.moveWindowAsUser(kept.element, Rect(300, 200, 640, 480));
    desktop.closeWindow(closed.element);
    desktop.quitApplication(gone.pid);
    // Cleared so writesTo counts only the restore's own writes.
    desktop.clearTranscript();

    // Only applications with a window set back are returned; mail has quit, so it drops out.
    EXPECT_EQ(arrangement->restore("sig", mover), (std::set<std::string>{"com.example.Editor"}));
    EXPECT_EQ(desktop.frameOf(kept.element), kept.frame);
    EXPECT_EQ(writesTo(kept.element), 4u) << "each frame is set twice, as the mover does";
    EXPECT_EQ(writesTo(closed.element), 0u);
    // The closed editor window and the quit mail application are pruned from the stored entry.
    EXPECT_EQ(arrangement->windowsBySignature().at("sig"),
              (LiveArrangement::ApplicationWindows{{"com.example.Editor", {{kept.element, kept.frame}}}}));

    desktop.closeWindow(kept.element);
    // Once the entry's last window is gone, restore returns nothing and removes the entry.
    EXPECT_TRUE(arrangement->restore("sig", mover).empty());
    EXPECT_FALSE(arrangement->windowsBySignature().contains("sig"));
}

TEST_F(LiveArrangementTest, EmptyEntriesAreRemovedByTheirRestore) {
    arrangement->remember({}, "sig");
    EXPECT_TRUE(arrangement->restore("sig", mover).empty());
    EXPECT_FALSE(arrangement->windowsBySignature().contains("sig"));

    arrangement->rememberOrder({}, "sig");
    // An empty order restores nothing and is removed too, and neither empty entry logs a line.
    EXPECT_FALSE(arrangement->restoreZOrder("sig"));
    EXPECT_FALSE(arrangement->ordersBySignature().contains("sig"));
    EXPECT_TRUE(autoSwitchLog().empty());
}

// Stacking-order restores ------------------------------------------------------------------------

TEST_F(LiveArrangementTest, WarmRestoreRaisesWithCapturedFramesAndPrunes) {
    const Window front = open("com.example.A", Rect(0, 0, 600, 400));
    const Window back = open("com.example.B", Rect(100, 100, 600, 400));
    const Window closed = open("com.example.C", Rect(50, 50, 600, 400));
    // Listed front to back: A is wanted frontmost, then C, then B.
    arrangement->rememberOrder(
        {tracked("com.example.A", front, 0), tracked("com.example.C", closed, 0), tracked("com.example.B", back, 0)},
        "sig");
    desktop.closeWindow(closed.element);
    // B is brought to the front, against the wanted order.
    desktop.bringToFront(back.element);

    EXPECT_TRUE(arrangement->restoreZOrder("sig"));
    // The count is taken after the closed C window is pruned, and the stored order is pruned to
    // match.
    EXPECT_EQ(autoSwitchLog(), (std::vector<std::string>{"restoring z-order (warm) — 2 windows for sig"}));
    EXPECT_EQ(arrangement->ordersBySignature().at("sig").size(), 2u);
    desktop.loop().advance(1s);
    // One pass: the backmost wanted window B first, then A, then A again as the front window.
    EXPECT_EQ(raisedElements(), (std::vector<Element>{back.element, front.element, front.element}));
    EXPECT_EQ(desktop.stackingOrder().front(), front.element);
    EXPECT_FALSE(arrangement->hasRunningTask("sig"));
}

TEST_F(LiveArrangementTest, CarryoverUsesCurrentFramesAndLeavesTheMapsAlone) {
    const Window front = open("com.example.A", Rect(0, 0, 600, 400));
    const Window back = open("com.example.B", Rect(2000, 500, 600, 400));
    const Window shrunk = open("com.example.C", Rect(200, 200, 600, 400));
    const std::vector<LiveArrangement::TrackedWindow> order{
        tracked("com.example.A", front, 0), tracked("com.example.C", shrunk, 0), tracked("com.example.B", back, 0)};
    arrangement->rememberOrder(order, "old");
    // Both windows moved since the capture: apart where they were captured, they overlap now.
    desktop.moveWindowAsUser(front.element, Rect(1000, 0, 600, 400));
    desktop.moveWindowAsUser(back.element, Rect(1100, 100, 600, 400));
    // C's new width no longer reaches either of the other windows.
    desktop.moveWindowAsUser(shrunk.element, Rect(200, 200, 50, 400));

    EXPECT_TRUE(arrangement->restoreZOrderCarryover("old", "new"));
    // Two of the three tracked windows are counted, though the shrunk C window is still open. The
    // task runs under the new signature.
    EXPECT_EQ(autoSwitchLog(), (std::vector<std::string>{"z-order CARRYOVER — 2 windows from old"}));
    EXPECT_TRUE(arrangement->hasRunningTask("new"));
    desktop.loop().advance(1s);
    // The current frames overlap, so both are raised as a subset, then the front one again.
    EXPECT_EQ(raisedElements(), (std::vector<Element>{back.element, front.element, front.element}));
    // Carryover reads the old entry without pruning or changing it.
    EXPECT_EQ(arrangement->ordersBySignature().at("old"), order);

    desktop.quitApplication(front.pid);
    desktop.quitApplication(back.pid);
    // With A and B gone there is nothing to raise and the old entry is left as it was; a signature
    // never captured also gives false.
    EXPECT_FALSE(arrangement->restoreZOrderCarryover("old", "new"));
    EXPECT_EQ(arrangement->ordersBySignature().at("old"), order);
    EXPECT_FALSE(arrangement->restoreZOrderCarryover("never captured", "new"));
}

TEST_F(LiveArrangementTest, ColdRestoreWithNothingToRaiseLeavesTheRunningTaskAlone) {
    const Window a = open("com.example.A", Rect(0, 0, 600, 400));
    const Window b = open("com.example.B", Rect(100, 100, 600, 400));
    arrangement->restoreZOrderCold({zWindow(a), zWindow(b)}, "sig");
    // The empty call neither logs nor cancels the task the first call started, which still raises
    // b, a, then a again.
    arrangement->restoreZOrderCold({}, "sig");
    EXPECT_EQ(autoSwitchLog(), (std::vector<std::string>{"restoring z-order (cold) — 2 windows for sig"}));
    desktop.loop().advance(1s);
    EXPECT_EQ(raisedElements(), (std::vector<Element>{b.element, a.element, a.element}));
}

// The raise task -----------------------------------------------------------------------------------

// Three overlapping windows of three applications, wanted front to back as a, b, c.
class RaiseTaskTest : public LiveArrangementTest {
protected:
    Window a = open("com.example.A", Rect(0, 0, 600, 400));
    Window b = open("com.example.B", Rect(50, 50, 600, 400));
    // All three frames overlap one another, so every window takes part in each pass.
    Window c = open("com.example.C", Rect(100, 100, 600, 400));

    // After the last raise of each pass, leaves the stack in the order given for that pass; an
    // empty order leaves the raises' own result.
    void scrambleAfterPasses(std::vector<std::vector<Element>> orders) {
        // Each pass here raises the three windows and then the front one, four raises in all, so
        // every fourth raise ends a pass. Raise 8, for example, ends pass 2 and applies orders[1].
        // Passes beyond the list, and empty entries, leave the stack as the raises left it.
        desktop.setAfterRaise([this, orders, raisesSeen = std::size_t{0}](sim::SimDesktop& sim, Element) mutable {
            ++raisesSeen;
            const std::size_t pass = raisesSeen / 4;
            if (raisesSeen % 4 == 0 && pass <= orders.size() && !orders[pass - 1].empty()) {
                sim.setStackingOrder(orders[pass - 1]);
            }
        });
    }
    // Against the wanted a, b, c, wrongOrder1 finds them at stack positions 1, 2, 0 and
    // wrongOrder2 at 2, 0, 1: each has one drop between neighbours.
    std::vector<Element> wrongOrder1() const { return {c.element, a.element, b.element}; }
    std::vector<Element> wrongOrder2() const { return {b.element, c.element, a.element}; }

    void restore() { arrangement->restoreZOrderCold({zWindow(a), zWindow(b), zWindow(c)}, "sig"); }
    // Milliseconds between the first two raises of each pass.
    std::vector<long long> staggers() const {
        const auto all = raises();
        std::vector<long long> result;
        // Passes are four raises apart, so entries pass and pass + 1 are the first two raises of
        // one pass.
        for (std::size_t pass = 0; pass + 1 < all.size(); pass += 4) {
            result.push_back(all[pass + 1].second - all[pass].second);
        }
        return result;
    }
};

TEST_F(RaiseTaskTest, PassRaisesBackmostFirstThenTheFrontWindowAndSettles) {
    restore();
    desktop.loop().advance(1s);
    const auto all = raises();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(raisedElements(), (std::vector<Element>{c.element, b.element, a.element, a.element}));
    // With the default stagger of 1 ms, the four raises fall at 0, 1, 2 and 3 ms.
    EXPECT_EQ(all[0].second, 0);
    EXPECT_EQ(all[1].second, 1);
    EXPECT_EQ(all[2].second, 2);
    EXPECT_EQ(all[3].second, 3);
    EXPECT_EQ(desktop.stackingOrder(), (std::vector<Element>{a.element, b.element, c.element}));
    EXPECT_EQ(autoSwitchLog().size(), 1u) << "success on the first pass logs nothing more";
}

TEST_F(RaiseTaskTest, TaskEntryStaysUntilTheSettlingEnds) {
    restore();
    // The last raise is at 3 ms. The entry is still there at 102 ms and gone one millisecond
    // later, when the settling ends.
    desktop.loop().advance(102ms);
    EXPECT_TRUE(arrangement->hasRunningTask("sig"));
    desktop.loop().advance(1ms);
    EXPECT_FALSE(arrangement->hasRunningTask("sig"));
}

TEST_F(RaiseTaskTest, WindowsOverlappingNoOtherAreNotRaisedExceptTheFirst) {
    const Window far = open("com.example.D", Rect(2000, 0, 300, 300));
    const Window farther = open("com.example.E", Rect(3000, 0, 300, 300));
    arrangement->restoreZOrderCold({zWindow(far), zWindow(farther)}, "sig");
    desktop.loop().advance(1s);
    // Neither window overlaps the other, so only the first is raised and no front-window raise
    // follows.
    EXPECT_EQ(raisedElements(), (std::vector<Element>{far.element}));
    EXPECT_EQ(autoSwitchLog().size(), 1u);
}

TEST_F(RaiseTaskTest, StaggerGrowsFourfoldUpToSixtyMilliseconds) {
    struct Case {
        std::optional<platform::Value> configured;
        std::vector<long long> staggers;
    };
    // An unset, zero, negative, one or non-numeric setting gives the 1 ms default. From 5 the
    // stagger grows fourfold to 20 and then stops at 60. A setting above 60 is used for the first
    // pass only, and the next pass drops to 60.
    const Case cases[] = {
        {std::nullopt, {1, 4, 16}},
        {platform::Value(0), {1, 4, 16}},
        {platform::Value(-5), {1, 4, 16}},
        {platform::Value(1), {1, 4, 16}},
        {platform::Value(5), {5, 20, 60}},
        {platform::Value(20), {20, 60, 60}},
        {platform::Value(100), {100, 60, 60}},
        {platform::Value("fast"), {1, 4, 16}},
    };
    for (const Case& testCase : cases) {
        desktop.clearTranscript();
        if (testCase.configured) {
            desktop.setDefault("zorderStaggerMs", *testCase.configured);
        } else {
            desktop.removeDefault("zorderStaggerMs");
        }
        scrambleAfterPasses({wrongOrder1(), wrongOrder2(), wrongOrder1()});
        restore();
        desktop.loop().advance(2s);
        EXPECT_EQ(staggers(), testCase.staggers);
    }
}

TEST(RaiseStagger, GrowthIsComparedBeforeMultiplyingAndThePauseIsClamped) {
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    const std::pair<std::int64_t, std::int64_t> growth[] = {
        {1, 4}, {4, 16}, {14, 56}, {15, 60}, {16, 60}, {60, 60}, {100, 60}, {huge / 4 + 1, 60}, {huge, 60},
    };
    for (const auto& [stagger, next] : growth) {
        // Growth is four times the stagger, capped at 60, decided without multiplying first. So
        // huge / 4 + 1 and huge give 60 rather than an overflowed product.
        EXPECT_EQ(LiveArrangement::nextStagger(stagger), next) << stagger;
    }
    using std::chrono::milliseconds;
    const auto longest = std::chrono::duration_cast<milliseconds>(platform::Duration::max());
    EXPECT_EQ(LiveArrangement::staggerPause(1), milliseconds(1));
    EXPECT_EQ(LiveArrangement::staggerPause(longest.count()), longest);
    EXPECT_EQ(LiveArrangement::staggerPause(longest.count() + 1), longest);
    // Any millisecond count beyond what platform::Duration can hold is clamped to its longest
    // value.
    EXPECT_EQ(LiveArrangement::staggerPause(huge), longest);
}

TEST_F(RaiseTaskTest, AHugeStaggerPausesForeverInsteadOfWrappingAround) {
    for (const std::int64_t configured : {std::numeric_limits<std::int64_t>::max(), std::int64_t{10'000'000'000'000}}) {
        desktop.clearTranscript();
        desktop.setDefault("zorderStaggerMs", platform::Value(configured));
        restore();
        // Ten virtual years pass, while 10,000,000,000,000 ms is about 317 years, so both settings
        // are still pausing after the first raise.
        desktop.loop().advance(24h * 365 * 10);
        EXPECT_EQ(raisedElements(), (std::vector<Element>{c.element})) << configured;
    }
}

TEST_F(RaiseTaskTest, TiledWindowsSharingAnEdgeAreRaisedAsOverlapping) {
    const Window left = open("com.example.D", Rect(2000, 0, 300, 300));
    const Window right = open("com.example.E", Rect(2300, 0, 300, 300));
    // Left spans x 2000 to 2300 and right 2300 to 2600, so they touch only along x = 2300.
    arrangement->restoreZOrderCold({zWindow(left), zWindow(right)}, "tiles");
    desktop.loop().advance(1s);
    EXPECT_EQ(raisedElements(), (std::vector<Element>{right.element, left.element, left.element}));
}

TEST_F(RaiseTaskTest, VerificationFindsAWindowUpToFourPointsAway) {
    struct Case {
        double offset;
        std::size_t logLines;
    };
    // Found, the window is out of order: a retry and then "stuck". Not found, the pass has landed.
    const Case cases[] = {{4, 3}, {5, 1}};
    for (const Case& test : cases) {
        desktop.clearTranscript();
        desktop.clearLog();
        desktop.setAfterRaise([this](sim::SimDesktop& sim, Element) {
            // Every raise leaves b in front of a, so any match found for a is out of order.
            sim.setStackingOrder({b.element, a.element, c.element});
        });
        ZOrderWindow remembered = zWindow(a);
        // Moves the remembered frame 4 or 5 points from where a really is.
        remembered.frame.origin.x += test.offset;
        arrangement->restoreZOrderCold({remembered, zWindow(b)}, "sig");
        desktop.loop().advance(2s);
        EXPECT_EQ(autoSwitchLog().size(), test.logLines) << test.offset;
    }
}

TEST_F(RaiseTaskTest, OfTwoEquallyNearWindowsVerificationTakesTheOneNearerTheFront) {
    // Another window of a's application, as near to the remembered frame as a itself, stays behind b.
    const Window twin = open("com.example.A", Rect(4, 0, 600, 400));
    ZOrderWindow remembered = zWindow(a);
    // a sits at x 0 and twin at x 4, both 2 points from the remembered x of 2.
    remembered.frame.origin.x = 2;
    arrangement->restoreZOrderCold({remembered, zWindow(b)}, "sig");
    desktop.loop().advance(2s);
    EXPECT_EQ(raisedElements(), (std::vector<Element>{b.element, a.element, a.element}));
    EXPECT_EQ(autoSwitchLog().size(), 1u) << "landed on the first pass";
    EXPECT_NE(desktop.stackingOrder().front(), twin.element);
}

TEST_F(RaiseTaskTest, ScrambledEveryPassEndsAfterThePassThreeWithTwoLines) {
    scrambleAfterPasses({wrongOrder1(), wrongOrder2(), wrongOrder1()});
    restore();
    desktop.loop().advance(2s);
    EXPECT_EQ(raises().size(), 12u);
    // Each retry line gives the stagger of the next pass: 4 ms after pass one, 16 ms after pass
    // two. After pass three the task ends without a further line.
    EXPECT_EQ(autoSwitchLog(), (std::vector<std::string>{"restoring z-order (cold) — 3 windows for sig",
                                                         "z-order scrambled (load?) — retry at 4ms for sig",
                                                         "z-order scrambled (load?) — retry at 16ms for sig"}));
    EXPECT_FALSE(arrangement->hasRunningTask("sig"));
}

TEST_F(RaiseTaskTest, SameOrderTwiceIsStuckAfterPassTwo) {
    // Two passes ending in the same wrong order count as stuck, so no third pass runs.
    scrambleAfterPasses({wrongOrder1(), wrongOrder1(), wrongOrder1()});
    restore();
    desktop.loop().advance(2s);
    EXPECT_EQ(raises().size(), 8u);
    EXPECT_EQ(autoSwitchLog().back(),
              "z-order stuck — deterministic 1-inversion (retry won't help, accepting) for sig");
    EXPECT_EQ(autoSwitchLog().size(), 3u);
}

TEST_F(RaiseTaskTest, SuccessOnPassThreeLogsTheRetry) {
    // Pass three is left alone and lands; the line names the retry count and that pass's stagger.
    scrambleAfterPasses({wrongOrder1(), wrongOrder2(), {}});
    restore();
    desktop.loop().advance(2s);
    EXPECT_EQ(autoSwitchLog().back(), "z-order landed on retry 2 (stagger 16ms)");
    EXPECT_EQ(desktop.stackingOrder(), (std::vector<Element>{a.element, b.element, c.element}));
}

TEST_F(RaiseTaskTest, UnreadableWindowListCountsAsLanded) {
    scrambleAfterPasses({wrongOrder1()});
    // Without a readable window list the pass counts as landed, so the scramble after it triggers
    // no retry.
    desktop.setWindowListAbsent(true);
    restore();
    desktop.loop().advance(2s);
    EXPECT_EQ(raises().size(), 4u);
    EXPECT_EQ(autoSwitchLog().size(), 1u);
}

TEST_F(RaiseTaskTest, NewerRaiseUnderTheSameKeyCancelsTheRunningOne) {
    scrambleAfterPasses({wrongOrder1(), wrongOrder2(), wrongOrder1()});
    restore();
    desktop.loop().advance(1500us);  // the first task is pausing after its second raise
    ASSERT_EQ(raises().size(), 2u);
    desktop.setAfterRaise(nullptr);
    desktop.clearLog();
    // Starting under the same key sig cancels the first task, whose remaining raises and log lines
    // never happen.
    arrangement->restoreZOrderCold({zWindow(b), zWindow(c)}, "sig");
    desktop.loop().advance(2s);
    // Only the second task raises from here on: c, then b, then b again; the first logs nothing.
    const auto all = raisedElements();
    EXPECT_EQ(std::vector<Element>(all.begin() + 2, all.end()),
              (std::vector<Element>{c.element, b.element, b.element}));
    EXPECT_EQ(autoSwitchLog(), (std::vector<std::string>{"restoring z-order (cold) — 2 windows for sig"}));
    EXPECT_FALSE(arrangement->hasRunningTask("sig"));
}

TEST_F(RaiseTaskTest, TasksOutliveTheArrangementHarmlessly) {
    scrambleAfterPasses({wrongOrder1(), wrongOrder2(), {}});
    restore();
    desktop.loop().advance(50ms);
    // Dropping the arrangement leaves the scheduled passes running to their end.
    arrangement.reset();
    desktop.loop().advance(2s);
    EXPECT_EQ(raises().size(), 12u) << "the passes still complete";
    EXPECT_EQ(desktop.logLines("auto-switch").back(), "z-order landed on retry 2 (stagger 16ms)");
}

TEST(RaiseVerification, InversionCount) {
    const ZOrderWindow p1{Element{1}, 1, Rect()};
    const ZOrderWindow p2{Element{2}, 2, Rect()};
    const ZOrderWindow p3{Element{3}, 3, Rect()};
    using Position = LiveArrangement::Position;
    struct Case {
        std::vector<Position> positions;
        std::optional<platform::Pid> frontmost;
        std::int64_t inversions;
    };
    const std::vector<ZOrderWindow> windows{p1, p2, p3};
    // Each Position pairs an index into windows with the stack position where that window was
    // found. A later window found at the same or a smaller position than the one before adds one:
    // positions 2, 0, 5 give 1 and 2, 1, 0 give 2. In the fourth case, the drop from 4 to 1 is
    // expected to count nothing when the frontmost pid is 3, that of the third window.
    const Case cases[] = {
        {{{0, 2}, {1, 0}, {2, 5}}, std::nullopt, 1},
        {{{0, 3}, {1, 3}}, std::nullopt, 1},
        {{{0, 0}, {1, 1}, {2, 2}}, 9, 0},
        {{{0, 4}, {2, 1}}, 3, 0},  // the second window had no match, the third is frontmost
        {{{0, 2}, {1, 1}, {2, 0}}, std::nullopt, 2},
        {{}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LiveArrangement::inversionCount(c.positions, windows, c.frontmost), c.inversions);
    }
}

}  // namespace
}  // namespace varonel
