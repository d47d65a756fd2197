#include <darv/store/document_database.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

namespace darv::store {

namespace {

constexpr int busy_timeout_ms = 5000;

struct TableDefinition {
    std::string_view name;
    std::string_view columns;
};

// The thirteen script tables, in creation order.
constexpr std::array<TableDefinition, 13> script_tables = {{
    {"meta", "key TEXT PRIMARY KEY, value TEXT NOT NULL"},
    {"title",
     "pos INTEGER PRIMARY KEY, key TEXT NOT NULL, value TEXT NOT NULL, marks TEXT NOT NULL"},
    {"blocks", "pos INTEGER PRIMARY KEY, kind TEXT NOT NULL, text TEXT NOT NULL, "
               "marks TEXT NOT NULL, dual INTEGER NOT NULL, page_break INTEGER NOT NULL"},
    {"notes", "pos INTEGER PRIMARY KEY, note TEXT NOT NULL"},
    {"tags", "pos INTEGER PRIMARY KEY, tag TEXT NOT NULL"},
    {"revisions", "pos INTEGER PRIMARY KEY, level INTEGER NOT NULL"},
    {"scene_numbers", "pos INTEGER PRIMARY KEY, label TEXT NOT NULL"},
    {"profiles", "pos INTEGER PRIMARY KEY, name TEXT NOT NULL, note TEXT NOT NULL"},
    {"writing", "day TEXT PRIMARY KEY, start INTEGER NOT NULL, finish INTEGER NOT NULL"},
    {"writing_hours",
     "day TEXT NOT NULL, hour INTEGER NOT NULL, words INTEGER NOT NULL, PRIMARY KEY (day, hour)"},
    {"page_locks", "pos INTEGER PRIMARY KEY, label TEXT NOT NULL, continued INTEGER NOT NULL"},
    {"alternates", "pos INTEGER NOT NULL, ord INTEGER NOT NULL, text TEXT NOT NULL, "
                   "marks TEXT NOT NULL, PRIMARY KEY (pos, ord)"},
    {"comments", "pos INTEGER NOT NULL, ord INTEGER NOT NULL, quote TEXT NOT NULL, "
                 "body TEXT NOT NULL, author TEXT NOT NULL, day TEXT NOT NULL, "
                 "resolved INTEGER NOT NULL, PRIMARY KEY (pos, ord)"},
}};

constexpr TableDefinition snapshots_table = {
    "snapshots", "id INTEGER PRIMARY KEY AUTOINCREMENT, created INTEGER NOT NULL, "
                 "label TEXT NOT NULL, script BLOB NOT NULL"};
constexpr TableDefinition episodes_table = {
    "episodes", "pos INTEGER PRIMARY KEY, id INTEGER NOT NULL, script BLOB NOT NULL, "
                "hash INTEGER NOT NULL DEFAULT 0"};

std::string create_statement(const TableDefinition& table, bool if_not_exists) {
    std::string sql = if_not_exists ? "CREATE TABLE IF NOT EXISTS " : "CREATE TABLE ";
    sql += table.name;
    sql += " (";
    sql += table.columns;
    sql += ");\n";
    return sql;
}

std::string document_schema() {
    std::string sql;
    for (const auto& table : script_tables)
        sql += create_statement(table, true);
    sql += create_statement(snapshots_table, true);
    sql += create_statement(episodes_table, true);
    return sql;
}

bool is_store_table(std::string_view name) {
    if (name == snapshots_table.name || name == episodes_table.name || name == "sqlite_sequence")
        return true;
    for (const auto& table : script_tables) {
        if (table.name == name)
            return true;
    }
    return false;
}

// The keys of the `meta` table a document has held in any of its formats.
bool is_document_meta_key(std::string_view key) {
    static constexpr std::array<std::string_view, 14> keys = {
        "format",         "language", "numerals",      "paper",      "scene_numbers",
        "auto_continued", "revision", "mark_revisions", "saved_at",  "serial",
        "episode_id",     "episode_open", "next_episode_id", "urdu"};
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Whether a `meta` table is another program's: it holds keys no document ever had, and lacks the
// `language` row that every save of a document writes. (A document may carry rows of a later
// version beside its own, which a save replaces.)
StoreResult<bool> is_foreign_meta(Database& db) {
    auto keys = DARV_TRY(db.prepare("SELECT key FROM meta"));
    bool unknown = false;
    bool language = false;
    while (DARV_TRY(keys.step())) {
        const std::string key = DARV_TRY(keys.text(0));
        unknown = unknown || !is_document_meta_key(key);
        language = language || key == "language";
    }
    return unknown && !language;
}

// Whether the store may write into this database: it is empty, it is a document (a `meta` table
// with a format row), or it holds nothing but store tables with no script rows (a document whose
// first save never happened, perhaps with versions already added). Anything else belongs to
// another program, whose tables a save would empty.
StoreResult<bool> may_write_into(Database& db) {
    auto objects = DARV_TRY(db.prepare("SELECT type, name FROM sqlite_master"));
    std::vector<std::string> tables;
    bool foreign = false;
    while (DARV_TRY(objects.step())) {
        const std::string type = DARV_TRY(objects.text(0));
        const std::string name = DARV_TRY(objects.text(1));
        if (type == "table") {
            tables.push_back(name);
            foreign = foreign || !is_store_table(name);
        } else if (type != "index" || name.rfind("sqlite_autoindex_", 0) != 0) {
            foreign = true;
        }
    }
    if (tables.empty() && !foreign)
        return true;
    if (DARV_TRY(table_exists(db, "meta"))) {
        const auto format = DARV_TRY(meta_value(db, "format"));
        if (format) {
            // A format row alone does not make a document: another program may keep a `meta`
            // table of its own, whose rows a save would delete. A document of a newer format is
            // refused too, or a save would write it over as the old one.
            if (DARV_TRY(is_foreign_meta(db)))
                return false;
            const auto number = parse_meta_integer(*format);
            if (!number)
                return false;
            if (*number > newest_format)
                return darv::unexpected(StoreError::newer_format(*number));
            return true;
        }
    }
    if (foreign)
        return false;
    for (const auto& table : tables) {
        if (table == "sqlite_sequence" || table == snapshots_table.name)
            continue;
        auto rows = DARV_TRY(db.prepare("SELECT EXISTS(SELECT 1 FROM \"" + table + "\")"));
        DARV_TRY(rows.step_row());
        if (DARV_TRY(rows.integer(0)) != 0)
            return false;
    }
    return true;
}

StoreResult<void> add_column_if_missing(Database& db, std::string_view table,
                                        std::string_view column, std::string_view declaration) {
    if (DARV_TRY(column_exists(db, table, column)))
        return {};
    std::string sql = "ALTER TABLE ";
    sql += table;
    sql += " ADD COLUMN ";
    sql += column;
    sql += ' ';
    sql += declaration;
    return db.execute(sql);
}

} // namespace

const std::string& script_schema() {
    static const std::string schema = [] {
        std::string sql;
        for (const auto& table : script_tables)
            sql += create_statement(table, false);
        return sql;
    }();
    return schema;
}

StoreResult<Database> open_document(const std::filesystem::path& path) {
    auto db = DARV_TRY(Database::open(path, OpenMode::ReadWriteCreate));
    DARV_TRY(db.set_busy_timeout(busy_timeout_ms));
    DARV_TRY(db.execute("PRAGMA journal_mode = DELETE;\nPRAGMA synchronous = FULL;"));
    // The check and the creation are one write transaction: another program creating or saving
    // the same new file waits, instead of showing us its half-made tables or its first rows
    // between two of our reads, and two column migrations never run at once.
    auto creating = DARV_TRY(Transaction::begin(db));
    if (!DARV_TRY(may_write_into(db)))
        return darv::unexpected(StoreError::not_darv_script());
    DARV_TRY(db.execute(document_schema()));
    DARV_TRY(add_column_if_missing(db, "snapshots", "kind", "TEXT NOT NULL DEFAULT 'named'"));
    DARV_TRY(add_column_if_missing(db, "snapshots", "words", "INTEGER NOT NULL DEFAULT -1"));
    DARV_TRY(add_column_if_missing(db, "snapshots", "hash", "INTEGER NOT NULL DEFAULT 0"));
    DARV_TRY(add_column_if_missing(db, "snapshots", "episode", "INTEGER NOT NULL DEFAULT 0"));
    DARV_TRY(add_column_if_missing(db, "episodes", "hash", "INTEGER NOT NULL DEFAULT 0"));
    DARV_TRY(creating.commit());
    return db;
}

StoreResult<Database> open_existing(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return darv::unexpected(StoreError::not_darv_script());
    auto opened = Database::open(path, OpenMode::ReadWrite);
    if (!opened.has_value())
        opened = Database::open(path, OpenMode::ReadOnly);
    auto db = DARV_TRY(std::move(opened));
    DARV_TRY(db.set_busy_timeout(busy_timeout_ms));
    if (!DARV_TRY(table_exists(db, "meta")) || !DARV_TRY(table_exists(db, "blocks")))
        return darv::unexpected(StoreError::not_darv_script());
    return db;
}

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

StoreResult<std::optional<std::string>> meta_value(Database& db, std::string_view key) {
    auto query = DARV_TRY(db.prepare("SELECT value FROM meta WHERE key = ?1"));
    DARV_TRY(query.bind_all(key));
    if (!DARV_TRY(query.step()))
        return std::optional<std::string>();
    return std::optional<std::string>(DARV_TRY(query.text(0)));
}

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
    digits += text;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace darv::store
