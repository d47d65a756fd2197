#pragma once

// The rows of one script in the thirteen script tables of an open database: the only writer and
// the only reader of those rows, shared by documents and script images.

#include <darv/core/script.h>
#include <darv/store/database.h>

namespace darv::store {

// Replaces every row of the script tables by the script. The caller holds the transaction.
StoreResult<void> write_script(Database& db, const core::Script& script);

// Succeeds when meta holds a format number this program reads: NotDarvScript without one (or
// with one that is no number), NewerFormat above the newest.
StoreResult<void> check_format(Database& db);

// Checks the format number, then builds the script from the tables. Tables other than meta,
// title and blocks are read only when present; unknown names and out-of-range numbers read as
// their fallbacks, and marks are fitted to their texts.
StoreResult<core::Script> read_script(Database& db);

} // namespace darv::store
