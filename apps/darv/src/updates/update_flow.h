#pragma once

// The updater's handlers: when a check starts, what its answer does to the state and what the
// writer is told, what "Update", "Download" and "Restart to update" do, how a version is
// skipped, and the hand-over to the installer. Everything here runs on the main thread inside
// `App::update`; the check and the download run as tasks on threads of their own and answer
// with `Message::UpdateChecked` and `Message::UpdateDownloaded`.
//
// Each download is numbered; the installing status holds the number of the running one and a
// download's answer counts only when it carries that number, so a stale answer (a check
// started meanwhile, then "Update" again) is never taken for the current one.

#include "app/message.h"
#include "app/task.h"
#include "kit/ui_text.h"
#include "updates/messages.h"
#include "updates/updater_environment.h"

#include <string>
#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::updates {

// Daily checks are on, the preferences file is known, no check runs, there is a release server,
// and the clock is more than 86,399 seconds past the last answered check, or before it (a clock
// set back).
bool update_check_due(const App& app);

// Unless a check runs (or, for a check not asked for, there is no release server): drops the
// offer of the previous status, sets `Checking` and returns the check task.
Task start_update_check(App& app, bool manual);

// The check's answer: the status, `last_update_check` (not on an error) and the notice.
// Automatic checks announce only an offer, and not while another notice shows or when the
// version was skipped.
void on_update_check_result(App& app, bool manual, const UpdateCheckResult& result);

// "Update": the waiting installer through the unsaved-changes prompt; otherwise the browser
// for an offer without a digest or a copy that cannot update itself; otherwise a new download.
Task start_update_install(App& app, const UpdateOffer& offer);

// A download's answer, when it is the running download's.
Task on_update_downloaded(App& app, const UpdateDownloaded& downloaded);

// "Download": the address in the browser when it is https on the manifest's site; an offer's
// notice then goes.
Task open_notice_link(App& app, std::string_view url);

// Any other web link of the program: https only.
Task open_link(App& app, std::string_view url);

// "Restart to update": the prompt with the install waiting on it, when an installer waits.
Task restart_to_update(App& app);

// The unsaved-changes prompt before the installer starts: without unsaved changes the install
// runs at once; with them the prompt asks, and the install waits on its answer (Save, then
// install; Don't Save, install; Cancel, nothing starts and the ready notice stays).
Task prompt_before_install(App& app);

// The action that waits on the prompt: takes the prepared installer and starts it. Started: this
// run's recovery files go and the returned task closes the window. Failed: "Couldn’t install the
// update", with "Download" while a release is available.
Task install_prepared_update(App& app);

// Closing a notice: it goes; an offer's notice (not while downloading) also skips its version.
void dismiss_notice(App& app);

// The label and message of an offer's button: "Update" where this copy can install the offer
// (it has a digest and the copy an uninstaller), "Download" otherwise. The scope is found
// afresh each time.
struct UpdateButton {
    std::string label;
    Message message;
};
UpdateButton update_action_message(UiLanguage language, const UpdateOffer& offer,
                                   const UpdaterEnvironment& env);

// The background tasks: each runs its work on a thread of its own and answers with one message;
// a thread that ends without answering gives the error "stopped".
Task update_check_task(bool manual, const UpdaterEnvironment& env);
Task update_install_task(const UpdateOffer& offer, std::uint64_t download,
                         const UpdaterEnvironment& env);

} // namespace darv::app::updates
