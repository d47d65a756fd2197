#pragma once

// Forward declarations of the editing engine's types, for headers that only pass them along.

#include <cstdint>

namespace darv::editor {

class Editor;
struct Affinity;
struct CompletionList;
struct FindMatch;
struct FindOptions;
struct HistoryEntry;
struct PageLockEntry;
struct SceneRange;
struct Selection;
struct SplitBlock;
struct TextPos;
struct UndoHistory;

enum class EditKind : std::uint8_t;
enum class KindFilter : std::uint8_t;
enum class SceneDirection : std::uint8_t;

} // namespace darv::editor
