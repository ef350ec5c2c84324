/*
 * Tests the controller's start-up on a simulated desktop. With accessibility trust it opens the
 * database and stores, records the display signature, installs the main menu and sets the tenure
 * start at once. Without trust it opens the settings page once and starts soon after the grant. A
 * parameterized suite damages the Application Support contents in several ways and checks that
 * each opening failure is reported, ends the program with status 1 and leaves behind no component,
 * timer, observer or changed byte. Other tests cover a held write lock, stores outliving the
 * controller, reading the autoSwitch default and the Edit menu.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Storage/AppDatabase.h"
#include "Storage/LayoutStore.h"
#include "Storage/StoreFailure.h"
#include "Support/ControllerFixture.h"
#include "Support/DatabaseFaults.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using platform::LogLevel;
using platform::Value;

// The only page an untrusted launch may open; the tests compare it with the simulated desktop's
// record of opened URLs.
constexpr const char* settingsURL = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// ControllerFixture supplies the simulated desktop, the controller pointer, access(), advance(),
// start(), databasePath() and signature() that every test here uses.
class AppDelegateStartupTest : public ::testing::Test, protected testing::ControllerFixture {
protected:
    // Creates the controller and delivers the launch without running anything yet.
    void launch() {
        controller = AppDelegate::create(desktop.platform());
        controller->applicationDidFinishLaunching();
    }
    // Start-up is judged by whether the controller holds a database, which none of these tests
    // finds before the launch has started it.
    bool started() { return access().database() != nullptr; }
    // Read from the simulated loop, which advance() moves but shiftWallClock() leaves alone.
    platform::MonotonicTime monotonicNow() { return desktop.loop().monotonicNow(); }
};

// Creation alone sets the tenure start to the monotonic instant of creation and records no screen
// change; the launch then moves the tenure start to its own instant.
TEST_F(AppDelegateStartupTest, TrustedAtLaunchStartsAtOnceOnTheSetupInForce) {
    controller = AppDelegate::create(desktop.platform());
    EXPECT_EQ(access().currentTenureStart(), monotonicNow());
    EXPECT_FALSE(access().lastScreenChangeAt().has_value());
    // A wall clock set back must not show in the tenure, which is a monotonic instant.
    desktop.loop().shiftWallClock(-1h);
    // After the wall clock goes back an hour and 5 s pass, the monotonic clock reads 5 s, and that
    // is the tenure start expected below.
    advance(5s);
    controller->applicationDidFinishLaunching();

    // A trusted launch never asks for the settings page.
    EXPECT_TRUE(desktop.openedURLs().empty());
    ASSERT_TRUE(started());
    EXPECT_NE(access().layoutStore(), nullptr);
    EXPECT_NE(access().setupStore(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(databasePath()));
    // Right after start, the last and the stable signature are both the current display's.
    EXPECT_EQ(access().lastSignature(), signature());
    EXPECT_EQ(access().stableSignature(), signature());
    EXPECT_EQ(access().currentTenureStart(), monotonicNow());
    EXPECT_EQ(access().currentTenureStart().time_since_epoch(), std::chrono::nanoseconds(5s));
    EXPECT_FALSE(access().lastScreenChangeAt().has_value());
    // The main menu exists only once start-up has run, as the untrusted tests confirm by finding
    // it null.
    EXPECT_NE(desktop.applicationObject().mainMenu(), nullptr);
    EXPECT_TRUE(desktop.applicationObject().terminations().empty());
}

// Timeline: trust is granted at 10.3 s, the controller has still not started at 10.99 s, and it
// has started at 11 s, so the tenure start is 11 s.
TEST_F(AppDelegateStartupTest, UntrustedOpensTheSettingsOnceAndStartsWithinASecondOfTheGrant) {
    desktop.setTrusted(false);
    launch();
    // Running the launch's immediate work opens the page exactly once, and without trust nothing
    // else starts.
    desktop.loop().runUntilIdle();
    EXPECT_EQ(desktop.openedURLs(), std::vector<std::string>{settingsURL});
    EXPECT_FALSE(started());
    EXPECT_EQ(desktop.applicationObject().mainMenu(), nullptr);

    advance(10.3s);
    EXPECT_FALSE(started());
    desktop.setTrusted(true);
    advance(0.69s);
    EXPECT_FALSE(started());
    advance(0.01s);
    ASSERT_TRUE(started());
    EXPECT_EQ(access().currentTenureStart().time_since_epoch(), std::chrono::nanoseconds(11s));

    // Exactly once: nothing opens the database again or asks for the page again.
    const auto database = access().database();
    advance(10s);
    EXPECT_EQ(access().database(), database);
    EXPECT_EQ(desktop.openedURLs().size(), 1u);
    // The wait has ended: what is left is the capture timer's next tick and the start-up sweep's deadline.
    EXPECT_EQ(desktop.loop().pendingWorkItems(), 2u);
}

// Trust granted after the launch but before the loop runs: start-up happens with no simulated time
// passing, and the page already requested still counts as one opening.
TEST_F(AppDelegateStartupTest, PermissionGrantedBeforeTheFirstTestStartsWithoutWaiting) {
    desktop.setTrusted(false);
    launch();
    desktop.setTrusted(true);
    desktop.loop().runUntilIdle();
    EXPECT_TRUE(started());
    EXPECT_EQ(desktop.loop().elapsed(), platform::Duration::zero());
    EXPECT_EQ(desktop.openedURLs().size(), 1u);
}

// Destroying the controller while it waits: after the grant and 3 more seconds there is no
// database file, no menu and no work left on the loop, so the wait ends without starting anything.
TEST_F(AppDelegateStartupTest, ControllerGoneBeforeTheGrantEndsTheWaitWithoutStarting) {
    desktop.setTrusted(false);
    launch();
    advance(2.5s);
    controller.reset();
    desktop.setTrusted(true);
    advance(3s);
    EXPECT_FALSE(std::filesystem::exists(databasePath()));
    EXPECT_EQ(desktop.applicationObject().mainMenu(), nullptr);
    EXPECT_EQ(desktop.loop().pendingWorkItems(), 0u);
}

// The description the database's own failure carries, as the controller would meet it.
std::string openingFailure(platform::FileManager& fileManager) {
    try {
        // On success the database goes out of scope at once, which closes it again.
        AppDatabase database(fileManager);
    } catch (const StoreFailure& error) {
        return error.what();
    } catch (const std::filesystem::filesystem_error& error) {
        return error.what();
    }
    return "";
}

// One failure case: its name is the test name, and arrange returns the file whose bytes are
// compared before and after start.
struct DatabaseFailure {
    const char* name;
    // Prepares the Application Support folder; gives the file whose bytes must stay as they are.
    std::function<std::filesystem::path(const std::filesystem::path& support)> arrange;
    // What the error line must say besides the failure's own description.
    const char* mentions;

    // Lets gtest print a case by its name instead of its raw bytes.
    friend void PrintTo(const DatabaseFailure& c, std::ostream* out) { *out << c.name; }
};

class AppDelegateDatabaseFailureTest : public AppDelegateStartupTest,
                                       public ::testing::WithParamInterface<DatabaseFailure> {};

// Order matters: arrange, snapshot the file's bytes, learn the expected description by opening
// directly, then start with stderr captured; the final byte check covers both the direct open and
// the controller's.
TEST_P(AppDelegateDatabaseFailureTest, ReportsTheErrorAndEndsWithStatusOneBeforeAnythingElse) {
    const std::filesystem::path file = GetParam().arrange(support.path());
    const std::string bytes = testing::fileContents(file);
    const std::string description = openingFailure(desktop.platform().fileManager);
    ASSERT_FALSE(description.empty());
    EXPECT_NE(description.find(GetParam().mentions), std::string::npos) << description;

    ::testing::internal::CaptureStderr();
    start();
    const std::string standardError = ::testing::internal::GetCapturedStderr();

    // Exactly one termination, with status 1.
    EXPECT_EQ(desktop.applicationObject().terminations(), std::vector<int>{1});
    EXPECT_NE(standardError.find(description), std::string::npos) << standardError;
    const auto entries = desktop.logEntries();
    // The failure leaves exactly one log entry, in the auto-switch category and at error level,
    // and it carries the same description as stderr.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].category, "auto-switch");
    EXPECT_EQ(entries[0].level, LogLevel::error);
    EXPECT_NE(entries[0].message.find(description), std::string::npos) << entries[0].message;
    // Nothing that start-up builds may exist after the failure, and no status item is shown.
    EXPECT_EQ(access().database(), nullptr);
    EXPECT_EQ(access().layoutStore(), nullptr);
    EXPECT_EQ(access().setupStore(), nullptr);
    EXPECT_EQ(access().statusBar(), nullptr);
    EXPECT_EQ(access().windowObserver(), nullptr);
    EXPECT_FALSE(access().lastSignature().has_value());
    EXPECT_EQ(desktop.statusBar().itemCount(), 0u);

    // No observer or timer was left behind: a screen change and a minute pass without a trace.
    desktop.postScreenParametersChanged();
    // With no work left behind, neither the screen change nor the minute adds a log entry or
    // leaves work queued.
    advance(60s);
    EXPECT_EQ(desktop.logEntries().size(), 1u);
    EXPECT_EQ(desktop.loop().pendingWorkItems(), 0u);
    // Compared inside EXPECT_TRUE, so a mismatch prints the path rather than the file contents.
    EXPECT_TRUE(testing::fileContents(file) == bytes) << "the bytes of " << file << " changed";
}

// A database from an earlier start with a named setup, closed when that start ended.
std::filesystem::path earlierDatabase(const std::filesystem::path& support) {
    // Varonel/app.db under the support folder is the file the controller's start opens in these
    // cases.
    const std::filesystem::path file = support / "Varonel" / "app.db";
    std::filesystem::create_directories(file.parent_path());
    { AppDatabase database(file); }
    // Two named setups; setup B is the row that the SetupsIndexLacksARow case leaves out of its
    // index.
    testing::DirectConnection(file).exec("INSERT INTO setups (signature, name) VALUES ('A', 'Desk'), ('B', 'Sofa')");
    return file;
}

// The database from an earlier start, changed from outside after it was closed.
DatabaseFailure earlierDatabaseChangedBy(const char* name, void (*change)(const std::filesystem::path& file),
                                         const char* mentions) {
    // Each case captures only the change function: it builds the earlier database, applies the
    // change, and returns that database file for the byte check.
    return DatabaseFailure{name,
                           [change](const std::filesystem::path& support) {
        const auto file = earlierDatabase(support);
        change(file);
        return file;
                           },
                           mentions};
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AppDelegateDatabaseFailureTest,
    ::testing::Values(DatabaseFailure{"SupportFolderIsAPlainFile",
                                      [](const std::filesystem::path& support) {
    // The support path becomes a plain file, so the database folder cannot be made beneath it;
    // that plain file is the one whose bytes must stay.
    std::filesystem::remove_all(support);
    testing::writeFile(support, "not a folder");
    return support;
                                      },
                                      "cannot create the database folder"},
                      DatabaseFailure{"FileIsNotADatabase",
                                      [](const std::filesystem::path& support) {
    std::filesystem::create_directories(support / "Varonel");
    // 4096 bytes of 'x' where the database file is expected.
    testing::writeFile(support / "Varonel" / "app.db", std::string(4096, 'x'));
    return support / "Varonel" / "app.db";
                                      },
                                      "file is not a database"},
    earlierDatabaseChangedBy("HeaderForbidsWriting", testing::forbidWritingInTheHeader,
                             "the database file cannot be written"),
    // The files open and answer queries; only the check finds the damage.
    earlierDatabaseChangedBy(
        "DamagedIndexPage",
        [](const std::filesystem::path& file) { testing::damageIndexPage(file, "sqlite_autoindex_setups_1"); },
        "the database file is damaged"),
    earlierDatabaseChangedBy(
        "SetupsIndexLacksARow", [](const std::filesystem::path& file) { testing::leaveSetupOutOfItsIndex(file, "B"); },
        "the database file is damaged"),
    earlierDatabaseChangedBy(
        "LayoutsIndexHoldsAKeyNoRowHas",
        [](const std::filesystem::path& file) { testing::addStrayKeyToLayoutsIndex(file, "L2"); },
        "the database file is damaged")),
    [](const ::testing::TestParamInfo<DatabaseFailure>& info) { return std::string(info.param.name); });

// Another program holding the write lock (a database browser with unsaved changes) does not keep
// the program from starting on a file that needs no migration; on one that does, start-up fails.
TEST_F(AppDelegateStartupTest, HeldWriteLockStopsOnlyAStartThatMustMigrate) {
    start();
    // The first start stores a layout named Morning; the controller is then dropped and its queued
    // work discarded, so the next start begins on an empty loop.
    Layout saved = testing::sampleLayout(signature(), 1'700'000'000);
    saved.name = "Morning";
    access().layoutStore()->upsert(saved);
    controller.reset();
    desktop.loop().discardPending();

    {
        // The lock is held for the whole second start; the file needs no migration, so start
        // succeeds and reads the saved layout back.
        testing::HeldWriteLock lock(databasePath());
        start();
        EXPECT_TRUE(desktop.applicationObject().terminations().empty());
        ASSERT_NE(access().statusBar(), nullptr);
        EXPECT_EQ(access().currentLayouts(), std::vector<Layout>{saved});
    }
    controller.reset();
    desktop.loop().discardPending();

    // Undoing the stacking-order migration makes the third start need a write, which the held lock
    // refuses.
    testing::undoLayoutStackingOrderMigration(databasePath());
    // Clearing the log leaves only the third start's lines for the comparison below.
    desktop.clearLog();
    testing::HeldWriteLock lock(databasePath());
    ::testing::internal::CaptureStderr();
    start();
    const std::string standardError = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(desktop.applicationObject().terminations(), std::vector<int>{1});
    EXPECT_EQ(desktop.logLines("auto-switch"),
              std::vector<std::string>{"cannot open the database: database is locked"});
    // The same message goes to stderr, prefixed with the program name and ended by a newline.
    EXPECT_EQ(standardError, "Varonel: cannot open the database: database is locked\n");
    EXPECT_EQ(access().statusBar(), nullptr);
}

// The stores are shared pointers; after the controller is reset, the copies kept here can still
// write and read.
TEST_F(AppDelegateStartupTest, StoresOutliveTheControllerThatOpenedThem) {
    start();
    const std::shared_ptr<SetupStore> setups = access().setupStore();
    const std::shared_ptr<LayoutStore> layouts = access().layoutStore();
    controller.reset();
    // Work still holding a store after the controller has gone finds the database open.
    setups->setName("Desk", "A");
    // The name written after the reset is read back through the same store.
    EXPECT_EQ(setups->name("A"), "Desk");
    EXPECT_TRUE(layouts->fetchAll().empty());
}

// An absent value and true, 1, "YES" and "true" read as on; false, 0, "NO", "false" and "off" read
// as off.
TEST_F(AppDelegateStartupTest, AutoSwitchSettingIsOnUnlessItReadsAsFalse) {
    struct Case {
        std::optional<Value> stored;
        bool expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, true},  {Value(false), false}, {Value(true), true},  {Value(0), false},
        {Value(1), true},      {Value("NO"), false},  {Value("YES"), true}, {Value("false"), false},
        {Value("true"), true}, {Value("off"), false},
    };
    // Only creation is needed: each call reads the default as it stands, so changing it between
    // calls takes effect without a new launch.
    controller = AppDelegate::create(desktop.platform());
    for (const Case& c : cases) {
        if (c.stored) {
            desktop.setDefault("autoSwitch", *c.stored);
        } else {
            desktop.removeDefault("autoSwitch");
        }
        // The message tells an absent default apart from a stored one.
        EXPECT_EQ(access().userWantsAutoSwitch(), c.expected) << (c.stored ? "stored" : "absent");
    }
}

// The main menu has two untitled items with no action, each holding a submenu; the first is empty
// and the second is Edit.
TEST_F(AppDelegateStartupTest, EditMenuActsOnTheFocusedTextField) {
    start();
    const auto& mainMenu = desktop.applicationObject().mainMenu();
    ASSERT_NE(mainMenu, nullptr);
    ASSERT_EQ(mainMenu->items().size(), 2u);
    for (const auto& item : mainMenu->items()) {
        EXPECT_EQ(item->title(), "");
        EXPECT_FALSE(item->action().has_value());
        ASSERT_NE(item->submenu(), nullptr);
    }
    EXPECT_TRUE(mainMenu->items()[0]->submenu()->items().empty());

    const platform::Menu& edit = *mainMenu->items()[1]->submenu();
    EXPECT_EQ(edit.title(), "Edit");
    struct Expected {
        const char* title;
        const char* selector;
        const char* key;
    };
    const std::vector<Expected> expected{
        {"Cut", "cut:", "x"}, {"Copy", "copy:", "c"}, {"Paste", "paste:", "v"}, {"Select All", "selectAll:", "a"}};
    ASSERT_EQ(edit.items().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const platform::MenuItem& item = *edit.items()[i];
        EXPECT_EQ(item.title(), expected[i].title);
        ASSERT_TRUE(item.action().has_value());
        EXPECT_EQ(item.action()->selector, expected[i].selector);
        // No target of ours: the platform sends the action to the first responder.
        EXPECT_FALSE(item.action()->perform);
        EXPECT_EQ(item.keyEquivalent(), expected[i].key);
        // Each key equivalent uses the command modifier alone.
        EXPECT_EQ(item.keyEquivalentModifierMask(), platform::ModifierFlags::command);
    }
}

}  // namespace
}  // namespace varonel
