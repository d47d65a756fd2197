/*
 * Holds one input as a variant inside a variant: the outer one picks the family, the inner one the
 * leaf. Searches over the family list, done at compile time, turn a leaf type into its family's
 * index; the converting constructor uses that index to build the value and the lookup uses it to
 * read the value back. The aliases create no types, so two names for one leaf are interchangeable.
 * The special members and the explicit instantiations at the end are only declared here, and one
 * source file supplies their definitions.
 */
#pragma once

// `Message`: every input of the program (a press in a view, a field's edit, a command, a timer
// tick, a window event, a finished job) as one value, handled only by `App::update`. Messages are
// grouped by the family of handlers that owns them, one variant per family; every message keeps
// its plain name as `Message::X` through the aliases below, and converts to `Message` from its
// leaf value (`Message(Message::Save{})`, or just `Message::Save{}` where a Message is expected).

#include "app/task.h"
#include "documents/messages.h"
#include "editing/messages.h"
#include "find/messages.h"
#include "input/messages.h"
#include "navigation/messages.h"
#include "overlays/messages.h"
#include "panels/messages.h"
#include "sprint/messages.h"
#include "updates/messages.h"
#include "versions/messages.h"

#include <darv/ui/subscription.h>

#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

namespace darv::app {

// The general case answers false, so a type that is not a std::variant has no alternatives as far
// as the searches below are concerned. A family must therefore be a std::variant itself; a plain
// struct put straight into `Family` would compile here but would not count as a leaf.
template <typename T, typename Variant>
struct is_variant_alternative : std::false_type {};
// Matches the exact type only. For std::variant<A, B>, A gives true while const A and A& give
// false, which is why the converting constructor strips const and references from its argument
// before it asks. A variant nested one level deeper is not searched, so leaves must be direct
// alternatives of their family.
template <typename T, typename... Ts>
struct is_variant_alternative<T, std::variant<Ts...>>
    : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};

// There is no default constructor, since declaring the others suppresses it: a message is made
// from a leaf or from another message. To add a message, put its type in its family's variant and
// give it an alias here; the index searches then find it without further changes. The second group
// of aliases holds synonyms. `ViewportResized` is the very type `PagesScrolled`, so code that
// handles one handles the other, and an overload set that lists both names defines the same
// overload twice.
struct Message {
    using Family = std::variant<input::InputMessage, editing::EditingMessage,
                                navigation::NavigationMessage, overlays::OverlaysMessage,
                                documents::DocumentsMessage, versions::VersionsMessage,
                                panels::PanelsMessage, find::FindMessage, sprint::SprintMessage,
                                updates::UpdatesMessage>;

    // True for the leaf messages of every family.
    template <typename T>
    static constexpr bool is_leaf = []<std::size_t... I>(std::index_sequence<I...>) {
        // True when at least one family lists T. Neither `Message` nor a whole family variant is a
        // leaf, and the converting constructor relies on that: it takes a forwarding reference, so
        // without this test it would be a better match than the copy constructor for a message
        // that is not const, and would try to wrap a message in a message.
        return (is_variant_alternative<T, std::variant_alternative_t<I, Family>>::value || ...);
    }(std::make_index_sequence<std::variant_size_v<Family>>());

    // input
    using TypePendingText = input::TypePendingText;
    using EditorKey = input::EditorKey;
    using ModifiersChanged = input::ModifiersChanged;
    using PageClick = input::PageClick;
    using PageDrag = input::PageDrag;
    using PageDoubleClick = input::PageDoubleClick;
    using PageTripleClick = input::PageTripleClick;
    using QaStep = input::QaStep;
    using QaScreenshot = input::QaScreenshot;
    using NoticeTick = input::NoticeTick;
    using CaretBlink = input::CaretBlink;
    using WindowFocusChanged = input::WindowFocusChanged;
    using DragWindow = input::DragWindow;
    using ToggleMaximize = input::ToggleMaximize;
    // editing
    using ToggleDualDialogue = editing::ToggleDualDialogue;
    using StartRename = editing::StartRename;
    using SetSceneTag = editing::SetSceneTag;
    using ToggleTagPicker = editing::ToggleTagPicker;
    using HoverTagSwatch = editing::HoverTagSwatch;
    using RenameInputChanged = editing::RenameInputChanged;
    using RenameCharacter = editing::RenameCharacter;
    using MoveScene = editing::MoveScene;
    using MarkChanges = editing::MarkChanges;
    using NextRevision = editing::NextRevision;
    using LockSceneNumbers = editing::LockSceneNumbers;
    using ClearRevisionMarks = editing::ClearRevisionMarks;
    using MoveSceneAt = editing::MoveSceneAt;
    using LockPages = editing::LockPages;
    using OmitScene = editing::OmitScene;
    using SetPaper = editing::SetPaper;
    using SetSceneNumbers = editing::SetSceneNumbers;
    using SetNumerals = editing::SetNumerals;
    using SetScriptLanguage = editing::SetScriptLanguage;
    using Undo = editing::Undo;
    using Redo = editing::Redo;
    using SetElement = editing::SetElement;
    using ToggleEmphasis = editing::ToggleEmphasis;
    using AcceptCompletion = editing::AcceptCompletion;
    using Paste = editing::Paste;
    // navigation
    using GoToParagraph = navigation::GoToParagraph;
    using JumpToParagraph = navigation::JumpToParagraph;
    using GoToPage = navigation::GoToPage;
    using FitWidth = navigation::FitWidth;
    using NextSceneAtPlace = navigation::NextSceneAtPlace;
    using SetRailTab = navigation::SetRailTab;
    using HoverScene = navigation::HoverScene;
    using RailScrolled = navigation::RailScrolled;
    using RailRowPressed = navigation::RailRowPressed;
    using RailPointerMoved = navigation::RailPointerMoved;
    using PointerLeftList = navigation::PointerLeftList;
    using DragEnded = navigation::DragEnded;
    using ShowBoard = navigation::ShowBoard;
    using BoardCardPressed = navigation::BoardCardPressed;
    using OpenSceneFromBoard = navigation::OpenSceneFromBoard;
    using BoardPointerMoved = navigation::BoardPointerMoved;
    using BoardScrolled = navigation::BoardScrolled;
    using ToggleFocusMode = navigation::ToggleFocusMode;
    using ToggleTypewriter = navigation::ToggleTypewriter;
    using NextCueOfCharacter = navigation::NextCueOfCharacter;
    using CentreOnCaret = navigation::CentreOnCaret;
    using GoToScene = navigation::GoToScene;
    using PagesScrolled = navigation::PagesScrolled;
    using ZoomBy = navigation::ZoomBy;
    using ZoomReset = navigation::ZoomReset;
    using ToggleRail = navigation::ToggleRail;
    using DrawPagesAhead = navigation::DrawPagesAhead;
    // overlays
    using SetDailyGoal = overlays::SetDailyGoal;
    using SetNightPage = overlays::SetNightPage;
    using SetUrduLayout = overlays::SetUrduLayout;
    using ShowShortcuts = overlays::ShowShortcuts;
    using RunCommand = overlays::RunCommand;
    using SetAppearance = overlays::SetAppearance;
    using SystemThemeChanged = overlays::SystemThemeChanged;
    using DismissNotice = overlays::DismissNotice;
    using PreferencesWritten = overlays::PreferencesWritten;
    using ToggleUrduKeys = overlays::ToggleUrduKeys;
    using SetUiLanguage = overlays::SetUiLanguage;
    using TogglePreferences = overlays::TogglePreferences;
    using SetPreferencesTab = overlays::SetPreferencesTab;
    using ShowPreferences = overlays::ShowPreferences;
    using ShowAbout = overlays::ShowAbout;
    using OpenLink = overlays::OpenLink;
    using CloseOverlays = overlays::CloseOverlays;
    using ToggleCommandBar = overlays::ToggleCommandBar;
    using CommandQueryChanged = overlays::CommandQueryChanged;
    using MoveCommandSelection = overlays::MoveCommandSelection;
    using RunCommandAt = overlays::RunCommandAt;
    using ToggleElementPicker = overlays::ToggleElementPicker;
    // documents
    using OpenFile = documents::OpenFile;
    using OpenPath = documents::OpenPath;
    using OpenRecent = documents::OpenRecent;
    using ShowExport = documents::ShowExport;
    using SetExportFormat = documents::SetExportFormat;
    using SetExportAllEpisodes = documents::SetExportAllEpisodes;
    using SerialExportFolderChosen = documents::SerialExportFolderChosen;
    using SerialExportDone = documents::SerialExportDone;
    using Print = documents::Print;
    using PrintOpened = documents::PrintOpened;
    using NewScript = documents::NewScript;
    using NewFromTemplate = documents::NewFromTemplate;
    using WatermarkChanged = documents::WatermarkChanged;
    using SetExportHighlight = documents::SetExportHighlight;
    using AutosaveTick = documents::AutosaveTick;
    using AutosaveFinished = documents::AutosaveFinished;
    using ExportAs = documents::ExportAs;
    using ExportPathChosen = documents::ExportPathChosen;
    using RestoreRecovery = documents::RestoreRecovery;
    using ExportFromPanel = documents::ExportFromPanel;
    using PdfPathChosen = documents::PdfPathChosen;
    using RevealInExplorer = documents::RevealInExplorer;
    using NewBlankScript = documents::NewBlankScript;
    using Save = documents::Save;
    using SaveAs = documents::SaveAs;
    using SaveAsPathChosen = documents::SaveAsPathChosen;
    using UnsavedPromptAnswer = documents::UnsavedPromptAnswer;
    using OverwriteAnswered = documents::OverwriteAnswered;
    using WindowCloseRequested = documents::WindowCloseRequested;
    using EndRequested = documents::EndRequested;
    using FileOpened = documents::FileOpened;
    using OpenProgressTick = documents::OpenProgressTick;
    using CancelOpen = documents::CancelOpen;
    using ExportOverwriteAnswered = documents::ExportOverwriteAnswered;
    // versions
    using ShowVersions = versions::ShowVersions;
    using CompareWithVersion = versions::CompareWithVersion;
    using CloseCompare = versions::CloseCompare;
    using GoToEpisode = versions::GoToEpisode;
    using GoToEpisodeOffset = versions::GoToEpisodeOffset;
    using AddEpisode = versions::AddEpisode;
    using CutEpisode = versions::CutEpisode;
    using RestoreCutEpisode = versions::RestoreCutEpisode;
    using MoveEpisode = versions::MoveEpisode;
    using ToggleNewEpisodeSheet = versions::ToggleNewEpisodeSheet;
    using SaveVersion = versions::SaveVersion;
    using StartVersionRename = versions::StartVersionRename;
    using VersionNameChanged = versions::VersionNameChanged;
    using RenameVersion = versions::RenameVersion;
    using DeleteVersion = versions::DeleteVersion;
    using UndoVersionDelete = versions::UndoVersionDelete;
    using SaveAsForVersion = versions::SaveAsForVersion;
    using RestoreVersion = versions::RestoreVersion;
    using MarkVersionChanges = versions::MarkVersionChanges;
    // panels
    using EditTitlePage = panels::EditTitlePage;
    using EditSceneNote = panels::EditSceneNote;
    using ShowReport = panels::ShowReport;
    using CloseReport = panels::CloseReport;
    using ReportSceneChosen = panels::ReportSceneChosen;
    using ReportCharacterChosen = panels::ReportCharacterChosen;
    using OpenSceneNoteFromReport = panels::OpenSceneNoteFromReport;
    using ExportBreakdownCsv = panels::ExportBreakdownCsv;
    using BreakdownCsvPathChosen = panels::BreakdownCsvPathChosen;
    using AddComment = panels::AddComment;
    using ShowComments = panels::ShowComments;
    using CommentEdited = panels::CommentEdited;
    using SaveComment = panels::SaveComment;
    using EditComment = panels::EditComment;
    using SetCommentResolved = panels::SetCommentResolved;
    using DeleteComment = panels::DeleteComment;
    using GoToComment = panels::GoToComment;
    using ShowResolvedComments = panels::ShowResolvedComments;
    using KeepAlternate = panels::KeepAlternate;
    using CycleAlternates = panels::CycleAlternates;
    using ShowAlternates = panels::ShowAlternates;
    using UseAlternate = panels::UseAlternate;
    using DeleteAlternate = panels::DeleteAlternate;
    using SceneNoteEdited = panels::SceneNoteEdited;
    using EditCharacterProfile = panels::EditCharacterProfile;
    using CharacterProfileEdited = panels::CharacterProfileEdited;
    using TitlePageFieldEdited = panels::TitlePageFieldEdited;
    using TitleContactEdited = panels::TitleContactEdited;
    // find
    using SetFindAllEpisodes = find::SetFindAllEpisodes;
    using ShowFind = find::ShowFind;
    using FindQueryChanged = find::FindQueryChanged;
    using SetFindOptions = find::SetFindOptions;
    using ReplaceTextChanged = find::ReplaceTextChanged;
    using FindNext = find::FindNext;
    using ReplaceCurrent = find::ReplaceCurrent;
    using ReplaceAll = find::ReplaceAll;
    using CloseFind = find::CloseFind;
    // sprint
    using StartSprint = sprint::StartSprint;
    using StopSprint = sprint::StopSprint;
    using SprintTick = sprint::SprintTick;
    // updates
    using CheckForUpdates = updates::CheckForUpdates;
    using UpdateChecked = updates::UpdateChecked;
    using UpdateCheckTick = updates::UpdateCheckTick;
    using SetCheckUpdates = updates::SetCheckUpdates;
    using OpenDownloadPage = updates::OpenDownloadPage;
    using InstallUpdate = updates::InstallUpdate;
    using UpdateDownloaded = updates::UpdateDownloaded;
    using RestartToUpdate = updates::RestartToUpdate;

    // The same messages under the names other parts of the program use for them.
    using CycleAlternate = panels::CycleAlternates;
    using DismissNoticeAndSaveAs = versions::SaveAsForVersion;
    using SaveAsToKeepVersions = versions::SaveAsForVersion;
    using FindOptionsChanged = find::SetFindOptions;
    using HoverSceneColour = editing::HoverTagSwatch;
    using HoverColour = editing::HoverTagSwatch;
    using InstallDownloadedUpdate = updates::RestartToUpdate;
    using MarkChangesSince = versions::MarkVersionChanges;
    using NewScriptFromTemplate = documents::NewFromTemplate;
    using OpenNoticeLink = updates::OpenDownloadPage;
    using RenameTextChanged = editing::RenameInputChanged;
    using Replace = find::ReplaceCurrent;
    using ReturnToCaret = navigation::CentreOnCaret;
    using RunExport = documents::ExportFromPanel;
    using SaveDocumentAs = documents::SaveAs;
    using SetExportScope = documents::SetExportAllEpisodes;
    using SetFindEveryEpisode = find::SetFindAllEpisodes;
    using SetFindScope = find::SetFindAllEpisodes;
    using SetHighlightCharacter = documents::SetExportHighlight;
    using SetPagesLocked = editing::LockPages;
    using SetSceneColour = editing::SetSceneTag;
    using SetSceneNumbersLocked = editing::LockSceneNumbers;
    using SkipUpdate = overlays::DismissNotice;
    using StartNextRevision = editing::NextRevision;
    using StartUpdate = updates::InstallUpdate;
    using StartUpdateInstall = updates::InstallUpdate;
    using ToggleElementMenu = overlays::ToggleElementPicker;
    using ToggleEpisodesPanel = versions::ToggleNewEpisodeSheet;
    using ToggleEpisodes = versions::ToggleNewEpisodeSheet;
    using ToggleSceneColourMenu = editing::ToggleTagPicker;
    using ToggleColourPicker = editing::ToggleTagPicker;
    using ViewportResized = navigation::PagesScrolled;
    using CloseSheets = overlays::CloseOverlays;
    using CompareVersion = versions::CompareWithVersion;
    using EpisodeFolderChosen = documents::SerialExportFolderChosen;
    using ExportEveryEpisode = documents::SerialExportFolderChosen;
    using ExportFinished = documents::PdfPathChosen;
    using StartRenameVersion = versions::StartVersionRename;
    using UndoDeleteVersion = versions::UndoVersionDelete;
    using CardPressed = navigation::BoardCardPressed;
    using DragOutside = navigation::PointerLeftList;
    using GoToSceneOrdinal = navigation::GoToScene;
    using HoverCard = navigation::HoverScene;
    using LoadPendingAreaText = input::TypePendingText;
    using OpenCard = navigation::OpenSceneFromBoard;
    using OpenReportCharacter = panels::ReportCharacterChosen;
    using OpenReportScene = panels::ReportSceneChosen;
    using OpenSceneNoteAt = panels::OpenSceneNoteFromReport;
    using PickBreakdownCsvPath = panels::ExportBreakdownCsv;
    using RestoreEpisode = versions::RestoreCutEpisode;
    using SceneRowPressed = navigation::RailRowPressed;
    using StepEpisode = versions::GoToEpisodeOffset;
    using StepThroughCharacter = navigation::NextCueOfCharacter;
    using StepThroughPlace = navigation::NextSceneAtPlace;

    // The value is owned here and lives inside the message. The copy and move constructors in
    // message.cpp first default-construct this member and then emplace the right family and leaf,
    // and each family is default-constructed on the way too. The first leaf of every family must
    // therefore stay default constructible, which matters when leaves or families are reordered.
    Family family;

    // The index in `Family` of the family that holds the leaf.
    template <typename Leaf>
        requires is_leaf<Leaf>
    static constexpr std::size_t family_of = []<std::size_t... I>(std::index_sequence<I...>) {
        // Zero is not a "not found" answer, although it is also the index of the input family: the
        // constraint on `family_of` lets only leaves through, so one of the tests below must
        // succeed and set it. The fold stops at the first success, so a leaf listed by two
        // families would belong to the earlier one.
        std::size_t index = 0;
        ((is_variant_alternative<Leaf, std::variant_alternative_t<I, Family>>::value
              ? (index = I, true)
              : false) ||
         ...);
        // The result follows the order of `Family`, counted from 0. For `SprintTick` the tests for
        // indices 0 to 7 fail, the one for 8 succeeds and sets the index, and the updates family
        // at 9 is not tested. For `Save` the answer is 4, the documents family. Moving a family
        // changes these numbers, and the constructor and `get_if` follow because both ask here.
        return index;
    }(std::make_index_sequence<std::variant_size_v<Family>>());

    // Built in place: the leaf goes straight into its family's slot.
    template <typename Leaf>
        requires is_leaf<std::remove_cvref_t<Leaf>>
    Message(Leaf&& leaf)
        : family(std::in_place_index<family_of<std::remove_cvref_t<Leaf>>>,
                 std::in_place_type<std::remove_cvref_t<Leaf>>, std::forward<Leaf>(leaf)) {}

    // Copying, moving, comparing and destroying a message touch every one of its kinds; they are
    // defined once, in message.cpp, instead of in every file that passes messages around.
    Message(const Message&);
    // Being noexcept lets containers such as std::vector move messages when they grow instead of
    // copying them. It is also a promise: an exception from a leaf's own move would end the
    // program. The source keeps its family and its kind of leaf, but the leaf's contents have been
    // moved from, so only its kind can still be relied on.
    Message(Message&&) noexcept;
    // Goes through a temporary copy that is then moved in. If copying a leaf throws, for instance
    // when a string cannot be allocated, the message being assigned to still holds its old value.
    Message& operator=(const Message&);
    // Assigning a message to itself does nothing. The check is needed because the assignment
    // emplaces a fresh family in this message before it reads the leaf from the source, so with
    // one and the same object the value would be destroyed before it was read.
    Message& operator=(Message&&) noexcept;
    // Once a destructor is declared, the compiler no longer supplies move operations by itself,
    // which is one reason they are spelled out above. If those declarations were dropped, moves
    // would quietly turn into copies.
    ~Message();
    // Two messages are equal when they hold the same family, the same kind of leaf and equal leaf
    // values. Every leaf must therefore be comparable with ==, even one without fields; a leaf
    // that is not stops message.cpp from compiling, where the comparison is defaulted. The !=
    // operator follows from this one.
    bool operator==(const Message&) const;

    // The leaf when this message is one, else null.
    template <typename Leaf>
        requires is_leaf<Leaf>
    const Leaf* get_if() const {
        // First of two steps: null here means that the message belongs to another family. With
        // `Undo` held, at index 1, asking for `Save` looks at index 4 and ends here, while asking
        // for `Redo` finds the editing family and fails only in the next step.
        const auto* f = std::get_if<family_of<Leaf>>(&family);
        // The pointer leads into this message and owns nothing. It is good only while the message
        // lives and is not assigned to, so a handler that must keep the leaf for later has to copy
        // it. The lookup by type also needs the leaf to appear once in its family; a duplicate
        // would not compile.
        return f ? std::get_if<Leaf>(f) : nullptr;
    }
    // Any alias of a leaf can be asked for and synonyms give the same answer. A type that is no
    // leaf is refused at compile time by the constraint rather than answered with false, so a
    // mistaken type cannot pass unnoticed as a test that fails every time.
    template <typename Leaf>
        requires is_leaf<Leaf>
    bool is() const {
        // Only the kind is tested and the leaf's fields are not looked at; use `get_if` when they
        // are needed, which saves a second lookup, or == to compare the values as well.
        return get_if<Leaf>() != nullptr;
    }
};

} // namespace darv::app

namespace darv::ui {
// Tells each file that includes this header not to instantiate the class's members for itself, as
// message.cpp does so once. The two must stay in step: without the matching definition there, uses
// of these members can fail to link. It stands after `Message`, which is complete by this point,
// and in the namespace of the template, where the language requires it.
extern template class Task<app::Message>;
// Paired with its own definition in message.cpp in the same way. Another ui template that is used
// with `Message` in many files can be treated likewise, with one line here and one there.
extern template struct Subscription<app::Message>;
} // namespace darv::ui
