#pragma once

// Opening a ".darv" file. A store operation opens its own connection with one of the two
// functions here, uses it alone and lets it close before it returns.

#include <darv/store/database.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace darv::store {

// The highest format number this program reads.
inline constexpr std::int64_t newest_format = 2;

// Opens or creates a document for writing: busy timeout, rollback journal, full sync, the fifteen
// tables and the column migrations. A database that is neither empty nor made of what Darv
// writes (its tables, their columns, its meta keys and format number) is another program's
// file: it is refused with NotDarvScript, or NewerFormat for a newer document, and left exactly
// as it was.
StoreResult<Database> open_document(const std::filesystem::path& path);

// Creates the fifteen tables where missing and adds the columns older files lack, as
// `open_document` does after its checks.
StoreResult<void> create_document_tables(Database& db);

// Opens an existing document for reading (read-write when allowed, else read-only) and checks
// that it has `meta` and `blocks` tables. Changes nothing in the file.
StoreResult<Database> open_existing(const std::filesystem::path& path);

StoreResult<bool> table_exists(Database& db, std::string_view table);
StoreResult<bool> column_exists(Database& db, std::string_view table, std::string_view column);
// The value of a meta key, or none when the key has no row.
StoreResult<std::optional<std::string>> meta_value(Database& db, std::string_view key);

// A decimal integer as stored in meta: an optional single "+" or "-", one or more ASCII digits,
// nothing else, within the signed 64-bit range.
std::optional<std::int64_t> parse_meta_integer(std::string_view text);

// The CREATE TABLE statements of the thirteen script tables, without "IF NOT EXISTS".
const std::string& script_schema();

} // namespace darv::store
