/*
 * Tests SetupStore, which keeps one row per setup signature in the `setups` table and reads or
 * upserts it through the AppDatabase pool. The fixture opens the store and a DirectConnection on
 * the same file. The DirectConnection lets a test plant rows the store would never write and
 * compare the raw stored row, storage class included. The store's clock is the simulated loop's
 * `now()`, so a test moves time only with `loop.advance`. The tests cover reads that create
 * nothing, setters that touch only their own columns, one transaction per statement, lenient
 * versus failing reads of damaged columns, and writes that leave the row unchanged when they fail.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>

#include "Platform/Sim/SimMainLoop.h"
#include "Storage/AppDatabase.h"
#include "Storage/ColumnError.h"
#include "Storage/PositionsCodec.h"
#include "Storage/SetupStore.h"
#include "Storage/StorageError.h"
#include "Storage/StoredDocuments.h"
#include "StorageTestSupport.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using Row = std::vector<std::string>;

// Application a has one frame and b has two, so a capture holds more than one frame per
// application.
const PositionsMap capturedPositions{{"com.example.a", {{0.1f, 0.2f, 0.3f, 0.4f}}},
                                     {"com.example.b", {{0, 0, 1, 1}, {0.5f, 0.5f, 0.25f, 0.25f}}}};
// Listed b before a, the reverse of alphabetical order, so a read must return the stored order and
// cannot get it from the map's keys.
const std::vector<std::string> capturedOrder{"com.example.b", "com.example.a"};
// Application b appears twice with slots 1 and 0, so slot order within one application is
// preserved as stored.
const std::vector<ZSlot> capturedZOrder{{"com.example.a", 0}, {"com.example.b", 1}, {"com.example.b", 0}};

class SetupStoreTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the folder exists before `file` names a path in it,
    // and the database opens that file before the direct connection does.
    testing::TemporaryFolder folder;
    std::filesystem::path file = folder.path() / "app.db";
    AppDatabase database{file};
    sim::SimMainLoop loop;
    // The clock reads the simulated loop, so times stamped on read layouts are exactly the loop's
    // time.
    SetupStore store{database, [this] { return loop.now(); }};
    testing::DirectConnection direct{file};

    // The signature is pasted into the SQL text, so this only works for signatures without quotes,
    // such as the single letters used here.
    Row storedRow(const std::string& signature) {
        return direct.row("SELECT * FROM setups WHERE signature = '" + signature + "'");
    }
    // Passing std::nullopt as focus captures with no focused application, which stores NULL in the
    // focus column.
    void capture(const std::string& signature, const std::optional<std::string>& focus = "com.example.a") {
        store.setAutoRemember(capturedPositions, capturedOrder, focus, capturedZOrder, signature);
    }
};

// Every getter on an unknown signature returns absent or empty, and none of them inserts a row.
TEST_F(SetupStoreTest, UnknownSetupReadsAsAbsentAndIsNotCreated) {
    EXPECT_EQ(store.name("A"), std::nullopt);
    EXPECT_EQ(store.defaultLayoutID("A"), std::nullopt);
    EXPECT_EQ(store.lastUsedLayout("A"), std::nullopt);
    EXPECT_EQ(store.autoRememberLayout("A"), std::nullopt);
    EXPECT_EQ(store.autoRememberZOrder("A"), std::nullopt);
    EXPECT_TRUE(store.autoRememberPositions("A").empty());
    EXPECT_TRUE(direct.rows("SELECT * FROM setups").empty());
}

// Row columns are signature, name, defaultLayoutID, lastUsedLayout, then the four auto-remember
// columns: data, order, focus and z-order.
TEST_F(SetupStoreTest, EachWriteCreatesTheRowAndChangesOnlyItsOwnColumns) {
    const Uuid pinned = Uuid::random();
    const Uuid used = Uuid::random();

    store.setName(" Desk ", "A");
    // The name is stored exactly as given, with its surrounding spaces kept.
    EXPECT_EQ(storedRow("A"), (Row{"text:A", "text: Desk ", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}));
    EXPECT_EQ(store.name("A"), " Desk ");

    store.setDefaultLayoutID(pinned, "B");
    // A setter other than setName that creates the row stores an empty name, yet name() still
    // reads as absent for it.
    EXPECT_EQ(storedRow("B"),
              (Row{"text:B", "text:", "text:" + pinned.toString(), "NULL", "NULL", "NULL", "NULL", "NULL"}));
    EXPECT_EQ(store.name("B"), std::nullopt);
    EXPECT_EQ(store.defaultLayoutID("B"), pinned);

    store.setLastUsedLayout(used, "C");
    EXPECT_EQ(storedRow("C"),
              (Row{"text:C", "text:", "NULL", "text:" + used.toString(), "NULL", "NULL", "NULL", "NULL"}));
    EXPECT_EQ(store.autoRememberLayout("C"), std::nullopt);
    EXPECT_EQ(store.autoRememberZOrder("C"), std::nullopt);
    EXPECT_TRUE(store.autoRememberPositions("C").empty());

    capture("D");
    // The window order is stored as a JSON array blob and the focus as plain text.
    EXPECT_EQ(storedRow("D"),
              (Row{"text:D", "text:", "NULL", "NULL", "blob:" + StoredDocuments::writePositions(capturedPositions),
                   "blob:[\"com.example.b\",\"com.example.a\"]", "text:com.example.a",
                   "blob:" + StoredDocuments::writeZOrder(capturedZOrder)}));

    // Every column of one row, then each write again on it.
    store.setName("Desk", "D");
    // Fill every column of D first, so the later checks show each write leaving the other columns
    // alone.
    store.setDefaultLayoutID(pinned, "D");
    store.setLastUsedLayout(used, "D");
    const Row full = storedRow("D");
    store.setName("Office", "D");
    // Passing std::nullopt stores NULL rather than an empty text.
    store.setDefaultLayoutID(std::nullopt, "D");
    Row expected = full;
    expected[1] = "text:Office";
    expected[2] = "NULL";
    EXPECT_EQ(storedRow("D"), expected);

    // An empty capture stores empty documents ("{}", "[]") rather than NULL, except for the absent
    // focus.
    store.setAutoRemember({}, {}, std::nullopt, {}, "D");
    expected[4] = "blob:{}";
    expected[5] = "blob:[]";
    expected[6] = "NULL";
    expected[7] = "blob:[]";
    EXPECT_EQ(storedRow("D"), expected);
    // With no positions, there is no auto-remembered layout at all, even though the row has
    // capture columns.
    EXPECT_EQ(store.autoRememberLayout("D"), std::nullopt);
    // A stored "[]" reads as an empty stacking order, not as absent.
    EXPECT_EQ(store.autoRememberZOrder("D"), std::vector<ZSlot>{});
    // A capture leaves lastUsedLayout alone.
    EXPECT_EQ(store.lastUsedLayout("D"), used);
}

// Each store call runs one statement in a transaction of its own: BEGIN IMMEDIATE for writes and
// BEGIN DEFERRED for reads.
TEST_F(SetupStoreTest, RunsItsStatementsEachInOneTransaction) {
    testing::PoolTrace trace(database.pool());

    store.setName("Desk", "A");
    store.setDefaultLayoutID(Uuid::random(), "A");
    store.setLastUsedLayout(Uuid::random(), "A");
    capture("A");
    const auto transaction = [](const std::string& statement, const char* begin) {
        return std::vector<std::string>{begin, statement, "COMMIT"};
    };
    std::vector<std::string> expectedWrites;
    // The trace records SQL text as the store wrote it, so these strings must match byte for byte,
    // leading spaces and newlines included.
    for (const char* statement : {
             "    INSERT INTO setups (signature, name)\n"
             "    VALUES (?, ?)\n"
             "    ON CONFLICT(signature) DO UPDATE SET name = excluded.name",
             "    INSERT INTO setups (signature, name, defaultLayoutID)\n"
             "    VALUES (?, '', ?)\n"
             "    ON CONFLICT(signature) DO UPDATE SET defaultLayoutID = excluded.defaultLayoutID",
             "    INSERT INTO setups (signature, name, lastUsedLayout)\n"
             "    VALUES (?, '', ?)\n"
             "    ON CONFLICT(signature) DO UPDATE SET lastUsedLayout = excluded.lastUsedLayout",
             "    INSERT INTO setups (signature, name, autoRememberData, autoRememberOrder, autoRememberFocus, "
             "autoRememberZOrder)\n"
             "    VALUES (?, '', ?, ?, ?, ?)\n"
             "    ON CONFLICT(signature) DO UPDATE SET\n"
             "        autoRememberData = excluded.autoRememberData,\n"
             "        autoRememberOrder = excluded.autoRememberOrder,\n"
             "        autoRememberFocus = excluded.autoRememberFocus,\n"
             "        autoRememberZOrder = excluded.autoRememberZOrder",
         }) {
        const auto statements = transaction(statement, "BEGIN IMMEDIATE");
        expectedWrites.insert(expectedWrites.end(), statements.begin(), statements.end());
    }
    EXPECT_EQ(trace.takeWrites(), expectedWrites);

    store.name("A");
    store.defaultLayoutID("A");
    store.lastUsedLayout("A");
    store.autoRememberLayout("A");
    store.autoRememberZOrder("A");
    store.autoRememberPositions("A");
    std::vector<std::string> expectedReads;
    for (const char* statement : {
             "SELECT name FROM setups WHERE signature = ?",
             "SELECT defaultLayoutID FROM setups WHERE signature = ?",
             "SELECT lastUsedLayout FROM setups WHERE signature = ?",
             "SELECT autoRememberData, autoRememberOrder, autoRememberFocus FROM setups WHERE signature = ?",
             "SELECT autoRememberZOrder FROM setups WHERE signature = ?",
             "SELECT autoRememberData FROM setups WHERE signature = ?",
         }) {
        const auto statements = transaction(statement, "BEGIN DEFERRED");
        expectedReads.insert(expectedReads.end(), statements.begin(), statements.end());
    }
    EXPECT_EQ(trace.takeReads(), expectedReads);
}

// A layout is built at read time, so its id and timestamps come from the read and not from the
// capture.
TEST_F(SetupStoreTest, AutoRememberedLayoutIsMadeAnewOnEveryRead) {
    capture("A");
    loop.advance(90s);
    const std::optional<Layout> first = store.autoRememberLayout("A");
    loop.advance(1500ms);
    const std::optional<Layout> second = store.autoRememberLayout("A");
    ASSERT_TRUE(first && second);

    EXPECT_NE(first->id, second->id);
    // The capture happened at time zero and the first read 90 s later, so the first read is
    // stamped at that read, 1.5 s before now.
    EXPECT_EQ(first->createdAt, loop.now() - 1500ms);
    EXPECT_EQ(first->lastUsedAt, first->createdAt);
    EXPECT_EQ(second->createdAt, loop.now());
    EXPECT_EQ(second->lastUsedAt, loop.now());
    for (const Layout& layout : {*first, *second}) {
        EXPECT_EQ(layout.name, std::nullopt);
        EXPECT_EQ(layout.monitorBucket, "A");
        EXPECT_EQ(layout.positions, capturedPositions);
        EXPECT_EQ(layout.windowOrder, capturedOrder);
        EXPECT_EQ(layout.focusedBundleID, "com.example.a");
        // The layout carries no stacking order. The stored z-order comes only from
        // autoRememberZOrder.
        EXPECT_TRUE(layout.zOrder.empty());
    }
    EXPECT_EQ(store.autoRememberZOrder("A"), capturedZOrder);

    // A later capture without focus clears the earlier one.
    capture("A", std::nullopt);
    EXPECT_EQ(store.autoRememberLayout("A")->focusedBundleID, std::nullopt);
    EXPECT_EQ(storedRow("A")[6], "NULL");
}

// Ids and lists that fail to parse read as absent or empty rather than throwing.
TEST_F(SetupStoreTest, LenientReadsOfIdsAndLists) {
    capture("A");
    store.setDefaultLayoutID(Uuid::random(), "A");
    const Uuid used = Uuid::random();
    std::string lower = used.toString();
    // Lowercasing the UUID text shows that lastUsedLayout still parses it.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    direct.exec("UPDATE setups SET defaultLayoutID = 'not a uuid', lastUsedLayout = '" + lower +
                "', autoRememberOrder = X'FF', autoRememberZOrder = '[{\"bundleID\":\"a\"}]'");
    EXPECT_EQ(store.defaultLayoutID("A"), std::nullopt);
    EXPECT_EQ(store.lastUsedLayout("A"), used);
    EXPECT_EQ(store.autoRememberLayout("A")->windowOrder, std::vector<std::string>{});
    EXPECT_EQ(store.autoRememberZOrder("A"), std::nullopt);

    // NULL order reads as an empty list, while NULL z-order reads as absent, unlike the stored
    // "[]" below.
    direct.exec("UPDATE setups SET autoRememberOrder = NULL, autoRememberZOrder = NULL, autoRememberFocus = NULL");
    EXPECT_EQ(store.autoRememberLayout("A")->windowOrder, std::vector<std::string>{});
    EXPECT_EQ(store.autoRememberZOrder("A"), std::nullopt);
    direct.exec("UPDATE setups SET autoRememberZOrder = '[]'");
    EXPECT_EQ(store.autoRememberZOrder("A"), std::vector<ZSlot>{});
}

TEST_F(SetupStoreTest, UnreadableCaptureFailsItsReads) {
    capture("A");
    // Entry a uses the nested frame form and entry b the flat form, and a document mixing the two
    // is refused as unrecognized.
    direct.exec("UPDATE setups SET autoRememberData = '{\"a\":[[1]],\"b\":[1]}'");
    try {
        store.autoRememberLayout("A");
        ADD_FAILURE() << "read";
    } catch (const PositionsCodec::CodecError& error) {
        EXPECT_EQ(error.kind(), PositionsCodec::CodecError::unrecognizedFormat);
    }
    EXPECT_THROW(store.autoRememberPositions("A"), PositionsCodec::CodecError);

    struct Case {
        const char* assignment;
        const char* column;
    };
    // Each case gives one column a value of the wrong storage class, and the read must fail naming
    // that column.
    for (const Case wrong :
         {Case{"autoRememberData = 12", "autoRememberData"}, Case{"autoRememberOrder = 1.5", "autoRememberOrder"},
          Case{"autoRememberFocus = X'61'", "autoRememberFocus"}}) {
        capture("A");
        direct.exec(std::string("UPDATE setups SET ") + wrong.assignment);
        const Row before = storedRow("A");
        try {
            store.autoRememberLayout("A");
            ADD_FAILURE() << "read with " << wrong.assignment;
        } catch (const ColumnError& error) {
            EXPECT_EQ(error.column(), wrong.column) << error.what();
        }
        // Read alone, the positions fail only for a fault of their own.
        if (std::string(wrong.column) == "autoRememberData") {
            EXPECT_THROW(store.autoRememberPositions("A"), ColumnError);
        } else {
            EXPECT_EQ(store.autoRememberPositions("A"), capturedPositions) << wrong.assignment;
        }
        // A failed read writes nothing back.
        EXPECT_EQ(storedRow("A"), before);
    }
    // The z-order is read on its own, so its fault leaves the positions readable.
    direct.exec("UPDATE setups SET autoRememberZOrder = 3");
    EXPECT_THROW(store.autoRememberZOrder("A"), ColumnError);
    EXPECT_EQ(store.autoRememberPositions("A"), capturedPositions);
}

TEST_F(SetupStoreTest, FailedWritesLeaveTheRowAsItWas) {
    capture("A");
    store.setName("Desk", "A");
    const Row before = storedRow("A");

    PositionsMap notFinite = capturedPositions;
    // An infinite coordinate cannot be written, so the whole capture is refused and the row stays
    // as it was.
    notFinite["com.example.a"][0][0] = std::numeric_limits<float>::infinity();
    EXPECT_THROW(store.setAutoRemember(notFinite, {}, std::nullopt, {}, "A"), StoredDocuments::WriteError);
    EXPECT_EQ(storedRow("A"), before);

    // A full disk: the file may not grow by another page.
    database.pool().write([](SQLite::Database& db) {
        // Capping max_page_count at the current page count means any write that needs a new page
        // fails with SQLITE_FULL.
        db.exec("PRAGMA max_page_count = " + std::to_string(db.execAndGet("PRAGMA page_count").getInt()));
    });
    PositionsMap large;
    // 400 entries make the positions document large enough that storing it needs pages beyond the
    // cap.
    for (int application = 0; application < 400; ++application) {
        large["com.example.app" + std::to_string(application)] = {{0.125f, 0.25f, 0.5f, 1.0f / 3.0f}};
    }
    try {
        store.setAutoRemember(large, capturedOrder, std::nullopt, capturedZOrder, "A");
        ADD_FAILURE() << "wrote beyond the page limit";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_FULL) << error.what();
    }
    EXPECT_EQ(storedRow("A"), before);
    // The earlier capture is still intact and readable after the failed write.
    EXPECT_EQ(store.autoRememberLayout("A")->positions, capturedPositions);

    // The test's connection takes the write lock, so the store's BEGIN IMMEDIATE fails, while its
    // reads still see the committed row.
    direct.exec("BEGIN IMMEDIATE");
    EXPECT_THROW(store.setName("Office", "A"), StorageError);
    EXPECT_EQ(store.name("A"), "Desk");
    direct.exec("ROLLBACK");
    EXPECT_EQ(storedRow("A"), before);
}

}  // namespace
}  // namespace varonel
