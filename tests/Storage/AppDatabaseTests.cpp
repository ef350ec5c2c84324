/*
 * Tests how AppDatabase opens its SQLite file. On a first start it creates a folder under the
 * first support directory, the file, and the schema, through three named migrations in WAL mode;
 * later starts add only missing migrations and keep every row. Files it cannot use make the
 * constructor throw: a non-database, a write-protected file, a damaged one, or one locked by
 * another writer while a migration is due. Each of these tests also checks that the file's bytes
 * stay as they were. A fixture gives each test a temporary folder and a simulated file manager,
 * and DirectConnection reads results straight from SQLite.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "Platform/Sim/SimServices.h"
#include "Storage/AppDatabase.h"
#include "Storage/DatabaseMigrator.h"
#include "Storage/LayoutStore.h"
#include "Storage/StorageError.h"
#include "StorageTestSupport.h"
#include "Support/DatabaseFaults.h"
#include "UnprivilegedProcess.h"

namespace varonel {
namespace {

using testing::DirectConnection;
using testing::TemporaryFolder;
using Rows = std::vector<std::vector<std::string>>;

// Rowid order is insertion order here, so migrations applied later show after those already
// recorded, which the older-file test relies on.
const std::string appliedQuery =
    std::string("SELECT identifier FROM ") + DatabaseMigrator::bookkeepingTable + " ORDER BY rowid";

// The schema as SQLite reports it: name, declared type, NOT NULL and primary-key position per column.
Rows columnsOf(DirectConnection& connection, const std::string& table) {
    // notnull is quoted because SQLite treats NOTNULL as a keyword; the table name is pasted into
    // the query text, so only the fixed names the tests pass belong here.
    return connection.rows("SELECT name, type, \"notnull\", pk FROM pragma_table_info('" + table + "') ORDER BY cid");
}

// Each test gets a fresh temporary folder and a simulated file manager that offers two support
// directories, of which only the first may be used.
class AppDatabaseTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    sim::SimFileManager files;
    std::filesystem::path support = folder.path() / "Library" / "Application Support";

    // The second directory is never created, so the first-start test can check that nothing
    // reaches it.
    void SetUp() override { files.setDirectories({support, folder.path() / "second"}); }
};

TEST_F(AppDatabaseTest, FirstStartCreatesFolderFileAndSchema) {
    { AppDatabase database(files); }
    // The scope above destroyed the database, closing it before the file is inspected.
    const std::filesystem::path file = support / "Varonel" / "app.db";
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "second"));

    DirectConnection connection(file);
    // A fresh file records all three migrations, in the order they ran.
    EXPECT_EQ(connection.rows(appliedQuery), (Rows{{"v1_baseline"}, {"v2_add_zorder"}, {"v3_add_layout_zorder"}}));
    // Each row is name, declared type, then notnull and pk as the text 0 or 1; only the key column
    // has a pk position.
    EXPECT_EQ(columnsOf(connection, "layouts"), (Rows{
                                                    {"id", "TEXT", "0", "1"},
                                                    {"name", "TEXT", "0", "0"},
                                                    {"positionsData", "BLOB", "1", "0"},
                                                    {"monitorBucket", "TEXT", "1", "0"},
                                                    {"windowOrderData", "BLOB", "0", "0"},
                                                    {"focusedBundleID", "TEXT", "0", "0"},
                                                    {"createdAt", "DOUBLE", "1", "0"},
                                                    {"lastUsedAt", "DOUBLE", "1", "0"},
                                                    {"zOrderData", "BLOB", "0", "0"},
                                                }));
    EXPECT_EQ(columnsOf(connection, "setups"), (Rows{
                                                   {"signature", "TEXT", "0", "1"},
                                                   {"name", "TEXT", "1", "0"},
                                                   {"defaultLayoutID", "TEXT", "0", "0"},
                                                   {"lastUsedLayout", "TEXT", "0", "0"},
                                                   {"autoRememberData", "BLOB", "0", "0"},
                                                   {"autoRememberOrder", "BLOB", "0", "0"},
                                                   {"autoRememberFocus", "TEXT", "0", "0"},
                                                   {"autoRememberZOrder", "BLOB", "0", "0"},
                                               }));
    // Nothing else: no index, trigger or view besides the primary keys' own.
    EXPECT_EQ(connection.rows("SELECT type, name FROM sqlite_master ORDER BY type, name"),
              (Rows{{"index", "sqlite_autoindex_appliedMigrations_1"},
                    {"index", "sqlite_autoindex_layouts_1"},
                    {"index", "sqlite_autoindex_setups_1"},
                    {"table", DatabaseMigrator::bookkeepingTable},
                    {"table", "layouts"},
                    {"table", "setups"}}));
    // WAL mode is kept in the file itself, so this separate connection still reports it.
    EXPECT_EQ(connection.row("PRAGMA journal_mode"), std::vector<std::string>{"text:wal"});
}

TEST_F(AppDatabaseTest, SecondStartKeepsDataAndRunsNoMigrationAgain) {
    const std::filesystem::path file = support / "Varonel" / "app.db";
    { AppDatabase database(files); }
    // A row written behind AppDatabase's back must survive the second start.
    DirectConnection(file).exec("INSERT INTO setups (signature, name) VALUES ('A', 'Desk')");
    const std::string before = testing::fileContents(file);

    { AppDatabase database(files); }
    // Byte-for-byte equality shows the second start wrote nothing at all, not even a migration
    // record.
    EXPECT_EQ(testing::fileContents(file), before);
    DirectConnection connection(file);
    EXPECT_EQ(connection.rows("SELECT signature, name FROM setups"), (Rows{{"A", "Desk"}}));
    EXPECT_EQ(connection.rows(appliedQuery).size(), 3u);
}

TEST_F(AppDatabaseTest, OlderFileGetsTheMissingMigrationsAndKeepsItsRows) {
    // The file is built by hand at the baseline schema, with a bookkeeping entry this code has no
    // migration for.
    const std::filesystem::path file = folder.path() / "old.db";
    {
        DirectConnection old(file);
        old.exec(
            "CREATE TABLE layouts (id TEXT PRIMARY KEY, name TEXT, positionsData BLOB NOT NULL, monitorBucket TEXT "
            "NOT NULL, windowOrderData BLOB, focusedBundleID TEXT, createdAt DOUBLE NOT NULL, lastUsedAt DOUBLE "
            "NOT NULL)");
        old.exec("CREATE TABLE setups (signature TEXT PRIMARY KEY, name TEXT NOT NULL, defaultLayoutID TEXT, "
                 "lastUsedLayout TEXT, autoRememberData BLOB, autoRememberOrder BLOB, autoRememberFocus TEXT)");
        old.exec(std::string("CREATE TABLE ") + DatabaseMigrator::bookkeepingTable +
                 " (identifier TEXT NOT NULL PRIMARY KEY)");
        old.exec(std::string("INSERT INTO ") + DatabaseMigrator::bookkeepingTable +
                 " VALUES ('v1_baseline'), ('v9_from_a_later_version')");
        old.exec("INSERT INTO layouts VALUES ('L', 'Old', X'7B7D', 'A', NULL, NULL, 1, 2)");
        old.exec("INSERT INTO setups VALUES ('A', 'Desk', 'D', 'U', X'7B7D', NULL, 'f')");
    }
    { AppDatabase database(file); }

    DirectConnection connection(file);
    // The unknown identifier is kept and neither rerun nor removed; the two missing migrations are
    // appended after it.
    EXPECT_EQ(connection.rows(appliedQuery),
              (Rows{{"v1_baseline"}, {"v9_from_a_later_version"}, {"v2_add_zorder"}, {"v3_add_layout_zorder"}}));
    EXPECT_EQ(connection.rows("SELECT * FROM layouts"),
              (Rows{{"L", "Old", "{}", "A", "NULL", "NULL", "1.0", "2.0", "NULL"}}));
    EXPECT_EQ(connection.rows("SELECT * FROM setups"), (Rows{{"A", "Desk", "D", "U", "{}", "NULL", "f", "NULL"}}));
}

// Whatever the first read after opening a file of the version before is, it sees the column the
// opening added.
TEST_F(AppDatabaseTest, FirstReadAfterAMigrationSeesTheAddedColumn) {
    struct Case {
        const char* name;
        // Captureless lambdas convert to this function pointer, so each case differs only in its
        // first query.
        std::vector<Layout> (*firstRead)(LayoutStore& store);
    };
    const Case cases[] = {
        {"fetch matching", [](LayoutStore& store) { return store.fetch("A"); }},
        {"fetch all", [](LayoutStore& store) { return store.fetchAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder.path() / (std::string(c.name) + ".db");
        Layout saved = testing::sampleLayout("A", 1'700'000'000);
        {
            AppDatabase database(file);
            LayoutStore(database).upsert(saved);
        }
        // The file is set back one migration, so the next open must add the column again.
        testing::undoLayoutStackingOrderMigration(file);
        // The re-added column holds nothing, so the expected layout has no stacking order.
        saved.zOrder.clear();

        AppDatabase database(file);
        LayoutStore store(database);
        // An exception from the read fails this case only, and the loop goes on to the next case.
        try {
            EXPECT_EQ(c.firstRead(store), std::vector<Layout>{saved});
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST_F(AppDatabaseTest, ExistingFolderIsUsedAsItIs) {
    std::filesystem::create_directories(support / "Varonel");
    // A file already in the folder must be left alone beside the new database.
    testing::writeFile(support / "Varonel" / "notes.txt", "kept");
    { AppDatabase database(files); }
    EXPECT_EQ(testing::fileContents(support / "Varonel" / "notes.txt"), "kept");
    EXPECT_TRUE(std::filesystem::is_regular_file(support / "Varonel" / "app.db"));
}

TEST_F(AppDatabaseTest, StartFailsWithoutAUsableFolder) {
    std::filesystem::create_directories(support);
    // A plain file where the folder should be makes the start throw a filesystem error rather than
    // replace the file.
    testing::writeFile(support / "Varonel", "a plain file");
    EXPECT_THROW(AppDatabase database(files), std::filesystem::filesystem_error);
    EXPECT_EQ(testing::fileContents(support / "Varonel"), "a plain file");

    // With no support directory offered at all, the start throws the same kind of error.
    files.setDirectories({});
    EXPECT_THROW(AppDatabase database(files), std::filesystem::filesystem_error);
}

TEST_F(AppDatabaseTest, StartFailsOnAFileThatIsNotADatabase) {
    const std::filesystem::path file = folder.path() / "app.db";
    const std::string contents = "These are notes, not a database. " + std::string(200, 'x');
    testing::writeFile(file, contents);
    try {
        AppDatabase database(file);
        FAIL() << "opened";
    } catch (const StorageError& error) {
        // The SQLite result code travels on StorageError, so a non-database file is told apart
        // from other failures.
        EXPECT_EQ(error.resultCode(), SQLITE_NOTADB) << error.what();
    }
    // The failed open must not have overwritten or truncated the notes.
    EXPECT_EQ(testing::fileContents(file), contents);
}

TEST_F(AppDatabaseTest, StartFailsOnAFileThatCannotBeWritten) {
    // A database from an earlier start, write-protected in a folder that stays writable.
    const std::filesystem::path file = folder.path() / "app.db";
    { AppDatabase database(file); }
    DirectConnection(file).exec("INSERT INTO setups (signature, name) VALUES ('A', 'Desk')");
    // Read permission only; the folder stays writable, so only the file itself refuses writes.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const std::string before = testing::fileContents(file);

    enum Outcome { refusedAsReadOnly, opened, otherFailure };
    // Runs as an unprivileged user, since a privileged one could write regardless of the
    // permission bits; the child reports its outcome as its exit status.
    const int outcome = testing::exitStatusAsUnprivilegedUser(folder.path(), [&] {
        try {
            AppDatabase database(file);
            return opened;
        } catch (const StorageError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            // Only SQLITE_READONLY counts as the expected refusal; the message goes to stderr to
            // explain any other outcome.
            return error.resultCode() == SQLITE_READONLY ? refusedAsReadOnly : otherFailure;
        }
    });
    EXPECT_EQ(outcome, refusedAsReadOnly);
    // The refused start must leave the earlier row and every byte in place.
    EXPECT_EQ(testing::fileContents(file), before);
}

// The program's own words before the check's message about a damaged file.
std::string damaged(const std::filesystem::path& file) {
    // The trailing colon and space separate the path from the check's message that follows.
    return "the database file is damaged: " + file.string() + ": ";
}

// Files that open and answer queries, but that the program could only fail to write or make worse:
// refused before anything is written to them. Only the program's own words are pinned; what the
// check says after them is SQLite's.
TEST_F(AppDatabaseTest, StartFailsOnAFileThatOpensButCannotBeUsedAndLeavesItAsItWas) {
    // nothing means the description ends with the program's words; theCheckFirstMessage means
    // exactly one line from the check follows them.
    enum class Then { nothing, theCheckFirstMessage };
    struct Case {
        const char* name;
        // Damages the file and gives the words the failure's description must start with.
        std::string (*damage)(const std::filesystem::path& file);
        Then then;
        int resultCode;
    };
    const Case cases[] =
        {
            {"header forbids writing",
             [](const std::filesystem::path& file) {
        // The refusal names only the file and carries SQLITE_READONLY, with nothing after it.
        testing::forbidWritingInTheHeader(file);
        return "the database file cannot be written: " + file.string();
             },
             Then::nothing, SQLITE_READONLY},
            // From an older version, so that opening it would write at once if it were not refused.
            {"damaged index page, a migration due",
             [](const std::filesystem::path& file) {
        testing::undoLayoutStackingOrderMigration(file);
        // Only the setups key index is damaged, so the table pages themselves still read.
        testing::damageIndexPage(file, "sqlite_autoindex_setups_1");
        return damaged(file);
             },
             Then::theCheckFirstMessage, SQLITE_CORRUPT},
               // Every page well-formed; the indexes and their tables disagree, so that a write would add a
               // second row under a key that a row holds, or change the wrong row.
        {"setups index lacks a row",
         [](const std::filesystem::path& file) {
        // Setup B stays in the table but is missing from its index, so a lookup by signature would
        // not find it.
        testing::leaveSetupOutOfItsIndex(file, "B");
        return damaged(file);
         },
         Then::theCheckFirstMessage, SQLITE_CORRUPT},
        {"layouts index holds a key no row has",
         [](const std::filesystem::path& file) {
        // With L1 present, the index holds one real key beside the stray L2 that no row has.
        DirectConnection(file).exec("INSERT INTO layouts (id, positionsData, monitorBucket, createdAt, lastUsedAt) "
                                    "VALUES ('L1', X'7B7D', 'A', 1, 1)");
        testing::addStrayKeyToLayoutsIndex(file, "L2");
        return damaged(file);
         },
         Then::theCheckFirstMessage, SQLITE_CORRUPT},
        {"cut short by one byte",
         [](const std::filesystem::path& file) {
        // Dropping only the final byte leaves a file that still opens; the integrity check is what
        // has to catch it.
        std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
        return damaged(file);
         },
         Then::theCheckFirstMessage, SQLITE_CORRUPT},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder.path() / (std::string(c.name) + ".db");
        { AppDatabase database(file); }
        // Setups A and B exist before the damage, which the index cases rely on.
        DirectConnection(file).exec("INSERT INTO setups (signature, name) VALUES ('A', 'Desk'), ('B', 'Sofa')");
        // The damage comes before the bytes are captured, so the comparison below checks only that
        // the failed open wrote nothing.
        const std::string words = c.damage(file);
        const std::string before = testing::fileContents(file);

        try {
            AppDatabase database(file);
            ADD_FAILURE() << "opened";
        } catch (const StorageError& error) {
            const std::string description = error.what();
            // ASSERT ends the whole test on a mismatch, since the substr below needs the prefix to
            // be there.
            ASSERT_TRUE(description.starts_with(words)) << description;
            const std::string rest = description.substr(words.size());
            if (c.then == Then::nothing) {
                EXPECT_EQ(rest, "");
            } else {
                EXPECT_NE(rest, "");
                // No newline means only the check's first message was included.
                EXPECT_EQ(rest.find('\n'), std::string::npos) << "more than the first message: " << rest;
            }
            EXPECT_EQ(error.resultCode(), c.resultCode);
        }
        // Compared with == so that a failure prints this short note instead of the whole file
        // contents.
        EXPECT_TRUE(testing::fileContents(file) == before) << "the file's bytes changed";
    }
}

// Another program holding the write lock (a database browser with unsaved changes) does not keep
// an up-to-date file from opening; a file that needs a migration still waits for no one.
TEST_F(AppDatabaseTest, HeldWriteLockStopsOnlyAStartThatMustMigrate) {
    const std::filesystem::path file = folder.path() / "app.db";
    { AppDatabase database(file); }
    DirectConnection(file).exec("INSERT INTO setups (signature, name) VALUES ('A', 'Desk')");
    {
        testing::HeldWriteLock lock(file);
        // With the lock held, an up-to-date file still opens and reads through the pool.
        AppDatabase database(file);
        EXPECT_EQ(database.pool().read([](SQLite::Database& db) {
            return db.execAndGet("SELECT name FROM setups WHERE signature = 'A'").getString();
        }),
                  "Desk");
    }

    // The file is set back one migration, so the next open must write.
    testing::undoLayoutStackingOrderMigration(file);
    {
        testing::HeldWriteLock lock(file);
        try {
            AppDatabase database(file);
            ADD_FAILURE() << "opened";
        } catch (const StorageError& error) {
            // With a migration due and the lock held, the open fails with SQLITE_BUSY instead of
            // waiting.
            EXPECT_EQ(error.resultCode(), SQLITE_BUSY) << error.what();
        }
    }
    // Once the lock is released, the same file migrates and records all three migrations.
    AppDatabase database(file);
    EXPECT_EQ(DirectConnection(file).rows(appliedQuery).size(), 3u);
}

TEST_F(AppDatabaseTest, StartFailsInAFolderThatDoesNotExist) {
    try {
        // Unlike a start through the file manager, an explicit path gets no missing parent folder
        // created for it.
        AppDatabase database(folder.path() / "missing" / "app.db");
        FAIL() << "opened";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_CANTOPEN) << error.what();
    }
    // The failed open must not have created the missing folder.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

}  // namespace
}  // namespace varonel
