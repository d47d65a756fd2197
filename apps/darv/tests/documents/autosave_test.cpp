#include "flow_fixture.h"

#include "program/startup.h"
#include "documents/autosave.h"
#include "documents/document_io.h"
#include "documents/recovery.h"

#include <darv/editor/editor.h>
#include <darv/formats/fountain.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;

// The background write of the tick, run here instead of on the executor.
std::optional<Message> tick_job(App& app) {
    auto jobs = run_jobs(app.update(Message::AutosaveTick{}));
    if (jobs.empty())
        return std::nullopt;
    EXPECT_EQ(jobs.size(), 1u);
    return jobs.front();
}

std::string first_block_on_disk(const fs::path& path) {
    auto loaded = store::load_document(path);
    if (!loaded || loaded->script.blocks.empty())
        return "<unreadable>";
    return loaded->script.blocks.front().text;
}

TEST_F(DocumentFlow, AutosaveWritesTheOwnDarvFileAndMarksItSaved) {
    const fs::path own = file("own.DARV");
    app.document.document_path = own;
    EXPECT_FALSE(tick_job(app)) << "nothing unsaved";

    type("One");
    auto finished = tick_job(app);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(tick_job(app)) << "one write at a time";
    type(" more");
    EXPECT_TRUE(app.editor.has_unsaved_changes()) << "typed during the write";
    EXPECT_FALSE(tick_job(app)) << "the tick waits for the write in flight";
    // The write's result starts the write of what was typed meanwhile.
    auto next = run_jobs(app.update(*finished));
    EXPECT_TRUE(fs::exists(own));
    ASSERT_EQ(next.size(), 1u);
    app.update(std::move(next.front()));
    EXPECT_FALSE(app.editor.has_unsaved_changes());
    EXPECT_FALSE(tick_job(app));
}

TEST_F(DocumentFlow, ALateAutosaveNeverOvertakesAnExplicitSave) {
    const fs::path own = file("race.darv");
    app.document.document_path = own;
    type("Old");
    auto job = app.update(Message::AutosaveTick{}); // the copy is taken now
    type(" and new");
    const std::string newest = app.editor.script().blocks.front().text;
    app.update(Message::Save{});
    ASSERT_EQ(first_block_on_disk(own), newest);
    const auto saved = app.editor.saved_revision();

    // The older write finishes after the save: the file keeps the newer text and the saved mark
    // does not move back.
    for (auto& m : run_jobs(job))
        app.update(std::move(m));
    EXPECT_EQ(first_block_on_disk(own), newest);
    EXPECT_EQ(app.editor.saved_revision(), saved);
    EXPECT_FALSE(app.editor.has_unsaved_changes());
}

TEST_F(DocumentFlow, AWriteInFlightAtQuitLeavesNoRecoveryFile) {
    const fs::path recovery = *app.document.recovery_file;
    type("quitting");
    auto job = app.update(Message::AutosaveTick{});
    answer_button(1); // Don't Save
    EXPECT_TRUE(closes_window(drive(Message::WindowCloseRequested{1})));
    for (auto& m : run_jobs(job))
        app.update(std::move(m));
    EXPECT_FALSE(fs::exists(recovery));
}

TEST_F(DocumentFlow, RecoveryFileAndSidecarFollowTheDocument) {
    const fs::path recovery = *app.document.recovery_file;
    write_file(file("play.fountain"), "INT. ROOM - DAY\n\nShe waits.\n");
    drive(Message::OpenPath{file("play.fountain")});
    type("x");
    app.update(*tick_job(app));
    EXPECT_TRUE(fs::exists(recovery));
    EXPECT_EQ(documents::read_sidecar(recovery), file("play.fountain").string());
    EXPECT_TRUE(app.editor.has_unsaved_changes()) << "a recovery copy is not a save";
    EXPECT_FALSE(tick_job(app)) << "nothing new since the last copy";

    // A document without a path written into the same file takes the old sidecar away.
    answer_button(1);
    drive(Message::NewBlankScript{});
    type("y");
    app.update(*tick_job(app));
    EXPECT_FALSE(documents::read_sidecar(recovery));
    EXPECT_FALSE(fs::exists(documents::sidecar_path(recovery)));
}

TEST_F(DocumentFlow, AFailedAutosaveIsShownOncePerRun) {
    app.document.document_path = file("missing/folder/a.darv");
    type("x");
    app.update(*tick_job(app));
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text.rfind("Couldn’t save “a.darv” automatically: ", 0), 0u)
        << app.notice->text;
    app.notice.reset();
    type("y");
    app.update(*tick_job(app));
    EXPECT_FALSE(app.notice);
}

// The window builds its view again after an update unless the update kept it: the autosave's
// ticks and writes, the caret's blink and the notice's tick keep it while nothing they change
// is on screen, and give it up as soon as something shown changes.
TEST_F(DocumentFlow, TicksAndBackgroundWritesKeepTheViewUntilTheyChangeWhatItShows) {
    const auto step = [&](Message message) {
        std::vector<Message> jobs = run_jobs(app.update(std::move(message)));
        return std::pair{app.view_kept, jobs};
    };
    type("Rain on the roof");
    auto [kept, jobs] = step(Message::AutosaveTick{});
    EXPECT_TRUE(kept) << "the copy for the recovery file is taken: nothing shown changes";
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(step(jobs.front()).first) << "the recovery copy is written";
    EXPECT_TRUE(step(Message::AutosaveTick{}).first) << "nothing new to write";
    EXPECT_FALSE(step(Message::EditorKey{ui::Key::character("a"), "a", {}, false}).first);

    // The caret blinks on only after a pause in the typing.
    EXPECT_TRUE(step(Message::CaretBlink{}).first) << "typed just now: the caret stays";
    app.input.last_activity = ui::Clock::now() - std::chrono::seconds(5);
    EXPECT_FALSE(step(Message::CaretBlink{}).first) << "the caret goes";
    EXPECT_FALSE(step(Message::CaretBlink{}).first) << "and comes back";

    // With a daily goal the rail's footer shows the words written today, which the tick logs.
    app.prefs.daily_goal = 500;
    type(" and more words");
    std::tie(kept, jobs) = step(Message::AutosaveTick{});
    EXPECT_FALSE(kept) << "today's words moved";
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(step(jobs.front()).first);
    app.prefs.daily_goal = 0;

    // A failed write tells the writer; one into the document's own file marks it saved.
    type("!");
    std::tie(kept, jobs) = step(Message::AutosaveTick{});
    ASSERT_EQ(jobs.size(), 1u);
    Message::AutosaveFinished failed = *jobs.front().get_if<Message::AutosaveFinished>();
    failed.error = "No space left on device";
    failed.kept_in_recovery = false;
    EXPECT_FALSE(step(Message(failed)).first) << "the notice goes up";
    app.notice->expires_at = ui::Clock::now() - std::chrono::seconds(1);
    EXPECT_FALSE(step(Message::NoticeTick{}).first) << "an expired notice goes";
    EXPECT_TRUE(step(Message::NoticeTick{}).first) << "no notice left to expire";

    app.document.document_path = file("own.darv");
    type("?");
    std::tie(kept, jobs) = step(Message::AutosaveTick{});
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(step(jobs.front()).first) << "the document is saved";
    EXPECT_FALSE(app.editor.has_unsaved_changes());
}

// A write that succeeds again takes down the lasting notice its failure put up, and only that
// one: a notice that has replaced it stays, and work kept only in the recovery file is still
// not in its own file, which its notice goes on saying until the own file is written.
TEST_F(DocumentFlow, AWriteThatSucceedsAgainTakesDownItsFailuresNotice) {
    const fs::path recovery = *app.document.recovery_file;
    type("x");
    auto finished = [&](std::optional<std::string> error, bool kept_in_recovery) {
        Message::AutosaveFinished f;
        f.generation = app.document.document_generation;
        f.change_count = app.editor.revision();
        f.to_recovery_file = true;
        f.target = recovery;
        f.error = std::move(error);
        f.kept_in_recovery = kept_in_recovery;
        app.update(Message(f));
    };
    finished("No space left on device", false);
    ASSERT_TRUE(app.notice);
    EXPECT_FALSE(app.notice->expires_at);
    finished(std::nullopt, false);
    EXPECT_FALSE(app.notice) << "the work is on disk again";

    finished("No space left on device", false);
    ASSERT_TRUE(app.notice) << "a second failure is told again";
    show_notice(app, "Exported rain.pdf", NoticeKind::Success);
    finished(std::nullopt, false);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Exported rain.pdf");
    app.notice.reset();

    // The own file fails and the recovery copy takes the work.
    const fs::path own = file("blocked/film.darv");
    auto own_file = [&](std::optional<std::string> error, bool kept_in_recovery) {
        Message::AutosaveFinished f;
        f.generation = app.document.document_generation;
        f.change_count = app.editor.revision();
        f.target = own;
        f.error = std::move(error);
        f.kept_in_recovery = kept_in_recovery;
        app.update(Message(f));
    };
    app.document.document_path = own;
    own_file("No space left on device", true);
    ASSERT_TRUE(app.notice);
    const Notice kept = *app.notice;
    own_file("No space left on device", true);
    EXPECT_EQ(app.notice, kept) << "the work is still not in its own file";
    own_file(std::nullopt, false);
    EXPECT_FALSE(app.notice) << "the own file holds the work again";
}

// Told by the system to end, with no one at the window to answer: the work goes where the
// autosave puts it at once, with no question, and the window closes. Left in the recovery file,
// it is offered by the next start; written into its own .darv file, nothing is left behind.
TEST_F(DocumentFlow, TheSystemEndingTheProgramWritesTheUnsavedWorkAndCloses) {
    const fs::path recovery = *app.document.recovery_file;
    type("Night falls. ");
    Task ended = app.update(Message::EndRequested{});
    EXPECT_TRUE(closes_window(ended));
    EXPECT_TRUE(dialogs.message_requests.empty()) << "no question asked";
    EXPECT_EQ(first_block_on_disk(recovery), app.editor.script().blocks.front().text);

    BootSetup next_run;
    next_run.context = setup.context;
    next_run.context.process_id = 4343;
    next_run.context.unix_now += 60;
    App after = next_run.boot().first;
    ASSERT_TRUE(after.notice && after.notice->action);
    const auto* offer = std::get_if<NoticeAction::RestoreRecovery>(&after.notice->action->value);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->path, recovery);

    // A .darv file of its own: the work is saved into it and the recovery file goes.
    const fs::path own = file("night.darv");
    answer_path(own);
    drive(Message::SaveAs{});
    ASSERT_EQ(app.document.document_path, own);
    type("Rain. ");
    const std::string typed = app.editor.script().blocks.front().text;
    ended = app.update(Message::EndRequested{});
    EXPECT_TRUE(closes_window(ended));
    EXPECT_TRUE(dialogs.message_requests.empty());
    EXPECT_EQ(first_block_on_disk(own), typed);
    EXPECT_FALSE(app.editor.has_unsaved_changes());
    EXPECT_FALSE(fs::exists(recovery));

    // Nothing unsaved: it closes as the window's close does.
    EXPECT_TRUE(closes_window(app.update(Message::EndRequested{})));
}

// The own file cannot be written (a file stands where its folder should be, which holds even for
// root): the typing goes into this run's recovery file, the writer is told once, and the next
// start after a crash offers it back under the document's own path.
TEST_F(DocumentFlow, WorkTheOwnFileCannotTakeIsKeptInTheRecoveryFile) {
    const fs::path recovery = *app.document.recovery_file;
    write_file(file("blocked"), "a file, not a folder");
    const fs::path own = file("blocked/film.darv");
    app.document.document_path = own;
    type("Rain on the roof. ");
    app.update(*tick_job(app));
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text,
              "Couldn’t save “film.darv” automatically: the folder it goes in is no longer there. "
              "Choose another folder. Your work is kept in a recovery copy.");
    EXPECT_FALSE(app.notice->expires_at) << "stays until dismissed";
    EXPECT_EQ(first_block_on_disk(recovery), app.editor.script().blocks.front().text);
    EXPECT_EQ(documents::read_sidecar(recovery), own.string());
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    EXPECT_FALSE(tick_job(app)) << "the copy holds everything typed";

    app.notice.reset();
    type("Thunder. ");
    app.update(*tick_job(app));
    EXPECT_FALSE(app.notice) << "told once";
    const std::string typed = app.editor.script().blocks.front().text;
    EXPECT_EQ(first_block_on_disk(recovery), typed);

    // The next start after a crash: another run finds the copy and gives it back.
    BootSetup next_run;
    next_run.context = setup.context;
    next_run.context.process_id = 4343;
    next_run.context.unix_now += 60;
    App after = next_run.boot().first;
    ASSERT_TRUE(after.notice);
    ASSERT_TRUE(after.notice->action);
    const auto* offer = std::get_if<NoticeAction::RestoreRecovery>(&after.notice->action->value);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->path, recovery);
    documents::restore_recovered_session(after, offer->path);
    EXPECT_EQ(after.editor.script().blocks.front().text, typed);
    EXPECT_EQ(after.document.document_path, own);
    EXPECT_TRUE(after.editor.has_unsaved_changes());
}

// Once the own file can be written again, the autosave writes it and the stale copy goes.
TEST_F(DocumentFlow, ARecoveredOwnFileTakesTheWorkBackFromTheRecoveryFile) {
    const fs::path recovery = *app.document.recovery_file;
    write_file(file("later"), "");
    const fs::path own = file("later/film.darv");
    app.document.document_path = own;
    type("x");
    app.update(*tick_job(app));
    ASSERT_TRUE(fs::exists(recovery));

    fs::remove(file("later"));
    fs::create_directories(file("later"));
    type("y");
    app.update(*tick_job(app));
    EXPECT_EQ(first_block_on_disk(own), app.editor.script().blocks.front().text);
    EXPECT_FALSE(app.editor.has_unsaved_changes());
    EXPECT_FALSE(fs::exists(recovery));
    EXPECT_FALSE(fs::exists(documents::sidecar_path(recovery)));
}

// Each page setting is a change the autosave writes, also right after a write left the document
// clean.
TEST_F(DocumentFlow, PageSettingsAreAutosavedLikeTyping) {
    struct Case {
        std::string_view name;
        Message message;
        std::function<bool(const core::ScriptSettings&)> holds;
    };
    const Case cases[] = {
        {"paper", Message::SetPaper{core::Paper::A4},
         [](const core::ScriptSettings& s) { return s.paper == core::Paper::A4; }},
        {"scene numbers", Message::SetSceneNumbers{true},
         [](const core::ScriptSettings& s) { return s.scene_numbers; }},
        {"numerals", Message::SetNumerals{core::Numerals::Urdu},
         [](const core::ScriptSettings& s) { return s.numerals == core::Numerals::Urdu; }},
        {"language", Message::SetScriptLanguage{core::Language::Bilingual},
         [](const core::ScriptSettings& s) { return s.language == core::Language::Bilingual; }},
        {"mark changes", Message::MarkChanges{true},
         [](const core::ScriptSettings& s) { return s.mark_revisions && s.revision == 1; }},
        {"next revision", Message::NextRevision{},
         [](const core::ScriptSettings& s) { return s.mark_revisions && s.revision == 2; }},
    };
    const fs::path own = file("settings.darv");
    app.document.document_path = own;
    type("x");
    app.update(*tick_job(app));
    ASSERT_FALSE(app.editor.has_unsaved_changes());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.update(Message(c.message));
        EXPECT_TRUE(app.editor.has_unsaved_changes());
        auto finished = tick_job(app);
        ASSERT_TRUE(finished) << "the setting is written at the next tick";
        app.update(*finished);
        EXPECT_FALSE(app.editor.has_unsaved_changes());
        auto on_disk = store::load_document(own);
        ASSERT_TRUE(on_disk);
        EXPECT_TRUE(c.holds(on_disk->script.settings));
    }
}

// A page setting changed on a Fountain script, autosaved, then a crash: the next start's restore
// gives the setting back, not that of whatever that start opened first.
TEST_F(DocumentFlow, APageSettingSurvivesACrashThroughTheRecoveryFile) {
    write_file(file("play.fountain"), "INT. ROOM - DAY\n\nShe waits.\n");
    drive(Message::OpenPath{file("play.fountain")});
    ASSERT_EQ(app.editor.script().settings.paper, core::Paper::UsLetter);
    app.update(Message::SetPaper{core::Paper::A4});
    app.update(Message::SetNumerals{core::Numerals::Urdu});
    app.update(*tick_job(app));

    BootSetup next_run;
    next_run.context = setup.context;
    next_run.context.process_id = 4344;
    App after = next_run.boot().first;
    ASSERT_TRUE(after.notice && after.notice->action);
    const auto& offer = std::get<NoticeAction::RestoreRecovery>(after.notice->action->value);
    documents::restore_recovered_session(after, offer.path);
    EXPECT_EQ(after.document.document_path, file("play.fountain"));
    EXPECT_EQ(after.editor.script().settings.paper, core::Paper::A4);
    EXPECT_EQ(after.editor.script().settings.numerals, core::Numerals::Urdu);
    EXPECT_NEAR(after.pages.paginated.page_height, 842.0f, 1.0f) << "laid out on A4";
}

// A tick that finds a write in flight is not lost: the write's result starts the next one.
TEST_F(DocumentFlow, ATickDuringAWriteStartsTheNextWriteWhenItEnds) {
    app.document.document_path = file("busy.darv");
    type("One");
    auto first = app.update(Message::AutosaveTick{});
    type(" two");
    EXPECT_TRUE(run_jobs(app.update(Message::AutosaveTick{})).empty());
    auto results = run_jobs(first);
    ASSERT_EQ(results.size(), 1u);
    auto next = run_jobs(app.update(std::move(results.front())));
    ASSERT_EQ(next.size(), 1u) << "the missed tick's write";
    app.update(std::move(next.front()));
    EXPECT_EQ(first_block_on_disk(file("busy.darv")), app.editor.script().blocks.front().text);
    EXPECT_FALSE(app.editor.has_unsaved_changes());
}

TEST_F(DocumentFlow, AResultForAnEarlierDocumentOnlyEndsTheWrite) {
    app.document.document_path = file("first.darv");
    type("x");
    auto finished = tick_job(app);
    write_file(file("second.fountain"), "INT. HALL - DAY\n");
    answer_button(1);
    drive(Message::OpenPath{file("second.fountain")});
    type("z");
    app.update(*finished);
    EXPECT_FALSE(app.document.autosaved_revision);
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    EXPECT_TRUE(tick_job(app)) << "the next write may start";
}

TEST_F(DocumentFlow, RestoringGoesThroughThePromptAndGivesTheWorkBackUnsaved) {
    const fs::path left = app.document.recovery_file->parent_path() / "session-5-99999.darv";
    ASSERT_TRUE(store::save_document(left, formats::read_fountain("EXT. SEA - DAY\n\nWaves.\n")));
    ASSERT_TRUE(documents::write_sidecar(left, file("sea.fountain").string()));
    type("work in progress");

    answer_button(2); // Cancel: nothing is replaced
    drive(Message::RestoreRecovery{left});
    EXPECT_EQ(dialogs.message_requests.size(), 1u);
    EXPECT_TRUE(fs::exists(left));
    EXPECT_NE(app.editor.script().blocks.front().text, "EXT. SEA - DAY");

    answer_button(1);
    drive(Message::RestoreRecovery{left});
    EXPECT_EQ(app.editor.script().blocks.front().text, "EXT. SEA - DAY");
    EXPECT_EQ(app.document.document_path, file("sea.fountain"));
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(documents::sidecar_path(left)));
}

// A recovery file is held to the limits of any open, with the same words: one of more
// paragraphs than a file may bring is never offered at start-up, and restoring it anyway keeps
// the document as it was.
TEST_F(DocumentFlow, ARecoveryFilePastTheOpenLimitsIsRefusedLikeAnOpen) {
    const fs::path folder = app.document.recovery_file->parent_path();
    const fs::path huge = folder / "session-7-99996.darv";
    core::Script script;
    script.blocks.assign(100'001, core::make_block(core::BlockKind::Action, "a"));
    ASSERT_TRUE(store::save_document(huge, script));
    const std::string before = app.editor.script().blocks.front().text;

    EXPECT_EQ(documents::newest_restorable_session(folder, app.document.recovery_file),
              std::nullopt);
    ASSERT_TRUE(store::save_document(huge, script));
    drive(Message::RestoreRecovery{huge});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Couldn’t open “session-7-99996.darv”: it has more than "
                                "100,000 paragraphs, more than any screenplay holds");
    EXPECT_EQ(app.editor.script().blocks.front().text, before);
    EXPECT_EQ(app.editor.script().blocks.size() < 100'001, true);
}

// A file that fails to load goes aside and the document stays; an older file that loads is
// offered in its place.
TEST_F(DocumentFlow, ARecoveryFileThatCannotBeReadGoesAsideAndTheNextIsOffered) {
    const fs::path folder = app.document.recovery_file->parent_path();
    const fs::path older = folder / "session-5-99997.darv";
    ASSERT_TRUE(store::save_document(older, formats::read_fountain("EXT. SEA - DAY\n")));
    fs::last_write_time(older, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const fs::path left = folder / "session-6-99998.darv";
    write_file(left, "not a database");
    const std::string before = app.editor.script().blocks.front().text;

    drive(Message::RestoreRecovery{left});
    EXPECT_EQ(app.editor.script().blocks.front().text, before);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(folder / "failed" / "session-6-99998.darv"));
    ASSERT_TRUE(app.notice && app.notice->action);
    EXPECT_EQ(app.notice->action->value,
              NoticeAction::Value(NoticeAction::RestoreRecovery{older}));

    fs::remove(older);
    write_file(left, "not a database");
    drive(Message::RestoreRecovery{left});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Couldn’t open “session-6-99998.darv”: it is not a Darv script "
                                "but another program’s file.");
    EXPECT_EQ(app.editor.script().blocks.front().text, before);
}

// Under a file-size limit a write fails with an error instead of ending the program with
// SIGXFSZ, and leaves no half-written file behind. Run in a child, whose limit is its own.
TEST(FileSizeLimit, AWritePastTheLimitIsAnErrorNotTheEnd) {
    TempFolder folder;
    const fs::path fountain = folder.path() / "long.fountain";
    const fs::path darv = folder.path() / "long.darv";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ignore_file_size_signal();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 16 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        core::Script script = formats::read_fountain("INT. ROOM - DAY\n\n" +
                                                     std::string(64 * 1024, 'a') + "\n");
        const bool fountain_failed = !documents::save_as_kind(fountain, script, std::nullopt);
        const bool darv_failed = !documents::save_as_kind(darv, script, std::nullopt);
        ::_exit(fountain_failed && darv_failed ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "both writes should fail";
    EXPECT_FALSE(fs::exists(fountain));
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << entry.path();
}

using core::BlockKind;

core::Script three_scenes() {
    core::Script script;
    script.blocks = {
        core::make_block(BlockKind::SceneHeading, "INT. HOUSE - DAY"),
        core::make_block(BlockKind::Action, "Zara waits by the door."),
        core::make_block(BlockKind::Character, "ZARA"),
        core::make_block(BlockKind::Dialogue, "Where were you?"),
        core::make_block(BlockKind::SceneHeading, "EXT. STREET - NIGHT"),
        core::make_block(BlockKind::Action, "Rain."),
        core::make_block(BlockKind::SceneHeading, "INT. CAR - NIGHT"),
        core::make_block(BlockKind::Character, "NDEEM"),
        core::make_block(BlockKind::Dialogue, "Nowhere."),
    };
    script.profiles = {core::Profile{"Zara", "The sister."}};
    return script;
}

struct Edit {
    const char* name;
    std::function<void(editor::Editor&)> apply;
};

// Edits of every kind the editor makes: those it records as replaced blocks, and those it does
// not (which the copy must still follow).
const std::vector<Edit>& edits() {
    static const std::vector<Edit> table = {
        {"a letter",
         [](editor::Editor& e) {
             e.set_caret(1, 4, editor::SelectMode::Move);
             e.type_text("x");
         }},
        {"Enter in a speech",
         [](editor::Editor& e) {
             e.set_caret(3, 5, editor::SelectMode::Move);
             e.enter();
         }},
        {"Backspace joining two blocks",
         [](editor::Editor& e) {
             e.set_caret(2, 0, editor::SelectMode::Move);
             e.delete_backward();
         }},
        {"a paste of several lines",
         [](editor::Editor& e) {
             e.set_caret(5, 2, editor::SelectMode::Move);
             e.insert_multiline("one\ntwo\nthree");
         }},
        {"a selection across scenes deleted",
         [](editor::Editor& e) {
             e.set_selection(1, 3, 5, 1);
             e.delete_selection();
         }},
        {"undo", [](editor::Editor& e) { e.undo(); }},
        {"redo", [](editor::Editor& e) { e.redo(); }},
        {"the kind changed",
         [](editor::Editor& e) {
             e.set_caret(1, 0, editor::SelectMode::Move);
             e.set_kind(BlockKind::Transition);
         }},
        {"a scene moved", [](editor::Editor& e) { e.move_scene_to(1, 0); }},
        {"a character renamed", [](editor::Editor& e) { e.rename_character("NDEEM", "NADEEM"); }},
        {"a title field", [](editor::Editor& e) { e.set_title_field("title", "The Rain"); }},
        {"the settings",
         [](editor::Editor& e) {
             core::ScriptSettings settings = e.script().settings;
             settings.paper = core::Paper::A4;
             settings.numerals = core::Numerals::Urdu;
             e.set_settings(settings);
         }},
        {"the writing log", [](editor::Editor& e) { e.log_writing("2026-12-18", 5, 0); }},
        {"a comment",
         [](editor::Editor& e) {
             e.add_comment(0, core::Comment{"", "Check this.", "", "2026-12-18", false});
         }},
        {"the first block deleted whole",
         [](editor::Editor& e) {
             e.set_selection(0, 0, 1, 0);
             e.delete_selection();
         }},
        {"the last block typed at its end",
         [](editor::Editor& e) {
             const std::size_t last = e.script().blocks.size() - 1;
             e.set_caret(last, e.script().blocks[last].text.size(), editor::SelectMode::Move);
             e.type_text(" Ever.");
         }},
    };
    return table;
}

// The copy taken after each edit, and after runs of edits between takes, equals a whole copy of
// the script; edits recorded as replaced blocks are followed, not copied whole.
TEST(ScriptCopies, ACopyTakenAfterEachEditEqualsAWholeCopy) {
    for (std::size_t run = 1; run <= 3; ++run) {
        editor::Editor editor(three_scenes());
        documents::ScriptCopies copies;
        copies.give_back(copies.take(editor));
        std::size_t since_take = 0;
        std::size_t followed = 0;
        for (const Edit& edit : edits()) {
            SCOPED_TRACE(std::string(edit.name) + ", a take every " + std::to_string(run) +
                         " edits");
            const core::Script before = editor.script();
            edit.apply(editor);
            ASSERT_NE(editor.script(), before) << "the edit changed nothing";
            if (++since_take < run)
                continue;
            since_take = 0;
            documents::ScriptCopy copy = copies.take(editor);
            ASSERT_TRUE(copy.script);
            EXPECT_EQ(*copy.script, editor.script());
            EXPECT_EQ(copy.change_count, editor.change_count());
            followed += copy.followed ? 1 : 0;
            copies.give_back(std::move(copy));
        }
        EXPECT_GT(followed, 0u) << "no copy was followed from the replaced blocks";
    }
}

TEST(ScriptCopies, ACopyForAnotherEditorOrTakenWhileOneIsOutIsWhole) {
    editor::Editor first(three_scenes());
    documents::ScriptCopies copies;
    documents::ScriptCopy out = copies.take(first);
    first.type_text("A");
    // The first copy is still being written: the second is its own.
    documents::ScriptCopy second = copies.take(first);
    EXPECT_FALSE(second.followed);
    EXPECT_EQ(*second.script, first.script());
    EXPECT_NE(out.script.get(), second.script.get());
    EXPECT_NE(*out.script, first.script());
    copies.give_back(std::move(out));
    // The older copy handed back last is followed from its own change count.
    first.type_text("B");
    documents::ScriptCopy third = copies.take(first);
    EXPECT_TRUE(third.followed);
    EXPECT_EQ(*third.script, first.script());
    copies.give_back(std::move(third));

    // Another document whose change count happens to match.
    core::Script other = three_scenes();
    other.blocks.resize(2);
    editor::Editor replaced(other);
    for (std::uint64_t k = replaced.change_count(); k < first.change_count(); ++k)
        replaced.type_text("z");
    ASSERT_EQ(replaced.change_count(), first.change_count());
    documents::ScriptCopy fourth = copies.take(replaced);
    EXPECT_FALSE(fourth.followed);
    EXPECT_EQ(*fourth.script, replaced.script());
}

TEST(ScriptCopies, AChangeThatDoesNotFitTheCopyIsRefused) {
    core::Script copy = three_scenes();
    core::Script now = copy;
    now.blocks.pop_back();
    const core::Script before = copy;
    EXPECT_FALSE(documents::follow_replaced_blocks(copy, now, {8, 2, 1}));
    EXPECT_FALSE(documents::follow_replaced_blocks(copy, now, {2, 1, 1}));
    EXPECT_EQ(copy, before);
    EXPECT_TRUE(documents::follow_replaced_blocks(copy, now, {8, 1, 0}));
    EXPECT_EQ(copy, now);
}

// What the autosave writes from its kept copy is what a write of a whole copy gives, tick after
// tick, for a plain script and for a serial whose episodes change around the open one.
TEST_F(DocumentFlow, TheAutosaveWritesWhatAWholeCopyWrites) {
    const fs::path own = file("kept.darv");
    app.document.document_path = own;
    const auto tick_and_compare = [&](const std::string& step) {
        SCOPED_TRACE(step);
        drive(Message::AutosaveTick{});
        ASSERT_FALSE(app.editor.has_unsaved_changes());
        auto written = store::load_document(own);
        ASSERT_TRUE(written);
        const fs::path whole = file("whole.darv");
        fs::remove(whole);
        ASSERT_TRUE(
            store::save_document(whole, core::Script(app.editor.script()), app.document.serial));
        auto expected = store::load_document(whole);
        ASSERT_TRUE(expected);
        EXPECT_EQ(*written, *expected);
    };
    type("Rain on the glass.");
    tick_and_compare("the first write");
    app.editor.enter();
    type("ZARA");
    tick_and_compare("an Enter and a cue");
    app.editor.undo();
    app.editor.delete_backward();
    tick_and_compare("an undo and a Backspace");
    app.update(Message::AddEpisode{});
    type("Episode two begins.");
    tick_and_compare("a second episode");
    app.update(Message::GoToEpisode{0});
    type(" Again.");
    tick_and_compare("back in the first episode");
    app.update(Message::GoToEpisode{1});
    app.editor.enter();
    tick_and_compare("the second episode again");
}

} // namespace
} // namespace darv::app::testing
