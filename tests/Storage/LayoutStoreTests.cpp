/*
 * Tests LayoutStore on a real file opened through AppDatabase, with a DirectConnection to the same
 * file for reading raw rows and corrupting them behind the store. The cases cover the round trip
 * of every field and the exact statements and transactions each call runs. They also cover
 * replacement by id, exact signature matching, and which bad columns read as empty and which fail
 * a fetch. Finally they cover ids that are not UUIDs or are written in another letter case, and
 * failed writes that leave the table unchanged.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <limits>

#include "Storage/AppDatabase.h"
#include "Storage/ColumnError.h"
#include "Storage/LayoutStore.h"
#include "Storage/PositionsCodec.h"
#include "Storage/StorageError.h"
#include "Storage/StoredDocuments.h"
#include "StorageTestSupport.h"

namespace varonel {
namespace {

using testing::sampleLayout;
using testing::secondsSinceEpoch;

class LayoutStoreTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    std::filesystem::path file = folder.path() / "app.db";
    AppDatabase database{file};
    LayoutStore store{database};
    // direct is declared last, so it opens the file only after AppDatabase has opened it.
    testing::DirectConnection direct{file};

    // Returns a raw snapshot of every column in insertion order, used to prove that failed calls
    // changed nothing.
    std::vector<std::vector<std::string>> storedRows() { return direct.rows("SELECT * FROM layouts ORDER BY rowid"); }
};

TEST_F(LayoutStoreTest, StoresAndReadsBackEveryField) {
    EXPECT_TRUE(store.fetchAll().empty());
    EXPECT_TRUE(store.fetch("A").empty());

    Layout full = sampleLayout("A", 1'700'000'000.123456789, 3, 2);
    // Frames of three, zero and five numbers are stored and read back exactly as they are.
    full.positions["com.example.odd"] = {{0.5f, 0.5f, 0.5f}, {}, {1, 2, 3, 4, 5}};
    Layout bare = sampleLayout("A", 1'600'000'000.5, 1, 1);
    bare.name.reset();
    bare.focusedBundleID.reset();
    bare.windowOrder.clear();
    bare.zOrder.clear();
    // bare is stored second but has the earlier createdAt, and fetchAll orders by createdAt, so
    // bare comes first.
    store.upsert(full);
    store.upsert(bare);

    // Oldest first, every field as stored, times to the precision of a 64-bit float of seconds.
    EXPECT_EQ(store.fetchAll(), (std::vector<Layout>{bare, full}));
    // DirectConnection prefixes each value with its storage class. Absent optionals are stored as
    // NULL, empty lists as the blob [], and createdAt as a real number of seconds.
    EXPECT_EQ(direct.row("SELECT id, name, focusedBundleID, windowOrderData, zOrderData, createdAt FROM layouts "
                         "WHERE id = '" +
                         bare.id.toString() + "'"),
              (std::vector<std::string>{"text:" + bare.id.toString(), "NULL", "NULL", "blob:[]", "blob:[]",
                                        "real:1600000000.5"}));
    EXPECT_EQ(direct.row("SELECT typeof(positionsData), typeof(windowOrderData) FROM layouts WHERE id = '" +
                         full.id.toString() + "'"),
              (std::vector<std::string>{"text:blob", "text:blob"}));
}

TEST_F(LayoutStoreTest, RunsItsStatementsEachInOneTransaction) {
    testing::PoolTrace trace(database.pool());

    const Layout layout = sampleLayout("A", 10);
    store.upsert(layout);
    store.remove(layout.id);
    // upsert runs a case-insensitive delete of the id and then INSERT OR REPLACE, both in one
    // immediate transaction, and remove is that delete alone. Reads use deferred transactions, and
    // fetch differs from fetchAll only by its monitorBucket filter.
    EXPECT_EQ(trace.takeWrites(), (std::vector<std::string>{
                                      "BEGIN IMMEDIATE",
                                      "DELETE FROM layouts WHERE rowid IN "
                                      "(SELECT rowid FROM layouts WHERE id = ? COLLATE NOCASE)",
                                      "    INSERT OR REPLACE INTO layouts\n"
                                      "    (id, name, positionsData, monitorBucket, windowOrderData, focusedBundleID, "
                                      "createdAt, lastUsedAt, zOrderData)\n"
                                      "    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                      "COMMIT",
                                      "BEGIN IMMEDIATE",
                                      "DELETE FROM layouts WHERE rowid IN "
                                      "(SELECT rowid FROM layouts WHERE id = ? COLLATE NOCASE)",
                                      "COMMIT",
                                  }));
    store.fetchAll();
    store.fetch("A");
    EXPECT_EQ(trace.takeReads(), (std::vector<std::string>{
                                     "BEGIN DEFERRED",
                                     "SELECT * FROM layouts ORDER BY createdAt ASC",
                                     "COMMIT",
                                     "BEGIN DEFERRED",
                                     "SELECT * FROM layouts WHERE monitorBucket = ? ORDER BY createdAt ASC",
                                     "COMMIT",
                                 }));
}

// Upsert replaces every column, signature included, so the layout leaves bucket A.
TEST_F(LayoutStoreTest, UpsertReplacesTheWholeRowOfTheSameId) {
    const Layout first = sampleLayout("A", 100);
    Layout second = sampleLayout("B", 50, 1, 1);
    second.id = first.id;
    second.name.reset();
    store.upsert(first);
    store.upsert(second);
    EXPECT_EQ(store.fetchAll(), std::vector<Layout>{second});
    EXPECT_TRUE(store.fetch("A").empty());
}

// Signatures match exactly and case-sensitively, never as prefixes. Results follow createdAt, so
// earlier comes before later even though it was stored after it.
TEST_F(LayoutStoreTest, FetchMatchingComparesSignaturesExactly) {
    const Layout none = sampleLayout("none", 3);
    const Layout later = sampleLayout("AB-CD", 2);
    const Layout earlier = sampleLayout("AB-CD", 1);
    for (const Layout& layout : {none, later, earlier}) {
        store.upsert(layout);
    }
    EXPECT_EQ(store.fetch("none"), std::vector<Layout>{none});
    EXPECT_EQ(store.fetch("AB-CD"), (std::vector<Layout>{earlier, later}));
    EXPECT_TRUE(store.fetch("ab-cd").empty());
    EXPECT_TRUE(store.fetch("AB").empty());
}

TEST_F(LayoutStoreTest, RemoveDeletesOnlyThatRow) {
    const Layout kept = sampleLayout("A", 1);
    const Layout removed = sampleLayout("A", 2);
    store.upsert(kept);
    store.upsert(removed);
    // This is a setups row naming the layout about to be removed. remove leaves that row
    // untouched, and removing an id that is not stored raises nothing.
    direct.exec("INSERT INTO setups (signature, name, defaultLayoutID) VALUES ('A', '', '" + removed.id.toString() +
                "')");

    store.remove(removed.id);
    store.remove(Uuid::random());
    EXPECT_EQ(store.fetchAll(), std::vector<Layout>{kept});
    EXPECT_EQ(direct.rows("SELECT defaultLayoutID FROM setups"),
              (std::vector<std::vector<std::string>>{{removed.id.toString()}}));
}

TEST_F(LayoutStoreTest, UnreadableListsReadAsEmptyAndTheRestOfTheRowStays) {
    Layout layout = sampleLayout("A", 1);
    store.upsert(layout);
    // The window order becomes bytes that parse as no list, and the single z-order entry has no
    // slot. Each reads as an empty list while the other fields still load, and NULL behaves the
    // same way.
    direct.exec("UPDATE layouts SET windowOrderData = X'00FF', zOrderData = '[{\"bundleID\":\"a\"}]'");
    layout.windowOrder.clear();
    layout.zOrder.clear();
    EXPECT_EQ(store.fetchAll(), std::vector<Layout>{layout});

    direct.exec("UPDATE layouts SET windowOrderData = NULL, zOrderData = NULL");
    EXPECT_EQ(store.fetchAll(), std::vector<Layout>{layout});
}

TEST_F(LayoutStoreTest, IdThatIsNotAUuidGetsANewIdAtEveryFetch) {
    store.upsert(sampleLayout("A", 1));
    // A stored id that is not a UUID is replaced by a fresh one at each fetch, while the rest of
    // the row, such as the name, reads as stored.
    direct.exec("UPDATE layouts SET id = 'not-a-uuid'");
    const Layout first = store.fetchAll().at(0);
    const Layout second = store.fetch("A").at(0);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.name, "Desk");

    // The made-up id cannot reach the stored row.
    store.remove(first.id);
    store.upsert(first);
    EXPECT_EQ(direct.rows("SELECT id FROM layouts ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{{"not-a-uuid"}, {first.id.toString()}}));

    // Either letter case is a UUID.
    direct.exec("UPDATE layouts SET id = lower(id) WHERE id <> 'not-a-uuid'");
    EXPECT_EQ(store.fetchAll().at(1).id, first.id);
}

// Ids read in either letter case, so every listed row can be renamed and deleted, whatever the
// letter case its id was written in.
TEST_F(LayoutStoreTest, RowWhoseIdIsWrittenInAnotherCaseCanBeReplacedAndDeleted) {
    // One spelling makes the id wholly lowercase; the other lowercases only its first 18
    // characters.
    const char* const spellings[] = {"lower(id)", "lower(substr(id, 1, 18)) || substr(id, 19)"};
    for (const char* spelling : spellings) {
        SCOPED_TRACE(spelling);
        direct.exec("DELETE FROM layouts");
        const Layout other = sampleLayout("A", 1);
        store.upsert(other);
        store.upsert(sampleLayout("A", 2));
        direct.exec(std::string("UPDATE layouts SET id = ") + spelling + " WHERE id <> '" + other.id.toString() + "'");
        Layout listed = store.fetchAll().at(1);

        listed.name = "Renamed";
        // The case-insensitive delete removes the respelled row, so the upsert replaces it rather
        // than adding a third row.
        store.upsert(listed);
        EXPECT_EQ(store.fetchAll(), (std::vector<Layout>{other, listed}));
        EXPECT_EQ(direct.rows("SELECT count(*) FROM layouts"), (std::vector<std::vector<std::string>>{{"2"}}));

        store.remove(listed.id);
        EXPECT_EQ(store.fetchAll(), std::vector<Layout>{other});
    }
}

// Positions in neither known form make any fetch that reaches that row throw CodecError with
// unrecognizedFormat. A fetch of bucket A, which never meets the row, still succeeds, and nothing
// is rewritten.
TEST_F(LayoutStoreTest, UnreadablePositionsFailTheFetchesThatMeetThem) {
    const Layout sound = sampleLayout("A", 1);
    store.upsert(sound);
    store.upsert(sampleLayout("B", 2));
    direct.exec("UPDATE layouts SET positionsData = X'5B5D' WHERE monitorBucket = 'B'");
    const auto before = storedRows();

    for (const auto& fetch : {std::function([&] { store.fetchAll(); }), std::function([&] { store.fetch("B"); })}) {
        try {
            fetch();
            ADD_FAILURE() << "fetched";
        } catch (const PositionsCodec::CodecError& error) {
            EXPECT_EQ(error.kind(), PositionsCodec::CodecError::unrecognizedFormat);
        }
    }
    EXPECT_EQ(store.fetch("A"), std::vector<Layout>{sound});
    EXPECT_EQ(storedRows(), before);
}

// Each case writes one column in a kind the reader rejects, and expects a ColumnError naming
// exactly that column and an untouched table. The last three cases are accepted: an integer time,
// positions text holding an empty object, and a number in a text column, which is stored as text.
TEST_F(LayoutStoreTest, ColumnOfTheWrongKindFailsTheFetchNamingIt) {
    struct Case {
        const char* assignment;
        const char* column;  // nullptr: the row still reads
    };
    // Text columns turn numbers into text on their own, so bytes stand for the wrong kind there.
    const Case cases[] = {
        {"createdAt = 'yesterday'", "createdAt"},
        {"lastUsedAt = X'00'", "lastUsedAt"},
        {"positionsData = 42", "positionsData"},
        {"windowOrderData = 4.5", "windowOrderData"},
        {"zOrderData = 1", "zOrderData"},
        {"name = X'61'", "name"},
        {"focusedBundleID = X'61'", "focusedBundleID"},
        {"monitorBucket = X'41'", "monitorBucket"},
        {"id = NULL", "id"},
        {"id = X'41'", "id"},
        {"createdAt = 12", nullptr},
        {"positionsData = '{}'", nullptr},
        {"name = 7", nullptr},
    };
    for (const Case& wrong : cases) {
        direct.exec("DELETE FROM layouts");
        store.upsert(sampleLayout("A", 1));
        direct.exec(std::string("UPDATE layouts SET ") + wrong.assignment);
        const auto before = storedRows();
        if (wrong.column == nullptr) {
            EXPECT_NO_THROW(store.fetchAll()) << wrong.assignment;
            continue;
        }
        try {
            store.fetchAll();
            ADD_FAILURE() << "fetched with " << wrong.assignment;
        } catch (const ColumnError& error) {
            EXPECT_EQ(error.column(), wrong.column) << error.what();
        }
        EXPECT_EQ(storedRows(), before);
    }
}

TEST_F(LayoutStoreTest, FailedWritesLeaveTheTableAsItWas) {
    const Layout stored = sampleLayout("A", 1);
    store.upsert(stored);
    const auto before = storedRows();

    Layout notFinite = stored;
    notFinite.positions["com.example.app0"][0][2] = std::numeric_limits<float>::quiet_NaN();
    // A NaN position cannot be encoded, so the upsert throws WriteError.
    EXPECT_THROW(store.upsert(notFinite), StoredDocuments::WriteError);
    EXPECT_EQ(storedRows(), before);

    // Another process holds the write lock: the write fails at once.
    direct.exec("BEGIN IMMEDIATE");
    try {
        store.upsert(sampleLayout("A", 2));
        ADD_FAILURE() << "wrote through a lock";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_BUSY) << error.what();
    }
    // remove is refused too, while reads still run beside the other connection's open transaction.
    EXPECT_THROW(store.remove(stored.id), StorageError);
    EXPECT_EQ(store.fetchAll(), std::vector<Layout>{stored});
    direct.exec("ROLLBACK");
    EXPECT_EQ(storedRows(), before);

    // A full disk: the file may not grow by another page.
    database.pool().write([](SQLite::Database& db) {
        // Caps the file at its current page count on the pool's write connection.
        db.exec("PRAGMA max_page_count = " + std::to_string(db.execAndGet("PRAGMA page_count").getInt()));
    });
    try {
        // This larger sample layout needs new pages, so the upsert fails with SQLITE_FULL and its
        // transaction is rolled back.
        store.upsert(sampleLayout("A", 3, 200, 4));
        ADD_FAILURE() << "wrote beyond the page limit";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_FULL) << error.what();
    }
    EXPECT_EQ(storedRows(), before);
}

}  // namespace
}  // namespace varonel
