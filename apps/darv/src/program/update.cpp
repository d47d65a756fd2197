#include "program/update.h"

#include "app/state.h"
#include "panels/notes_watch.h"
#include "panels/rail_handlers.h"

#include <cstdint>
#include <optional>
#include <variant>

namespace darv::app {

namespace {

bool is_input_activity(const Message& message) {
    return message.is<Message::EditorKey>() || message.is<Message::PageClick>() ||
           message.is<Message::PageDrag>() || message.is<Message::PageDoubleClick>() ||
           message.is<Message::PageTripleClick>();
}

// Counts the updates that handed new preference values over for writing; the main thread's
// alone, as updates run only there.
std::uint64_t prefs_writes_queued = 0;

// The answers of the native dialogs: each one closes a dialog.
bool is_dialog_answer(const Message& message) {
    return message.is<Message::OpenPath>() || message.is<Message::SaveAsPathChosen>() ||
           message.is<Message::ExportPathChosen>() || message.is<Message::PdfPathChosen>() ||
           message.is<Message::SerialExportFolderChosen>() ||
           message.is<Message::UnsavedPromptAnswer>() || message.is<Message::OverwriteAnswered>() ||
           message.is<Message::BreakdownCsvPathChosen>() ||
           message.is<Message::ExportOverwriteAnswered>();
}

// What may change the script or the side editors: while a dialog is open these are dropped, so
// that keys meant for the dialog (Ctrl+A, typing a name) never edit the document behind it and
// the answer is applied to the document the writer saw when it opened.
bool is_edit(const Message& message) {
    if (message.is<Message::EditorKey>() || message.is<Message::PageClick>() ||
        message.is<Message::PageDrag>() || message.is<Message::PageDoubleClick>() ||
        message.is<Message::PageTripleClick>() || message.is<Message::TypePendingText>())
        return true;
    if (message.is<Message::BreakdownCsvPathChosen>())
        return false;
    return std::holds_alternative<editing::EditingMessage>(message.family) ||
           std::holds_alternative<panels::PanelsMessage>(message.family) ||
           std::holds_alternative<find::FindMessage>(message.family);
}

// Native dialogs are the program's only blocking jobs.
std::uint32_t dialogs_started(const Task& task) {
    std::uint32_t count = 0;
    for (const auto* leaf : task.leaves())
        if (const auto* perform = std::get_if<Task::Perform>(leaf))
            count += perform->kind == ui::JobKind::Blocking ? 1 : 0;
    return count;
}

// What a timer's tick or a finished background write may change that the window shows: the
// caret's blink, the notice, the saved mark and the document's name, and the writing log where
// a view reads it (the daily goal in the rail's footer, the report, a serial's episodes).
struct TickVisible {
    bool caret_shown = true;
    std::optional<Notice> notice;
    std::uint64_t saved_revision = 0;
    bool unsaved = false;
    std::optional<std::filesystem::path> document_path;
    std::optional<std::vector<core::WritingDay>> log;
    bool operator==(const TickVisible&) const = default;
};

TickVisible tick_visible(const App& app) {
    TickVisible v;
    v.caret_shown = app.input.caret_shown;
    v.notice = app.notice;
    v.saved_revision = app.editor.saved_revision();
    v.unsaved = app.editor.has_unsaved_changes();
    v.document_path = app.document.document_path;
    if (app.prefs.daily_goal > 0 || app.main.report_open || app.document.serial)
        v.log = app.editor.script().writing;
    return v;
}

// The ticks and background answers whose handlers change nothing else the view reads, so that
// comparing `TickVisible` before and after tells whether the window must build its view again.
// An autosave that found the document's own file changed elsewhere asks about it: not such.
bool is_quiet_tick(const Message& message) {
    if (message.is<Message::CaretBlink>() || message.is<Message::AutosaveTick>() ||
        message.is<Message::NoticeTick>() || message.is<Message::PreferencesWritten>())
        return true;
    if (const auto* finished = message.get_if<Message::AutosaveFinished>())
        return finished->outside_change == documents::OutsideChange::None;
    return false;
}

} // namespace

Task dispatch_message(App& app, Message message) {
    return std::visit([&app](auto&& family) { return handle(app, std::move(family)); },
                      std::move(message.family));
}

bool paths_equal(const std::vector<std::filesystem::path>& a,
                 const std::vector<std::filesystem::path>& b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= a.size() || i >= b.size())
            return false;
        // Component-wise: "a//b" and "a/./b" name the same file as "a/b".
        if (a[i].lexically_normal() != b[i].lexically_normal())
            return false;
    }
    return true;
}

bool preferences_differ(const Preferences& now, const std::optional<Preferences>& saved) {
    if (!saved)
        return true;
    const Preferences& s = *saved;
    // `!=` is true when either side is not a number, so such a zoom is always written.
    if (now.zoom != s.zoom || !(now.zoom == s.zoom))
        return true;
    if (now.ui != s.ui || now.rail != s.rail || now.rail_tab != s.rail_tab ||
        now.appearance != s.appearance || now.typewriter != s.typewriter ||
        now.daily_goal != s.daily_goal || now.night_page != s.night_page ||
        now.urdu_keys != s.urdu_keys || now.urdu_layout != s.urdu_layout ||
        now.check_updates != s.check_updates || now.last_update_check != s.last_update_check ||
        now.skipped_update != s.skipped_update)
        return true;
    if (now.recent.size() != s.recent.size())
        return true;
    return !paths_equal(now.recent, s.recent, now.recent.size());
}

Preferences preferences_snapshot(const App& app) {
    Preferences p;
    p.ui = app.prefs.ui_language;
    p.zoom = app.pages.zoom;
    p.rail = app.main.rail_visible;
    p.rail_tab = app.main.rail_tab;
    p.appearance = app.prefs.appearance;
    p.typewriter = app.main.typewriter;
    p.daily_goal = app.prefs.daily_goal;
    p.night_page = app.prefs.night_page;
    p.urdu_keys = app.prefs.urdu_keys;
    p.urdu_layout = app.prefs.urdu_layout;
    p.check_updates = app.prefs.check_updates;
    p.last_update_check = app.prefs.last_update_check;
    p.skipped_update = app.prefs.skipped_update;
    p.recent = app.prefs.recent_files;
    return p;
}

void apply_preferences(App& app, const Preferences& p) {
    app.prefs.ui_language = p.ui;
    app.main.rail_visible = p.rail;
    app.pages.zoom = p.zoom;
    app.main.rail_tab = p.rail_tab;
    app.prefs.appearance = p.appearance;
    app.main.typewriter = p.typewriter;
    app.prefs.daily_goal = p.daily_goal;
    app.prefs.night_page = p.night_page;
    app.prefs.urdu_keys = p.urdu_keys;
    app.prefs.urdu_layout = p.urdu_layout;
    app.prefs.check_updates = p.check_updates;
    app.prefs.last_update_check = p.last_update_check;
    app.prefs.skipped_update = p.skipped_update;
    app.prefs.recent_files = p.recent;
}

Task App::update(Message message) {
    // Handlers pass some messages on through update (a key's shortcut, a palette command); the
    // dialogs are counted once, by the outermost call, whose task holds the inner ones' jobs.
    static thread_local std::uint32_t depth = 0;
    const bool outermost = depth == 0;
    std::optional<TickVisible> visible_before;
    // A handler may say that it left the view as it was (a board's scroll within the rows it
    // built): only for the message the window sent, not one a handler passed on.
    const bool may_keep_view = outermost && message.is<Message::BoardScrolled>();
    if (outermost) {
        view_kept = false;
        if (is_quiet_tick(message))
            visible_before = tick_visible(*this);
        if (is_dialog_answer(message)) {
            if (document.open_dialogs > 0)
                document.open_dialogs -= 1;
        } else if (document.open_dialogs > 0 && is_edit(message)) {
            return Task::none();
        } else if (document.opening && is_edit(message)) {
            // The document being replaced takes no edits; Escape gives up the open instead.
            if (const auto* key = std::get_if<input::EditorKey>(
                    std::get_if<input::InputMessage>(&message.family)))
                if (key->key == ui::Key::named(ui::NamedKey::Escape))
                    return dispatch_message(*this, Message(Message::CancelOpen{}));
            return Task::none();
        }
    }
    // Before the handler, so a key that closes an overlay also restarts the blink.
    if (is_input_activity(message)) {
        input.caret_shown = true;
        input.last_activity = ui::Clock::now();
    }
    // The side editors' block indices follow their paragraphs through every edit, also those
    // made between messages.
    panels::follow_script_edits(*this);
    ++depth;
    Task task = [&] {
        struct Leave {
            ~Leave() { --depth; }
        } leave;
        return dispatch_message(*this, std::move(message));
    }();
    if (outermost)
        document.open_dialogs += dialogs_started(task);
    panels::follow_script_edits(*this);
    if (outermost) {
        Task followed = panels::follow_current_scene(*this);
        if (!may_keep_view || !followed.is_none())
            view_kept = false;
        task = Task::batch({std::move(task), std::move(followed)});
    }
    if (prefs.prefs_path) {
        Preferences snapshot = preferences_snapshot(*this);
        if (preferences_differ(snapshot, prefs.saved_prefs)) {
            queue_prefs_write(*prefs.prefs_path, snapshot);
            ++prefs_writes_queued;
            // Kept even when the write fails: the same values are not retried until one changes.
            prefs.saved_prefs = std::move(snapshot);
        }
    }
    if (visible_before)
        view_kept = tick_visible(*this) == *visible_before;
    return task;
}

Task program_update(App& app, Message message) {
    const std::uint64_t queued_before = prefs_writes_queued;
    Task task = app.update(std::move(message));
    if (prefs_writes_queued == queued_before)
        return task;
    // The job takes whatever values are newest when it runs, so a later change's job that runs
    // first writes them, and this one then finds nothing left.
    return Task::batch({std::move(task),
                        Task::perform([] { return write_queued_prefs(); }, [](bool ok) {
                            return Message(Message::PreferencesWritten{ok});
                        })});
}

} // namespace darv::app
