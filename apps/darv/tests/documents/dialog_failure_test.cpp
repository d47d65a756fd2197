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

// What the notices say of a desktop without zenity, in place of the library's own words.
const std::string no_zenity = "zenity, which shows the file and question dialogs, is not installed";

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
    EXPECT_EQ(app.notice->text, "\u200ENo file dialog could be shown (\u2068" + no_zenity +
                                    "\u2069). Saved to \u2068" + saved.string() +
                                    "\u2069 instead.");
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

// In Urdu the cause is the interface's own sentence, never the library's English, and the
// saved file's path reads whole inside the right-to-left text; each notice follows a switch of
// language. Any other failure of the dialog says so without its library text.
TEST_F(WithoutDialogs, TheCauseIsSaidInTheInterfacesLanguageAndThePathStaysWhole) {
    app.prefs.ui_language = UiLanguage::Urdu;
    drive(Message::NewBlankScript{});
    type("INT. HOUSE - DAY");
    no_file_dialog();
    drive(Message::Save{});
    // The untitled script takes the interface's own name for it.
    const fs::path saved = file("بے عنوان.darv");
    ASSERT_EQ(app.document.document_path, saved);
    ASSERT_TRUE(app.notice);
    const std::string urdu(notice_text(*app.notice, UiLanguage::Urdu));
    EXPECT_EQ(urdu.rfind("\u200F", 0), 0u) << urdu;
    EXPECT_NE(urdu.find("\u2068" + saved.string() + "\u2069"), std::string::npos) << urdu;
    EXPECT_NE(urdu.find("\u2066zenity\u2069 انسٹال نہیں"), std::string::npos) << urdu;
    EXPECT_EQ(urdu.find("not found"), std::string::npos) << urdu;
    EXPECT_NE(std::string(notice_text(*app.notice, UiLanguage::English)).find(no_zenity),
              std::string::npos);

    struct Case {
        std::string error;
        std::string_view english_cause;
    };
    const Case cases[] = {
        {"couldn't start zenity: No such file or directory", no_zenity},
        {"the file dialog failed (zenity status 5)", "the desktop’s dialog failed; why is in the log"},
        {"the file dialog went away without an answer",
         "the desktop’s dialog failed; why is in the log"},
    };
    for (const Case& c : cases) {
        app.notice.reset();
        dialogs.path_answers.push_back(NoPath(unexpected(Error{c.error})));
        drive(Message::OpenFile{});
        ASSERT_TRUE(app.notice) << c.error;
        const std::string english(notice_text(*app.notice, UiLanguage::English));
        EXPECT_NE(english.find(c.english_cause), std::string::npos) << english;
        EXPECT_EQ(english.find(c.error), std::string::npos) << english;
        const std::string shown(notice_text(*app.notice, UiLanguage::Urdu));
        EXPECT_EQ(shown.find(c.error), std::string::npos) << shown;
        EXPECT_EQ(shown.rfind("\u200Fکوئی ڈائیلاگ نہیں کھل سکا: ", 0), 0u) << shown;
    }
}

TEST_F(WithoutDialogs, ClosingSaysWhyNothingClosedAndWorksOnceSaved) {
    drive(Message::NewBlankScript{});
    type("INT. HOUSE - DAY");
    no_message_dialog();
    EXPECT_FALSE(closes_window(drive(Message::WindowCloseRequested{1})));
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "\u200ENo dialog could be shown: \u2068" + no_zenity +
                                    "\u2069. Nothing was closed or replaced; Ctrl+S still saves.");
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
        EXPECT_EQ(app.notice->text.rfind("\u200ENo dialog could be shown: \u2068" + no_zenity +
                                             "\u2069.",
                                         0),
                  0u)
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
    const std::string said = "\u200ENo dialog could be shown: \u2068" + no_zenity +
                             "\u2069. Nothing was closed or replaced; Ctrl+S still saves.";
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
