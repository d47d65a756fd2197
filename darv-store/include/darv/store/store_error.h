#pragma once

// StoreError: the error value of every document-store operation. Callers branch on `kind`; the
// display texts are English and are placed inside the application's own notices.

#include <darv/core/result.h>

#include <cstdint>
#include <string>

namespace darv::store {

// Which of a load's limits (load_limits.h) a document passed.
enum class LoadLimit : std::uint8_t {
    TextBytes,
    Blocks,
};

struct StoreError {
    enum class Kind : std::uint8_t {
        Sqlite,        // the database library's error, with its own text
        NewerFormat,   // the file's format number is above what this program reads
        NotDarvScript, // the file is no Darv script (or no file at all)
        TooLarge,      // the document holds more than a load may take
    };

    Kind kind = Kind::Sqlite;
    int sqlite_code = 0;     // extended result code, for `Sqlite`
    std::string sqlite_text; // the library's text, for `Sqlite`
    std::int64_t format = 0; // for `NewerFormat`
    LoadLimit exceeded = LoadLimit::TextBytes; // for `TooLarge`
    std::uint64_t limit = 0;                   // the limit passed, for `TooLarge`

    static StoreError sqlite(int code, std::string text);
    static StoreError newer_format(std::int64_t format);
    static StoreError not_darv_script();
    static StoreError too_large(LoadLimit exceeded, std::uint64_t limit);

    bool is_sqlite() const { return kind == Kind::Sqlite; }
    bool is_newer_format() const { return kind == Kind::NewerFormat; }
    bool is_not_darv_script() const { return kind == Kind::NotDarvScript; }
    bool is_too_large() const { return kind == Kind::TooLarge; }

    // The display text of the error.
    std::string message() const;

    bool operator==(const StoreError&) const = default;
};

template <typename T>
using StoreResult = darv::Result<T, StoreError>;

} // namespace darv::store
