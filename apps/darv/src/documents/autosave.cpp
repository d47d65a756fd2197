#include "documents/autosave.h"

#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "documents/document_actions.h"
#include "documents/file_kind.h"
#include "documents/recovery.h"
#include "documents/write_order.h"
#include "documents/writing_progress.h"
#include "pages/app_pages.h"

#include <darv/store/document.h>

#include <limits>
#include <mutex>

namespace darv::app::documents {

namespace {

struct AutosaveJob {
    std::filesystem::path target;
    core::Script script;
    std::optional<store::Serial> serial;
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    bool to_recovery = false;
    std::uint64_t ticket = 0;
    std::optional<DailyVersionRequest> daily;
};

AutosaveFinished write_darv(const AutosaveJob& job) {
    AutosaveFinished finished;
    finished.generation = job.generation;
    finished.change_count = job.revision;
    finished.to_recovery_file = job.to_recovery;
    write_in_order(job.target, job.ticket, [&] {
        keep_daily_version(job.daily);
        auto saved = store::save_document(job.target, job.script, job.serial);
        if (!saved)
            finished.error = saved.error().message();
    });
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

} // namespace

Task autosave_tick(App& app) {
    auto& doc = app.document;
    const std::uint64_t revision = app.editor.revision();
    if (doc.autosave_running || !app.editor.has_unsaved_changes() ||
        doc.autosaved_revision == revision)
        return Task::none();

    AutosaveJob job;
    if (doc.document_path && file_kind_from_extension(*doc.document_path) == FileKind::Darv) {
        job.target = *doc.document_path;
    } else if (doc.recovery_file) {
        job.target = *doc.recovery_file;
        job.to_recovery = true;
        // The sidecar names this document's file, or goes: a sidecar left from another document
        // would give the restored work that document's path.
        if (doc.document_path) {
            const auto u8 = doc.document_path->u8string();
            write_sidecar(job.target, std::string(u8.begin(), u8.end()));
        } else {
            std::error_code ignored;
            std::filesystem::remove(sidecar_path(job.target), ignored);
        }
    } else {
        return Task::none();
    }
    doc.autosave_running = true;
    record_writing_progress(app);
    if (!job.to_recovery)
        job.daily = daily_version_request(app, job.target);
    job.script = app.editor.script();
    job.serial = doc.serial;
    job.generation = doc.document_generation;
    job.revision = revision;
    job.ticket = take_write_ticket();
    return Task::perform([job = std::move(job)] { return write_darv(job); },
                         [](AutosaveFinished finished) { return Message(std::move(finished)); });
}

void autosave_result(App& app, const AutosaveFinished& result) {
    auto& doc = app.document;
    doc.autosave_running = false;
    if (result.error) {
        if (!doc.autosave_failure_shown) {
            doc.autosave_failure_shown = true;
            show_notice(app,
                        [&](bool u) { return std::string(u ? "محفوظ نہیں ہو سکا: " + *result.error +
                                   "۔ فولڈر کی اجازت دیکھ کر دوبارہ کوشش کریں۔"
                             : "Couldn’t save: " + *result.error +
                                   ". Check that the folder is writable and try again."); },
                        NoticeKind::Warning);
        }
        return;
    }
    if (result.generation != doc.document_generation)
        return;
    doc.autosaved_revision = result.change_count;
    // The saved mark only moves forward: an explicit save of newer text may have landed while
    // this write was in flight.
    const std::uint64_t saved = app.editor.saved_revision();
    const bool saved_is_older =
        saved == std::numeric_limits<std::uint64_t>::max() || result.change_count > saved;
    if (!result.to_recovery_file && result.change_count <= app.editor.revision() && saved_is_older)
        app.editor.set_saved_revision(result.change_count);
}

Task restore_recovered_session(App& app, const std::filesystem::path& recovery_file) {
    const std::optional<std::string> origin = read_sidecar(recovery_file);
    auto loaded = store::load_document(recovery_file);
    if (!loaded) {
        show_notice(app,
                    [&](bool u) { return std::string((u ? "فائل نہیں کھل سکی: " : "Couldn’t open that file: ") +
                        loaded.error().message()); },
                    NoticeKind::Warning);
        return Task::none();
    }
    std::optional<std::filesystem::path> path;
    if (origin)
        path = std::filesystem::path(std::u8string(origin->begin(), origin->end()));
    Task follow = install_document(app, std::move(loaded->script), std::move(path),
                                   std::move(loaded->serial));
    app.editor.set_saved_revision(std::numeric_limits<std::uint64_t>::max());
    remove_recovery_files(recovery_file);
    app.notice.reset();
    return Task::batch({std::move(follow), pages::scroll_pages_task(0.0f)});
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
