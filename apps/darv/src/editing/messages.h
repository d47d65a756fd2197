#pragma once

// Messages that change the open script through the editing engine: undo and redo, element kinds,
// emphasis, completion, paste, scene moves and tags, locks, revisions, page setup and the
// rename of a character.

#include "app/task.h"

#include <darv/core/script.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace darv::app::editing {

// clang-format off
struct ToggleDualDialogue { bool operator==(const ToggleDualDialogue&) const = default; };
struct StartRename { std::string name; bool operator==(const StartRename&) const = default; };
// `colour` 0 to 4 is a tag colour, 5 clears the tag.
struct SetSceneTag {
    std::uint64_t block = 0;
    std::uint8_t colour = 5;
    bool operator==(const SetSceneTag&) const = default;
};
struct ToggleTagPicker { std::optional<std::uint64_t> block; bool operator==(const ToggleTagPicker&) const = default; };
// 0 to 4 the tag swatches, 5 the swatch that clears, 6 none.
struct HoverTagSwatch { std::uint8_t swatch = 6; bool operator==(const HoverTagSwatch&) const = default; };
struct RenameInputChanged { std::string text; bool operator==(const RenameInputChanged&) const = default; };
struct RenameCharacter { bool operator==(const RenameCharacter&) const = default; };
// `down` 1 moves later in the script, 0 earlier.
struct MoveScene { std::uint8_t down = 0; bool operator==(const MoveScene&) const = default; };
struct MarkChanges { bool on = false; bool operator==(const MarkChanges&) const = default; };
struct NextRevision { bool operator==(const NextRevision&) const = default; };
struct LockSceneNumbers { bool lock = false; bool operator==(const LockSceneNumbers&) const = default; };
struct ClearRevisionMarks { bool operator==(const ClearRevisionMarks&) const = default; };
struct MoveSceneAt {
    std::uint64_t scene = 0;
    std::uint8_t down = 0;
    bool operator==(const MoveSceneAt&) const = default;
};
struct LockPages { bool lock = false; bool operator==(const LockPages&) const = default; };
struct OmitScene { std::uint64_t scene = 0; bool operator==(const OmitScene&) const = default; };
struct SetPaper { core::Paper paper = core::Paper::UsLetter; bool operator==(const SetPaper&) const = default; };
struct SetSceneNumbers { bool on = false; bool operator==(const SetSceneNumbers&) const = default; };
struct SetNumerals { core::Numerals numerals = core::Numerals::Western; bool operator==(const SetNumerals&) const = default; };
struct SetScriptLanguage { core::Language language = core::Language::English; bool operator==(const SetScriptLanguage&) const = default; };
struct Undo { bool operator==(const Undo&) const = default; };
struct Redo { bool operator==(const Redo&) const = default; };
struct SetElement { core::BlockKind kind = core::BlockKind::Action; bool operator==(const SetElement&) const = default; };
struct ToggleEmphasis {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ToggleEmphasis&) const = default;
};
struct AcceptCompletion { std::uint64_t index = 0; bool operator==(const AcceptCompletion&) const = default; };
// The clipboard's text; none when it held no text.
struct Paste { std::optional<std::string> text; bool operator==(const Paste&) const = default; };
// clang-format on

using EditingMessage =
    std::variant<ToggleDualDialogue, StartRename, SetSceneTag, ToggleTagPicker, HoverTagSwatch,
                 RenameInputChanged, RenameCharacter, MoveScene, MarkChanges, NextRevision,
                 LockSceneNumbers, ClearRevisionMarks, MoveSceneAt, LockPages, OmitScene, SetPaper,
                 SetSceneNumbers, SetNumerals, SetScriptLanguage, Undo, Redo, SetElement,
                 ToggleEmphasis, AcceptCompletion, Paste>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, EditingMessage message);

} // namespace darv::app::editing
