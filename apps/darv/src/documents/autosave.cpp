#include "documents/autosave.h"

#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "documents/dialog_tasks.h"
#include "documents/document_actions.h"
#include "documents/document_io.h"
#include "documents/file_failure.h"
#include "documents/file_kind.h"
#include "documents/own_file.h"
#include "documents/recovery.h"
#include "documents/write_order.h"
#include "documents/writing_progress.h"
#include "kit/ui_text.h"
#include "pages/app_pages.h"

#include <darv/editor/editor.h>
#include <darv/store/document.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace darv::app::documents {

namespace {

constexpr std::size_t ui_slot_recovery_found = 185;
// After why the own file failed: " Your work is kept in a recovery copy, …"
constexpr std::size_t ui_slot_kept_in_recovery_end = 833;

// The copies the writes take. Every editor has a serial of its own, so one keep serves every
// document of the process: a copy taken for another editor than the kept one is made whole.
// Never destroyed, as a write may still hand its copy back while the process ends.
ScriptCopies& script_copies() {
    static ScriptCopies* const copies = new ScriptCopies;
    return *copies;
}

struct AutosaveJob {
    std::filesystem::path target;
    ScriptCopy copy;
    std::optional<store::Serial> serial;
    // What the work's first file held that Darv keeps nowhere, by the names the file keeps.
    std::vector<std::string> origin_losses;
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    bool to_recovery = false;
    std::uint64_t ticket = 0;
    std::optional<DailyVersionRequest> daily;
    // This run's recovery file: the target itself, or where the work goes when the document's
    // own file cannot be written.
    std::optional<std::filesystem::path> recovery;
    // What the recovery file's sidecar names: the document's path, or none (the sidecar goes).
    std::optional<std::string> origin;
    // The recovery file holds this document's work from an earlier failed write; a write into
    // the own file that succeeds makes that copy stale.
    bool clear_recovery = false;
    // What the document's own file held when Darv last read or wrote it: a file another
    // program changed, moved or deleted since is not written over.
    OwnFileKnown known;
};

// The sidecar is written before the recovery file, so a crash between the two never leaves
// work without the name of its file. An unchanged sidecar is not written again: rewriting it
// means an fsync and a rename on every tick.
void write_recovery_copy(const AutosaveJob& job, const std::filesystem::path& recovery,
                         AutosaveFinished& finished) {
    write_in_order(recovery, job.ticket, [&] {
        if (job.origin) {
            if (read_sidecar(recovery) != job.origin)
                write_sidecar(recovery, *job.origin);
        } else {
            std::error_code ignored;
            std::filesystem::remove(sidecar_path(recovery), ignored);
        }
        auto saved =
            store::save_document(recovery, *job.copy.script, job.serial, job.origin_losses);
        if (!saved) {
            if (!finished.error)
                finished.error = saved.error().message();
            return;
        }
        if (!job.to_recovery)
            finished.kept_in_recovery = true;
    });
}

AutosaveFinished write_darv(const AutosaveJob& job) {
    AutosaveFinished finished;
    finished.generation = job.generation;
    finished.change_count = job.revision;
    finished.to_recovery_file = job.to_recovery;
    finished.target = job.target;
    if (job.to_recovery) {
        write_recovery_copy(job, job.target, finished);
        return finished;
    }
    write_in_order(job.target, job.ticket, [&] {
        const OwnFileCheck check = check_own_file(job.target, job.known);
        if (check.state != OwnFileState::AsLeft) {
            finished.outside_change = check.state == OwnFileState::Missing
                                          ? OutsideChange::Missing
                                          : OutsideChange::Changed;
            return;
        }
        keep_daily_version(job.daily);
        auto saved =
            store::save_document(job.target, *job.copy.script, job.serial, job.origin_losses);
        if (!saved) {
            finished.error = saved.error().message();
            return;
        }
        finished.own_stamp = platform::file_stamp(job.target);
        finished.own_content_hash = document_content_hash(*job.copy.script, job.serial);
    });
    if (finished.outside_change != OutsideChange::None) {
        // The other program's file stays as it is; the typing goes where it can be recovered
        // while the writer decides.
        if (job.recovery)
            write_recovery_copy(job, *job.recovery, finished);
        return finished;
    }
    if (!job.recovery)
        return finished;
    if (finished.error) {
        // A read-only or full disk, a file-size limit: the typing is kept where it can be
        // recovered instead of nowhere.
        write_recovery_copy(job, *job.recovery, finished);
    } else if (job.clear_recovery) {
        write_in_order(*job.recovery, job.ticket, [&] {
            std::error_code ignored;
            std::filesystem::remove(*job.recovery, ignored);
            std::filesystem::remove(sidecar_path(*job.recovery), ignored);
        });
    }
    return finished;
}

struct HeldSession {
    std::filesystem::path file;
    std::optional<SessionLock> lock;
};

HeldSession& held_session() {
    static HeldSession held;
    return held;
}

std::string path_text(const std::filesystem::path& path) {
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

// A notice that waits for the writer, built in both languages so that it follows a switch of
// the interface language.
Notice lasting_notice(const NoticeTextFn& text, std::optional<NoticeAction> action,
                      NoticeKind kind, UiLanguage language) {
    std::pair<std::string, std::string> both{text(false), text(true)};
    std::string shown = language == UiLanguage::Urdu ? both.second : both.first;
    return Notice{std::move(shown), std::move(action), std::nullopt, kind, std::move(both)};
}

// Stays until replaced or dismissed: the writer has to know that the script's own file is not
// being written.
void show_kept_in_recovery(App& app, const std::filesystem::path& own, const std::string& error) {
    const NoticeTextFn failure = file_failure_notice(FileAction::Autosave, own, error);
    app.notice = lasting_notice(
        [&](bool urdu) {
            const auto& text = urdu ? UiText::urdu() : UiText::english();
            return failure(urdu) + std::string(text.get(ui_slot_kept_in_recovery_end));
        },
        std::nullopt, NoticeKind::Warning, app.prefs.ui_language);
    app.document.autosave_notice = app.notice;
}

// Neither the document's own file nor the recovery copy took the typing: it is in the window
// and nowhere else. Said plainly and kept on screen, with the way out at hand; the document
// stays unsaved, so closing still asks, and the next edits are tried again at every tick.
void show_unkept_work(App& app, const std::filesystem::path& failed, const std::string& error) {
    app.notice = lasting_notice(unkept_work_notice(failed, error),
                                NoticeAction{NoticeAction::SaveElsewhere{}}, NoticeKind::Warning,
                                app.prefs.ui_language);
    app.document.autosave_notice = app.notice;
}

// A write succeeded again, so what a lasting failure notice says is no longer true: it goes,
// unless another notice has taken its place. Work that reached only the recovery file is no longer
// "on screen only", but it is still not in its own file: that notice stays.
void withdraw_autosave_notice(App& app, bool reached_own_target) {
    auto& doc = app.document;
    if (!doc.autosave_notice)
        return;
    const bool unkept = doc.autosave_notice->action ==
                        std::optional(NoticeAction{NoticeAction::SaveElsewhere{}});
    if (!unkept && !reached_own_target)
        return;
    if (app.notice == doc.autosave_notice)
        app.notice.reset();
    doc.autosave_notice.reset();
    // A later failure is told again.
    doc.recovery_notice_shown = doc.recovery_notice_shown && !reached_own_target;
}

// Asks once what to do about the document's own file that another program changed, moved or
// deleted; until the writer answers, and after Cancel, the work goes into the recovery file.
Task own_file_changed_elsewhere(App& app, OutsideChange change, bool kept_in_recovery) {
    auto& doc = app.document;
    if (doc.own_darv.changed_elsewhere || !doc.document_path)
        return Task::none();
    doc.own_darv.changed_elsewhere = true;
    const OverwriteConcern concern =
        change == OutsideChange::Missing ? OverwriteConcern::Moved : OverwriteConcern::ChangedOnDisk;
    platform::MessageDialogRequest request = overwrite_request(app, *doc.document_path, concern);
    // The notice stays after the question, so the writer still knows where the typing goes.
    if (kept_in_recovery && !doc.recovery_notice_shown) {
        doc.recovery_notice_shown = true;
        show_kept_in_recovery(app, *doc.document_path, request.title);
    }
    return overwrite_dialog(std::move(request), *doc.document_path, std::nullopt);
}

// The copy of the work a write takes, with where it goes; none when the work has nowhere to go
// (no file of its own and no recovery file, as in the screenshot tour).
std::optional<AutosaveJob> take_autosave_job(App& app) {
    auto& doc = app.document;
    const std::uint64_t revision = app.editor.revision();
    AutosaveJob job;
    const bool own_darv =
        doc.document_path && file_kind_from_extension(*doc.document_path) == FileKind::Darv;
    if (own_darv)
        follow_renamed_file(app);
    if (own_darv && !doc.own_darv.changed_elsewhere) {
        job.target = *doc.document_path;
        job.recovery = doc.recovery_file;
        job.clear_recovery = doc.work_in_recovery;
        job.known = {doc.file_stamp, doc.own_darv.content_hash};
    } else if (doc.recovery_file) {
        job.target = *doc.recovery_file;
        job.to_recovery = true;
    } else {
        return std::nullopt;
    }
    // The sidecar names this document's file, or goes: a sidecar left from another document
    // would give the restored work that document's path.
    if (doc.document_path)
        job.origin = path_text(*doc.document_path);
    doc.autosave_running = true;
    doc.autosave_tick_missed = false;
    record_writing_progress(app);
    if (!job.to_recovery)
        job.daily = daily_version_request(app, job.target);
    job.copy = script_copies().take(app.editor);
    job.serial = doc.serial;
    job.origin_losses = loss_names(export_losses(doc));
    job.generation = doc.document_generation;
    job.revision = revision;
    job.ticket = take_write_ticket();
    return job;
}

} // namespace

Task autosave_tick(App& app) {
    auto& doc = app.document;
    const std::uint64_t revision = app.editor.revision();
    // With the times of these lines the crash test tells how far a kill can fall behind the
    // typing the program had taken in, and whether a tick came late.
    if (!app.editor.has_unsaved_changes() || doc.autosaved_revision == revision) {
        spdlog::debug("autosave: revision {} kept", revision);
        return Task::none();
    }
    if (doc.autosave_running) {
        spdlog::debug("autosave: revision {} waits", revision);
        doc.autosave_tick_missed = true;
        return Task::none();
    }

    std::optional<AutosaveJob> taken = take_autosave_job(app);
    if (!taken)
        return Task::none();
    AutosaveJob job = std::move(*taken);
    spdlog::debug("autosave: revision {} taken", revision);
    // The copy of the script goes back to the keep once written, from the worker: the next
    // tick brings it up to date, and nothing of it is freed on the main thread when the
    // finished job is dropped. A job run again answers with what its one write gave.
    struct Run {
        AutosaveJob job;
        std::optional<AutosaveFinished> finished;
    };
    return Task::perform([run = std::make_shared<Run>(Run{std::move(job), std::nullopt})] {
                             if (!run->finished) {
                                 run->finished = write_darv(run->job);
                                 script_copies().give_back(std::move(run->job.copy));
                                 run->job.serial.reset();
                             }
                             return *run->finished;
                         },
                         [](AutosaveFinished finished) { return Message(std::move(finished)); });
}

Task autosave_result(App& app, const AutosaveFinished& result) {
    auto& doc = app.document;
    doc.autosave_running = false;
    const bool missed = std::exchange(doc.autosave_tick_missed, false);
    if (result.outside_change != OutsideChange::None) {
        if (result.generation != doc.document_generation)
            return missed ? autosave_tick(app) : Task::none();
        if (result.kept_in_recovery) {
            doc.autosaved_revision = result.change_count;
            doc.work_in_recovery = true;
        } else if (result.error && !doc.unkept_notice_shown) {
            // Not even the recovery file took the typing: it is on screen only.
            doc.unkept_notice_shown = true;
            doc.autosave_failure_shown = true;
            show_unkept_work(app, result.target, *result.error);
        }
        Task ask = own_file_changed_elsewhere(app, result.outside_change, result.kept_in_recovery);
        if (!missed)
            return ask;
        return Task::batch({std::move(ask), autosave_tick(app)});
    }
    if (result.error && !result.kept_in_recovery) {
        if (!doc.unkept_notice_shown) {
            doc.unkept_notice_shown = true;
            doc.autosave_failure_shown = true;
            show_unkept_work(app, result.target, *result.error);
        }
        return Task::none();
    }
    doc.unkept_notice_shown = false;
    withdraw_autosave_notice(app, !result.kept_in_recovery);
    if (result.generation != doc.document_generation)
        return missed ? autosave_tick(app) : Task::none();
    doc.autosaved_revision = result.change_count;
    spdlog::debug("autosave: revision {} written", result.change_count);
    if (result.kept_in_recovery) {
        doc.work_in_recovery = true;
        if (!doc.recovery_notice_shown) {
            doc.recovery_notice_shown = true;
            show_kept_in_recovery(app, result.target, *result.error);
        }
        return missed ? autosave_tick(app) : Task::none();
    }
    if (!result.to_recovery_file)
        doc.work_in_recovery = false;
    if (result.own_stamp && doc.document_path) {
        doc.file_stamp = result.own_stamp;
        doc.own_darv.content_hash = result.own_content_hash;
        if (!doc.own_darv.opened)
            doc.own_darv.opened = OpenedFile::open(*doc.document_path);
    }
    // The saved mark only moves forward: an explicit save of newer text may have landed while
    // this write was in flight.
    const std::uint64_t saved = app.editor.saved_revision();
    const bool saved_is_older =
        saved == std::numeric_limits<std::uint64_t>::max() || result.change_count > saved;
    if (!result.to_recovery_file && result.change_count <= app.editor.revision() && saved_is_older)
        app.editor.set_saved_revision(result.change_count);
    return missed ? autosave_tick(app) : Task::none();
}

Task end_requested(App& app) {
    auto& doc = app.document;
    if (!app.editor.has_unsaved_changes()) {
        remove_own_recovery_files(app);
        return Task::close_window();
    }
    const std::uint64_t revision = app.editor.revision();
    if (doc.autosaved_revision != revision) {
        // Written here, not on a job: the program ends when this returns. A background write
        // still in flight holds an older ticket, so this one waits for it and goes on top.
        if (std::optional<AutosaveJob> job = take_autosave_job(app)) {
            spdlog::info("ending: writing revision {} to {}", revision, job->target.string());
            const AutosaveFinished finished = write_darv(*job);
            script_copies().give_back(std::move(job->copy));
            // The questions it may ask (the own file changed elsewhere) have no one to answer.
            (void)autosave_result(app, finished);
            if (finished.error && !finished.kept_in_recovery)
                spdlog::error("ending: the unsaved work could not be written: {}",
                              *finished.error);
        } else {
            spdlog::warn("ending: the unsaved work has no file to go to");
        }
    }
    if (!app.editor.has_unsaved_changes())
        remove_own_recovery_files(app);
    else if (doc.recovery_file)
        spdlog::info("ending: the unsaved work stays in {}", doc.recovery_file->string());
    return Task::close_window();
}

Task restore_recovered_session(App& app, const std::filesystem::path& recovery_file) {
    const std::optional<std::string> origin = read_sidecar(recovery_file);
    // Within the limits of any open, with its failure texts.
    auto loaded = read_document_file(recovery_file, app.prefs.ui_language);
    if (!loaded) {
        // The cause is read off the file where it stands, so both languages' texts are made
        // before it goes aside.
        const NoticeTextFn failed = file_failure_notice(FileAction::Open, recovery_file,
                                                        loaded.error());
        const std::string english = failed(false);
        const std::string urdu = failed(true);
        // The file goes aside so that it is never offered again; an older one that loads is
        // offered in its place.
        set_aside_recovery_file(recovery_file);
        if (auto next = newest_restorable_session(recovery_file.parent_path(),
                                                  app.document.recovery_file)) {
            offer_recovery(app, *next);
            return Task::none();
        }
        show_notice(app, [english, urdu](bool in_urdu) { return in_urdu ? urdu : english; },
                    NoticeKind::Warning);
        return Task::none();
    }
    std::optional<std::filesystem::path> path;
    if (origin)
        path = std::filesystem::path(std::u8string(origin->begin(), origin->end()));
    // The copy is a Darv document whatever its origin: the paper, numerals and revision settings
    // it was written with are the writer's, not those of whatever was open at start-up.
    Task follow = install_document(app, std::move(loaded->script), std::move(path),
                                   std::move(loaded->serial), SettingsFrom::Script);
    app.document.origin_losses = std::move(loaded->origin_losses);
    // The question before a save over the file the work came from names what that file holds
    // and Darv cannot write back. The copy cannot tell those losses from the ones of the work's
    // first file, and the file may have changed since the copy was made, so the file itself is
    // asked again; one that is gone or cannot be read loses nothing to a save.
    if (const auto& own = app.document.document_path) {
        const FileKind kind = file_kind_from_extension(*own);
        if (kind == FileKind::Fountain || kind == FileKind::FinalDraft)
            if (auto file = read_document_file(*own, app.prefs.ui_language))
                app.document.read_losses = std::move(file->losses);
    }
    app.editor.set_saved_revision(std::numeric_limits<std::uint64_t>::max());
    remove_recovery_files(recovery_file);
    app.notice.reset();
    return Task::batch({std::move(follow), pages::scroll_pages_task(0.0f)});
}

void offer_recovery(App& app, const std::filesystem::path& recovery_file) {
    app.notice = lasting_notice(
        [](bool urdu) {
            return std::string((urdu ? UiText::urdu() : UiText::english()).get(ui_slot_recovery_found));
        },
        NoticeAction{NoticeAction::RestoreRecovery{recovery_file}}, NoticeKind::Success,
        app.prefs.ui_language);
}

void remove_own_recovery_files(App& app) {
    if (!app.document.recovery_file)
        return;
    const auto& file = *app.document.recovery_file;
    write_in_order(file, take_write_ticket(), [&] {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        std::filesystem::remove(sidecar_path(file), ignored);
    });
}

bool follow_replaced_blocks(core::Script& copy, const core::Script& now,
                            const core::ReplacedBlocks& replaced) {
    std::vector<core::Block>& blocks = copy.blocks;
    const std::vector<core::Block>& source = now.blocks;
    const std::size_t first = replaced.first;
    if (first > blocks.size() || replaced.removed > blocks.size() - first ||
        first > source.size() || replaced.inserted > source.size() - first ||
        blocks.size() - replaced.removed + replaced.inserted != source.size())
        return false;
    const std::size_t common = std::min(replaced.removed, replaced.inserted);
    const auto at = static_cast<std::ptrdiff_t>(first);
    const auto kept = at + static_cast<std::ptrdiff_t>(common);
    std::copy_n(source.begin() + at, common, blocks.begin() + at);
    if (replaced.removed > common)
        blocks.erase(blocks.begin() + kept,
                     blocks.begin() + at + static_cast<std::ptrdiff_t>(replaced.removed));
    else
        blocks.insert(blocks.begin() + kept, source.begin() + kept,
                      source.begin() + at + static_cast<std::ptrdiff_t>(replaced.inserted));
    // The rest is small, and changes the editor makes to it are not recorded as replaced
    // blocks: it is copied as it stands.
    copy.title = now.title;
    copy.profiles = now.profiles;
    copy.writing = now.writing;
    copy.settings = now.settings;
    return true;
}

ScriptCopy ScriptCopies::take(const editor::Editor& editor) {
    std::optional<ScriptCopy> kept;
    {
        const std::lock_guard lock(m_mutex);
        kept = std::exchange(m_kept, std::nullopt);
    }
    const core::Script& now = editor.script();
    if (kept && kept->editor_serial == editor.serial()) {
        const std::optional<core::ReplacedBlocks> replaced =
            editor.blocks_replaced_since(kept->change_count);
        if (replaced && follow_replaced_blocks(*kept->script, now, *replaced)) {
            kept->change_count = editor.change_count();
            kept->followed = true;
            return std::move(*kept);
        }
    }
    ScriptCopy copy;
    if (kept) {
        // Copied over the old copy, reusing what storage it can.
        copy.script = std::move(kept->script);
        *copy.script = now;
    } else {
        copy.script = std::make_unique<core::Script>(now);
    }
    copy.editor_serial = editor.serial();
    copy.change_count = editor.change_count();
    return copy;
}

void ScriptCopies::give_back(ScriptCopy copy) {
    if (!copy.script)
        return;
    copy.followed = false;
    const std::lock_guard lock(m_mutex);
    m_kept = std::move(copy);
}

bool claim_session(const std::filesystem::path& recovery_file) {
    auto& held = held_session();
    if (held.lock && held.file == recovery_file)
        return true;
    auto lock = SessionLock::acquire(recovery_file);
    if (!lock)
        return false;
    held.lock = std::move(lock);
    held.file = recovery_file;
    return true;
}

} // namespace darv::app::documents
