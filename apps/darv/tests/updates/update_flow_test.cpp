// The updater's state machine, driven through `App::update` and checked as state and returned
// tasks. Background jobs are run here by hand, on the test's thread, the way the executor would.

#include "app/state.h"
#include "program/update.h"
#include "updates/installer.h"
#include "updates/release_check.h"
#include "updates/support/loopback_https.h"
#include "updates/support/updater_fixture.h"
#include "updates/update_flow.h"

#include <darv/layout/fonts.h>
#include <darv/platform/environment.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace darv::app::updates {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using Kind = UpdateStatusKind;

// Seconds in one day. The table of due checks tests both sides of this limit, 86,399 and 86,400.
constexpr std::uint64_t day = 86'400;
// Has the 64 hex digits of a SHA-256, so an offer carrying it counts as having a digest. It is not
// computed from a file these tests write, and the test of a changed installer relies on that
// mismatch.
constexpr std::string_view installer_digest =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

App make_app() {
    return App(layout::Typesetter(layout::setup_fonts(fs::path(DARV_FONTS_DIR)),
                                  layout::default_font_settings()));
}

// The background jobs and window actions a task holds, in order.
std::vector<const Task::Perform*> jobs_of(const Task& task) {
    // The pointers borrow from the task's leaves. Keep the task in a variable while using them; a
    // temporary task will do only when the size is read in the same expression.
    std::vector<const Task::Perform*> jobs;
    for (const auto* leaf : task.leaves())
        if (const auto* job = std::get_if<Task::Perform>(leaf))
            jobs.push_back(job);
    return jobs;
}

// A close request is how a task shows that the installer has taken over and the app is leaving.
// Tests that expect a refusal check that it is absent.
bool closes_window(const Task& task) {
    for (const auto* leaf : task.leaves())
        if (const auto* window = std::get_if<Task::Window>(leaf))
            if (window->action.kind == ui::WindowAction::Kind::Close)
                return true;
    return false;
}

// Runs the task's one job as the executor would and returns its message.
Message run_job(const Task& task) {
    // EXPECT_EQ records a failure but carries on, so `at(0)` guards the empty case by throwing.
    // With several jobs the test fails and only the first one runs.
    auto jobs = jobs_of(task);
    EXPECT_EQ(jobs.size(), 1u);
    return jobs.at(0)->job();
}

// Gives each test a folder named after it, a clock it can set and an updater with no network.
// Tests mostly leave the returned job unrun and pass in the answer themselves, so each state
// change can be checked alone.
class UpdateFlow : public ::testing::Test {
protected:
    // `clock` and `spawned` have initializers in the class, so both exist before this body runs
    // and the lambdas below can capture them.
    UpdateFlow()
        : folder(scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
          app(make_app()) {
        // Preferences go to the scratch folder, so a write started by a test can be read back
        // there.
        app.prefs.prefs_path = folder / "prefs.txt";
        UpdaterEnvironment& env = app.updater.environment;
        // The offers below use the same host. A download link must be on the manifest's site to be
        // opened, so changing one host means changing the other.
        env.manifest_url = "https://darv.test/downloads/darv/latest.json";
        env.download_folder = folder / "downloads";
        // This path makes the app count as an installed copy that can update itself. A test that
        // needs the other case replaces it with a path outside any installation.
        env.executable_path = installed_copy(folder / "app");
        env.environment = std::make_shared<platform::FakeEnvironment>();
        env.browser_opener = {"opener"};
        // The lambda holds its own shared pointer to the same number, so a test that assigns
        // `*clock` moves the updater's time as well.
        env.unix_now = [clock = clock] { return *clock; };
        // A check or download job that is run without replacing this ends in a failure, not in a
        // real request.
        env.launch.run = [](const platform::CapturedRun&) -> Result<platform::CapturedOutput> {
            return unexpected(Error{"no network in this test"});
        };
        // Starting a program always succeeds and only records its arguments. An empty `spawned`
        // therefore proves that neither a browser nor an installer was started.
        env.launch.spawn = [spawned = spawned](const std::vector<std::string>& args) {
            spawned->push_back(args);
            return Result<void>{};
        };
    }

    // Without a digest the download could not be verified, so such an offer leads to the download
    // page and not to an install.
    UpdateOffer offer(std::string version, bool with_digest = true) const {
        return UpdateOffer{std::move(version), "https://darv.test/files/setup-0.3.0.exe",
                           with_digest ? std::optional<std::string>(installer_digest)
                                       : std::nullopt};
    }

    // An answered check, as the check task would deliver it.
    void answer_check(bool manual, UpdateCheckResult result) {
        // The check must start first, since an answer counts against a running check. Its task is
        // dropped and the job never runs; the answer comes from `result`. Taking the answer must
        // start no further work.
        app.update(Message::CheckForUpdates{manual});
        EXPECT_TRUE(app.update(Message::UpdateChecked{manual, std::move(result)}).is_none());
    }

    // The placeholder keeps a missing notice apart from a notice with empty text.
    std::string notice_text() const { return app.notice ? app.notice->text : "(none)"; }

    // The notice's close skips the offer, and the preferences' write it starts runs.
    void skip_and_write() {
        // The task from `program_update` holds the preferences write. Each job's message is fed
        // back to the app, as the executor would do, so the file is on disk when this returns.
        const Task task = program_update(app, Message::SkipUpdate{});
        for (const Task::Perform* write : jobs_of(task))
            app.update(write->job());
    }

    fs::path folder;
    App app;
    // Shared with the environment's lambda, so the number stays valid for whoever holds that
    // lambda.
    std::shared_ptr<std::uint64_t> clock = std::make_shared<std::uint64_t>(1'800'000'000);
    std::shared_ptr<std::vector<std::vector<std::string>>> spawned =
        std::make_shared<std::vector<std::vector<std::string>>>();
};

// Each row sets the switch, the file, the clock and the last check, then sends one tick. A due row
// must give one job and the Checking state; the others must leave the status Idle.
TEST_F(UpdateFlow, ADailyCheckStartsOnlyWhenDue) {
    struct Case {
        std::string_view name;
        bool check_updates;
        bool prefs_known;
        std::uint64_t now;
        std::uint64_t last;
        bool due;
    };
    const std::uint64_t t = 1'800'000'000;
    // The rows fit one rule: a check is due when now is before the last check or at least 86,400
    // seconds after it. On a first run t - 0 is far more than a day. With now and last both 0 the
    // difference is 0, so no check starts. A last check in the future counts as due, so setting
    // the clock back cannot silence checks for long.
    const Case cases[] = {
        {"first run", true, true, t, 0, true},
        {"86,399 seconds after", true, true, t + 86'399, t, false},
        {"86,400 seconds after", true, true, t + 86'400, t, true},
        {"a clock set back", true, true, t - 1, t, true},
        {"daily checks off", false, true, t + 2 * day, t, false},
        {"no preferences file", true, false, t + 2 * day, t, false},
        {"a clock before 1970, never checked", true, true, 0, 0, false},
        {"a clock before 1970, checked before", true, true, 0, t, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A due row ends in Checking, which would block the next row's check, so every row starts
        // from Idle.
        app.updater.update_status = UpdateStatus{};
        app.prefs.check_updates = c.check_updates;
        // Without a preferences path the daily check stays off, even two days after the last one.
        app.prefs.prefs_path = c.prefs_known ? std::optional(folder / "prefs.txt") : std::nullopt;
        *clock = c.now;
        app.prefs.last_update_check = c.last;
        Task task = app.update(Message::UpdateCheckTick{});
        EXPECT_EQ(jobs_of(task).size(), c.due ? 1u : 0u);
        EXPECT_EQ(app.updater.update_status.kind, c.due ? Kind::Checking : Kind::Idle);
        // While the check runs no other starts.
        EXPECT_TRUE(app.update(Message::UpdateCheckTick{}).is_none());
        // Asked only of due rows, where a check is running and even a manual one must wait. In the
        // other rows a manual check would rightly start, so `!c.due` skips the call.
        EXPECT_TRUE(!c.due || app.update(Message::CheckForUpdates{true}).is_none());
    }
}

TEST_F(UpdateFlow, TurningChecksOnChecksAtOnceWhenDue) {
    app.prefs.check_updates = false;
    // Two days back makes a check due, so only the switch can explain why the tick below does
    // nothing.
    app.prefs.last_update_check = *clock - 2 * day;
    EXPECT_TRUE(app.update(Message::UpdateCheckTick{}).is_none());
    // Changing the setting returns the check's task itself, without waiting for the next tick.
    EXPECT_EQ(jobs_of(app.update(Message::SetCheckUpdates{true})).size(), 1u);
    EXPECT_TRUE(app.prefs.check_updates);

    // The check just started was never answered. Left in Checking, the status would block the last
    // check of this test.
    app.updater.update_status = UpdateStatus{};
    EXPECT_TRUE(app.update(Message::SetCheckUpdates{false}).is_none());
    EXPECT_FALSE(app.prefs.check_updates);
    // A manual check does not ask whether one is due.
    EXPECT_EQ(jobs_of(app.update(Message::CheckForUpdates{false})).size(), 1u);
}

// An empty manifest URL stops both the tick and a check with `manual` false. A manual one still
// runs, so the user gets an answer and not silence.
TEST_F(UpdateFlow, ABuildWithoutAReleaseServerChecksOnlyWhenAsked) {
    app.updater.environment.manifest_url.clear();
    app.prefs.last_update_check = 0;
    EXPECT_TRUE(app.update(Message::UpdateCheckTick{}).is_none());
    EXPECT_TRUE(app.update(Message::CheckForUpdates{false}).is_none());
    EXPECT_EQ(app.updater.update_status.kind, Kind::Idle);

    // Read from the inside out: the request returns a job, the job returns its answer as a
    // message, and the app takes that message.
    app.update(run_job(app.update(Message::CheckForUpdates{true})));
    EXPECT_EQ(app.updater.update_status.kind, Kind::CheckFailed);
    EXPECT_EQ(notice_text(), "Couldn’t check for a new version");
}

// A manual check always gets a notice, even over another one or for a skipped version. An
// automatic one speaks only of a new offer that is not skipped, and only when no other notice is
// showing.
TEST_F(UpdateFlow, AnswersSetTheStatusAndTellOnlyWhatTheyShould) {
    struct Case {
        std::string_view name;
        bool manual;
        UpdateCheckResult result;
        bool other_notice;
        std::string skipped;
        Kind status;
        bool checked;
        std::string notice;
    };
    const std::string other = "Saved";
    const Case cases[] = {
        {"manual error", true, CheckFailed{"curl: (6)"}, false, "", Kind::CheckFailed, false,
         "Couldn’t check for a new version"},
        {"automatic error", false, CheckFailed{"curl: (6)"}, false, "", Kind::CheckFailed, false,
         "(none)"},
        {"manual up to date", true, UpToDate{}, false, "", Kind::UpToDate, true,
         "Darv \u20660.2.1\u2069 is the latest"},
        {"automatic up to date", false, UpToDate{}, false, "", Kind::UpToDate, true, "(none)"},
        {"automatic offer", false, offer("0.3.0"), false, "", Kind::Available, true,
         "Darv \u20660.3.0\u2069 is out"},
        {"automatic offer over another notice", false, offer("0.3.0"), true, "", Kind::Available,
         true, other},
        {"automatic offer of a skipped version", false, offer("0.3.0"), false, "0.3.0",
         Kind::Available, true, "(none)"},
        {"manual offer over another notice", true, offer("0.3.0"), true, "0.3.0", Kind::Available,
         true, "Darv \u20660.3.0\u2069 is out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Notices are cleared between rows, but the status carries over from the row before, so
        // checks here also start from CheckFailed and UpToDate.
        app.notice.reset();
        if (c.other_notice)
            show_notice(app, other, NoticeKind::Success);
        app.prefs.skipped_update = c.skipped;
        // A marker far from the clock's value. A failed check must leave the 5 in place, so it
        // does not use up the day; an answered one replaces it with the current time.
        app.prefs.last_update_check = 5;
        answer_check(c.manual, c.result);
        EXPECT_EQ(app.updater.update_status.kind, c.status);
        EXPECT_EQ(app.prefs.last_update_check, c.checked ? *clock : 5u);
        EXPECT_EQ(notice_text(), c.notice);
    }
}

// A failure is a passing warning with no button. An offer has no expiry and carries what its
// button needs.
TEST_F(UpdateFlow, NoticesCarryTheirKindExpiryAndAction) {
    answer_check(true, CheckFailed{"x"});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->kind, NoticeKind::Warning);
    EXPECT_TRUE(app.notice->expires_at);
    EXPECT_FALSE(app.notice->action);

    app.notice.reset();
    answer_check(false, offer("0.3.0"));
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->kind, NoticeKind::Success);
    EXPECT_FALSE(app.notice->expires_at) << "an offer stays until the writer acts";
    // The action holds the whole offer, digest included, so the button can be built from the
    // notice alone.
    EXPECT_EQ(app.notice->action, NoticeAction{NoticeAction::UpdateOffer{offer("0.3.0")}});
    // The status keeps the offer too, so closing the notice does not lose it.
    EXPECT_EQ(app.updater.update_status.offer, offer("0.3.0"));

    // The language is read when a notice is made, so the next answers come out in Urdu with no
    // other change.
    app.prefs.ui_language = UiLanguage::Urdu;
    app.notice.reset();
    answer_check(true, offer("0.3.1"));
    EXPECT_EQ(notice_text(), "دارف \u20660.3.1\u2069 آ گیا ہے");
    answer_check(true, CheckFailed{"x"});
    EXPECT_EQ(notice_text(), "نیا ورژن نہیں دیکھ سکے");
}

// The skipped version is compared with the offered one. Skipping 0.3.0 silences automatic offers
// of 0.3.0, but 0.3.1 is announced again, and a manual check ignores the skip.
TEST_F(UpdateFlow, ASkippedVersionStaysQuietUntilAskedFor) {
    answer_check(false, offer("0.3.0"));
    skip_and_write();
    EXPECT_FALSE(app.notice);
    EXPECT_EQ(app.prefs.skipped_update, "0.3.0");
    EXPECT_EQ(app.updater.update_status.kind, Kind::Available) << "the preferences still show it";
    // `find` gives npos when the text is missing, so this proves that the skip reached the file
    // and not just memory.
    EXPECT_NE(read_file(folder / "prefs.txt").find("skipped_update=0.3.0"), std::string::npos);

    answer_check(false, offer("0.3.0"));
    EXPECT_FALSE(app.notice);
    answer_check(true, offer("0.3.0"));
    EXPECT_EQ(notice_text(), "Darv \u20660.3.0\u2069 is out");
    app.notice.reset();
    answer_check(false, offer("0.3.1"));
    EXPECT_EQ(notice_text(), "Darv \u20660.3.1\u2069 is out");
}

TEST_F(UpdateFlow, ClosingOtherNoticesSkipsNothing) {
    // The downloading notice carries the offer too, but closing it does not skip the version.
    answer_check(true, offer("0.3.0"));
    // Starting the install replaces the offer's notice with the downloading one, so the close
    // below acts on that second notice.
    app.update(Message::StartUpdateInstall{offer("0.3.0")});
    ASSERT_EQ(app.updater.update_status.kind, Kind::Installing);
    // The same message skips a version only from the offer's own notice. Here it just closes, and
    // `skipped_update` stays empty.
    app.update(Message::SkipUpdate{});
    EXPECT_FALSE(app.notice);
    EXPECT_EQ(app.prefs.skipped_update, "");

    // A version holding a line break never reaches the one-value-a-line preferences file.
    app.updater.update_status = UpdateStatus{};
    // Written as it stands, this version would end its line after "0.4.0" and add a second line
    // that reads as the preference last_update_check=0.
    answer_check(true, offer("0.4.0\nlast_update_check=0"));
    // The write is run as well, so the check below looks at the real file and not only at the
    // value in memory.
    skip_and_write();
    EXPECT_EQ(app.prefs.skipped_update, "");
    EXPECT_EQ(read_file(folder / "prefs.txt").find("0.4.0"), std::string::npos);
}

// Updating in place needs both an installed copy and a digest. The button takes one away at a
// time, and each time it falls back to the download page.
TEST_F(UpdateFlow, ACopyThatCannotUpdateItselfOpensTheDownloadPage) {
    answer_check(true, offer("0.3.0"));
    UpdaterEnvironment not_installed = app.updater.environment;
    // No installation is made at this path, so the same offer now gets "Download" as its label.
    not_installed.executable_path = folder / "loose" / "darv";
    EXPECT_EQ(update_action_message(UiLanguage::English, offer("0.3.0"), not_installed).label,
              "Download");
    EXPECT_EQ(
        update_action_message(UiLanguage::English, offer("0.3.0", false), app.updater.environment)
            .message,
        Message(Message::OpenNoticeLink{offer("0.3.0").url}));
    auto button = update_action_message(UiLanguage::Urdu, offer("0.3.0"), app.updater.environment);
    EXPECT_EQ(button.label, "اپ ڈیٹ کریں");
    EXPECT_EQ(button.message, Message(Message::StartUpdateInstall{offer("0.3.0")}));

    // The install message is sent although the button would not have offered it, which shows that
    // the handler decides again for itself. It opens the browser directly and returns no task.
    app.updater.environment = not_installed;
    EXPECT_TRUE(app.update(Message::StartUpdateInstall{offer("0.3.0")}).is_none());
    EXPECT_EQ(*spawned, (std::vector<std::vector<std::string>>{{"opener", offer("0.3.0").url}}));
    EXPECT_FALSE(app.notice) << "the offer's notice goes";
    // The status stays Available, since nothing was installed and the offer still holds.
    EXPECT_EQ(app.updater.update_status.kind, Kind::Available);
}

TEST_F(UpdateFlow, OnlyHttpsLinksOnTheManifestsSiteAreOpened) {
    for (std::string_view url : {"http://darv.test/setup.exe", "https://evil.test/setup.exe",
                                 "https://darv.test@evil.test/x.exe", "file:///etc/passwd"})
        app.update(Message::OpenNoticeLink{std::string(url)});
    // `OpenLink` takes any https site, unlike a notice's link, but it refuses other schemes too.
    app.update(Message::OpenLink{"javascript:alert(1)"});
    EXPECT_TRUE(spawned->empty());

    show_notice(app, "Saved", NoticeKind::Success);
    // The host is compared without regard to case, and the link is passed on exactly as written.
    app.update(Message::OpenNoticeLink{"https://DARV.test/files/setup.exe"});
    app.update(Message::OpenLink{"https://example.org/help"});
    EXPECT_EQ(*spawned, (std::vector<std::vector<std::string>>{
                            {"opener", "https://DARV.test/files/setup.exe"},
                            {"opener", "https://example.org/help"}}));
    EXPECT_EQ(notice_text(), "Saved") << "a notice without an offer stays";
}

// Every download gets a number, and an answer counts only while the status is Installing with that
// same number. This keeps an old job from ending or completing a newer one.
TEST_F(UpdateFlow, OnlyTheRunningDownloadsAnswerCounts) {
    answer_check(true, offer("0.3.0"));
    Task first = app.update(Message::StartUpdateInstall{offer("0.3.0")});
    ASSERT_EQ(jobs_of(first).size(), 1u);
    EXPECT_EQ(notice_text(), "Downloading Darv \u20660.3.0\u2069…");
    // The first download is number 1, and its answer must carry the same number.
    EXPECT_EQ(app.updater.update_status.download, 1u);
    EXPECT_TRUE(app.update(Message::StartUpdateInstall{offer("0.3.0")}).is_none())
        << "no second download while one runs";

    PreparedInstaller ready{"0.3.0", folder / "downloads" / "setup-0.3.0.exe", false,
                            std::string(installer_digest)};
    // A check starts during the download; the download's answer then no longer counts.
    app.update(Message::CheckForUpdates{false});
    EXPECT_TRUE(app.update(Message::UpdateDownloaded{ready, 1}).is_none());
    // The dropped answer must leave no installer behind, or a restart could run one the status
    // knows nothing about.
    EXPECT_FALSE(app.updater.prepared_installer);
    EXPECT_EQ(app.updater.update_status.kind, Kind::Checking);

    // "Update" again: download 2 runs, and the late answer of download 1 is dropped.
    app.update(Message::UpdateChecked{false, offer("0.3.0")});
    app.update(Message::StartUpdateInstall{offer("0.3.0")});
    // The number goes on from 1 to 2 although a check changed the status in between. Starting
    // again at 1 would let the late answer pass for the new one.
    EXPECT_EQ(app.updater.update_status.download, 2u);
    app.update(Message::UpdateDownloaded{InstallFailed{"late"}, 1});
    EXPECT_EQ(app.updater.update_status.kind, Kind::Installing);

    // This failure carries the running number, so it counts. The status returns to Available with
    // its offer, which lets the user try again.
    app.update(Message::UpdateDownloaded{InstallFailed{"curl: (22) 404"}, 2});
    EXPECT_EQ(app.updater.update_status.kind, Kind::Available);
    EXPECT_EQ(app.updater.update_status.offer, offer("0.3.0"));
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Couldn’t install the update");
    EXPECT_EQ(app.notice->kind, NoticeKind::Warning);
    EXPECT_FALSE(app.notice->expires_at);
    // The button changes from updating to opening the page, so a download that keeps failing still
    // leaves a way to get the new version.
    EXPECT_EQ(app.notice->action, NoticeAction{NoticeAction::DownloadPage{offer("0.3.0").url}});
}

TEST_F(UpdateFlow, UnsavedChangesKeepTheReadyInstallerWaiting) {
    // No real change count reaches the largest 64-bit value, so the editor has unsaved changes
    // without an edit.
    app.editor.set_saved_change_count(~std::uint64_t{0});
    ASSERT_TRUE(app.editor.has_unsaved_changes());
    EXPECT_TRUE(app.update(Message::RestartToUpdate{}).is_none()) << "nothing is ready yet";

    answer_check(true, offer("0.3.0"));
    app.update(Message::StartUpdateInstall{offer("0.3.0")});
    PreparedInstaller ready{"0.3.0", folder / "downloads" / "setup-0.3.0.exe", false,
                            std::string(installer_digest)};
    // The unsaved-changes prompt asks first; until it answers nothing starts.
    EXPECT_FALSE(closes_window(app.update(Message::UpdateDownloaded{ready, 1})));
    // The installer is kept while the prompt waits, and the notice's button can come back to it
    // without a second download.
    EXPECT_EQ(app.updater.prepared_installer, ready);
    EXPECT_EQ(notice_text(), "Darv \u20660.3.0\u2069 is ready");
    EXPECT_EQ(app.notice->action, NoticeAction{NoticeAction::RestartToUpdate{}});

    // A copy, since the app may replace its notice during the messages below.
    const Notice ready_notice = *app.notice;
    // Cancel stands for a user who goes back to writing. It must end the prompt without losing the
    // installer.
    app.update(Message::UnsavedPromptAnswer{
        documents::PendingAction{documents::PendingAction::InstallUpdate{}},
        documents::PromptAnswer::Cancel});
    // Both messages lead back to the ready installer. Even an offer of 0.4.0 starts no download
    // and leaves the prepared 0.3.0 in place.
    for (Message again : {Message(Message::RestartToUpdate{}),
                          Message(Message::StartUpdateInstall{offer("0.4.0")})}) {
        EXPECT_FALSE(closes_window(app.update(std::move(again))));
        EXPECT_EQ(app.notice, ready_notice);
        EXPECT_EQ(app.updater.prepared_installer, ready);
    }
    EXPECT_TRUE(spawned->empty()) << "no installer started";
}

// Both kinds of job must answer even when their work throws, or the status would stay in Checking
// or Installing and block later attempts.
TEST_F(UpdateFlow, AWorkerThatEndsWithoutAnsweringGivesStopped) {
    app.updater.environment.launch.run =
        [](const platform::CapturedRun&) -> Result<platform::CapturedOutput> {
        // Thrown on the worker's own thread. The job still returns normally on the test's thread,
        // with "stopped" as the error.
        throw std::runtime_error("the worker dies");
    };
    Message answer = run_job(app.update(Message::CheckForUpdates{true}));
    EXPECT_EQ(answer, Message(Message::UpdateChecked{true, CheckFailed{"stopped"}}));
    app.update(std::move(answer));
    EXPECT_EQ(app.updater.update_status.kind, Kind::CheckFailed);

    // This passes in an answer without running the check, so the throwing `run` is not used until
    // the download below.
    answer_check(true, offer("0.3.0"));
    Message downloaded = run_job(app.update(Message::StartUpdateInstall{offer("0.3.0")}));
    // The answer carries download number 1, so the app will accept it as the running download's
    // failure.
    EXPECT_EQ(downloaded, Message(Message::UpdateDownloaded{InstallFailed{"stopped"}, 1}));
}

TEST_F(UpdateFlow, AnInstallerThatCannotStartIsDropped) {
    // These bytes do not have `installer_digest` as their SHA-256. The file is hashed again just
    // before it starts, so a change after the download is noticed.
    write_file(folder / "setup.exe", "changed after the download");
    app.updater.prepared_installer =
        PreparedInstaller{"0.3.0", folder / "setup.exe", false, std::string(installer_digest)};
    // The state is set by hand, as if a download had finished. The offer is needed because the
    // failure notice takes its link from it.
    app.updater.update_status.kind = Kind::Available;
    app.updater.update_status.offer = offer("0.3.0");
    EXPECT_FALSE(closes_window(app.update(Message::RestartToUpdate{})));
    // Dropped, so another restart cannot try the same bad file again.
    EXPECT_FALSE(app.updater.prepared_installer);
    EXPECT_TRUE(spawned->empty()) << "a file that no longer matches is never run";
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Couldn’t install the update");
    EXPECT_EQ(app.notice->action, NoticeAction{NoticeAction::DownloadPage{offer("0.3.0").url}});
}

// Uses real jobs, a local HTTPS server and a script as the installer. Each job's message is passed
// back to the app by hand, from the check to the closing window.
TEST_F(UpdateFlow, FromTheCheckToTheInstallerEndToEnd) {
    LoopbackHttps server(folder);
    ASSERT_TRUE(server.is_running());
    // The installer script writes its arguments here, which is the only trace it leaves for the
    // test.
    fs::path record = folder / "installer-arguments";
    std::string installer = recording_installer(record);
    // The manifest gives the version, a link for Windows and the digest of the exact bytes served
    // below. Changing the script without computing the digest again would make the download fail.
    server.route("/downloads/darv/latest.json",
                 {200, R"({"version": "0.3.0", "windows": ")" +
                           server.url("/files/setup-0.3.0.sh") + R"(", "sha256": {"windows": ")" +
                           sha256_hex(installer) + R"("}})"});
    server.route("/files/setup-0.3.0.sh", {200, installer});
    UpdaterEnvironment& env = app.updater.environment;
    // `env` refers to the app's own environment, so these changes take effect in it. The manifest
    // and the file come from one server, which satisfies the rule that both be on the same site.
    env.manifest_url = server.url("/downloads/darv/latest.json");
    env.launch = loopback_launch(server, folder);
    // The recovery copy and its .origin sidecar share the name session-1-2. Both are created here
    // so that their removal can be seen at the end.
    app.document.recovery_file = folder / "recovery" / "session-1-2.darv";
    fs::create_directories(folder / "recovery");
    write_file(*app.document.recovery_file, "copy");
    write_file(folder / "recovery" / "session-1-2.origin", "/home/a/film.fountain");

    app.update(run_job(app.update(Message::CheckForUpdates{true})));
    ASSERT_EQ(app.updater.update_status.kind, Kind::Available) << notice_text();
    ASSERT_TRUE(app.notice && app.notice->action);
    // `std::get` throws if the notice holds another kind of action, so a wrong notice fails here.
    auto offered = std::get<NoticeAction::UpdateOffer>(app.notice->action->value).offer;
    auto button = update_action_message(app.prefs.ui_language, offered, env);
    EXPECT_EQ(button.label, "Update");

    // The button's message starts the download, its job fetches and verifies the file, and the
    // answer starts the installer. With no unsaved changes there is no prompt, so the window
    // closes at once.
    Task installed = app.update(run_job(app.update(std::move(button.message))));
    EXPECT_TRUE(closes_window(installed));
    EXPECT_FALSE(app.updater.prepared_installer);
    // The installer is a separate process and may finish later than this thread, hence the wait.
    // The script records one argument a line.
    EXPECT_EQ(wait_for_file(record), "/SILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/CLOSEAPPLICATIONS\n"
                                     "/RELAUNCH=1\n/CURRENTUSER\n");
    EXPECT_FALSE(fs::exists(*app.document.recovery_file));
    EXPECT_FALSE(fs::exists(folder / "recovery" / "session-1-2.origin")) << "the sidecar too";
    // The file is named after the last part of its link and stays in the download folder after the
    // installer starts.
    EXPECT_TRUE(fs::exists(env.download_folder / "setup-0.3.0.sh"));
}

} // namespace
} // namespace darv::app::updates
