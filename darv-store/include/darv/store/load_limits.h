#pragma once

// How much a load may take into memory from a document's own tables. A file within the size a
// ".darv" may have can still hold far more text than any screenplay, and reading it whole first
// would cost seconds and gigabytes before it could be refused; these limits are checked from
// what the database tells of its rows without loading them, and a file past one is refused with
// TooLarge before any row is read.

#include <darv/store/database.h>

#include <cstdint>
#include <limits>

namespace darv::store {

struct LoadLimits {
    // Bytes of every text the script tables hold: the settings, the title page, the blocks with
    // their marks, notes, tags, locks, comments and alternates, the profiles and the writing log.
    std::uint64_t text_bytes = std::numeric_limits<std::uint64_t>::max();
    // Rows of the blocks table.
    std::uint64_t blocks = std::numeric_limits<std::uint64_t>::max();

    bool operator==(const LoadLimits&) const = default;
};

// Succeeds when the script tables of the open database are within the limits; fails with
// TooLarge naming the first limit passed, or with the database's error. The blocks are counted
// first, then the texts are measured row by row, stopping as soon as the limit is passed, and no
// single value larger than the limit is ever loaded: the check costs at most about the limit's
// worth of reading, however large the file.
StoreResult<void> check_load_limits(Database& db, const LoadLimits& limits);

} // namespace darv::store
