#pragma once

// Forward declarations of the document store's types, for headers that only pass them along.

#include <cstdint>

namespace darv::store {

class Database;
class Statement;
class Transaction;
class ReadTransaction;
struct Document;
struct Episode;
struct Serial;
struct Snapshot;
struct SnapshotInfo;
struct StoreError;

enum class OpenMode : std::uint8_t;
enum class SnapshotKind : std::uint8_t;

} // namespace darv::store
