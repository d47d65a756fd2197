#include "flow_fixture.h"

#include "documents/document_actions.h"
#include "serial/export_episodes.h"

#include <darv/formats/fountain.h>

#include <gtest/gtest.h>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;

using NoPath = Result<std::optional<std::filesystem::path>>;

Message key(std::string c, ui::Modifiers m = {}) {
    return Message::EditorKey{ui::Key::character(c), std::optional<std::string>(c), m, false};
}

// What a desktop with neither the file-chooser portal nor zenity answers.
struct WithoutDialogs : DocumentFlow {
    WithoutDialogs() { app.document.documents_folder = files.path(); }
    void no_file_dialog() { dialogs.path_answers.push_back(NoPath(unexpected(Error{"zenity: not found"}))); }
    void no_message_dialog() {
        dialogs.button_answers.push_back(Result<std::size_t>(unexpected(Error{"zenity: not found"})));
    }
};

TEST_F(WithoutDialogs, ANewScriptIsSavedInTheDocumentsFolderAndSaysWhere) {
    drive(Message::NewBlankScript{});
    type("INT. HOUSE - DAY");
    no_file_dialog();
    drive(Message::Save{});
    const fs::path saved = file("Untitled.darv");
    EXPECT_EQ(app.document.document_path, saved);
    EXPECT_FALSE(app.editor.has_unsaved_changes());
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "No file dialog could be shown (zenity: not found). Saved to " +
                                    saved.string() + " instead.");
    auto back = store::load_document(saved);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->script.blocks.front().text, "INT. HOUSE - DAY");

    // A second untitled script never takes the first one's file.
    drive(Message::NewBlankScript{});
    type("EXT. ROAD - NIGHT");
    no_file_dialog();
    drive(Message::Save{});
    EXPECT_EQ(app.document.document_path, file("Untitled 2.darv"));
}

TEST_F(WithoutDialogs, ClosingSaysWhyNothingClosedAndWorksOnceSaved) {
    drive(Message::NewBlankScript{});
    type("INT. HOUSE - DAY");
    no_message_dialog();
    EXPECT_FALSE(closes_window(drive(Message::WindowCloseRequested{1})));
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "No dialog could be shown: zenity: not found. Nothing was closed "
                                "or replaced; Ctrl+S still saves.");
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    // Save As from the prompt's Save falls back the same way, and the waiting close then runs.
    answer_button(0);
    no_file_dialog();
    EXPECT_TRUE(closes_window(drive(Message::WindowCloseRequested{1})));
    EXPECT_TRUE(fs::exists(file("Untitled.darv")));
}

TEST_F(WithoutDialogs, OpeningAndExportingSayTheDialogFailed) {
    for (Message m : {Message(Message::OpenFile{}), Message(Message::ExportAs{})}) {
        app.notice.reset();
        no_file_dialog();
        drive(std::move(m));
        ASSERT_TRUE(app.notice);
        EXPECT_EQ(app.notice->text.rfind("No dialog could be shown: zenity: not found.", 0), 0u)
            << app.notice->text;
    }
}

TEST_F(WithoutDialogs, AQuestionThatCannotBeAskedNeverOverwrites) {
    const std::string outline = "# ACT ONE\n\nINT. ROOM - DAY\n\nShe waits.\n";
    write_file(file("outline.fountain"), outline);
    drive(Message::OpenPath{file("outline.fountain")});
    type("x");
    no_message_dialog();
    no_file_dialog();
    drive(Message::Save{});
    EXPECT_EQ(read_file(file("outline.fountain")), outline);
    EXPECT_EQ(app.document.document_path, file("outline.darv"));
    EXPECT_FALSE(app.editor.has_unsaved_changes());
}

TEST_F(DocumentFlow, TheWindowTakesNoEditsWhileADialogIsOpen) {
    const auto before = app.editor.script();
    // The save dialog is shown and not yet answered: Ctrl+A and typing meant for it change
    // nothing behind it.
    const Task dialog = app.update(Message::SaveAs{});
    app.update(key("a", ui::Modifiers::with_ctrl()));
    app.update(key("r"));
    app.update(Message::PageClick{{0, 100, 100}});
    EXPECT_EQ(app.editor.script(), before);

    // Once it answers, the window edits again.
    for (auto& answer : run_jobs(dialog))
        app.update(std::move(answer));
    app.update(key("r"));
    EXPECT_NE(app.editor.script(), before);
}

// The shortcut reaches Save As through a second update inside the key's: the dialog it opens
// is still one dialog, and its answer lets the window edit again.
TEST_F(DocumentFlow, ADialogOpenedByItsShortcutClosesWithItsAnswer) {
    dialogs.path_answers.push_back(NoPath(std::optional<fs::path>(files.path() / "short.darv")));
    const Task dialog = app.update(Message::EditorKey{ui::Key::character("s"), std::string("S"),
                                                      ui::Modifiers::of(true, true, false, false), false});
    auto answers = run_jobs(dialog);
    ASSERT_EQ(answers.size(), 1u);
    app.update(std::move(answers[0]));
    EXPECT_EQ(app.document.open_dialogs, 0u);
    const auto before = app.editor.script();
    app.update(key("r"));
    EXPECT_NE(app.editor.script(), before);
}

TEST_F(DocumentFlow, FileDialogsStartInTheDocumentsFolder) {
    write_file(file("scripts/rain.fountain"), "INT. ROOM - DAY\n");
    drive(Message::OpenPath{file("scripts/rain.fountain")});
    cancel_path();
    drive(Message::SaveAs{});
    cancel_path();
    drive(Message::ExportAs{documents::FileKind::FinalDraft});
    cancel_path();
    drive(Message::OpenFile{});
    ASSERT_EQ(dialogs.file_requests.size(), 3u);
    for (const auto& request : dialogs.file_requests)
        EXPECT_EQ(request.start_folder, file("scripts"));
}

} // namespace
} // namespace darv::app::testing

namespace darv::app::testing {
namespace {

// The folder for every episode and the breakdown spreadsheet ask for a place too: without a
// dialog they say so rather than seem to ignore the click.
TEST_F(WithoutDialogs, FolderAndSpreadsheetDialogsSayWhyNothingHappened) {
    const std::string said = "No dialog could be shown: zenity: not found. Nothing was closed or "
                             "replaced; Ctrl+S still saves.";
    const Task tasks[] = {documents::folder_dialog_task(app), serial::export_folder_dialog_task(app),
                          app.update(Message::ExportBreakdownCsv{})};
    for (const Task& task : tasks) {
        app.notice.reset();
        no_file_dialog();
        for (auto& answer : run_jobs(task))
            app.update(std::move(answer));
        ASSERT_TRUE(app.notice);
        EXPECT_EQ(app.notice->text, said);
    }
}

} // namespace
} // namespace darv::app::testing
