/*
 * Tests the SQLite wrapper: strict column reads, parameter binding, transactions, opening by path,
 * limits on what a file's schema may run, and database images. In-memory databases serve where
 * only statements matter. Files in a temporary directory serve where the path itself counts or
 * where a separate look at the file must confirm the result.
 */
#include "support/store_fixtures.h"

#include <darv/store/database.h>

#include <gtest/gtest.h>
#include <unistd.h>

namespace darv::store {
namespace {

using testing::TempDir;

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns a Database.
Database memory_db(const std::string& sql) {
    auto db = Database::open_memory();
    EXPECT_TRUE(db.has_value());
    EXPECT_TRUE(db->execute(sql).has_value());
    return std::move(db).value();
}

TEST(Statement, StrictGettersRefuseNullOtherClassesAndBadUtf8) {
    // Column v has no declared type, so SQLite converts nothing and each value keeps its class.
    // The casts put invalid bytes into TEXT values: c3 calls for a continuation byte and 28 is not
    // one, while ed a0 80 would encode the surrogate U+D800.
    auto db = memory_db("CREATE TABLE t (v);"
                        "INSERT INTO t VALUES (NULL), (7), (1.5), ('text'), (x'00ff'),"
                        " (CAST(x'c328' AS TEXT)), (CAST(x'eda080' AS TEXT)), ('');");
    auto query = db.prepare("SELECT v FROM t ORDER BY rowid").value();
    struct Case {
        const char* name;
        bool integer_ok, text_ok, blob_ok;
    };
    // The cases must stay in the order of the inserted values, since the loop steps the query once
    // per case.
    const Case cases[] = {
        {"NULL", false, false, false},
        {"integer", true, false, false},
        {"real", false, false, false},
        {"text", false, true, false},
        {"blob", false, false, true},
        {"truncated UTF-8", false, false, false},
        {"encoded surrogate", false, false, false},
        {"empty text", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(query.step().value());
        EXPECT_EQ(query.integer(0).has_value(), c.integer_ok);
        EXPECT_EQ(query.text(0).has_value(), c.text_ok);
        EXPECT_EQ(query.blob(0).has_value(), c.blob_ok);
        if (!c.text_ok) {
            const auto error = query.text(0).error();
            EXPECT_TRUE(error.is_sqlite());
            // The error must name the column, so that a bad value in a file can be located.
            EXPECT_NE(error.message().find("column v"), std::string::npos) << error.message();
        }
    }
    EXPECT_FALSE(query.step().value());
}

TEST(Statement, BindsAndRebindsPerRow) {
    auto db = memory_db("CREATE TABLE t (a INTEGER, b TEXT, c BLOB);");
    auto insert = db.prepare("INSERT INTO t (a, b, c) VALUES (?1, ?2, ?3)").value();
    const Bytes empty;
    const Bytes bytes = {0, 1, 2, 255};
    // The same statement runs twice, so run_with must leave it ready for new values.
    ASSERT_TRUE(insert.run_with(-5, "x", bytes).has_value());
    ASSERT_TRUE(insert.run_with(std::uint64_t{18446744073709551615ull}, std::string("y"), empty)
                    .has_value());
    auto query = db.prepare("SELECT a, b, c FROM t ORDER BY rowid").value();
    ASSERT_TRUE(query.step().value());
    EXPECT_EQ(query.integer(0).value(), -5);
    EXPECT_EQ(query.blob(2).value(), bytes);
    ASSERT_TRUE(query.step().value());
    EXPECT_EQ(query.integer(0).value(), -1); // same 64 bits
    EXPECT_EQ(query.text(1).value(), "y");
    // An empty blob stays a BLOB, not NULL.
    EXPECT_EQ(query.blob(2).value(), empty);
}

TEST(Transaction, RollsBackUnlessCommitted) {
    auto db = memory_db("CREATE TABLE t (v INTEGER);");
    {
        // The guard leaves its scope without a commit, so the insert must be undone and the
        // connection must be out of the transaction afterwards.
        auto transaction = Transaction::begin(db).value();
        ASSERT_TRUE(db.execute("INSERT INTO t VALUES (1)").has_value());
        EXPECT_TRUE(db.in_transaction());
    }
    EXPECT_FALSE(db.in_transaction());
    {
        auto transaction = Transaction::begin(db).value();
        ASSERT_TRUE(db.execute("INSERT INTO t VALUES (2)").has_value());
        ASSERT_TRUE(transaction.commit().has_value());
    }
    // group_concat joins the stored values into one text, so a single comparison shows that 2 was
    // kept and 1 was not; without the rollback it would be "1,2".
    auto count = db.prepare("SELECT group_concat(v) FROM t").value();
    ASSERT_TRUE(count.step().value());
    EXPECT_EQ(count.text(0).value(), "2");
}

TEST(Database, OpensPathsLiterallyNeverAsUrisOrSpecialNames) {
    TempDir dir;
    const auto old_cwd = std::filesystem::current_path();
    // The names have to be passed as relative ones: with a directory in front, none would start
    // with "file:" or equal ":memory:", and the special meaning would not be tested.
    std::filesystem::current_path(dir.path());
    const char* names[] = {"file:notes.darv", "file:x.darv?mode=memory", ":memory:", "a?b#c.darv",
                           "FILE:upper.darv"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        {
            auto db = Database::open(name, OpenMode::ReadWriteCreate);
            ASSERT_TRUE(db.has_value()) << db.error().message();
            ASSERT_TRUE(db->execute("CREATE TABLE t (v)").has_value());
        }
        // Looks for a file with exactly this name. An in-memory database would leave no file, and
        // URI parsing would cut the name at the "?".
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / name));
    }
    // The "file:" name really is the file: a second connection reads its table.
    auto again = Database::open(dir.path() / "file:x.darv?mode=memory", OpenMode::ReadOnly).value();
    EXPECT_TRUE(again.prepare("SELECT v FROM t").has_value());
    // Goes back before `dir` is destroyed at the end of the test, so its directory is no longer
    // the current one.
    std::filesystem::current_path(old_cwd);

    // SQLite takes an empty name to mean a temporary database, and a C string would end at the NUL
    // and open "a", so both must be refused.
    EXPECT_TRUE(Database::open("", OpenMode::ReadWriteCreate).error().is_sqlite());
    EXPECT_TRUE(
        Database::open(std::string("a\0b", 3), OpenMode::ReadWriteCreate).error().is_sqlite());
    // ReadWrite without Create must fail on a missing file and not make an empty one.
    EXPECT_FALSE(Database::open(dir.file("missing.darv"), OpenMode::ReadWrite).has_value());
}

TEST(Database, RunsNoTriggersOrViewsFromTheFile) {
    TempDir dir;
    const auto file = dir.file("crafted.darv");
    testing::run_sql(file, "CREATE TABLE t (v); CREATE TABLE spy (v);"
                           "CREATE TRIGGER t_spy AFTER INSERT ON t BEGIN INSERT INTO spy VALUES"
                           " (new.v); END;"
                           "CREATE VIEW w AS SELECT v FROM t;");
    {
        auto db = Database::open(file, OpenMode::ReadWrite).value();
        // The insert itself succeeds; the trigger is passed over, which the empty spy table
        // confirms below. Reading the view, by contrast, already fails when the statement is
        // prepared.
        ASSERT_TRUE(db.execute("INSERT INTO t VALUES (1)").has_value());
        EXPECT_FALSE(db.prepare("SELECT v FROM w").has_value());
        EXPECT_FALSE(db.execute("SELECT load_extension('x')").has_value());
        EXPECT_FALSE(
            db.execute("ATTACH '" + dir.file("elsewhere.db").string() + "' AS other").has_value());
    }
    EXPECT_EQ(testing::query_int(file, "SELECT count(*) FROM spy"), 0);
    // Checks that the refused ATTACH did not create the other file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere.db")));
}

TEST(Database, SerializesAndDeserializesWithoutTouchingTheCallersBytes) {
    auto db = memory_db("CREATE TABLE t (v); INSERT INTO t VALUES ('kept');");
    const Bytes image = db.serialize().value();
    ASSERT_FALSE(image.empty());
    // The reader works from the image, so a separate copy is needed to show that neither the query
    // nor the refused insert changed the caller's bytes.
    const Bytes copy = image;
    auto reader = Database::open_memory().value();
    ASSERT_TRUE(reader.deserialize_read_only(image).has_value());
    auto query = reader.prepare("SELECT v FROM t").value();
    ASSERT_TRUE(query.step().value());
    EXPECT_EQ(query.text(0).value(), "kept");
    EXPECT_FALSE(reader.execute("INSERT INTO t VALUES ('no')").has_value());
    EXPECT_EQ(image, copy);
}

} // namespace
} // namespace darv::store
