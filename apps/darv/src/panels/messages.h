#pragma once

// Messages of the writing panels: the title page, scene notes, character profiles, comments,
// alternates and the report with its CSV breakdown; and `AreaAction`, the editing gesture a
// multi-line text area hands to the panel that owns its content.

#include "app/task.h"
#include "text_input/text_motion.h"

#include <darv/ui/geometry.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace darv::app::panels {

using AreaMotion = TextMotion;

// What a text area asks its owner to do with the content; the area never changes it itself.
struct AreaAction {
    // clang-format off
    struct Move { AreaMotion motion = AreaMotion::Left; bool operator==(const Move&) const = default; };
    struct Extend { AreaMotion motion = AreaMotion::Left; bool operator==(const Extend&) const = default; };
    struct SelectWord { bool operator==(const SelectWord&) const = default; };
    struct SelectLine { bool operator==(const SelectLine&) const = default; };
    struct SelectAll { bool operator==(const SelectAll&) const = default; };
    struct Click { ui::Point point; bool operator==(const Click&) const = default; };
    struct DoubleClick { ui::Point point; bool operator==(const DoubleClick&) const = default; };
    struct TripleClick { ui::Point point; bool operator==(const TripleClick&) const = default; };
    // A drag begun by a double click carries the offset that click found: the selection then
    // grows by whole words from the word there.
    struct Drag { ui::Point point; std::optional<std::size_t> words = std::nullopt; bool operator==(const Drag&) const = default; };
    struct Scroll { std::int32_t lines = 0; bool operator==(const Scroll&) const = default; };
    struct Insert { std::string character; bool operator==(const Insert&) const = default; };
    struct Paste { std::string text; bool operator==(const Paste&) const = default; };
    struct NewLine { bool operator==(const NewLine&) const = default; };
    // With `word`, the word before or after the caret (Ctrl+Backspace, Ctrl+Delete).
    struct DeleteBackward { bool word = false; bool operator==(const DeleteBackward&) const = default; };
    struct DeleteForward { bool word = false; bool operator==(const DeleteForward&) const = default; };
    // clang-format on
    using Value = std::variant<Move, Extend, SelectWord, SelectLine, SelectAll, Click, DoubleClick,
                               TripleClick, Drag, Scroll, Insert, Paste, NewLine, DeleteBackward,
                               DeleteForward>;
    Value value;
    // The byte offset a click, a drag or a vertical move lands on, found by the area from its
    // laid-out text; none for gestures that need no layout.
    std::optional<std::size_t> at;
    bool operator==(const AreaAction&) const = default;
};

// clang-format off
struct EditTitlePage { bool operator==(const EditTitlePage&) const = default; };
struct EditSceneNote { std::optional<std::uint64_t> block; bool operator==(const EditSceneNote&) const = default; };
struct ShowReport { bool operator==(const ShowReport&) const = default; };
struct CloseReport { bool operator==(const CloseReport&) const = default; };
struct ReportSceneChosen { std::uint64_t scene = 0; bool operator==(const ReportSceneChosen&) const = default; };
struct ReportCharacterChosen { std::string name; bool operator==(const ReportCharacterChosen&) const = default; };
struct OpenSceneNoteFromReport { std::uint64_t block = 0; bool operator==(const OpenSceneNoteFromReport&) const = default; };
struct ExportBreakdownCsv { bool operator==(const ExportBreakdownCsv&) const = default; };
struct BreakdownCsvPathChosen { std::optional<std::filesystem::path> path; std::optional<std::string> dialog_error = std::nullopt; bool operator==(const BreakdownCsvPathChosen&) const = default; };
struct AddComment { bool operator==(const AddComment&) const = default; };
struct ShowComments { std::optional<std::uint64_t> block; bool operator==(const ShowComments&) const = default; };
struct CommentEdited { AreaAction action; bool operator==(const CommentEdited&) const = default; };
struct SaveComment { bool operator==(const SaveComment&) const = default; };
struct EditComment { std::uint64_t block = 0; std::uint64_t ordinal = 0; bool operator==(const EditComment&) const = default; };
struct SetCommentResolved {
    std::uint64_t block = 0;
    std::uint64_t ordinal = 0;
    bool resolved = false;
    bool operator==(const SetCommentResolved&) const = default;
};
struct DeleteComment { std::uint64_t block = 0; std::uint64_t ordinal = 0; bool operator==(const DeleteComment&) const = default; };
struct GoToComment { std::uint64_t block = 0; bool operator==(const GoToComment&) const = default; };
struct ShowResolvedComments { bool show = false; bool operator==(const ShowResolvedComments&) const = default; };
struct KeepAlternate { bool operator==(const KeepAlternate&) const = default; };
struct CycleAlternates { std::int64_t direction = 0; bool operator==(const CycleAlternates&) const = default; };
struct ShowAlternates { std::optional<std::uint64_t> block; bool operator==(const ShowAlternates&) const = default; };
struct UseAlternate { std::uint64_t block = 0; std::uint64_t alternate = 0; bool operator==(const UseAlternate&) const = default; };
struct DeleteAlternate { std::uint64_t block = 0; std::uint64_t alternate = 0; bool operator==(const DeleteAlternate&) const = default; };
struct SceneNoteEdited { AreaAction action; bool operator==(const SceneNoteEdited&) const = default; };
struct EditCharacterProfile { std::string name; bool operator==(const EditCharacterProfile&) const = default; };
struct CharacterProfileEdited { AreaAction action; bool operator==(const CharacterProfileEdited&) const = default; };
struct TitlePageFieldEdited { std::uint64_t field = 0; std::string text; bool operator==(const TitlePageFieldEdited&) const = default; };
struct TitleContactEdited { AreaAction action; bool operator==(const TitleContactEdited&) const = default; };
// clang-format on

using PanelsMessage =
    std::variant<EditTitlePage, EditSceneNote, ShowReport, CloseReport, ReportSceneChosen,
                 ReportCharacterChosen, OpenSceneNoteFromReport, ExportBreakdownCsv,
                 BreakdownCsvPathChosen, AddComment, ShowComments, CommentEdited, SaveComment,
                 EditComment, SetCommentResolved, DeleteComment, GoToComment,
                 ShowResolvedComments, KeepAlternate, CycleAlternates, ShowAlternates,
                 UseAlternate, DeleteAlternate, SceneNoteEdited, EditCharacterProfile,
                 CharacterProfileEdited, TitlePageFieldEdited, TitleContactEdited>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, PanelsMessage message);

} // namespace darv::app::panels
