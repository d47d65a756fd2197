#pragma once

// `App`: the one record holding the whole state of the running program. `App::boot` makes it,
// `App::update` changes it one message at a time on the main thread, and the view, the title
// and the subscription only read it. Background jobs get copies and answer with messages, so
// nothing here is ever shared with another thread or locked.
//
// The fields are grouped by concern into sub-records so that a handler or a view can be tested on
// the part it uses: the document, the page view, the main area, the overlays, the side editors,
// find and completion, the preferences, the updater and the input and timers.

#include "app/message.h"
#include "app/notices.h"
#include "app/preferences.h"
#include "app/script_index.h"
#include "documents/open_progress.h"
#include "documents/own_file.h"
#include "pages/page_view_state.h"
#include "serial/export_runs.h"
#include "updates/updater_environment.h"

#include <darv/core/diff.h>
#include <darv/core/script.h>
#include <darv/editor/completion.h>
#include <darv/editor/editor.h>
#include <darv/editor/find.h>
#include <darv/editor/selection.h>
#include <darv/formats/reading.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>
#include <darv/platform/files.h>
#include <darv/render/colours.h>
#include <darv/render/page_renderer.h>
#include <darv/store/document.h>
#include <darv/store/snapshots.h>
#include <darv/ui/event.h>
#include <darv/ui/program.h>
#include <darv/ui/task.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace darv::app {

// One character of an episode's cast: the words of its dialogue and lyrics and its cues.
struct EpisodeCastEntry {
    std::string name;
    std::uint64_t words = 0;
    std::uint64_t speeches = 0;
    bool operator==(const EpisodeCastEntry&) const = default;
};

// What the lists and reports of a serial need to know about one episode, kept beside its stored
// image so that showing every episode never decodes one. Immutable once made and shared.
struct EpisodeDigest {
    std::vector<std::string> headings; // every scene heading as written, in order
    std::vector<EpisodeCastEntry> cast;
    std::uint64_t words = 0;
    // The number its title page gives the episode ("قسط ۲"), so a reorder reads and rewrites
    // only the episodes whose title page names a place they no longer hold.
    std::optional<std::uint64_t> title_number{};
    bool operator==(const EpisodeDigest&) const = default;
};
using SharedDigest = std::shared_ptr<const EpisodeDigest>;

// The pages of one stored episode as the export would lay them out.
struct EpisodePageFigures {
    std::uint64_t numbered_pages = 0;
    float length_in_pages = 0;
    bool operator==(const EpisodePageFigures&) const = default;
};

// The open episode's digest with the document generation and editor revision it was made at.
struct OpenDigestCache {
    SharedDigest digest;
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
};

// The most recently cut episode and the position it had in the serial.
struct CutEpisode {
    store::Episode episode;
    std::uint64_t position = 0;
    bool operator==(const CutEpisode&) const = default;
};

// One row of the comparison with a version: the scene heading under which the following changes
// lie (empty before the first heading), or one changed, cut or new paragraph.
struct CompareHeading {
    std::string text;
    bool operator==(const CompareHeading&) const = default;
};
using CompareRow = std::variant<CompareHeading, core::BlockChange>;

// The view comparing the open script with a saved version; its rows are made once, when it
// opens, and it goes with any edit.
struct CompareState {
    std::string version_label; // empty when the version is not in the list
    core::Script version;
    std::vector<CompareRow> rows;
    versions::VersionId version_id = 0;
    std::uint64_t created = 0; // Unix seconds; 0 when the version is not in the list
    std::uint64_t rewritten = 0;
    std::uint64_t added = 0;
    std::uint64_t cut = 0;
    bool operator==(const CompareState&) const = default;
};

// The file, episode and local day of the latest daily-version request of this run.
struct DailyVersionKey {
    std::filesystem::path path;
    std::int64_t episode = 0;
    std::string day;
    bool operator==(const DailyVersionKey&) const = default;
};

// A deleted version, whole, with the file it came from, so that its deletion can be undone.
struct DeletedVersion {
    std::filesystem::path path;
    store::Snapshot snapshot;
    bool operator==(const DeletedVersion&) const = default;
};

// The open document and what belongs to it alone.
struct DocumentState {
    std::optional<std::filesystem::path> document_path;
    // What the document's own file (of another program's format) held that reading dropped: the
    // first save over that file asks before it deletes them. Empty once Darv wrote the file.
    std::vector<formats::ReadLoss> read_losses;
    // Where each block stands in the document's own Fountain file as Darv last read or wrote
    // it, so that a save keeps the bytes of the blocks left alone without cutting the file up.
    std::optional<formats::FountainLayout> fountain_layout;
    // The document's file as Darv last read or wrote it; a save over a file of another
    // program's format that differs asks first, since someone else changed it.
    std::optional<platform::FileStamp> file_stamp;
    // Native dialogs shown and not yet answered; the window takes no edits meanwhile, or keys
    // meant for a dialog would change the script behind it.
    std::uint32_t open_dialogs = 0;
    // Where a save goes when no dialog can ask for a name: the user's documents folder.
    std::optional<std::filesystem::path> documents_folder;
    // Raised whenever the open document is replaced or its stored episodes are rewritten, so a
    // background autosave started for an earlier document never counts as a save of this one.
    std::uint64_t document_generation = 0;
    std::optional<std::filesystem::path> recovery_file;
    std::optional<std::uint64_t> autosaved_revision;
    bool autosave_running = false;
    bool autosave_failure_shown = false;
    // A tick came while a write was in flight: the write's result starts the next one at once,
    // so slow writes never leave the typing two ticks behind.
    bool autosave_tick_missed = false;
    // The document's own file could not be written and its work went into this run's recovery
    // file instead; the writer has been told so once.
    bool work_in_recovery = false;
    bool recovery_notice_shown = false;
    // Neither the own file nor the recovery copy could take the typing, and the writer has been
    // told that it is kept nowhere; cleared when a background write succeeds again.
    bool unkept_notice_shown = false;
    // The lasting notice a failed background write put up, as it was shown: a write that
    // succeeds again takes it down, unless another notice has replaced it meanwhile.
    std::optional<Notice> autosave_notice;
    std::optional<store::Serial> serial;
    // Of the stored episodes only: the open episode's digest is made from the editor.
    std::map<std::int64_t, SharedDigest> episode_digests;
    // The caret each episode had when it was last stored.
    std::map<std::int64_t, editor::TextPos> episode_carets;
    // The images a change across episodes replaced, under the tag of its undo step.
    std::map<std::uint64_t, std::vector<store::Episode>> undo_tag_images;
    std::optional<CutEpisode> cut_episode;
    // The pages of the stored episodes by image hash, laid out when the export panel first shows
    // every episode's figures; only the images of this serial are kept.
    std::map<std::uint64_t, EpisodePageFigures> episode_page_figures;
    // Filled while views are built, which only read the state.
    mutable std::optional<OpenDigestCache> open_digest;
    std::optional<DeletedVersion> deleted_version;
    std::optional<DailyVersionKey> daily_version_key;
    std::optional<CompareState> compare_view;
    // A file being read and laid out in the background; the window takes no edits meanwhile,
    // since the document they would go into is about to be replaced.
    std::optional<documents::OpeningFile> opening;
    std::uint64_t last_open = 0;
    // The document's own ".darv" file as Darv last left it (documents/own_file.h).
    documents::OwnDarvFile own_darv;
    // What the file this work was read from held that Darv keeps nowhere (sections, Final
    // Draft's scene properties…). Unlike `read_losses` it stays when the work is saved into a
    // ".darv", so that an export back into Fountain or Final Draft names what is not in it.
    std::vector<formats::ReadLoss> origin_losses;
};

enum class BoardMode : std::uint8_t { Board = 0, BoardWithCard = 1, Pages = 2 };

// The drag of a scene row or a board card.
struct SceneDrag {
    enum class Phase : std::uint8_t { Pressed, Targeting };
    Phase phase = Phase::Pressed;
    std::uint64_t source = 0;
    std::optional<std::uint64_t> target;
    std::optional<ui::Point> origin;
    bool from_board = false;
    bool moved = false;
    bool operator==(const SceneDrag&) const = default;
};

// What the main area shows and the rail and board around the pages.
struct MainArea {
    BoardMode main_mode = BoardMode::Pages;
    bool focus_mode = false;
    bool typewriter = false;  // preference
    bool rail_visible = true; // preference
    RailTab rail_tab = RailTab::Scenes; // preference
    bool report_open = false;
    std::optional<std::uint64_t> hovered_scene;
    std::optional<SceneDrag> scene_drag;
    float rail_scroll_y = 0;
    float rail_viewport_height = 0;
    // The scene whose row the rail last kept in sight; it follows again once the place moves.
    std::optional<std::uint64_t> rail_followed_scene;
    float board_scroll_y = 0;
    float board_viewport_height = 0;
    std::uint64_t board_columns = 0;
};

// The rename-character input: the name being renamed and the new name typed so far.
struct RenameState {
    std::string old_name;
    std::string new_name;
    bool operator==(const RenameState&) const = default;
};

// The versions panel with its list and the rename field.
struct VersionsPanel {
    std::vector<store::SnapshotInfo> versions;
    std::optional<versions::VersionId> renaming; // a rename is under way while set
    std::string rename_text;
    bool read_only = false; // the file can be read but not written
    bool operator==(const VersionsPanel&) const = default;
};

// Sheets, panels, pickers and the command bar.
struct Overlays {
    bool preferences_open = false;
    std::uint8_t preferences_tab = 0; // 0 this script, 1 preferences, 2 About
    bool title_page_open = false;
    bool export_panel_open = false;
    documents::ExportFormat export_format = documents::ExportFormat::Pdf;
    bool export_all_episodes = false;
    std::optional<std::string> export_highlight;
    bool export_highlights_shown = false;
    std::string watermark;
    bool shortcuts_open = false;
    bool new_script_open = false;
    std::uint64_t template_selection = 0;
    bool new_episode_sheet_open = false;
    bool element_picker_open = false;
    std::optional<std::uint64_t> tag_picker;
    std::uint8_t hovered_tag_swatch = 6; // none
    std::optional<std::uint64_t> alternates_target;
    std::optional<std::string> command_query; // the command bar is open while present
    std::int32_t command_selected = 0;
    std::optional<RenameState> rename;
    std::optional<VersionsPanel> versions_panel;
};

// The content of a multi-line text area: its lines, the cursor and the selection anchor.
struct AreaContent {
    std::string text;
    std::size_t cursor = 0;
    std::optional<std::size_t> anchor;
    bool operator==(const AreaContent&) const = default;
};

enum class ComposerMode : std::uint8_t { New = 0, Edit = 1, Closed = 2 };

// The comment composer: open on a block (the target a new comment goes to), or editing one of
// the comments of `edit_block`. Closed while `block` is absent; editing while `editing` (the
// edited comment's ordinal) is present.
struct CommentComposer {
    std::optional<std::uint64_t> block;
    std::optional<std::uint64_t> editing;
    bool show_resolved = false;
    std::uint64_t edit_block = 0;
    std::optional<std::string> quote; // present whenever a new comment is being written
    bool operator==(const CommentComposer&) const = default;

    ComposerMode mode() const {
        return !block ? ComposerMode::Closed : editing ? ComposerMode::Edit : ComposerMode::New;
    }
};

// A block index a side editor holds, with the block as it stood when last checked, so the index
// can follow its paragraph when blocks are added or removed before it.
struct WatchedBlock {
    std::uint64_t index = 0;
    core::Block block;
    bool operator==(const WatchedBlock&) const = default;
};

// When the side editors' block indices were last checked against the script.
struct BlockWatch {
    std::uint64_t revision = 0;
    std::uint64_t block_count = 0;
    std::optional<WatchedBlock> scene_note;
    std::optional<WatchedBlock> comment_target;
    std::optional<WatchedBlock> comment_edit;
    std::optional<WatchedBlock> alternates;
    bool operator==(const BlockWatch&) const = default;
};

enum class PendingArea : std::uint8_t { SceneNote = 0, TitleContact = 1, Profile = 2, Comment = 3 };

// The side editors, each with its own text-area content.
struct SideEditors {
    std::optional<std::uint64_t> scene_note_target;
    std::optional<std::string> profile_target;
    CommentComposer comment_composer;
    AreaContent scene_note_area;
    AreaContent profile_area;
    AreaContent comment_area;
    AreaContent contact_area;
    std::optional<std::string> pending_text; // typed into `pending_text_area` on the next frames
    PendingArea pending_text_area = PendingArea::SceneNote;
    BlockWatch watch;
};

// The find bar.
struct FindState {
    bool open = false;
    bool replace_open = false;
    std::string query;
    std::string replacement;
    editor::FindOptions options;
    bool every_episode = false;
    std::vector<editor::FindMatch> matches;
    std::optional<std::size_t> current;
    bool focused = false; // the query field holds the keyboard
    // The other stored episodes of a serial with at least one match: (position, count).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> episode_counts;
    // Every other stored episode decoded once, by position, so typing does not decode images.
    std::optional<std::vector<std::pair<std::uint64_t, core::Script>>> episode_cache;
    // The query and options `episode_counts` was counted for.
    std::optional<std::pair<std::string, editor::FindOptions>> cache_key;
};

struct CompletionState {
    std::optional<editor::CompletionList> completions;
    std::uint64_t completion_highlight = 0;
};

// The preference values other than the page view's zoom and the main area's rail and
// typewriter, with where the file is and what it last held.
struct PreferenceState {
    UiLanguage ui_language = UiLanguage::English;
    Appearance appearance = Appearance::System;
    bool night_page = false;
    bool system_light = false; // the operating system's mode is light
    std::uint32_t daily_goal = 0;
    bool urdu_keys = false;
    UrduLayout urdu_layout = UrduLayout::Crulp;
    bool check_updates = true;
    std::uint64_t last_update_check = 0;
    std::string skipped_update;
    std::vector<std::filesystem::path> recent_files;
    std::optional<std::filesystem::path> prefs_path; // none: nothing is read or written
    std::optional<Preferences> saved_prefs;
};

struct UpdaterState {
    updates::UpdateStatus update_status;
    std::optional<updates::PreparedInstaller> prepared_installer;
    // Numbers the downloads of this run, so that only the latest one's answer counts.
    std::uint64_t downloads_started = 0;
    // Where the updater fetches from and what it starts; tests put in their own.
    updates::UpdaterEnvironment environment = updates::system_updater_environment();
};

struct InputState {
    bool window_focused = true;
    ui::Modifiers modifiers;
    bool caret_shown = true;
    ui::Instant last_activity{}; // last key, page click or focus change
};

// The running writing sprint.
struct Sprint {
    ui::Instant ends_at{};
    std::int64_t start_words = 0;
    std::uint32_t seconds = 0;
    bool operator==(const Sprint&) const = default;
};

// The screenshot tour: its folder, the picture waiting to be written and the step counter.
struct QaState {
    std::filesystem::path folder;
    std::optional<std::string> pending_shot;
    std::uint64_t step = 0;
    // For the closing line: when the tour began, the last tick and the longest wait between
    // two ticks (a slow frame or step shows as a late tick).
    std::optional<ui::Instant> started;
    std::optional<ui::Instant> last_tick;
    ui::Duration longest_gap{};
    bool operator==(const QaState&) const = default;
};

struct App {
    explicit App(layout::Typesetter typesetter);
    // Moving and destroying the state touch every sub-record and what they hold; they are
    // defined once, in state.cpp, instead of in every file that makes or passes an App.
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    App(App&&) noexcept;
    App& operator=(App&&) noexcept;
    ~App();

    // Builds the state and its first task; the toolkit calls it once before the first view.
    static std::pair<App, Task> boot();
    // Handles one message and returns its follow-up.
    Task update(Message message);

    // The open script with its undo history, selection and change counts.
    editor::Editor editor;
    // Shapes and lays out every block for the whole run.
    layout::Typesetter typesetter;

    DocumentState document;
    pages::PageViewState pages;
    MainArea main;
    Overlays overlays;
    SideEditors side;
    FindState find;
    CompletionState completion;
    PreferenceState prefs;
    UpdaterState updater;
    InputState input;
    std::optional<Sprint> sprint;
    std::optional<Notice> notice;
    std::optional<QaState> qa;
    // Exports of every episode still being made; they outlive the document they came from.
    serial::EpisodeExports episode_exports;
    // The scene headings and page locks of the open script, kept with its edits; read it
    // through `script_index`, which brings it up to date first.
    mutable ScriptIndex index;
    // Whether the last update was a timer's tick or a background write that changed nothing the
    // view shows (see `tick_kept_view`), or a board's scroll within the rows it built: the window
    // then keeps its tree (and, after a tick, its frame).
    bool view_kept = false;
};

inline const ScriptIndex& script_index(const App& app) {
    app.index.follow(app.editor);
    return app.index;
}

// The fourteen preference values as they stand on the App.
Preferences preferences_snapshot(const App& app);
// Puts loaded preference values into the App's fields.
void apply_preferences(App& app, const Preferences& prefs);

} // namespace darv::app

// The toolkit's adapter of the program over this state and message, made once in state.cpp:
// each test that drives the program through a harness would otherwise generate its boot, update
// and subscription glue (with the task and subscription conversions) again.
namespace darv::ui {
extern template class ProgramAdapter<app::App, app::Message>;
} // namespace darv::ui
