/*
 * Opens document files and looks after their tables. Opening for a save creates the file if
 * needed, checks that it may be written, then creates tables and adds missing columns, all before
 * the connection is returned. Opening an existing file creates nothing and only requires the meta
 * and blocks tables. The small lookups for tables, columns and meta values serve these steps and
 * the code that reads documents.
 */
#include <darv/store/document_database.h>

#include "document_shape.h"
#include "tables.h"

#include <charconv>
#include <system_error>

namespace darv::store {

namespace {

// How long SQLite keeps retrying a locked file before a call fails as busy.
constexpr int busy_timeout_ms = 5000;

std::string document_schema() {
    std::string sql;
    for (const auto& table : script_tables)
        sql += create_statement(table, true);
    sql += create_statement(snapshots_table, true);
    sql += create_statement(episodes_table, true);
    return sql;
}

// Adds the columns of later versions that an older file lacks, in the order they were added.
StoreResult<void> add_missing_columns(Database& db, const TableDefinition& table) {
    for (const ColumnDefinition& column : table.added_columns) {
        // Columns already there are skipped, so running this on an up-to-date file changes
        // nothing.
        if (DARV_TRY(column_exists(db, table.name, column.name)))
            continue;
        // SQL cannot take names as bound parameters, so the statement is put together from the
        // table definition, not from text in the file.
        std::string sql = "ALTER TABLE ";
        sql += table.name;
        sql += " ADD COLUMN ";
        sql += column.name;
        sql += ' ';
        sql += column.type;
        sql += ' ';
        sql += column.constraints;
        DARV_TRY(db.execute(sql));
    }
    return {};
}

} // namespace

// Covers the script tables alone, without snapshots and episodes. The text is built at the first
// call, and the reference stays valid for the rest of the program.
const std::string& script_schema() {
    static const std::string schema = [] {
        std::string sql;
        for (const auto& table : script_tables)
            sql += create_statement(table, false);
        return sql;
    }();
    return schema;
}

// The tables must exist before their columns can be looked up or added. It starts no transaction
// itself; open_document wraps it in one.
StoreResult<void> create_document_tables(Database& db) {
    DARV_TRY(db.execute(document_schema()));
    DARV_TRY(add_missing_columns(db, snapshots_table));
    return add_missing_columns(db, episodes_as_found);
}

StoreResult<Database> open_document(const std::filesystem::path& path) {
    auto db = DARV_TRY(Database::open(path, OpenMode::ReadWriteCreate));
    DARV_TRY(db.set_busy_timeout(busy_timeout_ms));
    // The journal mode cannot change inside a transaction, so this comes before the one below. A
    // DELETE journal is removed after each commit, which leaves the document as a single file.
    DARV_TRY(db.execute("PRAGMA journal_mode = DELETE;\nPRAGMA synchronous = FULL;"));
    // The check and the creation are one write transaction: another program creating or saving
    // the same new file waits, instead of showing us its half-made tables or its first rows
    // between two of our reads, and two column migrations never run at once.
    auto creating = DARV_TRY(Transaction::begin(db));
    // The check must precede the creation, or a foreign file would gain our tables. If it fails,
    // the transaction is rolled back on return.
    DARV_TRY(check_writable_document(db));
    DARV_TRY(create_document_tables(db));
    DARV_TRY(creating.commit());
    return db;
}

StoreResult<Database> open_existing(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing file and a path that cannot be examined give the same answer.
    if (ec || !std::filesystem::exists(status))
        return darv::unexpected(StoreError::not_darv_script());
    // This mode does not create a file, so one deleted since the check is not brought back empty.
    // If read-write fails, read-only is tried, and its error is reported when both fail.
    auto opened = Database::open(path, OpenMode::ReadWrite);
    if (!opened.has_value())
        opened = Database::open(path, OpenMode::ReadOnly);
    auto db = DARV_TRY(std::move(opened));
    DARV_TRY(db.set_busy_timeout(busy_timeout_ms));
    // Opening does not yet read the content, so a file that is no database fails at this first
    // query, with SQLite's own error.
    if (!DARV_TRY(table_exists(db, "meta")) || !DARV_TRY(table_exists(db, "blocks")))
        return darv::unexpected(StoreError::not_darv_script());
    return db;
}

// EXISTS gives one row holding 0 or 1, so a missing table is an answer and not an error. The name
// is compared with regard to case.
StoreResult<bool> table_exists(Database& db, std::string_view table) {
    auto query = DARV_TRY(db.prepare(
        "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1)"));
    DARV_TRY(query.bind_all(table));
    DARV_TRY(query.step_row());
    return DARV_TRY(query.integer(0)) != 0;
}

StoreResult<bool> column_exists(Database& db, std::string_view table, std::string_view column) {
    auto query =
        DARV_TRY(db.prepare("SELECT EXISTS(SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2)"));
    DARV_TRY(query.bind_all(table, column));
    DARV_TRY(query.step_row());
    return DARV_TRY(query.integer(0)) != 0;
}

// No row gives an empty result, while a row whose value is not TEXT is an error.
StoreResult<std::optional<std::string>> meta_value(Database& db, std::string_view key) {
    auto query = DARV_TRY(db.prepare("SELECT value FROM meta WHERE key = ?1"));
    DARV_TRY(query.bind_all(key));
    if (!DARV_TRY(query.step()))
        return std::optional<std::string>();
    return std::optional<std::string>(DARV_TRY(query.text(0)));
}

// Accepts one optional sign followed by digits alone: "+5" gives 5, while "", "-", "--5" and "5 "
// give nothing.
std::optional<std::int64_t> parse_meta_integer(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    // Parse with the sign attached so that the most negative value fits.
    std::string digits = negative ? "-" : "";
    // A plus sign is not put back, because from_chars does not accept one.
    digits += text;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too large for 64 bits, such as 9223372036854775808, gives nothing instead of a
    // clipped value.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace darv::store
