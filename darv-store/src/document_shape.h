#pragma once

// Whether a database is one the store may write into. A save deletes every row of the script
// tables and meta before it writes its own, so writing into another program's database that
// happens to share a table name would destroy that program's data. A file is taken for a Darv
// document only when everything in it is what Darv writes.

#include <darv/store/database.h>

namespace darv::store {

// Succeeds for
// - an empty database (nothing in it yet: a new file, or a file of 0 bytes);
// - a document: only the store's tables, each with Darv's columns (an older file may lack
//   tables and the columns later versions added), a `blocks` table, a `meta` table whose every
//   key is one Darv writes and whose `format` is a number this program reads;
// - a document whose first save never happened: the store's tables with Darv's columns, no
//   meta rows and no script rows (versions may already be there).
// Fails with NewerFormat for a format number above what this program reads, and with
// NotDarvScript for everything else. Reads only the schema and a few rows; changes nothing.
StoreResult<void> check_writable_document(Database& db);

} // namespace darv::store
