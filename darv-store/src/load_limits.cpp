#include "tables.h"

#include <darv/store/document_database.h>
#include <darv/store/load_limits.h>

#include <sqlite3.h>

#include <climits>
#include <utility>

namespace darv::store {

namespace {

// Lowers the connection's largest string or blob while the texts are measured, so that one
// enormous value fails at once from its stored size instead of being read into memory to be
// measured. The connection's own limit comes back when the guard goes.
class LengthLimit {
public:
    LengthLimit(Database& db, std::uint64_t bytes) : m_db(db.handle()) {
        const int current = sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, -1);
        if (bytes < static_cast<std::uint64_t>(current))
            m_previous = sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, static_cast<int>(bytes));
    }
    LengthLimit(const LengthLimit&) = delete;
    LengthLimit& operator=(const LengthLimit&) = delete;
    ~LengthLimit() {
        if (m_previous >= 0)
            sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, m_previous);
    }

private:
    sqlite3* m_db;
    int m_previous = -1;
};

// The byte length of every TEXT column of a row, added up. length() of a blob is the stored
// size, so the cast measures bytes (not characters) of text; a NULL counts nothing here and
// fails the read that follows.
std::string text_bytes_query(const TableDefinition& table) {
    std::string sum;
    for (const ColumnDefinition& column : table.columns) {
        if (column.type != "TEXT")
            continue;
        if (!sum.empty())
            sum += " + ";
        sum += "ifnull(length(CAST(";
        sum += column.name;
        sum += " AS BLOB)), 0)";
    }
    if (sum.empty())
        return {};
    return "SELECT " + sum + " FROM " + std::string(table.name);
}

bool is_too_big(const StoreError& error) {
    return error.is_sqlite() && (error.sqlite_code & 0xff) == SQLITE_TOOBIG;
}

StoreResult<void> check_blocks(Database& db, std::uint64_t limit) {
    auto count = DARV_TRY(db.prepare("SELECT count(*) FROM blocks"));
    DARV_TRY(count.step_row());
    if (static_cast<std::uint64_t>(DARV_TRY(count.integer(0))) > limit)
        return darv::unexpected(StoreError::too_large(LoadLimit::Blocks, limit));
    return {};
}

StoreResult<void> measure_texts(Database& db, std::uint64_t limit) {
    const LengthLimit longest(db, limit);
    std::uint64_t total = 0;
    for (const TableDefinition& table : script_tables) {
        const std::string query = text_bytes_query(table);
        if (query.empty() || !DARV_TRY(table_exists(db, table.name)))
            continue;
        auto rows = DARV_TRY(db.prepare(query));
        // Row by row rather than one SUM, so that a file far past the limit is refused after
        // reading about the limit's worth of it.
        while (DARV_TRY(rows.step())) {
            total += static_cast<std::uint64_t>(DARV_TRY(rows.integer(0)));
            if (total > limit)
                return darv::unexpected(StoreError::too_large(LoadLimit::TextBytes, limit));
        }
    }
    return {};
}

} // namespace

StoreResult<void> check_load_limits(Database& db, const LoadLimits& limits) {
    if (limits.blocks != LoadLimits{}.blocks && DARV_TRY(table_exists(db, "blocks")))
        DARV_TRY(check_blocks(db, limits.blocks));
    if (limits.text_bytes == LoadLimits{}.text_bytes)
        return {};
    auto measured = measure_texts(db, limits.text_bytes);
    if (!measured && is_too_big(measured.error()))
        return darv::unexpected(StoreError::too_large(LoadLimit::TextBytes, limits.text_bytes));
    return measured;
}

} // namespace darv::store
