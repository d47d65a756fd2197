#pragma once

// Messages of the sheets, the command bar, the notice's close button and the preferences: the
// interface language, appearance, night page, Urdu keyboard, daily goal and the sheets that
// show them. Also the command-bar's `Command` and the `ButtonAction` buttons carry.

#include "app/preferences.h"
#include "app/task.h"

#include <darv/ui/task.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace darv::app::overlays {

// The commands of the command bar. A command names what runs and carries its argument; it
// becomes a message only when it runs, because some need the state of that moment.
enum class CommandKind : std::uint8_t {
    Save, NewScript, ToggleEmphasis, Undo, Redo, ExportPdf, UrduKeyboard, Find, FindReplace,
    MoveScene, OmitScene, EditTitlePage, DualDialogue, KeyboardShortcuts, SceneNote, AddComment,
    Comments, IndexCards, Report, FocusMode, Typewriter, Appearance, Sprint, Print, Preferences,
    SaveVersion, Versions, ExportAs, Open, ToggleRail, InterfaceLanguage, SceneNumbers, Paper,
    Numerals, About, NewEpisode, StepEpisode, GoToEpisode, CutEpisode, MoveEpisode, AddAlternate,
    Alternates, CheckForUpdates, LockSceneNumbers, LockPages, MarkChanges, NextRevision,
    ClearRevisionMarks, ScriptLanguage, ZoomIn, ZoomOut, FitWidth, ActualSize, Element,
    SceneColour, OpenRecent, GoToScene, GoToPage,
};

struct NoArgument { bool operator==(const NoArgument&) const = default; };
// A byte: a language, paper, numerals, kind, tag colour, appearance or file-kind value, a
// boolean, or a direction (0 up, 1 down).
struct ByteArgument { std::uint8_t value = 0; bool operator==(const ByteArgument&) const = default; };
struct EmphasisArgument {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const EmphasisArgument&) const = default;
};
struct MinutesArgument { std::optional<std::uint32_t> minutes; bool operator==(const MinutesArgument&) const = default; };
struct PageArgument { std::uint32_t page = 0; bool operator==(const PageArgument&) const = default; };
// An episode position, a recent-file index or a scene ordinal.
struct PositionArgument { std::uint64_t position = 0; bool operator==(const PositionArgument&) const = default; };
struct StepArgument { std::int64_t step = 0; bool operator==(const StepArgument&) const = default; };
using CommandArgument = std::variant<NoArgument, ByteArgument, EmphasisArgument, MinutesArgument,
                                     PageArgument, PositionArgument, StepArgument>;

struct Command {
    CommandKind kind = CommandKind::Save;
    CommandArgument argument;
    bool operator==(const Command&) const = default;
};

// What a button of the window's views does when pressed.
struct SaveAsAction { bool operator==(const SaveAsAction&) const = default; };
// A shortcut key: Ctrl with this character, plus Shift when `shift` is set.
struct ShortcutKeyAction {
    std::string character;
    bool shift = false;
    bool operator==(const ShortcutKeyAction&) const = default;
};
struct ToggleCommandBarAction { bool operator==(const ToggleCommandBarAction&) const = default; };
struct OpenWebSiteAction { std::string url; bool operator==(const OpenWebSiteAction&) const = default; };
struct WindowTaskAction { ui::WindowAction action; bool operator==(const WindowTaskAction&) const = default; };
using ButtonAction = std::variant<Command, SaveAsAction, ShortcutKeyAction, ToggleCommandBarAction,
                                  OpenWebSiteAction, WindowTaskAction>;

// clang-format off
struct SetDailyGoal { std::uint32_t words = 0; bool operator==(const SetDailyGoal&) const = default; };
struct SetNightPage { bool on = false; bool operator==(const SetNightPage&) const = default; };
struct SetUrduLayout { UrduLayout layout = UrduLayout::Crulp; bool operator==(const SetUrduLayout&) const = default; };
struct ShowShortcuts { bool operator==(const ShowShortcuts&) const = default; };
struct RunCommand { ButtonAction action; bool operator==(const RunCommand&) const = default; };
struct SetAppearance { Appearance appearance = Appearance::System; bool operator==(const SetAppearance&) const = default; };
struct SystemThemeChanged { ui::Appearance mode = ui::Appearance::Light; bool operator==(const SystemThemeChanged&) const = default; };
struct DismissNotice { bool operator==(const DismissNotice&) const = default; };
// The preferences file was written in the background (false: the write failed, the file is as
// it was, and the values are tried again only when one changes).
struct PreferencesWritten { bool ok = true; bool operator==(const PreferencesWritten&) const = default; };
struct ToggleUrduKeys { bool operator==(const ToggleUrduKeys&) const = default; };
struct SetUiLanguage { UiLanguage language = UiLanguage::English; bool operator==(const SetUiLanguage&) const = default; };
struct TogglePreferences { bool operator==(const TogglePreferences&) const = default; };
// 0 the settings of the open script, 1 the preferences, 2 About.
struct SetPreferencesTab { std::uint8_t tab = 0; bool operator==(const SetPreferencesTab&) const = default; };
struct ShowPreferences { bool operator==(const ShowPreferences&) const = default; };
struct ShowAbout { bool operator==(const ShowAbout&) const = default; };
struct OpenLink { std::string url; bool operator==(const OpenLink&) const = default; };
struct CloseOverlays { bool operator==(const CloseOverlays&) const = default; };
struct ToggleCommandBar { bool operator==(const ToggleCommandBar&) const = default; };
struct CommandQueryChanged { std::string query; bool operator==(const CommandQueryChanged&) const = default; };
struct MoveCommandSelection { std::int32_t delta = 0; bool operator==(const MoveCommandSelection&) const = default; };
// A clicked result's index, or none for Enter (the highlighted result).
struct RunCommandAt { std::optional<std::uint64_t> index; bool operator==(const RunCommandAt&) const = default; };
struct ToggleElementPicker { bool operator==(const ToggleElementPicker&) const = default; };
// clang-format on

using OverlaysMessage =
    std::variant<SetDailyGoal, SetNightPage, SetUrduLayout, ShowShortcuts, RunCommand,
                 SetAppearance, SystemThemeChanged, DismissNotice, ToggleUrduKeys, SetUiLanguage,
                 TogglePreferences, SetPreferencesTab, ShowPreferences, ShowAbout, OpenLink,
                 CloseOverlays, ToggleCommandBar, CommandQueryChanged, MoveCommandSelection,
                 RunCommandAt, ToggleElementPicker, PreferencesWritten>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, OverlaysMessage message);

// Closes every sheet, panel, side editor, picker and the command bar at once; the find bar, the
// report, the comparison, the board, focus mode and the notice stay as they are.
void close_overlays(App& app);

// An http or https address without spaces or control characters: the only links opened.
bool is_web_address(std::string_view url);

} // namespace darv::app::overlays
