/*
 * Carries out the actions on versions kept in the open document's own .darv file. Most of them ask
 * `current_darv_path` for that file first, work on it through the store, re-read the panel's rows
 * and tell the writer by a notice. The rows are read again from the file rather than edited in
 * place, so the panel follows what was really written. The panel, the comparison, the notice and
 * the last deleted version are state shared through `App`. Restoring depends most on order: read
 * the version, keep the present text, and only then replace the document.
 */
#include "versions/version_actions.h"

#include "documents/file_failure.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "documents/dialog_tasks.h"
#include "documents/document_actions.h"
#include "documents/file_kind.h"
#include "documents/writing_progress.h"
#include "kit/count_labels.h"
#include "pages/app_pages.h"
#include "overlays/messages.h"

#include <darv/core/date.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>
#include <darv/store/snapshots.h>

#include <algorithm>
#include <limits>

namespace darv::app::versions {

namespace {

bool urdu(const App& app) {
    return app.prefs.ui_language == UiLanguage::Urdu;
}

// 0 when the document is not a serial. Listing and saving pass the same value, so a version is
// listed under the episode it was saved with.
std::int64_t open_episode(const App& app) {
    return app.document.serial ? app.document.serial->episode_id : 0;
}

// The day number in local time, rounded down. `%` can be negative in C++, so the remainder is
// first brought into 0 to 86,399. A local time of -1 has remainder 86,399, and (-1 - 86,399) /
// 86,400 is -1, where a plain division would give 0.
std::int64_t today(const documents::LocalClock& clock) {
    const std::int64_t local = clock.now + clock.offset;
    return (local - (((local % 86400) + 86400) % 86400)) / 86400;
}

// A version is kept in the document's own file: failing to write or read it is a failure of
// that file, told with its name and cause like any save or open.
void save_failed(App& app, const std::filesystem::path& path, const std::string& error) {
    show_notice(app, documents::file_failure_notice(documents::FileAction::Save, path, error),
                NoticeKind::Warning);
}

void read_failed(App& app, const std::filesystem::path& path, const std::string& error) {
    show_notice(app, documents::file_failure_notice(documents::FileAction::Open, path, error),
                NoticeKind::Warning);
}

// The panel row's label, else the compare view's when it compares that version, else empty.
std::string version_label(const App& app, VersionId id) {
    if (const auto& panel = app.overlays.versions_panel)
        for (const auto& row : panel->versions)
            if (row.id == std::int64_t(id))
                return row.label;
    if (const auto& compare = app.document.compare_view; compare && compare->version_id == id)
        return compare->version_label;
    return {};
}

bool is_read_only(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A file whose status cannot be read is not shown as read-only.
    if (error)
        return false;
    using std::filesystem::perms;
    // Looks at the permission bits alone, whoever the user is: 0444 counts as read-only, 0464 does
    // not, because the group may write.
    return (status.permissions() &
            (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

std::string_view keep_versions_text(bool urdu) {
    return urdu ? "نسخے .darv فائل میں رکھے جاتے ہیں۔ .darv میں محفوظ کریں؛ موجودہ فائل ویسی ہی "
                  "رہے گی۔"
                : "Versions are kept inside a .darv file. Save as .darv to start keeping them; "
                  "your current file stays as it is.";
}

} // namespace

std::optional<std::filesystem::path> current_darv_path(const App& app) {
    const auto& path = app.document.document_path;
    std::error_code error;
    // The file must exist as well as have the right kind, so a path whose file was removed gives
    // none. The error-code overload makes a failed lookup false instead of throwing.
    if (!path || documents::file_kind_from_extension(*path) != documents::FileKind::Darv ||
        !std::filesystem::is_regular_file(*path, error))
        return std::nullopt;
    return path;
}

void refresh_versions_list(App& app) {
    overlays::close_overlays(app);
    const auto path = current_darv_path(app);
    if (!path) {
        // An empty panel rather than none, so it still opens for a document that has no .darv file
        // yet.
        app.overlays.versions_panel = VersionsPanel{};
        return;
    }
    auto list = store::list_snapshots(*path, open_episode(app));
    if (!list) {
        // No new panel is set on this path, which is why `start_version_rename` tests for one
        // again after calling this.
        read_failed(app, *path, list.error().message());
        return;
    }
    VersionsPanel panel;
    panel.versions = std::move(*list);
    panel.read_only = is_read_only(*path);
    app.overlays.versions_panel = std::move(panel);
}

void reload_versions_list(App& app, const std::filesystem::path& path) {
    if (!app.overlays.versions_panel)
        return;
    // Swaps only the rows: a rename in progress and the read-only flag stay, and a failed read
    // keeps the old rows.
    if (auto list = store::list_snapshots(path, open_episode(app)))
        app.overlays.versions_panel->versions = std::move(*list);
}

// A toggle: closing drops the panel whole, so each opening reads the list afresh.
Task show_versions(App& app) {
    if (app.overlays.versions_panel)
        app.overlays.versions_panel.reset();
    else
        refresh_versions_list(app);
    return Task::none();
}

Task save_named_version(App& app) {
    const auto path = current_darv_path(app);
    if (!path) {
        show_notice_with_action(app, [&](bool u) { return std::string(std::string(keep_versions_text(u))); },
                                NoticeAction{NoticeAction::SaveAsDocument{}}, true);
        return Task::none();
    }
    const std::int64_t episode = open_episode(app);
    std::uint64_t n = 1;
    // Only named versions of this episode count towards the draft number: three named rows and two
    // kept by restores give 4. A list that cannot be read leaves it at 1.
    if (auto list = store::list_snapshots(*path, episode))
        n += std::uint64_t(std::count_if(list->begin(), list->end(), [](const auto& row) {
            return row.kind == store::SnapshotKind::Named;
        }));
    const std::int64_t day = today(documents::LocalClock::system());
    const std::string label =
        draft_label(urdu(app), n, date_label(urdu(app), core::civil_date(day), day));
    auto added = store::add_named_snapshot(*path, app.editor.script(), label, episode);
    if (!added) {
        save_failed(app, *path, added.error().message());
        return Task::none();
    }
    reload_versions_list(app, *path);
    // The new row's id travels in the action, so the button renames exactly this version even
    // after others are added.
    show_notice_with_action(
        app,
        [&](bool u) { return u ? "نسخہ “" + label + "” محفوظ ہو گیا" : "Saved version “" + label + "”"; },
        NoticeAction{NoticeAction::RenameVersion{VersionId(*added)}},
                            false);
    return Task::none();
}

Task start_version_rename(App& app, VersionId id) {
    // The request can come while the panel is shut, and the name is edited in the panel, so it is
    // opened first.
    if (!app.overlays.versions_panel)
        refresh_versions_list(app);
    app.notice.reset();
    auto& panel = app.overlays.versions_panel;
    if (!panel)
        return Task::none();
    // The id is looked up among the rows, so a version that is no longer listed starts no rename.
    for (const auto& row : panel->versions)
        if (row.id == std::int64_t(id)) {
            panel->renaming = id;
            panel->rename_text = row.label;
            return Task::batch({Task::focus("version-name"), Task::select_all("version-name")});
        }
    return Task::none();
}

Task version_name_changed(App& app, std::string text) {
    auto& panel = app.overlays.versions_panel;
    // Text that arrives when no rename is in progress is dropped, so it cannot leave a draft
    // behind.
    if (panel && panel->renaming)
        panel->rename_text = std::move(text);
    return Task::none();
}

Task rename_snapshot_command(App& app) {
    auto& panel = app.overlays.versions_panel;
    if (!panel || !panel->renaming)
        return Task::none();
    // Id and name are copied out before the panel's fields are cleared. From here the rename is
    // over on every path, also with an empty name or a failed write.
    const VersionId id = *panel->renaming;
    const std::string name(core::trim_white_space(panel->rename_text));
    panel->renaming.reset();
    panel->rename_text.clear();
    const auto path = current_darv_path(app);
    if (name.empty() || !path)
        return Task::none();
    if (auto named = store::name_snapshot(*path, std::int64_t(id), name); !named)
        save_failed(app, *path, named.error().message());
    reload_versions_list(app, *path);
    return Task::none();
}

Task delete_snapshot_command(App& app, VersionId id) {
    const auto path = current_darv_path(app);
    if (!path)
        return Task::none();
    Task follow;
    // Closed before the version is taken, so the comparison does not go on showing one that has
    // left the file. Each return below hands on `follow`, or the task from closing would be lost.
    if (app.document.compare_view && app.document.compare_view->version_id == id)
        follow = pages::close_compare_view(app);
    auto taken = store::take_snapshot(*path, std::int64_t(id));
    if (!taken) {
        save_failed(app, *path, taken.error().message());
        return follow;
    }
    // Copied before `taken` is moved away; the notice still needs it.
    const std::string label = taken->label;
    // The path is kept with the row, so an undo writes to the file the version came from. An
    // earlier deletion held here is replaced and can no longer be undone.
    app.document.deleted_version = DeletedVersion{*path, std::move(*taken)};
    reload_versions_list(app, *path);
    show_notice_with_action(app,
                            [&](bool u) { return std::string(u ? "“" + label + "” حذف ہو گیا" : "Deleted “" + label + "”"); },
                            NoticeAction{NoticeAction::UndoVersionDelete{}}, true);
    return follow;
}

Task undo_snapshot_delete(App& app) {
    app.notice.reset();
    auto deleted = std::move(app.document.deleted_version);
    // Emptied before the store is called, so a second undo finds nothing and cannot put the same
    // row back twice.
    app.document.deleted_version.reset();
    if (!deleted)
        return Task::none();
    if (auto restored = store::restore_snapshot_row(deleted->path, deleted->snapshot); !restored)
        save_failed(app, deleted->path, restored.error().message());
    reload_versions_list(app, deleted->path);
    return Task::none();
}

Task dismiss_prompt_and_save_as(App& app) {
    app.notice.reset();
    // Saving the version goes along as the action pending on the dialog, since a document needs a
    // .darv file before it can keep one.
    return documents::save_as_dialog_task(
        app, documents::PendingAction{documents::PendingAction::SaveVersion{}});
}

Task restore_snapshot_command(App& app, VersionId id) {
    const auto path = current_darv_path(app);
    if (!path)
        return Task::none();
    // Looked up now because the comparison, one of the label's two sources, is reset further down.
    const std::string label = version_label(app, id);
    // Read before anything is written: if this fails, file and editor are as they were.
    auto restored = store::snapshot_script(*path, std::int64_t(id));
    if (!restored) {
        read_failed(app, *path, restored.error().message());
        return Task::none();
    }
    const std::int64_t episode = open_episode(app);
    const bool ur = urdu(app);
    const std::string safety =
        ur ? "“" + label + "” بحال کرنے سے پہلے" : "Before restoring “" + label + "”";
    // The present text must be in the file before it is replaced, so a failure here ends the
    // restore with the script untouched. The `Restore` kind keeps this copy out of the draft
    // numbering in `save_named_version`.
    if (auto kept = store::add_snapshot(*path, app.editor.script(), safety, episode,
                                        store::SnapshotKind::Restore);
        !kept) {
        save_failed(app, *path, kept.error().message());
        return Task::none();
    }
    app.document.compare_view.reset();

    // The writing log is the open script's: the restored words count as today's change.
    core::Script script = std::move(*restored);
    const core::Script& open = app.editor.script();
    script.writing = open.writing;
    const std::string day = core::civil_date(today(documents::LocalClock::system()));
    // Only an entry for today, the last in the log, is adjusted; earlier days keep their figures.
    if (!script.writing.empty() && script.writing.back().day == day) {
        // Both ends of the entry move by the same delta, which keeps their distance. With 1,000
        // words open and 800 restored, delta is -200, and an entry from 900 to 1,000 becomes 700
        // to 800.
        const std::int64_t delta =
            std::int64_t(core::script_word_count(script)) - std::int64_t(app.editor.word_count());
        // The sums are signed 64-bit and clamped before the cast back to 32 bits: a start of 100
        // with a delta of -200 becomes 0 instead of wrapping to a huge count.
        constexpr std::int64_t most = std::numeric_limits<std::uint32_t>::max();
        auto& entry = script.writing.back();
        entry.start = std::uint32_t(std::clamp<std::int64_t>(entry.start + delta, 0, most));
        entry.finish = std::uint32_t(std::clamp<std::int64_t>(entry.finish + delta, 0, most));
    }
    std::optional<store::Serial> serial = app.document.serial;
    // In a serial the open script's profiles replace those stored with the version, so restoring
    // an episode does not bring older ones back.
    if (serial)
        script.profiles = open.profiles;

    // The version goes into the same document, which still came from the same first file.
    std::vector<formats::ReadLoss> origin_losses = std::move(app.document.origin_losses);
    Task installed = documents::install_document(app, std::move(script), *path, std::move(serial));
    app.document.origin_losses = std::move(origin_losses);
    // The largest possible number, which no ordinary revision reaches, so the restored text is not
    // taken for the saved one.
    app.editor.set_saved_revision(std::numeric_limits<std::uint64_t>::max());
    reload_versions_list(app, *path);
    show_notice(app,
                [&](bool u) { return std::string(u ? "“" + label + "” بحال ہو گیا۔ پچھلا متن ایک نسخے کے طور پر محفوظ ہے۔"
                   : "Restored “" + label + "”. Your previous text was saved as a version."); },
                NoticeKind::Success);
    return Task::batch({std::move(installed), pages::scroll_pages_task(0.0f)});
}

Task mark_snapshot_changes(App& app, VersionId id) {
    const auto path = current_darv_path(app);
    if (!path)
        return Task::none();
    // Fetched before the comparison and the overlays are closed, as the label is read from them.
    const std::string label = version_label(app, id);
    auto older = store::snapshot_script(*path, std::int64_t(id));
    if (!older) {
        read_failed(app, *path, older.error().message());
        return Task::none();
    }
    Task follow = pages::close_compare_view(app);
    const auto flags = app.editor.mark_changes_since(*older);
    // Laid out again after the marking, so the pages are built from the script with its new marks.
    pages::relayout_document(app);
    overlays::close_overlays(app);
    // One flag is set for each change counted; the notice appears even when the count is 0.
    const auto n = std::uint64_t(std::count(flags.begin(), flags.end(), true));
    show_notice(app, [&](bool u) { return std::string(nothing_changed_label(u, n, label)); }, NoticeKind::Success);
    return follow;
}

} // namespace darv::app::versions
