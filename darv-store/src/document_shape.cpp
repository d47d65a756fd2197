#include "document_shape.h"

#include "tables.h"

#include <darv/core/script.h>
#include <darv/store/document_database.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace darv::store {

namespace {

// Every key a document's `meta` table has held in any of its formats.
constexpr std::array<std::string_view, 15> document_meta_keys = {
    "format",         "language",     "numerals",        "paper",    "scene_numbers",
    "auto_continued", "revision",     "mark_revisions",  "saved_at", "serial",
    "episode_id",     "episode_open", "next_episode_id", "urdu",     "origin_losses"};

bool is_document_meta_key(std::string_view key) {
    return std::find(document_meta_keys.begin(), document_meta_keys.end(), key) !=
           document_meta_keys.end();
}

// The store's tables as a file may hold them.
std::optional<TableDefinition> store_table(std::string_view name) {
    for (const TableDefinition& table : script_tables) {
        if (table.name == name)
            return table;
    }
    if (name == snapshots_table.name)
        return snapshots_table;
    if (name == episodes_as_found.name)
        return episodes_as_found;
    return std::nullopt;
}

// SQLite's own tables: the autoincrement counters the versions table needs, and the statistics
// a writer may have gathered with ANALYZE. Neither holds anyone's data.
bool is_sqlite_table(std::string_view name) {
    return name == "sqlite_sequence" || name == "sqlite_stat1" || name == "sqlite_stat4";
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           core::ascii_eq_ignore_case(text.substr(0, prefix.size()), prefix);
}

struct SchemaObject {
    std::string type;
    std::string name;
    std::string sql; // empty for the indexes SQLite makes for keys
};

StoreResult<std::vector<SchemaObject>> schema_objects(Database& db) {
    auto rows = DARV_TRY(db.prepare("SELECT type, name, ifnull(sql, '') FROM sqlite_master"));
    std::vector<SchemaObject> objects;
    while (DARV_TRY(rows.step())) {
        SchemaObject object;
        object.type = DARV_TRY(rows.text(0));
        object.name = DARV_TRY(rows.text(1));
        object.sql = DARV_TRY(rows.text(2));
        objects.push_back(std::move(object));
    }
    return objects;
}

// Whether the table's columns are the definition's, in order, followed by any of the columns
// later versions added, each at most once. Names must match exactly; declared types without
// regard to case, as SQLite itself reads them.
StoreResult<bool> has_columns_of(Database& db, const TableDefinition& table) {
    auto columns =
        DARV_TRY(db.prepare("SELECT name, type FROM pragma_table_info(?1) ORDER BY cid"));
    DARV_TRY(columns.bind_all(table.name));
    std::size_t index = 0;
    std::vector<std::string_view> added_seen;
    while (DARV_TRY(columns.step())) {
        const std::string name = DARV_TRY(columns.text(0));
        const std::string type = DARV_TRY(columns.text(1));
        const ColumnDefinition* expected = nullptr;
        if (index < table.columns.size()) {
            expected = &table.columns[index];
            if (expected->name != name)
                return false;
        } else {
            for (const ColumnDefinition& added : table.added_columns) {
                if (added.name == name)
                    expected = &added;
            }
            if (expected == nullptr ||
                std::find(added_seen.begin(), added_seen.end(), expected->name) != added_seen.end())
                return false;
            added_seen.push_back(expected->name);
        }
        if (!core::ascii_eq_ignore_case(type, expected->type))
            return false;
        ++index;
    }
    return index >= table.columns.size();
}

// The `format` row when the meta table has one: read before anything else is judged, so that a
// document of a newer version, which may well hold tables this one does not know, is told as
// that and not as another program's file.
StoreResult<std::optional<std::string>> format_row(Database& db) {
    if (!DARV_TRY(table_exists(db, "meta")) || !DARV_TRY(has_columns_of(db, *store_table("meta"))))
        return std::optional<std::string>();
    auto row = DARV_TRY(db.prepare("SELECT value FROM meta WHERE key = 'format'"));
    if (!DARV_TRY(row.step()) || !row.is_text(0))
        return std::optional<std::string>();
    return std::optional<std::string>(DARV_TRY(row.text(0)));
}

StoreResult<bool> has_only_document_meta_keys(Database& db) {
    auto keys = DARV_TRY(db.prepare("SELECT key FROM meta"));
    while (DARV_TRY(keys.step())) {
        if (!keys.is_text(0) || !is_document_meta_key(DARV_TRY(keys.text(0))))
            return false;
    }
    return true;
}

StoreResult<bool> is_empty_table(Database& db, std::string_view table) {
    // The name is one of the store's own, never text from the file.
    auto rows = DARV_TRY(db.prepare("SELECT EXISTS(SELECT 1 FROM " + std::string(table) + ")"));
    DARV_TRY(rows.step_row());
    return DARV_TRY(rows.integer(0)) == 0;
}

} // namespace

StoreResult<void> check_writable_document(Database& db) {
    const auto objects = DARV_TRY(schema_objects(db));
    if (objects.empty())
        return {};

    std::optional<std::int64_t> format;
    const auto format_text = DARV_TRY(format_row(db));
    if (format_text) {
        format = parse_meta_integer(*format_text);
        if (format && *format > newest_format)
            return darv::unexpected(StoreError::newer_format(*format));
    }

    const auto foreign = [] { return darv::unexpected(StoreError::not_darv_script()); };
    std::vector<std::string_view> present;
    for (const SchemaObject& object : objects) {
        if (object.type == "index" && object.sql.empty() &&
            object.name.starts_with("sqlite_autoindex_"))
            continue;
        if (object.type != "table" || starts_with_ignoring_case(object.sql, "CREATE VIRTUAL"))
            return foreign();
        if (is_sqlite_table(object.name))
            continue;
        const auto table = store_table(object.name);
        if (!table || !DARV_TRY(has_columns_of(db, *table)))
            return foreign();
        present.push_back(table->name);
    }
    const auto has_table = [&](std::string_view name) {
        return std::find(present.begin(), present.end(), name) != present.end();
    };

    if (format_text) {
        if (!format || !has_table("blocks") || !DARV_TRY(has_only_document_meta_keys(db)))
            return foreign();
        return {};
    }
    // No format row: only a document that was never saved, which holds no script rows. Rows in
    // any other table would be lost to the first save, so they are someone else's.
    for (std::string_view table : present) {
        if (table == snapshots_table.name)
            continue;
        if (!DARV_TRY(is_empty_table(db, table)))
            return foreign();
    }
    return {};
}

} // namespace darv::store
