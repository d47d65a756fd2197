/*
 * Carries an update from the check to the installer as a chain of tasks and messages. A check sets
 * `Checking`, its answer may bring `Available` with an offer, an install turns that into
 * `Installing`, and a finished download returns to `Available` with a prepared installer beside
 * it. The handlers share `app.updater` and the single notice in `app.notice`, whose action carries
 * the offer or address its button needs. The prepared installer has to be stored before the
 * unsaved-changes prompt, because `install_prepared_update` takes it from there.
 */
#include "updates/update_flow.h"

#include "documents/autosave.h"
#include "documents/document_actions.h"
#include "app/counts.h"
#include "app/state.h"
#include "updates/installer.h"
#include "updates/release_check.h"
#include "updates/site.h"
#include "updates/worker_thread.h"

#include <spdlog/spdlog.h>

namespace darv::app::updates {

namespace {

constexpr std::uint64_t seconds_per_day_less_one = 86'399;

bool is_urdu(const App& app) {
    return app.prefs.ui_language == UiLanguage::Urdu;
}

// Catalogue slots of the two failure notices.
constexpr std::size_t ui_slot_check_failed = 125;
constexpr std::size_t ui_slot_install_failed = 131;

std::string catalogue_text(bool urdu, std::size_t slot) {
    return std::string(ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English).get(slot));
}

std::string catalogue_text(const App& app, std::size_t slot) {
    return std::string(ui_text(app.prefs.ui_language).get(slot));
}

// An environment without a clock reads as 0. `update_check_due` then sees a clock set back
// whenever a check time above 0 is stored, and with a stored 0 it finds nothing due.
std::uint64_t unix_now(const App& app) {
    const auto& clock = app.updater.environment.unix_now;
    return clock ? clock() : 0;
}

// A notice that waits for the writer: no expiry.
void show_lasting_notice(App& app, std::string text, std::optional<NoticeAction> action,
                         NoticeKind kind) {
    app.notice = Notice{std::move(text), std::move(action), std::nullopt, kind, std::nullopt};
}

// Leaving `Available` or `Installing` drops the offer they held.
UpdateStatus status_of(UpdateStatusKind kind, std::optional<UpdateOffer> offer = std::nullopt,
                       std::uint64_t download = 0) {
    UpdateStatus status;
    status.kind = kind;
    status.offer = std::move(offer);
    status.download = download;
    return status;
}

NoticeAction offer_action(const UpdateOffer& offer) {
    return NoticeAction{NoticeAction::UpdateOffer{offer}};
}

// A value headed for the preferences file, which keeps one value a line.
bool fits_on_one_line(std::string_view value) {
    for (char c : value)
        if (c == '\n' || c == '\r' || c == '\0')
            return false;
    return true;
}

// Peels the layers in order: no answer from the thread, an error from the check, then an answer
// that holds no offer. Each test guards the next `*`, so the order cannot change.
UpdateCheckResult to_check_result(std::optional<CheckAnswer> answer) {
    if (!answer)
        return CheckFailed{"stopped"};
    if (!*answer)
        return CheckFailed{answer->error().message};
    if (!**answer)
        return UpToDate{};
    return ***answer;
}

// The same unwrapping with one layer less: a download that succeeds has an installer to hand over.
InstallResult to_install_result(std::optional<Result<PreparedInstaller>> result) {
    if (!result)
        return InstallFailed{"stopped"};
    if (!*result)
        return InstallFailed{result->error().message};
    return **result;
}

} // namespace

bool update_check_due(const App& app) {
    if (!app.prefs.check_updates || !app.prefs.prefs_path ||
        app.updater.update_status.kind == UpdateStatusKind::Checking ||
        app.updater.environment.manifest_url.empty())
        return false;
    std::uint64_t now = unix_now(app);
    std::uint64_t last = app.prefs.last_update_check;
    // `now < last` is settled before the unsigned subtraction, which would wrap. With `last` at
    // 1,000,000, a `now` of 1,086,399 is not yet due, 1,086,400 is, and so is 999,999.
    return now < last || now - last > seconds_per_day_less_one;
}

// `env` is captured by value for the task and again for the thread, so the work holds no reference
// to the caller's environment while it runs.
Task update_check_task(bool manual, const UpdaterEnvironment& env) {
    return Task::perform(
        [env] { return run_on_own_thread<CheckAnswer>([env] { return check_for_update(env); }); },
        [manual](std::optional<CheckAnswer> answer) {
            return Message::UpdateChecked{manual, to_check_result(std::move(answer))};
        });
}

Task update_install_task(const UpdateOffer& offer, std::uint64_t download,
                         const UpdaterEnvironment& env) {
    return Task::perform(
        [offer, download, env] {
            return run_on_own_thread<Result<PreparedInstaller>>(
                [offer, download, env] { return download_update(env, offer, download); });
        },
        [download](std::optional<Result<PreparedInstaller>> result) {
            // The number goes back with a failure as well as a success, since
            // `on_update_downloaded` matches it before it looks at the result.
            return Message::UpdateDownloaded{to_install_result(std::move(result)), download};
        });
}

Task start_update_check(App& app, bool manual) {
    if (app.updater.update_status.kind == UpdateStatusKind::Checking)
        return Task::none();
    // A build without a release server checks only when asked, to say that it cannot.
    if (!manual && app.updater.environment.manifest_url.empty())
        return Task::none();
    // This also replaces an `Installing` status: the number of the running download is lost with
    // it, and that download's answer will be dropped.
    app.updater.update_status = status_of(UpdateStatusKind::Checking);
    return update_check_task(manual, app.updater.environment);
}

void on_update_check_result(App& app, bool manual, const UpdateCheckResult& result) {
    const bool urdu = is_urdu(app);
    if (const auto* failed = std::get_if<CheckFailed>(&result)) {
        spdlog::warn("[darv] update check failed: {}", failed->error);
        app.updater.update_status = status_of(UpdateStatusKind::CheckFailed);
        if (manual)
            show_notice(app, [&](bool u) { return std::string(catalogue_text(u, ui_slot_check_failed)); }, NoticeKind::Warning);
        return;
    }
    // Reached by an offer and by an up-to-date answer alike. A failure has returned above with the
    // old time kept, so it does not put off the next daily check.
    app.prefs.last_update_check = unix_now(app);
    if (std::holds_alternative<UpToDate>(result)) {
        app.updater.update_status = status_of(UpdateStatusKind::UpToDate);
        if (manual)
            show_notice(app, [&](bool u) { return std::string(up_to_date_label(u, CURRENT_VERSION)); }, NoticeKind::Success);
        return;
    }
    const auto& offer = std::get<UpdateOffer>(result);
    app.updater.update_status = status_of(UpdateStatusKind::Available, offer);
    // A manual check shows its offer even when the version was skipped or another notice is up. A
    // quiet one has still set `Available` above, so the offer remains in the status.
    bool quiet = !manual && (app.notice || offer.version == app.prefs.skipped_update);
    if (!quiet)
        show_lasting_notice(app, update_out_label(urdu, offer.version), offer_action(offer),
                            NoticeKind::Success);
}

Task start_update_install(App& app, const UpdateOffer& offer) {
    // An installer that already waits goes straight to the prompt, so asking again starts no
    // second download.
    if (app.updater.prepared_installer)
        return prompt_before_install(app);
    if (app.updater.update_status.kind == UpdateStatusKind::Installing)
        return Task::none();
    const UpdaterEnvironment& env = app.updater.environment;
    if (!offer.sha256 || install_scope(env) == InstallScope::CannotUpdate)
        return open_notice_link(app, offer.url);
    show_lasting_notice(app, downloading_update_label(is_urdu(app), offer.version),
                        offer_action(offer), NoticeKind::Success);
    // The raised number goes into both the status and the task; the answer is accepted only while
    // the two agree.
    std::uint64_t download = ++app.updater.downloads_started;
    app.updater.update_status = status_of(UpdateStatusKind::Installing, offer, download);
    return update_install_task(offer, download, env);
}

Task on_update_downloaded(App& app, const UpdateDownloaded& downloaded) {
    UpdateStatus& status = app.updater.update_status;
    // Dropped unless it answers the running download; its installer then stays in the folder.
    if (status.kind != UpdateStatusKind::Installing || status.download != downloaded.download ||
        !status.offer)
        return Task::none();
    // A copy, because the next line replaces the status that holds the offer, and the failure
    // notice still needs its address.
    UpdateOffer offer = *status.offer;
    // Set for success and failure alike: after a failure the offer is still there to be tried
    // again.
    status = status_of(UpdateStatusKind::Available, offer);
    const bool urdu = is_urdu(app);
    if (const auto* failed = std::get_if<InstallFailed>(&downloaded.result)) {
        spdlog::warn("[darv] update failed: {}", failed->error);
        show_lasting_notice(app, catalogue_text(app, ui_slot_install_failed),
                            NoticeAction{NoticeAction::DownloadPage{offer.url}},
                            NoticeKind::Warning);
        return Task::none();
    }
    const auto& installer = std::get<PreparedInstaller>(downloaded.result);
    show_lasting_notice(app, update_ready_label(urdu, installer.version),
                        NoticeAction{NoticeAction::RestartToUpdate{}}, NoticeKind::Success);
    // Must come before the prompt: with nothing unsaved the install can follow at once, and it
    // takes the installer from this field.
    app.updater.prepared_installer = installer;
    return prompt_before_install(app);
}

Task open_notice_link(App& app, std::string_view url) {
    // A download address comes from a manifest: only the manifest's own site is opened.
    if (same_site(url, app.updater.environment.manifest_url))
        open_in_browser(app.updater.environment, url);
    // Tested whether or not the browser was called. A failure notice stays, since its action is
    // `DownloadPage` and not `UpdateOffer`.
    if (app.notice && app.notice->action &&
        std::holds_alternative<NoticeAction::UpdateOffer>(app.notice->action->value))
        app.notice.reset();
    return Task::none();
}

Task open_link(App& app, std::string_view url) {
    open_in_browser(app.updater.environment, url);
    return Task::none();
}

Task restart_to_update(App& app) {
    if (!app.updater.prepared_installer)
        return Task::none();
    return prompt_before_install(app);
}

Task prompt_before_install(App& app) {
    return documents::unsaved_changes_prompt(
        app, documents::PendingAction{documents::PendingAction::InstallUpdate{}});
}

Task install_prepared_update(App& app) {
    std::optional<PreparedInstaller> installer = std::move(app.updater.prepared_installer);
    // Moving from an optional leaves it engaged, so this reset is what empties the field. A second
    // call then finds nothing to start, and an installer whose launch failed is not offered again.
    app.updater.prepared_installer.reset();
    if (!installer)
        return Task::none();
    auto launched = launch_update(app.updater.environment, *installer);
    if (launched) {
        // Only after a successful launch: if it fails, the program goes on running and its
        // recovery files are still of use.
        documents::remove_own_recovery_files(app);
        return Task::close_window();
    }
    spdlog::warn("[darv] could not install the update: {}", launched.error().message);
    const UpdateStatus& status = app.updater.update_status;
    std::optional<NoticeAction> action;
    // The address comes from the current status. If a later check has dropped the offer, the
    // notice appears without a button.
    if (status.kind == UpdateStatusKind::Available && status.offer)
        action = NoticeAction{NoticeAction::DownloadPage{status.offer->url}};
    show_lasting_notice(app, catalogue_text(app, ui_slot_install_failed), std::move(action),
                        NoticeKind::Warning);
    return Task::none();
}

void dismiss_notice(App& app) {
    if (!app.notice)
        return;
    // Taken out before the notice is destroyed, because the offer's version is read from it below.
    std::optional<NoticeAction> action = std::move(app.notice->action);
    app.notice.reset();
    if (!action || app.updater.update_status.kind == UpdateStatusKind::Installing)
        return;
    // A version holding a line break or a null byte is not remembered, so a later automatic check
    // may announce it again.
    if (const auto* offer = std::get_if<NoticeAction::UpdateOffer>(&action->value))
        if (fits_on_one_line(offer->offer.version))
            app.prefs.skipped_update = offer->offer.version;
}

UpdateButton update_action_message(UiLanguage language, const UpdateOffer& offer,
                                   const UpdaterEnvironment& env) {
    // Found once and used for both label and message, so the two cannot disagree. The scope is
    // looked up only when the offer has a digest.
    const bool can_install = offer.sha256 && install_scope(env) != InstallScope::CannotUpdate;
    NoticeAction action = offer_action(offer);
    std::string label(notice_action_label(action, language, can_install));
    if (can_install)
        return {std::move(label), Message::InstallUpdate{offer}};
    return {std::move(label), Message::OpenDownloadPage{offer.url}};
}

} // namespace darv::app::updates
