#pragma once

// The tables of a ".darv" document, column by column: what the schema statements create and what
// the check for another program's database compares a file against. One list, so the two never
// drift apart.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace darv::store {

struct ColumnDefinition {
    std::string_view name;
    std::string_view type;
    std::string_view constraints; // "PRIMARY KEY", "NOT NULL", ... or empty
};

struct TableDefinition {
    std::string_view name;
    std::span<const ColumnDefinition> columns;
    std::string_view table_constraint = {}; // a key over several columns, or empty
    // Columns a later version added with ALTER TABLE: an older file may lack any of them, and
    // they follow the columns above in the order they were added.
    std::span<const ColumnDefinition> added_columns = {};
};

namespace tables {

inline constexpr ColumnDefinition meta[] = {{"key", "TEXT", "PRIMARY KEY"},
                                            {"value", "TEXT", "NOT NULL"}};
inline constexpr ColumnDefinition title[] = {{"pos", "INTEGER", "PRIMARY KEY"},
                                             {"key", "TEXT", "NOT NULL"},
                                             {"value", "TEXT", "NOT NULL"},
                                             {"marks", "TEXT", "NOT NULL"}};
inline constexpr ColumnDefinition blocks[] = {
    {"pos", "INTEGER", "PRIMARY KEY"}, {"kind", "TEXT", "NOT NULL"},
    {"text", "TEXT", "NOT NULL"},      {"marks", "TEXT", "NOT NULL"},
    {"dual", "INTEGER", "NOT NULL"},   {"page_break", "INTEGER", "NOT NULL"}};
inline constexpr ColumnDefinition notes[] = {{"pos", "INTEGER", "PRIMARY KEY"},
                                             {"note", "TEXT", "NOT NULL"}};
inline constexpr ColumnDefinition tags[] = {{"pos", "INTEGER", "PRIMARY KEY"},
                                            {"tag", "TEXT", "NOT NULL"}};
inline constexpr ColumnDefinition revisions[] = {{"pos", "INTEGER", "PRIMARY KEY"},
                                                 {"level", "INTEGER", "NOT NULL"}};
inline constexpr ColumnDefinition scene_numbers[] = {{"pos", "INTEGER", "PRIMARY KEY"},
                                                     {"label", "TEXT", "NOT NULL"}};
inline constexpr ColumnDefinition profiles[] = {
    {"pos", "INTEGER", "PRIMARY KEY"}, {"name", "TEXT", "NOT NULL"}, {"note", "TEXT", "NOT NULL"}};
inline constexpr ColumnDefinition writing[] = {{"day", "TEXT", "PRIMARY KEY"},
                                               {"start", "INTEGER", "NOT NULL"},
                                               {"finish", "INTEGER", "NOT NULL"}};
inline constexpr ColumnDefinition writing_hours[] = {
    {"day", "TEXT", "NOT NULL"}, {"hour", "INTEGER", "NOT NULL"}, {"words", "INTEGER", "NOT NULL"}};
inline constexpr ColumnDefinition page_locks[] = {{"pos", "INTEGER", "PRIMARY KEY"},
                                                  {"label", "TEXT", "NOT NULL"},
                                                  {"continued", "INTEGER", "NOT NULL"}};
inline constexpr ColumnDefinition alternates[] = {{"pos", "INTEGER", "NOT NULL"},
                                                  {"ord", "INTEGER", "NOT NULL"},
                                                  {"text", "TEXT", "NOT NULL"},
                                                  {"marks", "TEXT", "NOT NULL"}};
inline constexpr ColumnDefinition comments[] = {
    {"pos", "INTEGER", "NOT NULL"},     {"ord", "INTEGER", "NOT NULL"},
    {"quote", "TEXT", "NOT NULL"},      {"body", "TEXT", "NOT NULL"},
    {"author", "TEXT", "NOT NULL"},     {"day", "TEXT", "NOT NULL"},
    {"resolved", "INTEGER", "NOT NULL"}};
inline constexpr ColumnDefinition snapshots[] = {{"id", "INTEGER", "PRIMARY KEY AUTOINCREMENT"},
                                                 {"created", "INTEGER", "NOT NULL"},
                                                 {"label", "TEXT", "NOT NULL"},
                                                 {"script", "BLOB", "NOT NULL"}};
inline constexpr ColumnDefinition snapshots_added[] = {
    {"kind", "TEXT", "NOT NULL DEFAULT 'named'"},
    {"words", "INTEGER", "NOT NULL DEFAULT -1"},
    {"hash", "INTEGER", "NOT NULL DEFAULT 0"},
    {"episode", "INTEGER", "NOT NULL DEFAULT 0"}};
// New files get `hash` at once; files from before it gain it by migration.
inline constexpr ColumnDefinition episodes[] = {{"pos", "INTEGER", "PRIMARY KEY"},
                                                {"id", "INTEGER", "NOT NULL"},
                                                {"script", "BLOB", "NOT NULL"},
                                                {"hash", "INTEGER", "NOT NULL DEFAULT 0"}};
inline constexpr ColumnDefinition episodes_before_hash[] = {{"pos", "INTEGER", "PRIMARY KEY"},
                                                            {"id", "INTEGER", "NOT NULL"},
                                                            {"script", "BLOB", "NOT NULL"}};
inline constexpr ColumnDefinition episodes_added[] = {{"hash", "INTEGER", "NOT NULL DEFAULT 0"}};

} // namespace tables

// The thirteen script tables, in creation order.
inline constexpr std::array<TableDefinition, 13> script_tables = {{
    {"meta", tables::meta},
    {"title", tables::title},
    {"blocks", tables::blocks},
    {"notes", tables::notes},
    {"tags", tables::tags},
    {"revisions", tables::revisions},
    {"scene_numbers", tables::scene_numbers},
    {"profiles", tables::profiles},
    {"writing", tables::writing},
    {"writing_hours", tables::writing_hours, "PRIMARY KEY (day, hour)"},
    {"page_locks", tables::page_locks},
    {"alternates", tables::alternates, "PRIMARY KEY (pos, ord)"},
    {"comments", tables::comments, "PRIMARY KEY (pos, ord)"},
}};

// As created in a new file: the columns the migrations add to older files are added to new ones
// the same way, so every file ends with one shape.
inline constexpr TableDefinition snapshots_table = {
    "snapshots", tables::snapshots, {}, tables::snapshots_added};
inline constexpr TableDefinition episodes_table = {"episodes", tables::episodes};
// How the check sees `episodes`: a file from before the hash column lacks it.
inline constexpr TableDefinition episodes_as_found = {
    "episodes", tables::episodes_before_hash, {}, tables::episodes_added};

// "CREATE TABLE [IF NOT EXISTS] name (columns, key);" with a line end.
inline std::string create_statement(const TableDefinition& table, bool if_not_exists) {
    std::string sql = if_not_exists ? "CREATE TABLE IF NOT EXISTS " : "CREATE TABLE ";
    sql += table.name;
    sql += " (";
    bool first = true;
    for (const ColumnDefinition& column : table.columns) {
        if (!first)
            sql += ", ";
        first = false;
        sql += column.name;
        sql += ' ';
        sql += column.type;
        if (!column.constraints.empty()) {
            sql += ' ';
            sql += column.constraints;
        }
    }
    if (!table.table_constraint.empty()) {
        sql += ", ";
        sql += table.table_constraint;
    }
    sql += ");\n";
    return sql;
}

} // namespace darv::store
