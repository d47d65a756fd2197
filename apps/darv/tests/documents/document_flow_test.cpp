/*
 * Sends messages to a whole app and checks what a writer would notice: the document's path, the
 * unsaved flag, the notice and the dialogs asked for. Dialog answers are queued first with
 * answer_button, answer_path or cancel_path, and drive then sends the message that uses them, so
 * the answer has to be in place before the drive. The recorded dialog requests add up over a test,
 * so later counts include earlier dialogs. The language choice and the recent files list are
 * called directly, without an app. The last test puts an update restart through the same
 * unsaved-changes prompt.
 */
#include "flow_fixture.h"

#include "documents/document_actions.h"

#include <darv/store/document.h>

#include <gtest/gtest.h>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;
using documents::PendingAction;

// Blank lines part the blocks, so after opening the first block is exactly "INT. ROOM - DAY",
// which the opening test compares.
constexpr std::string_view two_scenes = "INT. ROOM - DAY\n\nShe waits.\n\nEXT. STREET - NIGHT\n\nRain.\n";

TEST_F(DocumentFlow, OpeningReplacesTheDocumentAndKeepsItOnFailure) {
    write_file(file("a.fountain"), two_scenes);
    type("kept");
    // Taken before both opens. The check after the second one is strict, so a successful open has
    // to move the number on.
    const auto generation = app.document.document_generation;

    // A file that cannot be read: the unsaved document stays, with a notice naming the reason.
    drive(Message::OpenPath{file("missing.fountain")});
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Couldn’t open “missing.fountain”: it is no longer there; it may "
                                "have been moved, renamed or deleted.");

    // The typed text is still unsaved and no button answer is queued, yet the file is expected to
    // take its place: the prompt belongs to OpenFile, tested further down.
    drive(Message::OpenPath{file("a.fountain")});
    EXPECT_EQ(app.document.document_path, file("a.fountain"));
    EXPECT_FALSE(app.editor.has_unsaved_changes());
    EXPECT_GT(app.document.document_generation, generation);
    EXPECT_EQ(app.editor.script().blocks.front().text, "INT. ROOM - DAY");
    ASSERT_FALSE(app.prefs.recent_files.empty());
    EXPECT_EQ(app.prefs.recent_files.front(), file("a.fountain"));
}

TEST_F(DocumentFlow, AFileTooLargeToOpenIsRefusedInTheInterfaceLanguage) {
    // A Fountain file of 17 MB that takes no disk space: refused by its size, never read.
    write_file(file("huge.fountain"), "");
    // 17 << 20 is 17,825,792 bytes, past the 16,777,216 of 16 << 20, so the size alone must trip
    // the refusal. The file is written empty first because resize_file needs one that exists.
    fs::resize_file(file("huge.fountain"), 17 << 20);
    type("kept");
    drive(Message::OpenPath{file("huge.fountain")});
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Couldn’t open “huge.fountain”: it is larger than 16 MB, more "
                                "than any screenplay needs");

    // The same file is refused again, so the sentence must be built in the language set at that
    // moment. The left-to-right mark after the Latin file name keeps the name in order inside the
    // right-to-left text.
    app.prefs.ui_language = UiLanguage::Urdu;
    drive(Message::OpenPath{file("huge.fountain")});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "فائل “huge.fountain\u200E” نہیں کھل سکی: یہ فائل ۱۶ ایم بی سے "
                                "بڑی ہے، کسی اسکرپٹ کو اتنی جگہ درکار نہیں");
    // The flag alone would not show which text survived, so the typed word itself is looked for
    // after the two refusals.
    EXPECT_NE(app.editor.script().blocks.front().text.find("kept"), std::string::npos);
}

TEST_F(DocumentFlow, OpenCommandAsksFirstAndCancelKeepsEverything) {
    write_file(file("b.fountain"), two_scenes);
    type("draft");

    // Cancel in the prompt: no open dialog at all.
    answer_button(2);
    drive(Message::OpenFile{});
    EXPECT_TRUE(dialogs.file_requests.empty());
    ASSERT_EQ(dialogs.message_requests.size(), 1u);
    // The document has no path yet, so the prompt calls it “Welcome to Darv”.
    EXPECT_EQ(dialogs.message_requests[0].title, "Save changes to “Welcome to Darv”?");
    // The order matters to each answer_button call, which picks by index: 0 is Save, 1 is Don't
    // Save, 2 is Cancel.
    EXPECT_EQ(dialogs.message_requests[0].buttons,
              (std::vector<std::string>{"Save", "Don’t Save", "Cancel"}));
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    // Don't Save, then cancel the open dialog: the old document with its changes stays.
    answer_button(1);
    cancel_path();
    drive(Message::OpenFile{});
    // One request and not two, since the first round ended at the prompt before a file dialog was
    // asked for.
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    EXPECT_EQ(dialogs.file_requests[0], documents::open_dialog_request(app));
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    // Don't Save, then a path: it opens.
    answer_button(1);
    // One message uses two answers here: the button lets the flow go on to the file dialog, and
    // the path then completes the open.
    answer_path(file("b.fountain"));
    drive(Message::OpenFile{});
    EXPECT_EQ(app.document.document_path, file("b.fountain"));
    EXPECT_FALSE(app.editor.has_unsaved_changes());
}

TEST_F(DocumentFlow, SaveAsAddsTheDefaultExtensionAndMarksSaved) {
    type("words");
    answer_path(file("notes"));
    drive(Message::Save{});
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    // The suggested name ends in .darv, yet a name chosen without an extension is written as
    // .fountain: "notes" becomes notes.fountain. The two defaults are separate.
    EXPECT_EQ(dialogs.file_requests[0].suggested_name, "Welcome to Darv.darv");
    EXPECT_EQ(app.document.document_path, file("notes.fountain"));
    EXPECT_TRUE(fs::exists(file("notes.fountain")));
    EXPECT_FALSE(fs::exists(file("notes")));
    EXPECT_FALSE(app.editor.has_unsaved_changes());
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Saved notes.fountain");
    EXPECT_EQ(app.prefs.recent_files.front(), file("notes.fountain"));

    // An unknown extension writes a Darv database under that name.
    answer_path(file("x.inp"));
    drive(Message::SaveAs{});
    // An SQLite database begins with this text, which is 15 characters long, hence the length
    // given to substr.
    EXPECT_EQ(read_file(file("x.inp")).substr(0, 15), "SQLite format 3");
    // ... which Save never overwrites without asking.
    type("more");
    cancel_path();
    drive(Message::Save{});
    // The count covers the whole test: the first Save, the Save As, and this Save, which asked
    // although the document already had a path.
    EXPECT_EQ(dialogs.file_requests.size(), 3u);
    EXPECT_TRUE(app.editor.has_unsaved_changes());
}

TEST_F(DocumentFlow, SaveWritesBackTheKindsItMayOverwrite) {
    struct Case {
        const char* name;
        bool asks;
    };
    for (const Case c : {Case{"a.txt", false}, Case{"a.fountain", false}, Case{"a.inp", true}}) {
        SCOPED_TRACE(c.name);
        // The path is set by hand and no file is made there, so whether the file exists afterwards
        // tells whether Save wrote it.
        app.document.document_path = file(c.name);
        // Requests add up over the loop, so each round compares a difference: 1 for a.inp, 0 for
        // the two text names.
        const auto asked_before = dialogs.file_requests.size();
        cancel_path();
        drive(Message::Save{});
        EXPECT_EQ(dialogs.file_requests.size() - asked_before, c.asks ? 1u : 0u);
        EXPECT_EQ(fs::exists(file(c.name)), !c.asks);
        if (!c.asks) {
            // Guards against a database written under a text name, which the existence check above
            // would let through.
            EXPECT_EQ(read_file(file(c.name)).find("SQLite"), std::string::npos);
        }
        // With a.txt and a.fountain no dialog takes the queued cancel. Left there, it would still
        // be waiting when a later round queues its own.
        dialogs.path_answers.clear();
    }
}

TEST_F(DocumentFlow, SerialOfSeveralEpisodesSavesOnlyIntoDarv) {
    app.document.serial = store::Serial{};
    // A single entry in after is enough for the document to count as a serial of several episodes.
    app.document.serial->after.push_back(store::Episode{});
    type("pilot");
    answer_path(file("serial.fdx"));
    drive(Message::SaveAs{});
    EXPECT_FALSE(fs::exists(file("serial.fdx")));
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    ASSERT_TRUE(app.notice);
    // rfind from position 0 can match only at the very start, so this compares the opening
    // sentence and leaves the rest of the notice free.
    EXPECT_EQ(app.notice->text.rfind("A serial's episodes are kept only in a Darv file.", 0), 0u);

    // The same kind of bare name that became .fountain for a plain script must become .darv here,
    // because the other formats cannot hold the episodes.
    answer_path(file("serial"));
    drive(Message::SaveAs{});
    EXPECT_EQ(app.document.document_path, file("serial.darv"));
    EXPECT_FALSE(app.editor.has_unsaved_changes());
}

TEST_F(DocumentFlow, ClosingWithUnsavedWork) {
    const fs::path recovery = *app.document.recovery_file;
    // One byte is enough: the checks below ask whether the recovery file exists, not what it
    // holds.
    write_file(recovery, "x");
    type("unsaved");

    // Cancel keeps the window open.
    answer_button(2);
    // Whether the window closes is read from what drive returns, so the result goes straight into
    // closes_window.
    EXPECT_FALSE(closes_window(drive(Message::WindowCloseRequested{1})));
    EXPECT_TRUE(fs::exists(recovery));

    // Save with no path asks where; cancelling that keeps the window open and the work unsaved.
    answer_button(0);
    cancel_path();
    EXPECT_FALSE(closes_window(drive(Message::WindowCloseRequested{1})));
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    // Save into a folder that does not exist fails: the window stays open.
    answer_button(0);
    // The parent folders do not exist and a save must not create them. The notice then names the
    // file without its path.
    answer_path(file("no/such/folder/x.darv"));
    EXPECT_FALSE(closes_window(drive(Message::WindowCloseRequested{1})));
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Couldn’t save “x.darv”: the folder it goes in is no longer there. "
                                "Choose another folder.");

    // Save with a path saves, then closes and removes this run's recovery file.
    answer_button(0);
    answer_path(file("kept.darv"));
    EXPECT_TRUE(closes_window(drive(Message::WindowCloseRequested{1})));
    EXPECT_TRUE(fs::exists(file("kept.darv")));
    EXPECT_FALSE(fs::exists(recovery));
}

TEST_F(DocumentFlow, DontSaveClosesAndNothingUnsavedClosesAtOnce) {
    type("gone");
    answer_button(1);
    EXPECT_TRUE(closes_window(drive(Message::WindowCloseRequested{1})));

    // Marks the present revision as the saved one without writing a file, so the next close finds
    // nothing unsaved.
    app.editor.set_saved_revision(app.editor.revision());
    EXPECT_TRUE(closes_window(drive(Message::WindowCloseRequested{1})));
    // The one request is from the first close. The second close has no answer queued and must not
    // ask.
    EXPECT_EQ(dialogs.message_requests.size(), 1u);
}

TEST_F(DocumentFlow, NewBlankKeepsSettingsAndDropsThePath) {
    app.document.document_path = file("old.darv");
    auto script = app.editor.script();
    script.settings.paper = core::Paper::A4;
    script.settings.numerals = core::Numerals::Urdu;
    script.settings.scene_numbers = true;
    // script is a copy, so the changed settings reach the app only through a new editor built from
    // it.
    app.editor = editor::Editor(script);
    drive(Message::NewBlankScript{});
    EXPECT_FALSE(app.document.document_path);
    EXPECT_EQ(app.editor.script().settings, script.settings);
    // A blank script is one scene heading without text, not a list of zero blocks.
    ASSERT_EQ(app.editor.script().blocks.size(), 1u);
    EXPECT_EQ(app.editor.script().blocks[0].kind, core::BlockKind::SceneHeading);
    EXPECT_TRUE(app.editor.script().blocks[0].text.empty());
}

TEST_F(DocumentFlow, PendingActionOfTheSaveDialogRunsOnlyAfterASuccessfulSave) {
    write_file(file("next.fountain"), two_scenes);
    const PendingAction open_next{PendingAction::OpenPath{file("next.fountain")}};
    type("draft");
    // The message is sent directly, as a dialog would send it, and carries the action to run next.
    // A save into a missing folder, and then a null path for a cancelled dialog, must both leave
    // next.fountain unopened.
    drive(Message::SaveAsPathChosen{file("no/folder/x.darv"), open_next});
    EXPECT_NE(app.document.document_path, file("next.fountain"));
    drive(Message::SaveAsPathChosen{std::nullopt, open_next});
    EXPECT_NE(app.document.document_path, file("next.fountain"));
    // This save works, so the carried action runs at once and the document ends on next.fountain,
    // not on x.darv, which was just written.
    drive(Message::SaveAsPathChosen{file("x.darv"), open_next});
    EXPECT_EQ(app.document.document_path, file("next.fountain"));
}

TEST(DocumentLanguage, ChosenFromTheBlocksDirections) {
    auto script_of = [](int urdu, int english, int neutral) {
        core::Script s;
        for (int i = 0; i < urdu; ++i)
            s.blocks.push_back(core::make_block(core::BlockKind::Action, "وہ انتظار کرتی ہے"));
        for (int i = 0; i < english; ++i)
            s.blocks.push_back(core::make_block(core::BlockKind::Action, "She waits"));
        // Digits and dots have no strong direction, so these blocks should count for neither
        // language.
        for (int i = 0; i < neutral; ++i)
            s.blocks.push_back(core::make_block(core::BlockKind::Action, "123 ..."));
        return s;
    };
    // Neutral blocks stay out of the share: 9 of 10 is 90 percent Urdu. Counted in, they would
    // make it 9 of 13, about 69 percent, which is below the 80 percent that gives Bilingual in the
    // next case.
    EXPECT_EQ(documents::language_from_blocks(script_of(9, 1, 3)), core::Language::Urdu);
    EXPECT_EQ(documents::language_from_blocks(script_of(8, 2, 0)), core::Language::Bilingual);
    // With no directional block there is no share to work out, and the answer falls back to
    // English.
    EXPECT_EQ(documents::language_from_blocks(script_of(0, 0, 4)), core::Language::English);
    // 3 of 20 is 15 percent Urdu, too little to make the script Bilingual.
    EXPECT_EQ(documents::language_from_blocks(script_of(3, 17, 0)), core::Language::English);
}

TEST(RecentFiles, NewestFirstWithoutDuplicatesAndAtMostEight) {
    std::vector<fs::path> recent;
    // Nine pushes are one more than the list may hold, so /s/0.darv, the oldest, drops out and
    // /s/8.darv leads.
    for (int i = 0; i < 9; ++i)
        documents::recent_files_push(recent, "/s/" + std::to_string(i) + ".darv");
    ASSERT_EQ(recent.size(), 8u);
    EXPECT_EQ(recent.front(), "/s/8.darv");
    // Paths compare element by element, so the doubled slash names the same file as /s/4.darv. The
    // entry moves to the front and the size stays at 8.
    documents::recent_files_push(recent, "/s//4.darv");
    EXPECT_EQ(recent.size(), 8u);
    EXPECT_EQ(recent.front(), "/s//4.darv");
    // The call takes out the entry equal to this path. Going from 8 to 7 also shows that the push
    // above left one such entry and not two.
    documents::recent_files_retain(recent, "/s/4.darv");
    EXPECT_EQ(recent.size(), 7u);
}

} // namespace
} // namespace darv::app::testing

namespace darv::app::testing {
namespace {

TEST_F(DocumentFlow, AnUpdateWaitsOnTheUnsavedChangesPrompt) {
    type("unsaved");
    const updates::PreparedInstaller ready{"0.3.0", file("setup-0.3.0.exe"), false,
                                           std::string(64, '0')};
    app.updater.prepared_installer = ready;

    answer_button(2); // Cancel
    EXPECT_FALSE(closes_window(drive(Message::RestartToUpdate{})));
    EXPECT_EQ(dialogs.message_requests.size(), 1u);
    // The whole value is compared, so a cancelled restart must leave the prepared installer as it
    // was, ready for the second attempt below.
    EXPECT_EQ(app.updater.prepared_installer, ready) << "nothing started";
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    // Don't Save runs the install; this installer is not on disk, so it fails and is dropped.
    answer_button(1);
    EXPECT_FALSE(closes_window(drive(Message::RestartToUpdate{})));
    EXPECT_FALSE(app.updater.prepared_installer);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Couldn’t install the update");
}

} // namespace
} // namespace darv::app::testing
