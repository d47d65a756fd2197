#include "program/boot.h"

#include "documents/autosave.h"
#include "documents/document_actions.h"
#include "documents/document_claim.h"
#include "documents/file_failure.h"
#include "documents/recovery.h"
#include "documents/new_file.h"
#include "documents/opening.h"

#include "app/builtin_scripts.h"
#include "app/notices.h"
#include "program/startup.h"
#include "kit/ui_text.h"
#include "pages/app_pages.h"
#include "pages/page_images.h"

#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/layout/fonts.h>
#include <darv/platform/locale.h>
#include <darv/platform/process.h>
#include <darv/store/document.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <system_error>
#include <thread>

namespace darv::app {

namespace {

std::vector<std::string>& command_line() {
    static std::vector<std::string> arguments;
    return arguments;
}

std::string ascii_lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool is_existing_file(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Why a command-line path names no file to open: a folder, a loop of links, nothing there.
std::string why_not_a_file(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec)
        return ec.message();
    if (std::filesystem::is_directory(status))
        return std::make_error_code(std::errc::is_a_directory).message();
    if (!std::filesystem::exists(status))
        return std::make_error_code(std::errc::no_such_file_or_directory).message();
    return std::make_error_code(std::errc::invalid_argument).message();
}

// The folder a save goes to when no dialog can ask: Documents in the home folder, else home.
std::optional<std::filesystem::path> documents_folder(const platform::Environment& env) {
    const auto home = env.variable("HOME");
    if (!home || home->empty())
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::path documents = std::filesystem::path(*home) / "Documents";
    if (std::filesystem::is_directory(documents, ec))
        return documents;
    if (std::filesystem::is_directory(*home, ec))
        return std::filesystem::path(*home);
    return std::nullopt;
}

void repaginate_from_top(App& app) {
    app.pages.scroll_y = 0;
    pages::repaginate(app);
}

} // namespace

void set_command_line(int argc, char** argv) {
    command_line().assign(argv, argv + argc);
}

BootContext system_boot_context() {
    static const platform::SystemEnvironment environment;
    BootContext context;
    context.environment = &environment;
    context.arguments = command_line();
    context.folders = platform::user_folders(environment);
    context.fonts_folder = fonts_dir();
    context.unix_now = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count());
    context.process_id = platform::current_process_id();
    context.available_parallelism = std::thread::hardware_concurrency();
    return context;
}

std::optional<QaState> qa_dir_from_env(const platform::Environment& env) {
    auto value = env.variable("DARV_QA");
    if (!value || value->empty())
        return std::nullopt;
    std::filesystem::path folder(*value);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return std::nullopt;
    QaState qa;
    qa.folder = folder;
    return qa;
}

bool update_check_due(std::uint64_t last_check, std::int64_t unix_now) {
    const auto now = static_cast<std::uint64_t>(std::max<std::int64_t>(unix_now, 0));
    return now < last_check || now - last_check > 86399;
}

namespace {

// The document changes; its pagination and page images are the caller's to bring up to date.
void replace_document(App& app, core::Script script, std::optional<std::filesystem::path> path) {
    app.editor = editor::Editor(std::move(script));
    app.document.document_path = std::move(path);
    app.document.serial.reset();
    app.document.episode_digests.clear();
    app.document.document_generation += 1;
    app.document.autosaved_revision.reset();
    app.completion = CompletionState{};
    app.find.matches.clear();
    app.find.current.reset();
}

} // namespace

void install_script(App& app, core::Script script, std::optional<std::filesystem::path> path) {
    replace_document(app, std::move(script), std::move(path));
    repaginate_from_top(app);
}

Task open_document_at_path(App& app, const std::filesystem::path& path) {
    return documents::open_document_at_path(app, path);
}

std::pair<App, Task> boot_app(const BootContext& context) {
    const platform::Environment& env = *context.environment;

    // 1-3. The typesetter, an empty editor with its pagination, and the page rasteriser.
    App app(layout::Typesetter(layout::setup_fonts(context.fonts_folder),
                               layout::default_font_settings()));
    const unsigned workers =
        context.available_parallelism == 0 ? 0 : std::min(context.available_parallelism - 1, 4u);
    app.pages.page_renderer.set_worker_threads(static_cast<std::uint16_t>(workers));
    // The first frame shows the pages in view; those below are drawn after it, one a frame.
    app.pages.ahead_limit = 0;
    spdlog::debug("boot: typesetter made");

    // 4-6. Activity, this run's recovery file and the tour.
    app.input.last_activity = ui::Clock::now();
    if (context.folders)
        if (auto folder = documents::recovery_dir(context.folders->data)) {
            auto own = documents::session_file_name(*folder, context.unix_now, context.process_id);
            // Without the lock another copy could take this run's file for a crashed one's.
            if (documents::claim_session(own))
                app.document.recovery_file = std::move(own);
            documents::clear_dead_locks(*folder);
        }
    app.qa = qa_dir_from_env(env);
    app.document.documents_folder = documents_folder(env);

    // 7. The interface language the system prefers.
    const auto languages = platform::preferred_languages(env);
    const bool system_urdu =
        !languages.empty() && ascii_lower(languages.front()).starts_with("ur");
    app.prefs.ui_language = system_urdu ? UiLanguage::Urdu : UiLanguage::English;

    // 9. Every run starts from the sample.
    // Laid out once, at the end, for whichever document boot settles on.
    replace_document(app, formats::read_fountain(sample_script_fountain()), std::nullopt);
    bool needs_layout = true;

    auto appearance_query = Task::query_appearance(
        [](ui::Appearance mode) { return Message(Message::SystemThemeChanged{mode}); });
    if (app.qa) {
        repaginate_from_top(app);
        return {std::move(app), appearance_query};
    }

    std::vector<Task> tasks;
    // A path given on the command line that names no file: said once the document is settled.
    // A command-line path that names no file to open, and why not.
    std::optional<std::pair<std::filesystem::path, std::string>> argument_problem;
    if (context.folders) {
        // 11. Preferences.
        const std::filesystem::path prefs_path = context.folders->config / "prefs.txt";
        Preferences loaded = load_prefs(prefs_path, default_preferences(app.prefs.ui_language));
        apply_preferences(app, loaded);
        // The first layout below draws every page with these colours.
        app.pages.page_colours = pages::wanted_page_colours(
            std::uint8_t(app.prefs.appearance), app.prefs.night_page, app.prefs.system_light);
        app.pages.page_renderer.set_page_colours(app.pages.page_colours);
        app.prefs.prefs_path = prefs_path;
        app.prefs.saved_prefs = std::move(loaded);
        // What killed saves of earlier runs left beside the writer's files, and beside the
        // recovery files (their notes of where the work came from).
        std::vector<std::filesystem::path> swept =
            documents::stray_save_folders(app.prefs.recent_files, app.document.documents_folder);
        if (app.document.recovery_file)
            swept.push_back(app.document.recovery_file->parent_path());
        documents::clear_stray_saves(swept);

        // 12. The first document: the argument, else the most recent file, else the welcome.
        std::optional<std::filesystem::path> candidate;
        if (context.arguments.size() > 1 && is_existing_file(context.arguments[1]))
            candidate = std::filesystem::path(context.arguments[1]);
        else if (context.arguments.size() > 1 && !context.arguments[1].empty())
            argument_problem = std::pair{std::filesystem::path(context.arguments[1]),
                                         why_not_a_file(context.arguments[1])};
        if (!candidate && !app.prefs.recent_files.empty() &&
            is_existing_file(app.prefs.recent_files[0]))
            candidate = app.prefs.recent_files[0];
        if (candidate) {
            const auto generation = app.document.document_generation;
            // A short script is opened here, while the window is being made, so the first
            // frame shows it; a long one opens in the background with its progress shown.
            tasks.push_back(documents::opens_before_first_frame(*candidate)
                                ? documents::open_now(app, *candidate)
                                : open_document_at_path(app, *candidate));
            needs_layout = app.document.document_generation == generation;
        } else {
            replace_document(app, formats::read_fountain(welcome_script_fountain()), std::nullopt);
        }
    }

    if (needs_layout)
        repaginate_from_top(app);
    spdlog::debug("boot: laid out");

    // 13. Unsaved work that another run left behind.
    if (app.document.recovery_file) {
        if (auto found = documents::newest_restorable_session(
                app.document.recovery_file->parent_path(), app.document.recovery_file)) {
            spdlog::info("[darv] offering to restore {}", found->string());
            documents::offer_recovery(app, *found);
        }
    }

    // The offer of unsaved work matters more; the writer sees the path's problem otherwise.
    if (argument_problem && !app.notice)
        show_notice(app,
                    documents::file_failure_notice(documents::FileAction::Open,
                                                   argument_problem->first,
                                                   argument_problem->second),
                    NoticeKind::Warning);

    // 14. The daily update check, quiet unless it finds a release.
    if (app.prefs.check_updates && app.prefs.prefs_path &&
        app.updater.update_status.kind != updates::UpdateStatusKind::Checking &&
        update_check_due(app.prefs.last_update_check, context.unix_now))
        tasks.push_back(Task::done(Message::CheckForUpdates{false}));

    // 15-16.
    tasks.push_back(std::move(appearance_query));
    spdlog::debug("boot: done");
    return {std::move(app), Task::batch(std::move(tasks))};
}

std::pair<App, Task> App::boot() {
    return boot_app(system_boot_context());
}

} // namespace darv::app
