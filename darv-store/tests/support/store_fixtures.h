#pragma once

// Test helpers: a temporary folder per test, a script that uses every field the store keeps, and
// direct SQL access to a file for setting up hand-made or damaged documents.

#include <darv/core/script.h>
#include <darv/store/database.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace darv::store {

// Failed expectations show the error's text rather than its bytes.
inline void PrintTo(const StoreError& error, std::ostream* out) {
    *out << "StoreError(" << error.message() << ")";
}

} // namespace darv::store

namespace darv::store::testing {

// A fresh folder, removed with everything in it when the value goes.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path file(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Title fields with marks, every block kind, notes, tags, revisions, locked scene numbers, page
// locks, comments, alternates with alternate_at inside and past the list, profiles, a writing
// log (sorted by day, no repeated days) and non-default settings.
core::Script full_script();

// A script of `blocks` blocks of every kind with ordinary screenplay text.
core::Script long_script(std::size_t blocks);

// Runs SQL on a file directly, without the store's checks. Fails the test on error.
void run_sql(const std::filesystem::path& file, const std::string& sql);
// The first column of the first row of a query, as text ("" for no row, "NULL" for NULL).
std::string query_text(const std::filesystem::path& file, const std::string& sql);
std::int64_t query_int(const std::filesystem::path& file, const std::string& sql);

} // namespace darv::store::testing
