#include "documents/opening.h"

#include "app/document_title.h"
#include "app/counts.h"
#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "documents/document_actions.h"
#include "documents/file_failure.h"
#include "documents/file_kind.h"
#include "documents/own_file.h"
#include "pages/app_pages.h"

#include <darv/layout/pagination.h>

#include <spdlog/spdlog.h>

#include <new>
#include <utility>

namespace darv::app::documents {

namespace {

// "there is not enough memory to open it"
constexpr std::size_t ui_slot_no_memory = 914;
// "Opening ", the name, then "… reading the file" or "… laying out the pages".
constexpr std::size_t ui_slot_opening = 936;
constexpr std::size_t ui_slot_reading = 937;
constexpr std::size_t ui_slot_laying_out = 938;
constexpr std::size_t ui_slot_open_cancelled = 940;
// " (" and "%)" around how far the open has come.
constexpr std::size_t ui_slot_percent_before = 1030;
constexpr std::size_t ui_slot_percent_after = 1031;

std::uint64_t count_replacement_characters(const core::Script& script) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::uint64_t count = 0;
    for (const auto& block : script.blocks)
        for (std::size_t at = block.text.find(replacement); at != std::string::npos;
             at = block.text.find(replacement, at + replacement.size()))
            ++count;
    return count;
}

NoticeTextFn inpage_notice(std::uint64_t unrecognised) {
    return [unrecognised](bool urdu) -> std::string {
        if (unrecognised == 0)
            return urdu ? "اِن پیج سے کھولا گیا۔ منظر کے عنوان اور نام دیکھ لیں، پھر دارف "
                          "اسکرپٹ کے طور پر محفوظ کریں۔"
                        : "Opened from InPage. Check the scene headings and names, then save "
                          "it as a Darv script.";
        if (urdu)
            return "اِن پیج سے کھولا گیا۔ نہ پہچانے گئے حروف: " + count_text(true, unrecognised) +
                   " (� کی صورت میں)۔";
        return "Opened from InPage. Characters not recognised: " +
               count_text(false, unrecognised) + " (shown as �).";
    };
}

bool shows_open_progress(const App& app) {
    return app.notice && app.notice->action &&
           std::holds_alternative<NoticeAction::CancelOpen>(app.notice->action->value);
}

void clear_open_progress(App& app) {
    if (shows_open_progress(app))
        app.notice.reset();
}

// The offer to restore unsaved work of an earlier run matters more than why a file named at
// start-up did not open; the writer still sees that file missing from the pages.
bool holds_recovery_offer(const App& app) {
    return app.notice && app.notice->action &&
           std::holds_alternative<NoticeAction::RestoreRecovery>(app.notice->action->value);
}

void show_open_failure(App& app, const std::filesystem::path& path, const std::string& error) {
    if (holds_recovery_offer(app))
        return;
    show_notice(app, file_failure_notice(FileAction::Open, path, error), NoticeKind::Warning);
}

} // namespace

namespace {

std::shared_ptr<OpenOutcome> open_with_threads(const OpenRequest& request,
                                               const std::shared_ptr<OpenProgress>& progress,
                                               unsigned worker_threads);

} // namespace

std::shared_ptr<OpenOutcome> open_in_background(const OpenRequest& request,
                                                const std::shared_ptr<OpenProgress>& progress) {
    return open_with_threads(request, progress, 1);
}

namespace {

std::shared_ptr<OpenOutcome> open_with_threads(const OpenRequest& request,
                                               const std::shared_ptr<OpenProgress>& progress,
                                               unsigned worker_threads) {
    auto outcome = std::make_shared<OpenOutcome>();
    const auto begin = [&](OpenPhase phase) {
        progress->set_phase(phase);
        if (request.on_phase)
            request.on_phase(phase);
    };
    // Every allocation of reading and laying out happens inside: a file the machine has no
    // memory for is one more file that cannot be opened, and the open document stays.
    try {
        begin(OpenPhase::Reading);
        auto read = read_document_file(
            request.path, request.language,
            [&progress](std::uint64_t done, std::uint64_t size) { progress->set_read(done, size); });
        if (!read) {
            outcome->error = std::move(read.error());
            return outcome;
        }
        if (progress->is_cancelled())
            return outcome;
        OpenedDocument opened;
        opened.read = std::move(*read);
        core::Script& script = opened.read.script;
        if (file_kind_from_extension(request.path) == FileKind::InPage)
            opened.unrecognised = count_replacement_characters(script);
        script.settings = settings_for_opened(script, request.path, request.open_settings,
                                              opened.read.paper);
        opened.laid_out_with = script.settings;
        // The editor mends text that is not UTF-8 when it takes the script; mended here, the
        // pages are laid out from the very text the editor will hold.
        core::make_valid_utf8(script);

        progress->set_blocks(std::max<std::size_t>(1, script.blocks.size()));
        begin(OpenPhase::LayingOut);
        // Shaped on this thread alone in the background: an allocation that fails on a
        // typesetter's worker thread could not be caught here, and the window's thread is free
        // anyway. A short script opened at start-up, which the first frame waits for, is shaped
        // on the workers too.
        layout::Typesetter typesetter(request.fonts, request.font_settings);
        typesetter.set_worker_threads(worker_threads);
        // The editor gives a script without blocks one empty heading; it is laid out the same.
        if (script.blocks.empty()) {
            core::Script laid = script;
            laid.blocks.push_back(core::Block{});
            opened.pages = layout::paginate(typesetter, laid, &progress->pagination());
        } else {
            opened.pages = layout::paginate(typesetter, script, &progress->pagination());
        }
        opened.typesetter.emplace(std::move(typesetter));
        if (progress->is_cancelled())
            return outcome;
        if (file_kind_from_extension(request.path) == FileKind::Darv)
            opened.content_hash = document_content_hash(script, opened.read.serial);
        // What the window would otherwise count on its own thread the moment the script is
        // shown: the editor's memos of the word count, the cast and the places.
        opened.editor.emplace(std::move(script));
        script = core::Script{};
        (void)opened.editor->word_count();
        (void)opened.editor->character_stats();
        (void)opened.editor->places();
        outcome->document = std::move(opened);
    } catch (const std::bad_alloc&) {
        outcome->document.reset();
        outcome->error = std::string(ui_text(request.language).get(ui_slot_no_memory));
    }
    return outcome;
}

// Marks the open as running (a running open of another file is cancelled) and copies what the
// job needs.
std::pair<std::uint64_t, OpenRequest> begin_open(App& app, const std::filesystem::path& path,
                                                 const std::shared_ptr<OpenProgress>& progress) {
    if (app.document.opening)
        app.document.opening->progress->cancel();
    clear_open_progress(app);
    const std::uint64_t open = ++app.document.last_open;
    app.document.opening =
        OpeningFile{open, path, progress, 0, app.editor.change_count()};

    OpenRequest request;
    request.path = path;
    request.language = app.prefs.ui_language;
    request.fonts = app.typesetter.fonts();
    request.font_settings = app.typesetter.settings();
    request.open_settings = app.editor.script().settings;
    return {open, std::move(request)};
}

} // namespace

Task start_open(App& app, const std::filesystem::path& path) {
    auto progress = std::make_shared<OpenProgress>();
    auto [open, request] = begin_open(app, path, progress);
    return Task::perform(
        [request = std::move(request), progress] { return open_in_background(request, progress); },
        [open, path](std::shared_ptr<OpenOutcome> outcome) {
            return Message(FileOpened{open, path, std::move(outcome)});
        });
}

bool opens_before_first_frame(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return !ec && size <= open_at_start_limit;
}

Task open_now(App& app, const std::filesystem::path& path) {
    auto progress = std::make_shared<OpenProgress>();
    const auto [open, request] = begin_open(app, path, progress);
    return on_file_opened(app, FileOpened{open, path,
                                          open_with_threads(request, progress,
                                                            app.typesetter.worker_threads())});
}

Task on_file_opened(App& app, const FileOpened& opened) {
    // A cancelled open, or one a later open took the place of, ends here unseen.
    if (!app.document.opening || app.document.opening->open != opened.open || !opened.outcome)
        return Task::none();
    const OpeningFile opening = std::move(*app.document.opening);
    app.document.opening.reset();
    clear_open_progress(app);
    OpenOutcome& outcome = *opened.outcome;
    const std::filesystem::path& path = opened.path;
    if (!outcome.document) {
        recent_files_retain(app.prefs.recent_files, path);
        show_open_failure(app, path, outcome.error.value_or(std::string()));
        return Task::none();
    }
    // Something changed the script while the file was read: it is not dropped unasked.
    if (app.editor.change_count() != opening.change_count && app.editor.has_unsaved_changes())
        return unsaved_changes_prompt(app, {PendingAction::OpenPath{path}});

    OpenedDocument document = std::move(*outcome.document);
    outcome.document.reset();
    ReadFile& read = document.read;
    std::optional<LaidOutPages> laid_out;
    if (document.typesetter)
        laid_out.emplace(LaidOutPages{std::move(*document.typesetter), std::move(document.pages),
                                      document.laid_out_with, std::move(document.editor),
                                      document.content_hash});
    // The settings were chosen when the open began; the open document's may have changed since
    // (a page size picked meanwhile), and then the script takes them and is laid out again.
    recent_files_push(app.prefs.recent_files, path);
    Task follow;
    try {
        follow = install_document(app, std::move(read.script), path, std::move(read.serial),
                                  SettingsFrom::FileKind, read.paper, std::move(laid_out));
    } catch (const std::bad_alloc&) {
        // The editor for the new script is made before anything of the open one changes.
        recent_files_retain(app.prefs.recent_files, path);
        show_open_failure(
            app, path, std::string(ui_text(app.prefs.ui_language).get(ui_slot_no_memory)));
        return Task::none();
    }
    app.document.read_losses = std::move(read.losses);
    app.document.origin_losses = std::move(read.origin_losses);
    app.document.fountain_layout = std::move(read.fountain_layout);
    app.document.file_stamp = read.stamp;
    // The start benchmark times a named script to the first frame after this line.
    spdlog::info("opened {}", file_name_text(path));
    if (file_kind_from_extension(path) == FileKind::InPage)
        show_notice(app, inpage_notice(document.unrecognised),
                    document.unrecognised == 0 ? NoticeKind::Success : NoticeKind::Warning);
    return Task::batch({std::move(follow), pages::scroll_pages_task(0.0f)});
}

Task on_open_progress_tick(App& app) {
    if (!app.document.opening)
        return Task::none();
    OpeningFile& opening = *app.document.opening;
    opening.ticks += 1;
    if (opening.ticks * open_progress_period < open_progress_delay)
        return Task::none();
    // Another notice shown meanwhile (an autosave that failed) is not hidden by the progress.
    if (app.notice && !shows_open_progress(app))
        return Task::none();
    const std::string name = file_name_text(opening.path);
    const std::size_t phase = opening.progress->phase() == OpenPhase::Reading
                                  ? ui_slot_reading
                                  : ui_slot_laying_out;
    const std::uint32_t percent = opening.progress->permille() / 10;
    const NoticeTextFn text = [name, phase, percent](bool urdu) {
        const UiText& t = ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English);
        return std::string(t.get(ui_slot_opening)) + name + std::string(t.get(phase)) +
               std::string(t.get(ui_slot_percent_before)) + count_text(urdu, percent) +
               std::string(t.get(ui_slot_percent_after));
    };
    const std::string shown = text(app.prefs.ui_language == UiLanguage::Urdu);
    if (!app.notice || app.notice->text != shown)
        show_notice_with_action(app, text, NoticeAction{NoticeAction::CancelOpen{}}, true);
    return Task::none();
}

Task cancel_open(App& app) {
    if (!app.document.opening)
        return Task::none();
    app.document.opening->progress->cancel();
    app.document.opening.reset();
    show_notice(
        app,
        [](bool urdu) {
            return std::string(
                ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English).get(ui_slot_open_cancelled));
        },
        NoticeKind::Success);
    return Task::none();
}

} // namespace darv::app::documents
