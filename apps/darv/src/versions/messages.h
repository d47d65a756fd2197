/*
 * Defines the requests as small values joined in one variant, which `handle` takes apart by type.
 * Messages without fields act on state held in `App`, such as the rename in progress or the last
 * deleted version. Equality is defaulted, so messages compare by value.
 */
#pragma once

// Messages of the versions kept inside a document, of a serial's episodes and of the comparison
// of the script with a version.

#include "app/task.h"

#include <cstdint>
#include <string>
#include <variant>

namespace darv::app::versions {

using VersionId = std::uint64_t;

// clang-format off
struct ShowVersions { bool operator==(const ShowVersions&) const = default; };
// The id is unsigned here while the store's functions take signed ids, so handlers cast it with
// `std::int64_t` on the way.
struct CompareWithVersion { VersionId id = 0; bool operator==(const CompareWithVersion&) const = default; };
struct CloseCompare { bool operator==(const CloseCompare&) const = default; };
struct GoToEpisode { std::uint64_t episode = 0; bool operator==(const GoToEpisode&) const = default; };
// Signed, unlike the number in `GoToEpisode`, so a step can go either way.
struct GoToEpisodeOffset { std::int64_t offset = 0; bool operator==(const GoToEpisodeOffset&) const = default; };
struct AddEpisode { bool operator==(const AddEpisode&) const = default; };
struct CutEpisode { bool operator==(const CutEpisode&) const = default; };
struct RestoreCutEpisode { bool operator==(const RestoreCutEpisode&) const = default; };
// −1 earlier, +1 later.
struct MoveEpisode { std::int64_t direction = 0; bool operator==(const MoveEpisode&) const = default; };
struct ToggleNewEpisodeSheet { bool operator==(const ToggleNewEpisodeSheet&) const = default; };
struct SaveVersion { bool operator==(const SaveVersion&) const = default; };
// The panel remembers this id, so the two messages that follow need not repeat it.
struct StartVersionRename { VersionId id = 0; bool operator==(const StartVersionRename&) const = default; };
// The whole text of the field, not the keystroke; it replaces the draft, and the file is untouched
// until `RenameVersion`.
struct VersionNameChanged { std::string name; bool operator==(const VersionNameChanged&) const = default; };
// A name that is empty after trimming ends the rename and keeps the old label.
struct RenameVersion { bool operator==(const RenameVersion&) const = default; };
struct DeleteVersion { VersionId id = 0; bool operator==(const DeleteVersion&) const = default; };
// Reaches only the latest deletion, since the document holds one deleted version at a time.
struct UndoVersionDelete { bool operator==(const UndoVersionDelete&) const = default; };
struct SaveAsForVersion { bool operator==(const SaveAsForVersion&) const = default; };
// The present text is first kept as a version, so a restore can be taken back by another.
struct RestoreVersion { VersionId id = 0; bool operator==(const RestoreVersion&) const = default; };
struct MarkVersionChanges { VersionId id = 0; bool operator==(const MarkVersionChanges&) const = default; };
// clang-format on

using VersionsMessage =
    std::variant<ShowVersions, CompareWithVersion, CloseCompare, GoToEpisode, GoToEpisodeOffset,
                 AddEpisode, CutEpisode, RestoreCutEpisode, MoveEpisode, ToggleNewEpisodeSheet,
                 SaveVersion, StartVersionRename, VersionNameChanged, RenameVersion, DeleteVersion,
                 UndoVersionDelete, SaveAsForVersion, RestoreVersion, MarkVersionChanges>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, VersionsMessage message);

} // namespace darv::app::versions
