/*
 * Checks how the store opens, creates, upgrades and refuses files, working on real SQLite files in
 * a temporary directory. A test prepares a file with raw SQL or an earlier save, calls
 * open_document, open_existing, save_document or load_document on it, and then inspects the result
 * by SQL, by schema text or byte for byte. open_document may create and upgrade tables, while
 * open_existing has to leave the file as it was. Failures are told apart by kind: not a Darv
 * script, a newer format, or an error from SQLite. The SQL constants are shared by several tests,
 * so a change to one shifts what they all start from.
 */
#include "support/store_fixtures.h"

#include <darv/store/document.h>
#include <darv/store/document_database.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <optional>
#include <thread>

namespace darv::store {
namespace {

using testing::query_int;
using testing::query_text;
using testing::run_sql;
using testing::TempDir;

// Sorting by name makes the text independent of the order in which tables were created. Indexes
// that SQLite makes itself have a NULL sql, which turns the whole joined value NULL, and
// group_concat skips it.
std::string schema_of(const std::filesystem::path& file) {
    return query_text(file, "SELECT group_concat(name || ':' || sql, '|') FROM "
                            "(SELECT name, sql FROM sqlite_master ORDER BY name)");
}

// Gives the column names in declared order, so a column added at the wrong place shows up as well
// as a missing one. The table name is spliced into the SQL and must not hold a quote.
std::string columns_of(const std::filesystem::path& file, const std::string& table) {
    return query_text(file,
                      "SELECT group_concat(name, ',') FROM pragma_table_info('" + table + "')");
}

// Here snapshots lacks kind, words, hash and episode, and episodes lacks hash. Each of the two
// holds one row, so a migration has existing data to fill in and not just columns to add.
const char* const old_snapshots_schema =
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE blocks (pos INTEGER PRIMARY KEY, kind TEXT NOT NULL, text TEXT NOT NULL,"
    " marks TEXT NOT NULL, dual INTEGER NOT NULL, page_break INTEGER NOT NULL);"
    "CREATE TABLE title (pos INTEGER PRIMARY KEY, key TEXT NOT NULL, value TEXT NOT NULL,"
    " marks TEXT NOT NULL);"
    "CREATE TABLE snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT, created INTEGER NOT NULL,"
    " label TEXT NOT NULL, script BLOB NOT NULL);"
    "CREATE TABLE episodes (pos INTEGER PRIMARY KEY, id INTEGER NOT NULL, script BLOB NOT NULL);"
    "INSERT INTO meta VALUES ('format', '1');"
    "INSERT INTO snapshots (created, label, script) VALUES (5, 'old', x'00');"
    "INSERT INTO episodes VALUES (0, 4, x'01');";

TEST(OpenDocument, CreatesTheFifteenTablesInANewFile) {
    TempDir dir;
    const auto file = dir.file("new.darv");
    ASSERT_TRUE(open_document(file).has_value());
    // Ordering by rowid lists the tables as they were created. sqlite_sequence is left out because
    // SQLite adds it by itself for AUTOINCREMENT.
    EXPECT_EQ(query_text(file, "SELECT group_concat(name, ',') FROM (SELECT name FROM "
                               "sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence' "
                               "ORDER BY rowid)"),
              "meta,title,blocks,notes,tags,revisions,scene_numbers,profiles,writing,writing_hours,"
              "page_locks,alternates,comments,snapshots,episodes");
    EXPECT_EQ(columns_of(file, "snapshots"), "id,created,label,script,kind,words,hash,episode");
    EXPECT_EQ(columns_of(file, "episodes"), "pos,id,script,hash");
    EXPECT_EQ(columns_of(file, "comments"), "pos,ord,quote,body,author,day,resolved");
    // Opening makes the tables but writes no format row. A file with store tables and an empty
    // meta is therefore a normal state, which a later save has to accept.
    EXPECT_EQ(query_int(file, "SELECT count(*) FROM meta"), 0);
    // WAL mode is stored in the file and would show on this separate connection, so "delete"
    // proves that the document was not left in it.
    EXPECT_EQ(query_text(file, "PRAGMA journal_mode"), "delete");

    // A second open changes nothing.
    const auto schema = schema_of(file);
    ASSERT_TRUE(open_document(file).has_value());
    EXPECT_EQ(schema_of(file), schema);
}

TEST(OpenDocument, MigratesOldSnapshotAndEpisodeTables) {
    TempDir dir;
    const auto file = dir.file("old.darv");
    run_sql(file, old_snapshots_schema);
    ASSERT_TRUE(open_document(file).has_value());
    EXPECT_EQ(columns_of(file, "snapshots"), "id,created,label,script,kind,words,hash,episode");
    // Joining with || gives NULL as soon as one part is NULL, so this text also proves that each
    // added column got a real default in the old row.
    EXPECT_EQ(query_text(file, "SELECT kind || ',' || words || ',' || hash || ',' || episode FROM "
                               "snapshots"),
              "named,-1,0,0");
    EXPECT_EQ(query_int(file, "SELECT hash FROM episodes"), 0);
}

TEST(OpenExisting, ChangesNothingAndChecksTheTables) {
    TempDir dir;
    const auto file = dir.file("old.darv");
    run_sql(file, old_snapshots_schema);
    const auto schema = schema_of(file);
    // The old tables are enough for open_existing, and the unchanged schema below shows that it
    // does not add the newer columns as open_document does.
    ASSERT_TRUE(open_existing(file).has_value());
    EXPECT_EQ(schema_of(file), schema);

    // SQLite's plain open creates a missing file, so the error alone is not enough: the path must
    // also still be absent afterwards.
    EXPECT_TRUE(open_existing(dir.file("missing.darv")).error().is_not_darv_script());
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.darv")));

    // A valid meta table does not make a document here. Without blocks there is no script to read.
    const auto no_blocks = dir.file("no-blocks.darv");
    run_sql(no_blocks, "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);");
    EXPECT_EQ(open_existing(no_blocks).error().message(), "this is not a Darv script");

    // A file of zero bytes is a valid empty database to SQLite. open_existing refuses it for
    // having no tables, while open_document treats it like a new file and fills it.
    const auto empty = dir.file("empty.darv");
    { std::ofstream{empty}; }
    EXPECT_TRUE(open_existing(empty).error().is_not_darv_script());
    ASSERT_TRUE(open_document(empty).has_value());
    EXPECT_EQ(query_int(empty, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name "
                               "!= 'sqlite_sequence'"),
              15);
}

// Reads the file and tries to save over it: the read must work and the save fail with the
// database's error. Gives what went wrong, or nothing.
std::string read_but_not_write(const std::filesystem::path& file) {
    auto loaded = load_document(file);
    if (!loaded.has_value())
        return "the load failed: " + loaded.error().message();
    // Comparing the number of blocks is enough to tell the saved script from an empty or partial
    // one.
    if (loaded->script.blocks.size() != testing::full_script().blocks.size())
        return "the load gave another script";
    const auto saved = save_document(file, testing::full_script());
    if (saved.has_value())
        return "the save succeeded";
    // The kind matters: a file that cannot be written is still a Darv script, so the failure must
    // not be reported as a foreign or newer file.
    if (!saved.error().is_sqlite())
        return "the save failed with " + saved.error().message();
    return {};
}

TEST(OpenExisting, ReadsAFileThatMayNotBeWritten) {
    TempDir dir;
    const auto file = dir.file("locked.darv");
    ASSERT_TRUE(save_document(file, testing::full_script()).has_value());
    using std::filesystem::perms;
    // This takes the write bit from everyone, the owner included, so a run without root meets the
    // same refusal as any other user.
    std::filesystem::permissions(file, perms::owner_read | perms::group_read | perms::others_read);
    // Others need read and execute on the directory to reach the file under another user id. They
    // get no write permission, so that user cannot create a journal beside it either.
    std::filesystem::permissions(dir.path(), perms::owner_all | perms::group_read |
                                                 perms::group_exec | perms::others_read |
                                                 perms::others_exec);
    if (::geteuid() != 0) {
        EXPECT_EQ(read_but_not_write(file), "");
        return;
    }
    // Permissions do not bind root, so the check runs in a child that has given up root for
    // the unprivileged "nobody" (65534), to whom the file is read-only like to anyone else.
    int pipe_ends[2];
    // The pipe has to exist before the fork so that both processes hold its ends. The child's
    // findings travel through it, since its memory is not shared with the parent.
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_ends[0]);
        // The group goes first: once the user id is no longer root, the process may not change its
        // group. If either call fails, the check is skipped and the reason is sent instead.
        std::string problem = ::setgid(65534) != 0 || ::setuid(65534) != 0
                                  ? std::string("could not become nobody")
                                  : read_but_not_write(file);
        // An empty problem writes 0 bytes and exits with 0. The exit code thus tells whether the
        // message was delivered, not whether the check passed. _exit ends the child without
        // running the test program's exit handlers a second time.
        const ssize_t written = ::write(pipe_ends[1], problem.data(), problem.size());
        ::_exit(written == static_cast<ssize_t>(problem.size()) ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    // The parent has closed its own write end by now; while that stayed open, the read loop would
    // never see the end of the data.
    std::string problem;
    char buffer[256];
    // Reading to the end comes before waitpid, so a child with a long message cannot block on a
    // full pipe while the parent waits for it.
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        problem.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Both checks are needed: a child that crashed before writing would leave an empty problem,
    // which looks like success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(problem, "");
}

// The tables of a document as Darv writes them, for cases that change one thing of it.
const std::string darv_meta = "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);";
const std::string darv_blocks =
    "CREATE TABLE blocks (pos INTEGER PRIMARY KEY, kind TEXT NOT NULL, text TEXT NOT NULL,"
    " marks TEXT NOT NULL, dual INTEGER NOT NULL, page_break INTEGER NOT NULL);";
const std::string darv_settings =
    "INSERT INTO meta VALUES ('format', '1'), ('language', 'en'), ('paper', 'a4');";

// Comparing whole files also catches writes that leave tables and rows equal, such as a changed
// counter in the database header.
std::string file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OpenDocument, RefusesAnotherProgramsDatabaseAndLeavesItAlone) {
    TempDir dir;
    // The name labels the case and becomes part of its file name, so it must be unique and free of
    // slashes.
    struct Case {
        std::string name;
        std::string sql;
        bool accepted;
    };
    // The cases work in near pairs. darv_meta alone is accepted, but with darv_settings and no
    // blocks table it is refused, so rows in meta demand a script to go with them. A known extra
    // key, origin_losses, passes where owner does not, and type names may differ in case but
    // columns may not differ in number or type.
    const Case cases[] = {
        {"other tables",
         "CREATE TABLE accounts (id INTEGER, owner TEXT);"
         "INSERT INTO accounts VALUES (1, 'me');",
         false},
        {"store names with rows but no format",
         darv_meta + darv_blocks + "INSERT INTO blocks VALUES (0, 'action', 'precious', '', 0, 0);",
         false},
        {"a view", darv_meta + "CREATE VIEW v AS SELECT 1;", false},
        {"a meta table with a format and a language row, and its own keys",
         "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
         "INSERT INTO meta VALUES ('format', '1'), ('language', 'en'), ('owner', 'accounts');",
         false},
        {"document-like keys beside its own tables",
         darv_meta + darv_settings + "CREATE TABLE accounts (id INTEGER, owner TEXT);"
                                     "INSERT INTO accounts VALUES (1, 'me');",
         false},
        {"Darv's tables and a key Darv never writes",
         darv_meta + darv_blocks + darv_settings + "INSERT INTO meta VALUES ('owner', 'me');",
         false},
        {"document keys without a blocks table", darv_meta + darv_settings, false},
        {"a blocks table with other columns",
         darv_meta + darv_settings +
             "CREATE TABLE blocks (pos INTEGER PRIMARY KEY, kind TEXT, body BLOB);",
         false},
        {"a blocks table with a column more",
         darv_meta + darv_settings +
             "CREATE TABLE blocks (pos INTEGER PRIMARY KEY, kind TEXT NOT NULL, text TEXT NOT"
             " NULL, marks TEXT NOT NULL, dual INTEGER NOT NULL, page_break INTEGER NOT NULL,"
             " owner TEXT);",
         false},
        {"a meta table whose value is a number column",
         "CREATE TABLE meta (key TEXT PRIMARY KEY, value INTEGER);" + darv_blocks +
             "INSERT INTO meta VALUES ('format', 1);",
         false},
        {"a format that is no number", darv_meta + darv_blocks +
                                           "INSERT INTO meta VALUES ('format', 'one');",
         false},
        {"an index of its own", darv_meta + darv_blocks + darv_settings +
                                    "CREATE INDEX by_text ON blocks (text);",
         false},
        {"empty store tables", darv_meta, true},
        {"a document with only meta and blocks", darv_meta + darv_blocks + darv_settings, true},
        {"a document that names what its origin file held",
         darv_meta + darv_blocks + darv_settings +
             "INSERT INTO meta VALUES ('origin_losses', 'sections boneyard');",
         true},
        {"a document written in lower-case types",
         "CREATE TABLE meta (key text PRIMARY KEY, value text NOT NULL);" + darv_blocks +
             darv_settings,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.file(c.name + ".db");
        run_sql(file, c.sql);
        // Taken after the SQL has run and before the save, so any byte the refused save touches
        // makes a difference.
        const auto before = file_bytes(file);
        const auto saved = save_document(file, testing::full_script());
        EXPECT_EQ(saved.has_value(), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(saved.error().is_not_darv_script()) << saved.error().message();
            EXPECT_EQ(file_bytes(file), before);
        }
    }
}

TEST(OpenDocument, RefusesANewerDocumentAsNewerWhateverItHolds) {
    TempDir dir;
    const auto file = dir.file("future.darv");
    // The scenes table and the palette key would make a format 1 file foreign. With format 3 they
    // must not matter, so the format has to be judged before the contents.
    run_sql(file, darv_meta + darv_blocks +
                      "CREATE TABLE scenes (id INTEGER PRIMARY KEY, title TEXT);"
                      "INSERT INTO meta VALUES ('format', '3'), ('palette', 'dusk');");
    const auto before = file_bytes(file);
    const auto saved = save_document(file, testing::full_script());
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), StoreError::newer_format(3));
    EXPECT_EQ(file_bytes(file), before);
}

TEST(OpenDocument, WritesIntoDocumentsOfEarlierVersions) {
    // Older files lack tables and the columns added since; they are still Darv's.
    TempDir dir;
    // The save changes the file, so the test works on a copy and leaves the stored sample as it
    // is.
    const auto format1 = dir.file("format1.darv");
    std::filesystem::copy_file(std::filesystem::path(DARV_TEST_DATA_DIR) / "format1.darv", format1);
    const auto old_versions = dir.file("old.darv");
    run_sql(old_versions, old_snapshots_schema);
    for (const auto& file : {format1, old_versions}) {
        SCOPED_TRACE(file.filename().string());
        const auto saved = save_document(file, testing::full_script());
        ASSERT_TRUE(saved.has_value()) << saved.error().message();
        EXPECT_EQ(load_script_only(file).value(), testing::full_script());
        // The first save may have had to add tables and columns; this second one meets the file in
        // its upgraded state.
        ASSERT_TRUE(save_document(file, testing::long_script(3)).has_value());
    }
}

TEST(OpenDocument, ReportsAFileThatIsNoDatabase) {
    TempDir dir;
    const auto file = dir.file("notes.darv");
    {
        // The inner scope closes the stream, so the text is on disk before the file is opened as a
        // database.
        std::ofstream out(file);
        out << "This is a plain text file, not a database at all, long enough to have a header.";
    }
    const auto opened = open_document(file);
    ASSERT_FALSE(opened.has_value());
    // Unlike the empty file, this one fails in SQLite itself, before there are any tables to
    // judge, so the error is not is_not_darv_script.
    EXPECT_TRUE(opened.error().is_sqlite());
    EXPECT_EQ(opened.error().message(), "file is not a database");
    EXPECT_TRUE(load_document(file).error().is_sqlite());
}

TEST(MetaInteger, AcceptsSignedDecimalOnly) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // An empty value means the text is refused. One optional sign and at least one digit must fill
    // the whole text, and a number out of range is refused, not clamped: 9223372036854775807 is
    // the largest that passes, and one more gives nothing.
    const Case cases[] = {
        {"7", 7},
        {"+7", 7},
        {"-12", -12},
        {"0", 0},
        {"7 ", {}},
        {"0x7", {}},
        {"", {}},
        {"+", {}},
        {"--1", {}},
        {"+-1", {}},
        {" 7", {}},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_meta_integer(c.text), c.value);
    }
}

// Two programs saving a new document at the same moment: the check for another program's file
// and the creation are one transaction, so neither sees the other's half-made tables or its
// first rows as a foreign database.
TEST(OpenDocument, TwoProgramsCreatingOneNewDocumentBothSucceed) {
    TempDir dir;
    const core::Script script = testing::long_script(20);
    for (int round = 0; round < 25; ++round) {
        const auto file = dir.file("race-" + std::to_string(round) + ".darv");
        // Each thread writes its own slot and the slots are read after the joins, so no lock is
        // needed.
        std::array<std::optional<StoreError>, 2> failed;
        std::array<std::thread, 2> programs;
        for (std::size_t i = 0; i < programs.size(); ++i) {
            // The index is captured by value because the loop goes on changing i while the thread
            // runs.
            programs[i] = std::thread([&, i] {
                auto saved = save_document(file, script);
                if (!saved.has_value())
                    failed[i] = saved.error();
            });
        }
        for (auto& program : programs)
            program.join();
        for (const auto& error : failed)
            ASSERT_FALSE(error.has_value()) << "round " << round << ": " << error->message();
        // Both threads save the same script, so the expected content does not depend on which one
        // came last.
        EXPECT_EQ(load_script_only(file).value(), script);
    }
}

TEST(StoreError, DisplaysItsTexts) {
    EXPECT_EQ(StoreError::newer_format(3).message(),
              "this file was made by a newer version of Darv (format 3)");
    EXPECT_EQ(StoreError::not_darv_script().message(), "this is not a Darv script");
    // The code 5 is SQLite's busy result. It is kept out of the message, which is the database's
    // text unchanged.
    EXPECT_EQ(StoreError::sqlite(5, "database is locked").message(), "database is locked");
}

} // namespace
} // namespace darv::store
