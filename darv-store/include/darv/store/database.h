#pragma once

// Thin owners of an SQLite connection and its prepared statements. Every call reports failure as
// a StoreError; column getters are strict: a NULL, a value of another storage class or text that
// is not valid UTF-8 is an error rather than a silent conversion.

#include <darv/store/store_error.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace darv::store {

using Bytes = std::vector<std::uint8_t>;

// The result code used for a query that was required to give a row and gave none.
inline constexpr int no_row_code = 12; // SQLITE_NOTFOUND
inline constexpr std::string_view no_row_text = "query returned no rows";

// One prepared statement. Parameters are numbered from 1 (?1, ?2, ...); `bind_all` resets the
// statement and binds every parameter in order, so one statement serves every row of a loop.
class Statement {
public:
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    StoreResult<void> bind(int index, std::int64_t value);
    StoreResult<void> bind(int index, std::string_view text);
    StoreResult<void> bind(int index, std::span<const std::uint8_t> blob);
    StoreResult<void> bind(int index, const Bytes& blob) {
        return bind(index, std::span<const std::uint8_t>(blob));
    }
    StoreResult<void> bind(int index, const std::string& text) {
        return bind(index, std::string_view(text));
    }
    StoreResult<void> bind(int index, const char* text) {
        return bind(index, std::string_view(text));
    }
    template <typename Int>
    requires std::is_integral_v<Int> StoreResult<void> bind(int index, Int value) {
        return bind(index, static_cast<std::int64_t>(value));
    }

    template <typename... Args>
    StoreResult<void> bind_all(const Args&... args) {
        reset();
        int index = 0;
        StoreResult<void> result;
        ((result = result.has_value() ? bind(++index, args) : result), ...);
        return result;
    }

    // Steps once; true when a row is ready to be read, false when the statement is done.
    StoreResult<bool> step();
    // Steps once and requires a row.
    StoreResult<void> step_row();
    // Steps a statement that gives no rows to its end.
    StoreResult<void> run();
    // Binds the arguments and runs the statement.
    template <typename... Args>
    StoreResult<void> run_with(const Args&... args) {
        DARV_TRY(bind_all(args...));
        return run();
    }

    // Rewinds the statement and clears its bindings.
    void reset();

    StoreResult<std::int64_t> integer(int column) const;
    StoreResult<std::string> text(int column) const;
    StoreResult<Bytes> blob(int column) const;
    // Whether the column holds an integer, for callers that read "an integer or absent".
    bool is_integer(int column) const;
    // Whether the column holds text, for callers that judge a value they do not require.
    bool is_text(int column) const;

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}
    StoreError column_error(int column, std::string_view expected, std::string_view found) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// How a connection is opened.
enum class OpenMode : std::uint8_t {
    ReadWriteCreate, // read-write, creating the file when it is missing
    ReadWrite,       // read-write, the file must exist
    ReadOnly,
};

// One connection, used by the thread that opened it only (no internal mutex). Every connection is
// hardened for files from anyone: defensive mode, untrusted schema, no triggers, no views, no
// extension loading.
class Database {
public:
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    ~Database();

    // Opens a file by path. The path is never read as a URI or as a special name such as
    // ":memory:"; an empty path or one holding a NUL character is refused.
    static StoreResult<Database> open(const std::filesystem::path& path, OpenMode mode);
    // Opens a private in-memory database.
    static StoreResult<Database> open_memory();

    // Runs a batch of statements separated by semicolons.
    StoreResult<void> execute(const std::string& sql);
    StoreResult<Statement> prepare(std::string_view sql);
    StoreResult<void> set_busy_timeout(int milliseconds);

    std::int64_t last_insert_rowid() const;
    // Whether a transaction is open on this connection.
    bool in_transaction() const;
    // The connection's most recent error as a StoreError.
    StoreError last_error() const;

    // Serialises the schema "main" into a fresh byte buffer.
    StoreResult<Bytes> serialize() const;
    // Replaces the schema "main" by a read-only copy of the image; the caller's bytes are not
    // touched.
    StoreResult<void> deserialize_read_only(std::span<const std::uint8_t> image);

    sqlite3* handle() const { return m_db; }

private:
    explicit Database(sqlite3* db) : m_db(db) {}
    static StoreResult<Database> open_name(const std::string& name, int flags);

    sqlite3* m_db = nullptr;
};

// Guard of one write transaction. It begins with "BEGIN IMMEDIATE", so the write lock is taken
// (waiting out the busy timeout) before anything is read; a guard that is destroyed without
// `commit` rolls back.
class Transaction {
public:
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    static StoreResult<Transaction> begin(Database& db);
    StoreResult<void> commit();

private:
    explicit Transaction(Database& db) : m_db(&db) {}
    void rollback();

    Database* m_db = nullptr;
};

// Guard of a read transaction, so that a load sees one committed state of the file even when
// another connection saves in the middle of it. Ends with "COMMIT" (nothing is written).
class ReadTransaction {
public:
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    ReadTransaction(ReadTransaction&& other) noexcept;
    ReadTransaction& operator=(ReadTransaction&&) = delete;
    ~ReadTransaction();

    static StoreResult<ReadTransaction> begin(Database& db);

private:
    explicit ReadTransaction(Database& db) : m_db(&db) {}

    Database* m_db = nullptr;
};

} // namespace darv::store
