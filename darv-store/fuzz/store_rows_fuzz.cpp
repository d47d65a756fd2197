// Rows of any storage class in the script tables: the fuzzer picks the table and, for every
// column, NULL, an integer, a real, text or a blob. Whatever reads as a script must write, and
// what is written must read back the same.

#include <darv/store/database.h>
#include <darv/store/document_database.h>
#include <darv/store/script_rows.h>

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace darv;

// A table an INSERT can target: its name goes straight into the SQL, and the column count says how
// many placeholders that SQL needs.
struct Table {
    std::string name;
    int columns = 0;
};

// Takes the tables from the live schema, so a table or column added to it is covered without a
// change here. Sorting by name gives each table a fixed index, so a saved input keeps picking the
// same tables while the schema stands.
std::vector<Table> script_tables(store::Database& db) {
    std::vector<Table> tables;
    auto names = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    if (!names.has_value())
        __builtin_trap();
    while (names->step().value_or(false)) {
        Table table{names->text(0).value(), 0};
        auto count = db.prepare("SELECT count(*) FROM pragma_table_info(?1)");
        if (!count.has_value() || !count->bind_all(table.name).has_value() ||
            !count->step_row().has_value())
            __builtin_trap();
        table.columns = static_cast<int>(count->integer(0).value());
        tables.push_back(std::move(table));
    }
    return tables;
}

store::Database fresh_database() {
    auto db = store::Database::open_memory();
    if (!db.has_value() || !db->execute(store::script_schema()).has_value())
        __builtin_trap();
    return std::move(*db);
}

// Draws the storage class first, then the value. Once the input is used up the draw gives its
// minimum, 0, so the columns left over become NULL.
void bind_any(sqlite3_stmt* statement, int index, FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        sqlite3_bind_null(statement, index);
        break;
    case 1:
        sqlite3_bind_int64(statement, index, input.ConsumeIntegral<std::int64_t>());
        break;
    case 2:
        sqlite3_bind_double(statement, index, input.ConsumeFloatingPoint<double>());
        break;
    case 3: {
        const std::string text = input.ConsumeRandomLengthString(64);
        // The string dies at the end of this case, before the statement is stepped, so SQLite must
        // take its own copy. The explicit length keeps embedded NUL bytes.
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    default: {
        const std::string blob = input.ConsumeRandomLengthString(64);
        sqlite3_bind_blob(statement, index, blob.data(), static_cast<int>(blob.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    store::Database db = fresh_database();
    static const std::vector<Table> tables = [] {
        store::Database probe = fresh_database();
        return script_tables(probe);
    }();
    // A format row most of the time, so that reading gets past the format check.
    if (input.ConsumeBool())
        (void)db.execute("INSERT INTO meta VALUES ('format', '1')").has_value();
    while (input.remaining_bytes() > 0) {
        const Table& table =
            tables[input.ConsumeIntegralInRange<std::size_t>(0, tables.size() - 1)];
        // OR IGNORE skips a row that breaks a uniqueness or NOT NULL constraint.
        std::string sql = "INSERT OR IGNORE INTO " + table.name + " VALUES (";
        for (int c = 0; c < table.columns; ++c)
            sql += c == 0 ? "?" : ", ?";
        sql += ")";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            __builtin_trap();
        // SQLite numbers parameters from 1, unlike the loop above.
        for (int c = 1; c <= table.columns; ++c)
            bind_any(statement, c, input);
        (void)sqlite3_step(statement);
        sqlite3_finalize(statement);
    }

    // A refusal is an accepted outcome for arbitrary rows.
    const auto script = store::read_script(db);
    if (!script.has_value())
        return 0;
    store::Database copy = fresh_database();
    if (!store::write_script(copy, *script).has_value())
        __builtin_trap();
    const auto back = store::read_script(copy);
    // The scripts are compared, not the rows: the first read already replaced unknown values by
    // their fallbacks, so raw rows may differ.
    if (!back.has_value() || *back != *script)
        __builtin_trap();
    return 0;
}
