/*
 * Checks that writing over a file never silently destroys what the editor cannot put back, what
 * another program changed or what belongs to someone else. Most tests go through the application:
 * open a file, type something, queue the dialog answers, send a save, then compare the questions,
 * the notice and the bytes on disk. Answers have to be queued before the message that needs them
 * and are used up in order. Requests pile up in `dialogs`, so an expected count is a running total
 * unless the test clears the list.
 */
#include "flow_fixture.h"
#include "support/file_size_limit.h"

#include "documents/document_actions.h"
#include "documents/document_io.h"

#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/platform/files.h>
#include <darv/store/database.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;
using documents::OverwriteAnswer;

// Positions in the button list of the questions asked before overwriting. When another program
// changed the file, position 0 reads “Save As…” instead, while the other two stay the same. The
// unsaved-changes prompt has its own order, so tests pass it a bare 0 for Save.
constexpr std::size_t save_as_darv = 0;
constexpr std::size_t overwrite = 1;
constexpr std::size_t cancel = 2;

// The section, the synopsis and the boneyard are what a save would drop; the two headings and two
// action lines are what the script keeps.
constexpr std::string_view outlined =
    "# ACT ONE\n\n= Zara finds the letter.\n\nINT. ROOM - DAY\n\nShe waits.\n\n"
    "/* an older opening */\n\nEXT. STREET - NIGHT\n\nRain.\n";

// A Final Draft file as Final Draft writes one: element settings, an A4 page, scene numbers,
// scene properties (a title and a red that is kept as the rose colour) and named revision sets
// around the script.
constexpr std::string_view final_draft_a4 = R"(<?xml version="1.0" encoding="UTF-8"?>
<FinalDraft DocumentType="Script" Template="No" Version="5">
  <Content>
    <Paragraph Number="1" Type="Scene Heading"><SceneProperties Title="Opening" Color="#FF0000"/><Text>INT. ROOM - DAY</Text></Paragraph>
    <Paragraph Type="Action"><Text>She waits.</Text></Paragraph>
    <Paragraph Number="2" Type="Scene Heading"><Text>EXT. STREET - NIGHT</Text></Paragraph>
  </Content>
  <ElementSettings Type="Action"><FontSpec Font="Courier Final Draft" Size="12"/></ElementSettings>
  <PageLayout TopMargin="72" BottomMargin="72"><PageSize Height="11.69" Width="8.26"/></PageLayout>
  <Revisions ActiveSet="1" RevisionMode="No"><Revision ID="1" Name="Studio Draft" Mark="*" Color="#0000FF"/></Revisions>
</FinalDraft>
)";

// The edit is essential: saving an unchanged document writes nothing and asks nothing, so the
// question under test would never come up.
struct SavingOver : DocumentFlow {
    // Opens a file written with these bytes and makes one edit, as a writer would before Ctrl+S.
    void open_and_edit(std::string_view name, std::string_view bytes) {
        write_file(file(name), bytes);
        drive(Message::OpenPath{file(name)});
        // A refused open leaves the old path in place, and the notice then says why. As this
        // ASSERT only leaves the helper, the calling test still runs on.
        ASSERT_EQ(app.document.document_path, file(name)) << (app.notice ? app.notice->text : "");
        type("x");
    }
};

TEST_F(SavingOver, AFountainFileWithSectionsIsNotOverwrittenWithoutAsking) {
    open_and_edit("outline.fountain", outlined);

    // Cancel: the file stays byte for byte, and the work stays unsaved.
    answer_button(cancel);
    drive(Message::Save{});
    ASSERT_EQ(dialogs.message_requests.size(), 1u);
    // Refers into the list that the next question is added to, so it is read only before the
    // second save.
    const auto& asked = dialogs.message_requests[0];
    EXPECT_EQ(asked.title, "Saving over “outline.fountain” would lose part of it");
    EXPECT_EQ(asked.message, "Darv can’t write these back into this file: sections, synopses, "
                             "boneyard text. Save as .darv to keep the file as it is, or "
                             "overwrite it without them.");
    EXPECT_EQ(asked.buttons,
              (std::vector<std::string>{"Save as .darv…", "Overwrite", "Cancel"}));
    EXPECT_EQ(read_file(file("outline.fountain")), outlined);
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    // Save as .darv: the save dialog, starting in the file's folder with a .darv name; the
    // original stays untouched.
    answer_button(save_as_darv);
    // One save needs two answers here: the button first, then the path for the file dialog which
    // that button opens.
    answer_path(file("outline.darv"));
    drive(Message::Save{});
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    EXPECT_EQ(dialogs.file_requests[0].suggested_name, "outline.darv");
    EXPECT_EQ(dialogs.file_requests[0].start_folder, files.path());
    EXPECT_EQ(read_file(file("outline.fountain")), outlined);
    // The work has moved to the new file, so later saves go there and not to the Fountain file.
    EXPECT_EQ(app.document.document_path, file("outline.darv"));
    EXPECT_FALSE(app.editor.has_unsaved_changes());
}

TEST_F(SavingOver, OverwritingIsTheWritersChoiceAndAsksOnlyOnce) {
    open_and_edit("outline.fountain", outlined);
    answer_button(overwrite);
    drive(Message::Save{});
    EXPECT_EQ(dialogs.message_requests.size(), 1u);
    // The missing section heading shows that the file really was rewritten, and without the part
    // named in the question.
    EXPECT_EQ(read_file(file("outline.fountain")).find("# ACT ONE"), std::string::npos);
    EXPECT_FALSE(app.editor.has_unsaved_changes());

    // The file now holds what Darv wrote: the next save writes without a question.
    type("y");
    drive(Message::Save{});
    EXPECT_EQ(dialogs.message_requests.size(), 1u);
    EXPECT_FALSE(app.editor.has_unsaved_changes());
}

TEST_F(SavingOver, AnEditedFinalDraftFileKeepsThePartsLeftAloneAndLosesWhatWasNamed) {
    // Typing goes in at the start of the first heading, so only that paragraph differs from the
    // file; the other two are untouched.
    open_and_edit("numbered.fdx", final_draft_a4);
    answer_button(overwrite);
    drive(Message::Save{});
    ASSERT_EQ(dialogs.message_requests.size(), 1u);
    const std::string saved = read_file(file("numbered.fdx"));
    // The edited heading is the writer's; the paragraph after it keeps its bytes, and the page
    // size its own.
    EXPECT_NE(saved.find("<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"5\">\n"
                         "  <Content>\n"),
              std::string::npos);
    // The indentation and line breaks around the paragraph are part of the search, so a paragraph
    // written afresh in another layout would not match.
    EXPECT_NE(saved.find("\n    <Paragraph Type=\"Action\"><Text>She waits.</Text></Paragraph>\n"),
              std::string::npos);
    // What the question named is gone, as from the writer's own text.
    for (const std::string_view named :
         {"ElementSettings", "TopMargin", "Studio Draft", "Title=\"Opening\"", "Number="})
        EXPECT_EQ(saved.find(named), std::string::npos) << named;
    // Keeping old bytes must not cost any new text: what is read back has to equal the blocks in
    // the editor, the typed “x” included.
    const auto back = formats::read_fdx(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->blocks, app.editor.script().blocks);

    // The next save, with no question, keeps what this one wrote.
    type("y");
    drive(Message::Save{});
    EXPECT_EQ(dialogs.message_requests.size(), 1u);
    // The kept paragraph must survive a second save too, when the file being replaced is one that
    // Darv itself wrote.
    const std::string again = read_file(file("numbered.fdx"));
    EXPECT_NE(again.find("\n    <Paragraph Type=\"Action\"><Text>She waits.</Text></Paragraph>\n"),
              std::string::npos);
    EXPECT_EQ(formats::read_fdx(again)->blocks, app.editor.script().blocks);
}

TEST_F(SavingOver, QuittingThroughSaveAsksToo) {
    // The unsaved-changes prompt's Save goes through the same question; Cancel there keeps the
    // window open.
    open_and_edit("outline.fountain", outlined);
    answer_button(0); // Save, in the unsaved-changes prompt
    answer_button(cancel);
    // The last task tells whether the window closes. A cancelled save has to stop the closing as
    // well, or the edit would be lost with the window.
    const Task last = drive(Message::WindowCloseRequested{1});
    EXPECT_FALSE(closes_window(last));
    EXPECT_EQ(read_file(file("outline.fountain")), outlined);
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    // Nothing was settled by the first attempt, so both prompts appear again and both need an
    // answer.
    answer_button(0);
    answer_button(overwrite);
    EXPECT_TRUE(closes_window(drive(Message::WindowCloseRequested{1})));
}

// The message lists the losses in one sentence, so each case compares the whole text, including
// the order and the commas between several losses.
TEST_F(SavingOver, WhatEachFileLosesIsNamed) {
    struct Case {
        std::string_view name, file, bytes, lost;
    };
    // In Windows-1252, C9 is É and E9 is é, but followed by a space neither is valid UTF-8, which
    // gives the encoding away. The bytes 81 and 9D have no character there. With 81 next to C3 A9,
    // a proper UTF-8 é, only unreadable characters are reported; with 9D among Windows-1252
    // letters, both losses are.
    const Case cases[] = {
        {"Final Draft settings", "a4.fdx", final_draft_a4,
         "element settings, page layout (margins, header and footer), revision sets, "
         "scene numbers, scene titles"},
        {"a Windows-1252 file", "latin.fountain", "INT. CAF\xC9 - DAY\n\nJos\xE9 sits.\n",
         "its Windows-1252 encoding (it would be written as UTF-8)"},
        {"bytes of no encoding", "mixed.fountain", "INT. ROOM - DAY\n\nA \x81 B \xC3\xA9\n",
         "characters that could not be read"},
        {"a Windows-1252 file with a byte it leaves undefined", "latin2.fountain",
         "INT. CAF\xC9 - DAY\n\nJos\xE9 \x9D sits.\n",
         "its Windows-1252 encoding (it would be written as UTF-8), characters that could not "
         "be read"},
        {"notes and no script", "notes.fountain", "[[call Zara back]]\n",
         "notes in a file with no script text to keep them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the count of one below would hold only for the first case. It also shows
        // that opening the next file over the previous case's unsaved edit raises no question of
        // its own.
        dialogs.message_requests.clear();
        open_and_edit(c.file, c.bytes);
        answer_button(cancel);
        drive(Message::Save{});
        ASSERT_EQ(dialogs.message_requests.size(), 1u);
        EXPECT_EQ(dialogs.message_requests[0].message,
                  "Darv can’t write these back into this file: " + std::string(c.lost) +
                      ". Save as .darv to keep the file as it is, or overwrite it without them.");
        // Compared as bytes, since a file converted to UTF-8 could look the same and still be
        // changed.
        EXPECT_EQ(read_file(file(c.file)), c.bytes);
    }
}

TEST_F(SavingOver, FilesDarvWroteItselfSaveWithoutAQuestion) {
    // Sections, synopses and boneyard text do not reach the script, so the files written from it
    // below hold none.
    auto script = formats::read_fountain(std::string(outlined));
    // Revisions, scene numbers and an A4 page are named as losses when they come from Final Draft.
    // Written by Darv itself, they must not raise the question.
    script.blocks[0].revision = 2;
    script.settings.revision = 2;
    script.blocks[0].scene_number = "4A";
    script.settings.paper = core::Paper::A4;
    for (const char* name : {"own.fountain", "own.fdx"}) {
        SCOPED_TRACE(name);
        // Only the path differs between the two rounds, so its extension decides the format.
        ASSERT_TRUE(documents::save_as_kind(file(name), script, std::nullopt));
        drive(Message::OpenPath{file(name)});
        type("x");
        drive(Message::Save{});
        // The list is not cleared between the rounds, because it has to stay empty through both.
        EXPECT_TRUE(dialogs.message_requests.empty());
        EXPECT_FALSE(app.editor.has_unsaved_changes());
    }
}

TEST_F(SavingOver, UrduInterfaceAsksInUrdu) {
    // Set before the file is opened, so everything shown from here on is in Urdu.
    app.prefs.ui_language = UiLanguage::Urdu;
    open_and_edit("outline.fountain", outlined);
    answer_button(cancel);
    drive(Message::Save{});
    ASSERT_EQ(dialogs.message_requests.size(), 1u);
    EXPECT_EQ(dialogs.message_requests[0].title,
              "«outline.fountain» پر محفوظ کرنے سے اس کا کچھ حصہ ضائع ہو جائے گا");
    // The buttons keep their positions in every language checked here, which is why the answer
    // constants work unchanged.
    EXPECT_EQ(dialogs.message_requests[0].buttons[1], "اس پر لکھ دیں");
}

TEST(FileReading, WindowsTextKeepsItsAccentsAndFinalDraftItsPaper) {
    TempFolder folder;
    const fs::path latin = folder.path() / "latin.fountain";
    // The byte 96 is a dash in Windows-1252 but a control character in Latin-1, so the dash
    // expected below tells the two encodings apart.
    write_file(latin, "INT. CAF\xC9 - DAY\n\nJos\xE9 sits \x96 and waits.\n");
    auto read = documents::read_document_file(latin);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->script.blocks[0].text, "INT. CAFÉ - DAY");
    EXPECT_EQ(read->script.blocks[1].text, "José sits – and waits.");

    const fs::path a4 = folder.path() / "a4.fdx";
    // The page in this file measures 8.26 by 11.69 inches, which is A4.
    write_file(a4, final_draft_a4);
    read = documents::read_document_file(a4);
    ASSERT_TRUE(read) << read.error();
    // The paper is returned beside the script, so the test puts it into the script's settings
    // before writing.
    EXPECT_EQ(read->paper, core::Paper::A4);

    // Written back and read again, A4 stays A4.
    read->script.settings.paper = core::Paper::A4;
    ASSERT_TRUE(documents::save_as_kind(folder.path() / "again.fdx", read->script, std::nullopt));
    auto again = documents::read_document_file(folder.path() / "again.fdx");
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->paper, core::Paper::A4);
    // A file written by Darv gives the paper in both places, the result and the script's own
    // settings.
    EXPECT_EQ(again->script.settings.paper, core::Paper::A4);
}

TEST_F(SavingOver, OpeningAnA4FinalDraftFileSetsA4) {
    // The starting paper has to be a different one, or the check for A4 below would prove nothing.
    ASSERT_EQ(app.editor.script().settings.paper, core::Paper::UsLetter);
    write_file(file("a4.fdx"), final_draft_a4);
    drive(Message::OpenPath{file("a4.fdx")});
    EXPECT_EQ(app.editor.script().settings.paper, core::Paper::A4);
    // Taking over the paper is part of opening and must not count as an edit by the writer.
    EXPECT_FALSE(app.editor.has_unsaved_changes());
}

TEST_F(SavingOver, BinaryFilesAreRefusedInTheInterfaceLanguage) {
    struct Case {
        std::string_view name, file, bytes, english;
    };
    // The lengths 9 and 18 are given because a view made from a bare literal ends at its first
    // NUL. The PNG case has no length, so just its 8-byte signature reaches the file, and that is
    // enough to name the type. The SQLite case is the 16-byte header text and two more bytes.
    const Case cases[] = {
        {"a PDF as Fountain", "report.fountain", "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n1 0 obj\n",
         "This is not a script but a PDF file. Open a .darv, .fdx, .fountain or .inp file"},
        {"an image as text", "photo.txt", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
         "This is not a script but a PNG image file. Open a .darv, .fdx, .fountain or .inp file"},
        {"NUL bytes under no extension", "dump", std::string_view("INT. A\0\0B", 9),
         "This is not a script but a binary data file. Open a .darv, .fdx, .fountain or .inp "
         "file"},
        {"a Darv document renamed .fountain", "renamed.fountain",
         std::string_view("SQLite format 3\0\x10\0", 18),
         "This is not a script but a SQLite database (a Darv document) file. Open a .darv, "
         ".fdx, .fountain or .inp file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each round unsaved work that a wrongly accepted file would replace.
        type("kept");
        write_file(file(c.file), c.bytes);
        drive(Message::OpenPath{file(c.file)});
        ASSERT_TRUE(app.notice);
        EXPECT_EQ(app.notice->text,
                  "Couldn’t open “" + std::string(c.file) + "”: " + std::string(c.english));
        EXPECT_TRUE(app.editor.has_unsaved_changes()) << "the open document stays";
        // The refused file must not become the document's path either, or the next save would
        // write the script over it.
        EXPECT_NE(app.document.document_path, file(c.file));
    }
    app.prefs.ui_language = UiLanguage::Urdu;
    // The file from the first case is still in the folder, so only the language differs from that
    // refusal.
    drive(Message::OpenPath{file("report.fountain")});
    ASSERT_TRUE(app.notice);
    // The 200E characters are left-to-right marks. They keep file names and the dots of the
    // extensions in place inside right-to-left text.
    EXPECT_EQ(app.notice->text, "فائل “report.fountain\u200E” نہیں کھل سکی: یہ اسکرپٹ نہیں بلکہ PDF فائل ہے۔ "
                                "\u200E.darv\u200E، \u200E.fdx\u200E، \u200E.fountain\u200E یا "
                                "\u200E.inp\u200E فائل کھولیں");
}

TEST_F(SavingOver, AnOutsideChangeToTheOpenFileIsNotOverwrittenWithoutAsking) {
    for (const char* name : {"shared.fountain", "shared.fdx"}) {
        SCOPED_TRACE(name);
        dialogs.message_requests.clear();
        auto script = formats::read_fountain("INT. ROOM - DAY\n\nShe waits.\n");
        // This script holds nothing that either format loses, so a question can only come from the
        // outside change.
        ASSERT_TRUE(documents::save_as_kind(file(name), script, std::nullopt));
        drive(Message::OpenPath{file(name)});
        type("x");

        // Another program adds a scene.
        core::Block roof;
        roof.kind = core::BlockKind::SceneHeading;
        roof.text = "EXT. ROOF - NIGHT";
        script.blocks.push_back(roof);
        // Called past the application, so the open document learns nothing of this write, just as
        // with another program.
        ASSERT_TRUE(documents::save_as_kind(file(name), script, std::nullopt));
        // Kept as the reference for both answers: Cancel must leave exactly these bytes, Overwrite
        // must replace them.
        const std::string theirs = read_file(file(name));

        answer_button(cancel);
        drive(Message::Save{});
        ASSERT_EQ(dialogs.message_requests.size(), 1u);
        EXPECT_EQ(dialogs.message_requests[0].title,
                  "“" + std::string(name) + "” was changed by another program");
        EXPECT_EQ(dialogs.message_requests[0].buttons,
                  (std::vector<std::string>{"Save As…", "Overwrite", "Cancel"}));
        EXPECT_EQ(read_file(file(name)), theirs);
        EXPECT_TRUE(app.editor.has_unsaved_changes());

        // Cancel accepted nothing, so the same question comes again and takes this answer.
        answer_button(overwrite);
        drive(Message::Save{});
        EXPECT_NE(read_file(file(name)), theirs);
        EXPECT_FALSE(app.editor.has_unsaved_changes());

        // Darv's own write is no outside change.
        type("y");
        drive(Message::Save{});
        // Two in all: one cancelled, one overwritten. The third save added none.
        EXPECT_EQ(dialogs.message_requests.size(), 2u);
    }
}

TEST_F(SavingOver, AFailedSaveAsLeavesNoNewFileBehind) {
    std::string long_text;
    // Each scene adds at least 41 bytes, so the text alone passes 120,000 bytes, far above the
    // limit of 16,384 used below.
    for (int i = 0; i < 3000; ++i)
        long_text += "INT. ROOM " + std::to_string(i) + " - DAY\n\nShe waits and waits.\n\n";
    // The script goes straight into the editor, which leaves the test's folder empty until the
    // first save.
    app.editor = editor::Editor(formats::read_fountain(long_text));
    type("x");
    {
        // The limit lasts only to the end of this block, so the later saves are free of it.
        FileSizeLimit limit(16 * 1024);
        answer_path(file("new.darv"));
        drive(Message::SaveAs{});
    }
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text,
              "Couldn’t save “new.darv”: a file-size limit for Darv is smaller than the file. Raise "
              "the limit and try again.");
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    // Looks at the whole folder and not just at `new.darv`, so a temporary or helper file left by
    // the failed save is caught too.
    for (const auto& entry : fs::directory_iterator(files.path()))
        ADD_FAILURE() << "left behind: " << entry.path();

    // Over an existing document the old one stays whole.
    answer_path(file("old.darv"));
    drive(Message::SaveAs{});
    ASSERT_FALSE(app.editor.has_unsaved_changes());
    const std::string before = read_file(file("old.darv"));
    // The phrase is 29 characters long, so 200 of them add 5,800 to a document that already filled
    // its file.
    for (int i = 0; i < 200; ++i)
        type(" more words for a bigger file");
    {
        // The old file just fits this limit, so a save that needs more room fails partway through.
        FileSizeLimit limit(before.size());
        drive(Message::Save{});
    }
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    // Being there is not enough: the old document must still load after the failed write.
    auto kept = store::load_document(file("old.darv"));
    EXPECT_TRUE(kept) << kept.error().message();
}

TEST_F(SavingOver, ForeignDatabasesAreNeverWrittenInto) {
    // Another program's SQLite file with a `meta` table of its own, and a document of a newer
    // format: Save As onto either is refused and the file stays as it was.
    struct Case {
        std::string_view name, file, sql, error;
    };
    // The first two cases differ in the `tasks` table: the second has none, so the owner entry
    // alone must be enough to refuse it. The third has no owner and a `blocks` table, so there the
    // format number decides.
    const Case cases[] = {
        {"another owner", "tracker.darv",
         "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
         "INSERT INTO meta VALUES ('format', '1'), ('owner', 'tracker');"
         "CREATE TABLE tasks (id INTEGER);",
         "that file belongs to another program, so Darv left it untouched"},
        {"only a meta table, another owner", "settings.darv",
         "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
         "INSERT INTO meta VALUES ('format', '1'), ('owner', 'tracker');",
         "that file belongs to another program, so Darv left it untouched"},
        {"a newer format", "future.darv",
         "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
         "INSERT INTO meta VALUES ('format', '3');"
         "CREATE TABLE blocks (pos INTEGER, kind TEXT, text TEXT, marks TEXT, dual INTEGER, "
         "page_break INTEGER);",
         "it was made by a newer Darv, so this version left it untouched"},
    };
    // Typed once for all cases, since every refused save leaves the edit unsaved for the next one.
    type("x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The block closes the database before its bytes are read, so the copy taken for
            // comparison is the finished file.
            auto db = store::Database::open(file(c.file), store::OpenMode::ReadWriteCreate);
            ASSERT_TRUE(db);
            ASSERT_TRUE(db->execute(std::string(c.sql)));
        }
        const std::string before = read_file(file(c.file));
        answer_path(file(c.file));
        drive(Message::SaveAs{});
        ASSERT_TRUE(app.notice);
        // The notice wraps the reason in a longer sentence, so only that part is searched for.
        EXPECT_NE(app.notice->text.find(c.error), std::string::npos) << app.notice->text;
        // Equal bytes show that checking the owner and the format wrote nothing into the file, not
        // even a table.
        EXPECT_EQ(read_file(file(c.file)), before);
        EXPECT_TRUE(app.editor.has_unsaved_changes());
    }
}

} // namespace
} // namespace darv::app::testing
