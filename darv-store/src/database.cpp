/*
 * Wraps the SQLite C API in owning objects that hand failures back as StoreError values. A
 * Database opens and hardens a connection and prepares Statements; a Statement is bound with
 * parameters counted from 1, stepped, then read by columns counted from 0. Statements share the
 * connection's raw handle to fetch error details, while the two transaction types point at a
 * Database object, which must stay in place until they end. A write Transaction that goes away
 * uncommitted is rolled back.
 */
#include <darv/core/script.h>
#include <darv/core/text.h>
#include <darv/store/database.h>

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace darv::store {

namespace {

// Without a connection the message comes from the code alone. With one, the code argument is
// ignored in favour of what the connection recorded.
StoreError error_of(sqlite3* db, int code) {
    if (db == nullptr)
        return StoreError::sqlite(code, sqlite3_errstr(code));
    // The connection remembers its latest call, so an error has to be taken before another call on
    // the same connection replaces it.
    return StoreError::sqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

// Used for the wording of type errors; SQLITE_NULL falls to the default.
std::string_view storage_class_name(int type) {
    switch (type) {
    case SQLITE_INTEGER:
        return "INTEGER";
    case SQLITE_FLOAT:
        return "REAL";
    case SQLITE_TEXT:
        return "TEXT";
    case SQLITE_BLOB:
        return "BLOB";
    default:
        return "NULL";
    }
}

// Hardening for databases that may come from anyone: no schema code runs with our privileges,
// nothing may corrupt the file on purpose, and no trigger or view can act on a write.
void harden(sqlite3* db) {
    // Defensive mode refuses SQL that could damage the file, such as edits through writable_schema
    // or direct writes to shadow tables.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Expressions stored in the schema, such as CHECK constraints and defaults, may then call only
    // functions marked as innocuous.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // The store never attaches a second database, so no statement may.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
}

} // namespace

// Statement

Statement::Statement(Statement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_statement(std::exchange(other.m_statement, nullptr)) {}

// The held statement is finalized before the other is taken over. Without the self-check, a
// self-assignment would finalize the handle and then keep it. Finalizing null does nothing, so a
// moved-from target works too.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

// SQLite refuses to bind while a statement is part way through its rows, so a reused statement has
// to be reset first.
StoreResult<void> Statement::bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(m_statement, index, value);
    if (rc != SQLITE_OK)
        return darv::unexpected(error_of(m_db, rc));
    return {};
}

StoreResult<void> Statement::bind(int index, std::string_view text) {
    // Reading refuses text that is not UTF-8, so none is written: a file that saved must open.
    std::string mended;
    if (!core::is_valid_utf8(text)) {
        mended = core::valid_utf8(text);
        // The view now points into mended, which is declared outside this block so that it lives
        // until the bind. SQLITE_TRANSIENT makes SQLite copy the bytes, so neither has to outlive
        // this call.
        text = mended;
    }
    const int rc = sqlite3_bind_text64(m_statement, index, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        return darv::unexpected(error_of(m_db, rc));
    return {};
}

StoreResult<void> Statement::bind(int index, std::span<const std::uint8_t> blob) {
    // A zero-length blob must still be a BLOB, not NULL, so it is bound as a zeroblob.
    const int rc = blob.empty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                                : sqlite3_bind_blob64(m_statement, index, blob.data(), blob.size(),
                                                      SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        return darv::unexpected(error_of(m_db, rc));
    return {};
}

// True means a row is ready to read, and it stays readable until the next step or reset. False
// means the statement has finished. Every other code, a busy timeout included, becomes an error.
StoreResult<bool> Statement::step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return darv::unexpected(error_of(m_db, rc));
}

// For queries that must yield a row, such as SELECT EXISTS: a finished statement counts as an
// error here, so the caller can read columns straight away.
StoreResult<void> Statement::step_row() {
    if (!DARV_TRY(step()))
        return darv::unexpected(StoreError::sqlite(no_row_code, std::string(no_row_text)));
    return {};
}

// Steps to the end and drops the rows, so it suits statements run for their effect.
StoreResult<void> Statement::run() {
    while (DARV_TRY(step())) {
    }
    // Resetting lets the statement be bound and run again. The bindings keep their values, unlike
    // in reset().
    sqlite3_reset(m_statement);
    return {};
}

// Clearing the bindings makes a parameter that is not bound again NULL instead of its previous
// value.
void Statement::reset() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

// Builds text such as "column id (index 1) holds TEXT where INTEGER is expected". SQLite can
// return no column name, for instance when memory runs out, and a question mark stands in then.
StoreError Statement::column_error(int column, std::string_view expected,
                                   std::string_view found) const {
    const char* name = sqlite3_column_name(m_statement, column);
    std::string text = "column ";
    text += name != nullptr ? name : "?";
    text += " (index " + std::to_string(column) + ") holds ";
    text += found;
    text += " where ";
    text += expected;
    text += " is expected";
    return StoreError::sqlite(SQLITE_MISMATCH, std::move(text));
}

// The storage class is tested before the value is read, because SQLite would convert silently: the
// text "12abc" would come back as 12.
StoreResult<std::int64_t> Statement::integer(int column) const {
    const int type = sqlite3_column_type(m_statement, column);
    if (type != SQLITE_INTEGER)
        return darv::unexpected(column_error(column, "INTEGER", storage_class_name(type)));
    return static_cast<std::int64_t>(sqlite3_column_int64(m_statement, column));
}

bool Statement::is_integer(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

bool Statement::is_text(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_TEXT;
}

StoreResult<std::string> Statement::text(int column) const {
    const int type = sqlite3_column_type(m_statement, column);
    if (type != SQLITE_TEXT)
        return darv::unexpected(column_error(column, "TEXT", storage_class_name(type)));
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // The size is asked for after the text, since fetching the text may convert the value and
    // change its byte count.
    const int size = sqlite3_column_bytes(m_statement, column);
    // An empty value and a failed allocation can look alike here; the connection's error code
    // tells them apart.
    if (data == nullptr || size <= 0) {
        if (sqlite3_errcode(m_db) == SQLITE_NOMEM)
            return darv::unexpected(error_of(m_db, SQLITE_NOMEM));
        return std::string();
    }
    // SQLite's pointer lasts only until the statement moves on, so the bytes are copied. Passing
    // the size keeps embedded NUL characters.
    std::string value(data, static_cast<std::size_t>(size));
    if (!core::is_valid_utf8(value))
        return darv::unexpected(column_error(column, "UTF-8 text", "text that is not UTF-8"));
    return value;
}

StoreResult<Bytes> Statement::blob(int column) const {
    const int type = sqlite3_column_type(m_statement, column);
    if (type != SQLITE_BLOB)
        return darv::unexpected(column_error(column, "BLOB", storage_class_name(type)));
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    // SQLite returns a null pointer for a zero-length blob, so null alone is no failure; only
    // SQLITE_NOMEM is.
    if (data == nullptr || size <= 0) {
        if (sqlite3_errcode(m_db) == SQLITE_NOMEM)
            return darv::unexpected(error_of(m_db, SQLITE_NOMEM));
        return Bytes();
    }
    return Bytes(data, data + size);
}

// Database

Database::Database(Database&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // The v2 close waits for unfinalized statements, so a Statement that outlives its Database
        // still holds a valid handle.
        sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Database::~Database() {
    sqlite3_close_v2(m_db);
}

StoreResult<Database> Database::open_name(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle. It carries the detailed message, so the
        // error is built before the handle is closed.
        StoreError error = db != nullptr ? error_of(db, rc) : error_of(nullptr, rc);
        sqlite3_close_v2(db);
        return darv::unexpected(std::move(error));
    }
    sqlite3_extended_result_codes(db, 1);
    // Hardening comes before the Database is handed out, so no caller can prepare a statement on
    // an unhardened connection.
    harden(db);
    return Database(db);
}

StoreResult<Database> Database::open(const std::filesystem::path& path, OpenMode mode) {
    std::string name = path.string();
    // An empty name would open a private temporary database, and c_str() would cut a name at an
    // embedded NUL and open another file.
    if (name.empty() || name.find('\0') != std::string::npos)
        return darv::unexpected(
            StoreError::sqlite(SQLITE_CANTOPEN, sqlite3_errstr(SQLITE_CANTOPEN)));
    // This SQLite is built to read names beginning with "file:" as URIs even without the URI
    // flag, and ":memory:" is never a file; a "./" in front makes both plain relative paths.
    if (name == ":memory:" ||
        core::ascii_eq_ignore_case(std::string_view(name).substr(0, 5), "file:"))
        name = "./" + name;
    // The connection has no mutex of its own, so two threads must not use it at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case OpenMode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    return open_name(name, flags);
}

StoreResult<Database> Database::open_memory() {
    return open_name(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                                     SQLITE_OPEN_MEMORY);
}

// Runs the statements in the string in order and stops at the first failure. Those already run
// stay in effect unless a surrounding transaction is rolled back. Rows are discarded.
StoreResult<void> Database::execute(const std::string& sql) {
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return darv::unexpected(error_of(m_db, rc));
    return {};
}

// The length is passed along, so the view needs no terminating NUL. Only the first statement in
// the text is compiled.
StoreResult<Statement> Database::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return darv::unexpected(error_of(m_db, rc));
    }
    if (statement == nullptr) // only blanks or a comment
        return darv::unexpected(StoreError::sqlite(SQLITE_MISUSE, "empty statement"));
    return Statement(m_db, statement);
}

StoreResult<void> Database::set_busy_timeout(int milliseconds) {
    const int rc = sqlite3_busy_timeout(m_db, milliseconds);
    if (rc != SQLITE_OK)
        return darv::unexpected(error_of(m_db, rc));
    return {};
}

std::int64_t Database::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(m_db);
}

// SQLite can end a transaction by itself after some errors, such as a full disk. The transaction
// types therefore ask here before they send a closing statement.
bool Database::in_transaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

StoreError Database::last_error() const {
    return error_of(m_db, sqlite3_errcode(m_db));
}

StoreResult<Bytes> Database::serialize() const {
    sqlite3_int64 size = 0;
    // With no flags SQLite returns a copy it allocated, which must be released with sqlite3_free
    // once the bytes are taken.
    unsigned char* data = sqlite3_serialize(m_db, "main", &size, 0);
    if (data == nullptr) {
        // An empty database serialises to nothing at all; anything else is an allocation failure.
        if (size == 0 && sqlite3_errcode(m_db) != SQLITE_NOMEM)
            return Bytes();
        return darv::unexpected(StoreError::sqlite(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM)));
    }
    Bytes bytes(data, data + size);
    sqlite3_free(data);
    return bytes;
}

// Replaces what the connection's main database held with the image.
StoreResult<void> Database::deserialize_read_only(std::span<const std::uint8_t> image) {
    // SQLite owns and frees the buffer; it gets its own copy so the caller's bytes stay as they
    // are. At least one byte is allocated, as a zero-byte allocation gives no buffer at all.
    const std::size_t capacity = image.empty() ? 1 : image.size();
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(capacity));
    if (buffer == nullptr)
        return darv::unexpected(StoreError::sqlite(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM)));
    if (!image.empty())
        std::memcpy(buffer, image.data(), image.size());
    // For an empty image the size is 0 while the capacity is 1, so SQLite does not take the spare
    // byte for content.
    const auto size = static_cast<sqlite3_int64>(image.size());
    const int rc =
        sqlite3_deserialize(m_db, "main", buffer, size, static_cast<sqlite3_int64>(capacity),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    // Nothing is freed here: with FREEONCLOSE, SQLite releases the buffer even when the call
    // fails.
    if (rc != SQLITE_OK)
        return darv::unexpected(error_of(m_db, rc));
    return {};
}

// Transaction

Transaction::Transaction(Transaction&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

Transaction::~Transaction() {
    rollback();
}

// IMMEDIATE takes the write lock at once. Waiting for another writer happens here, under the busy
// timeout, instead of at the first write after rows have been read.
StoreResult<Transaction> Transaction::begin(Database& db) {
    DARV_TRY(db.execute("BEGIN IMMEDIATE"));
    return Transaction(db);
}

// The pointer is cleared first, so the destructor has nothing left to undo and a second commit
// succeeds without doing anything.
StoreResult<void> Transaction::commit() {
    Database* db = std::exchange(m_db, nullptr);
    if (db == nullptr)
        return {};
    // A failed COMMIT can leave the transaction open, for example when the file is busy. It is
    // then rolled back, and the caller still gets the error of the COMMIT.
    auto result = db->execute("COMMIT");
    if (!result.has_value() && db->in_transaction())
        db->execute("ROLLBACK").has_value();
    return result;
}

void Transaction::rollback() {
    Database* db = std::exchange(m_db, nullptr);
    if (db != nullptr && db->in_transaction())
        (void)db->execute("ROLLBACK").has_value();
}

ReadTransaction::ReadTransaction(ReadTransaction&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)) {}

// Ends the read and releases its lock on the file; a failure has nowhere to be reported.
ReadTransaction::~ReadTransaction() {
    if (m_db != nullptr && m_db->in_transaction())
        (void)m_db->execute("COMMIT").has_value();
}

// DEFERRED takes no lock yet: the view of the data is fixed by the first read that follows.
StoreResult<ReadTransaction> ReadTransaction::begin(Database& db) {
    DARV_TRY(db.execute("BEGIN DEFERRED"));
    return ReadTransaction(db);
}

} // namespace darv::store
