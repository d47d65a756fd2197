#include "flow_fixture.h"

#include "documents/autosave.h"
#include "documents/recovery.h"

#include <darv/formats/fountain.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>

#include <limits>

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
    app.update(*finished);
    EXPECT_TRUE(app.editor.has_unsaved_changes()) << "typed during the write";
    EXPECT_TRUE(fs::exists(own));

    finished = tick_job(app);
    ASSERT_TRUE(finished);
    app.update(*finished);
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
    EXPECT_EQ(app.notice->text.rfind("Couldn’t save: ", 0), 0u);
    app.notice.reset();
    type("y");
    app.update(*tick_job(app));
    EXPECT_FALSE(app.notice);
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

TEST_F(DocumentFlow, ARecoveryFileThatCannotBeReadStaysAndTheDocumentToo) {
    const fs::path left = app.document.recovery_file->parent_path() / "session-6-99998.darv";
    write_file(left, "not a database");
    drive(Message::RestoreRecovery{left});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text.rfind("Couldn’t open that file: ", 0), 0u);
    EXPECT_TRUE(fs::exists(left));
}

} // namespace
} // namespace darv::app::testing
