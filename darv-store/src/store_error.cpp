/*
 * Builds the store's error values and turns them into readable text. Each factory sets the kind
 * and just the fields that belong to it, and message() switches on the kind before it reads them,
 * so a new kind needs both a factory and a case there.
 */
#include <darv/store/store_error.h>

#include <utility>

namespace darv::store {

StoreError StoreError::sqlite(int code, std::string text) {
    StoreError error;
    error.kind = Kind::Sqlite;
    error.sqlite_code = code;
    error.sqlite_text = std::move(text);
    return error;
}

StoreError StoreError::newer_format(std::int64_t format) {
    StoreError error;
    error.kind = Kind::NewerFormat;
    error.format = format;
    return error;
}

StoreError StoreError::not_darv_script() {
    StoreError error;
    error.kind = Kind::NotDarvScript;
    return error;
}

StoreError StoreError::too_large(LoadLimit exceeded, std::uint64_t limit) {
    StoreError error;
    error.kind = Kind::TooLarge;
    error.exceeded = exceeded;
    error.limit = limit;
    return error;
}

std::string StoreError::message() const {
    switch (kind) {
    case Kind::Sqlite:
        return sqlite_text;
    case Kind::NewerFormat:
        return "this file was made by a newer version of Darv (format " + std::to_string(format) +
               ")";
    case Kind::NotDarvScript:
        return "this is not a Darv script";
    case Kind::TooLarge:
        switch (exceeded) {
        case LoadLimit::TextBytes: {
            // Whole mebibytes are shown as MB and other limits in bytes, so the text never rounds:
            // 2097152 gives "2 MB", 2097153 gives "2097153 bytes".
            constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
            return "its text is longer than " +
                   (limit % mebibyte == 0 ? std::to_string(limit / mebibyte) + " MB"
                                          : std::to_string(limit) + " bytes");
        }
        case LoadLimit::Blocks:
            return "it has more than " + std::to_string(limit) + " blocks";
        }
        // Reached only if `exceeded` holds neither listed limit; the message is then empty.
        break;
    }
    return {};
}

} // namespace darv::store
