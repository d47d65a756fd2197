#include "documents/document_actions.h"

#include "app/document_title.h"
#include "serial/serial_state.h"

#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "documents/autosave.h"
#include "documents/dialog_tasks.h"
#include "documents/document_claim.h"
#include "documents/document_io.h"
#include "documents/exporting.h"
#include "documents/file_failure.h"
#include "documents/file_kind.h"
#include "documents/opening.h"
#include "documents/file_limits.h"
#include "documents/own_file.h"
#include "documents/recovery.h"
#include "documents/write_order.h"
#include "documents/writing_progress.h"
#include "kit/ui_message.h"
#include "kit/ui_text.h"
#include "overlays/templates.h"
#include "pages/app_pages.h"
#include "updates/update_flow.h"

#include <darv/core/lang.h>
#include <darv/formats/reading.h>
#include <darv/platform/files.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace darv::app::documents {

namespace {

// "This script is open in another Darv window, so it opened here as an untitled copy. …"
constexpr std::size_t ui_slot_opened_as_copy = 572;
// "That file is open in another Darv window. …"
constexpr std::size_t ui_slot_open_elsewhere = 573;
// "The script’s file was renamed or moved; Darv now saves to " before the new name.
constexpr std::size_t ui_slot_followed_rename = 974;

// A catalogue text for either interface language, so the notice follows a switch of language;
// `after` follows it in both.
NoticeTextFn catalogue_texts(std::size_t slot, std::string after = {}) {
    return [slot, after = std::move(after)](bool urdu) {
        return std::string(UiText::of(urdu ? UiLanguage::Urdu : UiLanguage::English).get(slot)) +
               after;
    };
}

// Two copies of the program never write one file: the lock that says which copy has a document
// open lives beside the recovery files, so a run without a recovery folder takes none.
bool claim_document(App& app, const std::optional<std::filesystem::path>& path) {
    if (!app.document.recovery_file)
        return true;
    return hold_document(app.document.recovery_file->parent_path(), path);
}

// What Darv knows of a ".darv" file it has just read: the content it holds, and a descriptor
// that follows it through a rename.
OwnDarvFile own_darv_as_read(const std::optional<std::filesystem::path>& path,
                             const core::Script& script,
                             const std::optional<store::Serial>& serial) {
    OwnDarvFile own;
    if (!path || file_kind_from_extension(*path) != FileKind::Darv)
        return own;
    own.content_hash = document_content_hash(script, serial);
    own.opened = OpenedFile::open(*path);
    return own;
}

void drop_document_state(App& app) {
    app.document.compare_view.reset();
    app.main.report_open = false;
    app.document.cut_episode.reset();
    app.document.episode_digests.clear();
    app.completion = CompletionState{};
    app.find.matches.clear();
    app.find.current.reset();
}

void lay_out_from_top(App& app) {
    app.pages.scroll_y = 0;
    pages::repaginate(app);
    pages::invalidate_page_rasters(app);
}

Task new_blank(App& app, core::ScriptSettings settings, std::optional<store::Serial> serial) {
    core::Script script;
    script.settings = settings;
    if (app.document.document_path)
        app.document.deleted_version.reset();
    drop_document_state(app);
    serial::open_serial(app, std::move(serial));
    app.editor = editor::Editor(std::move(script));
    app.document.document_generation += 1;
    app.document.document_path.reset();
    app.document.own_darv = {};
    app.document.origin_losses.clear();
    app.document.fountain_layout.reset();
    claim_document(app, std::nullopt);
    app.document.autosaved_revision.reset();
    lay_out_from_top(app);
    return pages::scroll_pages_task(0.0f);
}

} // namespace

bool is_held_elsewhere(const App& app, const std::filesystem::path& path) {
    return app.document.recovery_file &&
           is_open_elsewhere(app.document.recovery_file->parent_path(), path);
}

void remember_origin_losses(DocumentState& document) {
    for (formats::ReadLoss loss : document.read_losses)
        if (std::find(document.origin_losses.begin(), document.origin_losses.end(), loss) ==
            document.origin_losses.end())
            document.origin_losses.push_back(loss);
    std::sort(document.origin_losses.begin(), document.origin_losses.end());
}

std::vector<formats::ReadLoss> export_losses(const DocumentState& document) {
    std::vector<formats::ReadLoss> lost = document.origin_losses;
    lost.insert(lost.end(), document.read_losses.begin(), document.read_losses.end());
    std::sort(lost.begin(), lost.end());
    lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
    std::erase_if(lost, [](formats::ReadLoss loss) {
        return loss == formats::ReadLoss::Encoding || loss == formats::ReadLoss::UnreadableBytes;
    });
    return lost;
}

void show_held_elsewhere(App& app) {
    show_notice(app, catalogue_texts(ui_slot_open_elsewhere), NoticeKind::Warning);
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto tidy = [](const std::filesystem::path& p) {
        auto n = p.lexically_normal();
        if (!n.has_filename() && n.has_parent_path() && n != n.root_path())
            n = n.parent_path();
        return n;
    };
    return tidy(a) == tidy(b);
}

void recent_files_push(std::vector<std::filesystem::path>& recent,
                       const std::filesystem::path& path) {
    recent_files_retain(recent, path);
    recent.insert(recent.begin(), path);
    if (recent.size() > max_recent_files)
        recent.resize(max_recent_files);
}

void recent_files_retain(std::vector<std::filesystem::path>& recent,
                         const std::filesystem::path& path) {
    std::erase_if(recent, [&](const std::filesystem::path& p) { return same_path(p, path); });
}

core::Language language_from_blocks(const core::Script& script) {
    std::uint64_t ltr = 0;
    std::uint64_t rtl = 0;
    for (const auto& block : script.blocks) {
        switch (core::text_direction(block.text)) {
        case core::Direction::Ltr:
            ++ltr;
            break;
        case core::Direction::Rtl:
            ++rtl;
            break;
        case core::Direction::Neutral:
            break;
        }
    }
    const std::uint64_t total = ltr + rtl;
    if (total == 0 || ltr * 100 >= total * 85)
        return core::Language::English;
    if (rtl * 100 >= total * 85)
        return core::Language::Urdu;
    return core::Language::Bilingual;
}

core::ScriptSettings settings_for_opened(const core::Script& script,
                                         const std::optional<std::filesystem::path>& path,
                                         const core::ScriptSettings& open_settings,
                                         std::optional<core::Paper> stated_paper) {
    const FileKind kind = path ? file_kind_from_extension(*path) : FileKind::Unknown;
    if (path && kind == FileKind::Darv)
        return script.settings;
    core::ScriptSettings settings = open_settings;
    settings.language = language_from_blocks(script);
    if (path && kind == FileKind::InPage && settings.language == core::Language::Urdu) {
        settings.numerals = core::Numerals::Urdu;
        settings.paper = core::Paper::A4;
    }
    if (stated_paper)
        settings.paper = *stated_paper;
    return settings;
}

Task install_document(App& app, core::Script script, std::optional<std::filesystem::path> path,
                      std::optional<store::Serial> serial, SettingsFrom settings_from,
                      std::optional<core::Paper> stated_paper,
                      std::optional<LaidOutPages> laid_out) {
    // Whatever replaces the document now also takes the place of a file still being opened.
    if (app.document.opening) {
        app.document.opening->progress->cancel();
        app.document.opening.reset();
    }
    const auto& old_path = app.document.document_path;
    const bool same = (!path && !old_path) || (path && old_path && same_path(*path, *old_path));
    if (!same)
        app.document.deleted_version.reset();

    // An editor made off the main thread holds the script; it is taken as it is when the
    // settings chosen then are still the ones chosen now.
    std::optional<editor::Editor> made;
    if (laid_out && laid_out->editor) {
        made = std::move(laid_out->editor);
        laid_out->editor.reset();
    }
    const core::Script& read = made ? made->script() : script;
    OwnDarvFile own_darv;
    if (made && laid_out->content_hash && path && file_kind_from_extension(*path) == FileKind::Darv)
        own_darv = {laid_out->content_hash, OpenedFile::open(*path)};
    else
        own_darv = own_darv_as_read(path, read, serial);
    core::ScriptSettings settings = read.settings;
    if (settings_from == SettingsFrom::FileKind)
        settings = settings_for_opened(read, path, app.editor.script().settings, stated_paper);
    if (made && made->script().settings != settings) {
        script = made->script();
        made.reset();
    }
    if (!made)
        script.settings = settings;

    const core::Script& placed = made ? made->script() : script;
    const bool has_heading = std::any_of(placed.blocks.begin(), placed.blocks.end(), [](auto& b) {
        return b.kind == core::BlockKind::SceneHeading;
    });
    // Made first: the largest allocation here, and one that fails leaves the open document
    // whole.
    editor::Editor fresh = made ? std::move(*made) : editor::Editor(std::move(script));
    drop_document_state(app);
    serial::open_serial(app, std::move(serial));
    app.editor = std::move(fresh);
    app.document.document_generation += 1;
    if (has_heading) {
        const auto& blocks = app.editor.script().blocks;
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].kind == core::BlockKind::SceneHeading) {
                app.editor.set_caret(i, 0, editor::SelectMode::Move);
                break;
            }
    }
    // A file that another running copy has open comes in as an untitled copy: its autosave goes
    // into this run's recovery file, and Save asks for a name of its own.
    if (!claim_document(app, path)) {
        path.reset();
        own_darv = {};
        show_notice(app, catalogue_texts(ui_slot_opened_as_copy), NoticeKind::Warning);
    }
    app.document.own_darv = std::move(own_darv);
    app.document.read_losses.clear();
    app.document.origin_losses.clear();
    app.document.fountain_layout.reset();
    app.document.file_stamp = path ? platform::file_stamp(*path) : std::nullopt;
    app.document.document_path = std::move(path);
    app.document.autosaved_revision.reset();
    app.document.autosave_failure_shown = false;
    app.document.work_in_recovery = false;
    app.document.recovery_notice_shown = false;
    record_writing_progress(app);
    // As at start-up, the pages in view are drawn now and those below them one a frame after,
    // so the update that shows a long script never draws pages nobody sees yet.
    app.pages.ahead_limit = 0;
    if (laid_out && laid_out->settings == app.editor.script().settings) {
        // The layouts were made for exactly this script: the typesetter that holds them in its
        // cache replaces the App's, so nothing is shaped twice.
        const unsigned threads = app.typesetter.worker_threads();
        app.typesetter = std::move(laid_out->typesetter);
        app.typesetter.set_worker_threads(threads);
        app.pages.scroll_y = 0;
        pages::adopt_pagination(app, std::move(laid_out->pages));
    } else {
        lay_out_from_top(app);
    }
    return Task::none();
}

Task open_document_at_path(App& app, const std::filesystem::path& path) {
    return start_open(app, path);
}

bool serial_has_other_episodes(const App& app) {
    const auto& serial = app.document.serial;
    return serial && (!serial->before.empty() || !serial->after.empty());
}

std::optional<std::filesystem::path> current_save_path(const App& app) {
    const auto& path = app.document.document_path;
    if (!path)
        return std::nullopt;
    switch (file_kind_from_extension(*path)) {
    case FileKind::Darv:
        return path;
    case FileKind::Fountain:
    case FileKind::FinalDraft:
        if (!serial_has_other_episodes(app))
            return path;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

Task save_command(App& app) {
    follow_renamed_file(app);
    if (auto path = current_save_path(app))
        return save_checked(app, *path, std::nullopt);
    return save_as_dialog_task(app, std::nullopt);
}

bool changed_on_disk(const App& app) {
    const auto& doc = app.document;
    if (!doc.document_path || !doc.file_stamp)
        return false;
    // A ".darv" file is also written by this program's autosave, versions and exports, which
    // change its stamp but not the document it holds.
    if (file_kind_from_extension(*doc.document_path) == FileKind::Darv)
        return doc.own_darv.changed_elsewhere ||
               own_file_check(app).state == OwnFileState::ChangedElsewhere;
    // A file that is gone changed nothing that a save could delete; the save makes it again.
    const auto now = platform::file_stamp(*doc.document_path);
    return now && *now != *doc.file_stamp;
}

OwnFileCheck own_file_check(const App& app) {
    const auto& doc = app.document;
    if (!doc.document_path)
        return {};
    return check_own_file(*doc.document_path, {doc.file_stamp, doc.own_darv.content_hash});
}

bool follow_renamed_file(App& app) {
    auto& doc = app.document;
    if (!doc.document_path || file_kind_from_extension(*doc.document_path) != FileKind::Darv ||
        !doc.file_stamp || !doc.own_darv.opened || platform::file_stamp(*doc.document_path))
        return false;
    const auto moved_to = doc.own_darv.opened->current_path();
    // Only a ".darv" name is followed: one renamed to another kind would next be written in
    // that kind's format, and the versions would go.
    if (!moved_to || same_path(*moved_to, *doc.document_path) ||
        file_kind_from_extension(*moved_to) != FileKind::Darv || !platform::file_stamp(*moved_to))
        return false;
    if (is_held_elsewhere(app, *moved_to))
        return false;
    const std::filesystem::path old_path = *doc.document_path;
    doc.document_path = *moved_to;
    claim_document(app, doc.document_path);
    recent_files_retain(app.prefs.recent_files, *moved_to);
    std::replace_if(app.prefs.recent_files.begin(), app.prefs.recent_files.end(),
                    [&](const std::filesystem::path& p) { return same_path(p, old_path); },
                    *moved_to);
    // The descriptor holds the same file, so the stamp differs only when someone wrote it too.
    const std::string name = file_name_text(*moved_to);
    show_notice(app, catalogue_texts(ui_slot_followed_rename, name), NoticeKind::Success);
    return true;
}

namespace {

// The save would write nothing new: the document is as it was read from, or last written to,
// this very file, and the file is still that.
bool file_already_holds_document(const App& app, const std::filesystem::path& path) {
    const auto& doc = app.document;
    if (app.editor.has_unsaved_changes() || !doc.document_path ||
        !same_path(path, *doc.document_path) || !doc.file_stamp || doc.own_darv.changed_elsewhere)
        return false;
    return platform::file_stamp(path) == doc.file_stamp;
}

// A save with nothing to write still says the file is saved, and still lets a waiting action go
// on; the file keeps every byte, including what Darv could not read from it.
void saved_without_writing(App& app, const std::filesystem::path& path) {
    const std::string name = file_name_text(path);
    recent_files_push(app.prefs.recent_files, path);
    remove_own_recovery_files(app);
    show_notice(app, [&](bool u) { return std::string(u ? name + " محفوظ ہو گیا" : "Saved " + name); }, NoticeKind::Success);
}

// The text the document's own Fountain or Final Draft file holds, when it is still the file the
// script was read from or last written to and its bytes are UTF-8: a save then keeps the bytes
// of every block (and of a Final Draft file's other parts) that was not edited.
std::optional<std::string> file_as_read(const App& app, const std::filesystem::path& path) {
    const auto& doc = app.document;
    const FileKind kind = file_kind_from_extension(path);
    if ((kind != FileKind::Fountain && kind != FileKind::FinalDraft) || !doc.document_path ||
        !same_path(path, *doc.document_path) || !doc.file_stamp ||
        platform::file_stamp(path) != doc.file_stamp)
        return std::nullopt;
    auto bytes = platform::read_file_up_to(
        path, kind == FileKind::FinalDraft ? final_draft_file_limit : fountain_file_limit);
    if (!bytes || !*bytes)
        return std::nullopt;
    formats::DecodedText text = formats::decode_text_file(std::move(**bytes));
    if (text.source != formats::TextSource::Utf8)
        return std::nullopt;
    return std::move(text.text);
}

} // namespace

std::optional<OverwriteConcern> overwrite_concern(const App& app,
                                                  const std::filesystem::path& path) {
    const auto& doc = app.document;
    if (!doc.document_path || !same_path(path, *doc.document_path))
        return std::nullopt;
    if (!doc.read_losses.empty() && file_kind_from_extension(path) != FileKind::Darv)
        return OverwriteConcern::Losses;
    if (file_kind_from_extension(path) == FileKind::Darv) {
        if (doc.own_darv.changed_elsewhere)
            return platform::file_stamp(path) ? OverwriteConcern::ChangedOnDisk
                                              : OverwriteConcern::Moved;
        switch (own_file_check(app).state) {
        case OwnFileState::AsLeft:
            return std::nullopt;
        case OwnFileState::ChangedElsewhere:
            return OverwriteConcern::ChangedOnDisk;
        case OwnFileState::Missing:
            return OverwriteConcern::Moved;
        }
    }
    if (changed_on_disk(app))
        return OverwriteConcern::ChangedOnDisk;
    return std::nullopt;
}

namespace {

Task save_then(App& app, const std::filesystem::path& path,
               const std::optional<PendingAction>& pending) {
    if (!save_to_path(app, path) || !pending)
        return Task::none();
    return run_pending_action(app, *pending);
}

} // namespace

Task save_checked(App& app, const std::filesystem::path& path,
                  std::optional<PendingAction> pending) {
    if (file_already_holds_document(app, path)) {
        saved_without_writing(app, path);
        return pending ? run_pending_action(app, *pending) : Task::none();
    }
    if (const auto concern = overwrite_concern(app, path))
        return overwrite_dialog(overwrite_request(app, path, *concern), path, std::move(pending));
    return save_then(app, path, pending);
}

Task overwrite_answered(App& app, const OverwriteAnswered& m) {
    // Without a way to ask, the file is kept and the work goes under a new name.
    const OverwriteAnswer answer = m.dialog_error ? OverwriteAnswer::SaveAs : m.answer;
    switch (answer) {
    case OverwriteAnswer::Overwrite:
        return save_then(app, m.path, m.pending);
    case OverwriteAnswer::SaveAs:
        return save_as_dialog_task(app, m.pending);
    case OverwriteAnswer::Cancel:
        break;
    }
    return Task::none();
}

std::size_t dialog_failure_cause(std::string_view error) {
    const bool names_zenity = error.find("zenity") != std::string_view::npos;
    const bool not_there = error.find("couldn't start") != std::string_view::npos ||
                           error.find("not found") != std::string_view::npos;
    return names_zenity && not_there ? 555 : 556;
}

void show_dialog_failure(App& app, const std::string& error) {
    // The cause in the interface's words; the library's own text goes to the log.
    spdlog::warn("no dialog could be shown: {}", error);
    const std::size_t cause = dialog_failure_cause(error);
    show_notice(
        app,
        [cause](bool urdu) {
            const UiText& t = ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English);
            return ui_message(t, 548, {t.get(cause)});
        },
        NoticeKind::Warning);
}

std::filesystem::path with_default_extension(const App& app, std::filesystem::path path) {
    // A name ending in "." has an empty extension of its own and keeps it.
    const std::string name = file_name_text(path);
    if (!path.has_extension() && (name.empty() || name.back() != '.'))
        path += serial_has_other_episodes(app) ? ".darv" : ".fountain";
    return path;
}

bool save_to_path(App& app, const std::filesystem::path& path) {
    const std::string name = file_name_text(path);
    if (serial_has_other_episodes(app) && file_kind_from_extension(path) != FileKind::Darv) {
        show_notice(app,
                    [&](bool u) { return std::string(u ? "ڈرامے کی اقساط صرف دارف فائل میں محفوظ ہوتی ہیں۔ \u200E.darv کے "
                                "طور پر محفوظ کریں؛ فائنل ڈرافٹ یا فاؤنٹین کاپی برآمد سے بنتی ہے۔"
                              : "A serial's episodes are kept only in a Darv file. Save as .darv; "
                                "Export makes Final Draft or Fountain copies."); },
                    NoticeKind::Warning);
        return false;
    }
    if (is_held_elsewhere(app, path)) {
        show_held_elsewhere(app);
        return false;
    }
    record_writing_progress(app);
    std::optional<DailyVersionRequest> daily;
    if (file_kind_from_extension(path) == FileKind::Darv)
        daily = daily_version_request(app, path);
    // Waits for a background write of the same file in flight; that write, older than this
    // save, then never lands over it. The daily version reads the file before it is replaced.
    Result<SavedFile, std::string> written = unexpected(std::string());
    std::optional<platform::FileStamp> stamp;
    const std::optional<std::string> as_read = file_as_read(app, path);
    SaveContext context;
    if (as_read) {
        context.file_as_read = *as_read;
        if (app.document.fountain_layout)
            context.fountain_layout = &*app.document.fountain_layout;
    }
    context.origin_losses = export_losses(app.document);
    write_in_order(path, take_write_ticket(), [&] {
        keep_daily_version(daily);
        written = save_as_kind(path, app.editor.script(), app.document.serial, context);
        if (written)
            stamp = platform::file_stamp(path);
    });
    if (!written) {
        show_notice(app, file_failure_notice(FileAction::Save, path, written.error()),
                    NoticeKind::Warning);
        return false;
    }
    app.editor.set_saved_revision(app.editor.revision());
    if (!app.document.document_path || !same_path(*app.document.document_path, path))
        app.document.deleted_version.reset();
    app.document.document_path = path;
    // The file now holds what Darv wrote: nothing left in it for a later save to lose. What was
    // lost is still remembered for the exports.
    remember_origin_losses(app.document);
    app.document.read_losses.clear();
    app.document.fountain_layout = std::move(written->fountain_layout);
    app.document.file_stamp = stamp;
    app.document.own_darv = {};
    if (file_kind_from_extension(path) == FileKind::Darv) {
        app.document.own_darv.content_hash =
            document_content_hash(app.editor.script(), app.document.serial);
        app.document.own_darv.opened = OpenedFile::open(path);
    }
    claim_document(app, path);
    recent_files_push(app.prefs.recent_files, path);
    remove_own_recovery_files(app);
    show_notice(app, [&](bool u) { return std::string(u ? name + " محفوظ ہو گیا" : "Saved " + name); }, NoticeKind::Success);
    return true;
}

Task unsaved_changes_prompt(App& app, PendingAction action) {
    if (!app.editor.has_unsaved_changes())
        return run_pending_action(app, action);
    return unsaved_prompt_dialog(unsaved_prompt_request(app), std::move(action));
}

Task unsaved_prompt_answer(App& app, const PendingAction& action, PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::DontSave:
        return run_pending_action(app, action);
    case PromptAnswer::Cancel:
        return Task::none();
    case PromptAnswer::Save:
        break;
    }
    follow_renamed_file(app);
    auto path = current_save_path(app);
    if (!path)
        return save_as_dialog_task(app, action);
    return save_checked(app, *path, action);
}

Task run_pending_action(App& app, const PendingAction& action) {
    return std::visit(
        [&app](const auto& a) -> Task {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, PendingAction::NewBlank>) {
                return new_blank(app, app.editor.script().settings, std::nullopt);
            } else if constexpr (std::is_same_v<A, PendingAction::OpenDialog>) {
                return open_dialog_task(app);
            } else if constexpr (std::is_same_v<A, PendingAction::OpenPath>) {
                return open_document_at_path(app, a.path);
            } else if constexpr (std::is_same_v<A, PendingAction::NewFromTemplate>) {
                return overlays::install_template_script(app, a.script_template);
            } else if constexpr (std::is_same_v<A, PendingAction::CloseWindow>) {
                remove_own_recovery_files(app);
                return Task::close_window();
            } else if constexpr (std::is_same_v<A, PendingAction::RestoreRecovery>) {
                return restore_recovered_session(app, a.path);
            } else if constexpr (std::is_same_v<A, PendingAction::SaveVersion>) {
                return Task::done(Message(versions::SaveVersion{}));
            } else {
                static_assert(std::is_same_v<A, PendingAction::InstallUpdate>);
                return updates::install_prepared_update(app);
            }
        },
        action.value);
}

} // namespace darv::app::documents
