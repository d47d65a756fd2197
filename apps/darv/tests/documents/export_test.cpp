/*
 * Runs exports and printing on real files and checks the bytes written, the notice and the
 * document's path. The fixture first opens a small titled script and swaps the process runner for
 * a fake one that records commands, so printing starts no program. An export begins either in the
 * panel, where the chosen format and a queued dialog answer come together, or with a path-chosen
 * message sent directly, in which case the extension of the name can overrule the format asked
 * for. The version labels are checked without an app.
 */
#include "flow_fixture.h"

#include "documents/exporting.h"

#include <darv/formats/fountain.h>
#include <darv/platform/process.h>
#include <darv/store/document.h>
#include <darv/store/snapshots.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;
using documents::FileKind;

struct Exports : DocumentFlow {
    platform::FakeProcessRunner runner;
    Exports() {
        // Set before the first message, so what the tests drive later meets the fake. The app is
        // given an address, so the member has to stay alive for as long as it is set.
        documents::set_process_runner(&runner);
        write_file(file("play.fountain"), "Title: Rain\n\nINT. ROOM - DAY\n\nShe waits.\n");
        drive(Message::OpenPath{file("play.fountain")});
    }
    // The body of a destructor runs before the members are destroyed, so the pointer is taken back
    // while runner still exists and the next test does not find a dangling one.
    ~Exports() override { documents::set_process_runner(nullptr); }
};

TEST_F(Exports, EveryFormatFromThePanelWritesItsFileAndLeavesTheDocument) {
    struct Case {
        documents::ExportFormat format;
        const char* name;
        std::string_view starts;
    };
    using F = documents::ExportFormat;
    // %PDF opens a PDF, and PK opens the zip archive that a Word file is. The two text formats
    // have no fixed opening, so theirs is left empty.
    for (const Case c : {Case{F::Pdf, "a.pdf", "%PDF"}, Case{F::Word, "a.docx", "PK"},
                         Case{F::FinalDraft, "a.fdx", "<?xml"}, Case{F::Fountain, "a.fountain", ""},
                         Case{F::PlainText, "a.txt", ""}}) {
        SCOPED_TRACE(c.name);
        app.update(Message::SetExportFormat{c.format});
        answer_path(file(c.name));
        drive(Message::ExportFromPanel{});
        const std::string bytes = read_file(file(c.name));
        // For an empty opening this compares two empty strings and passes, so the next line is
        // what asks the text formats for content.
        EXPECT_EQ(bytes.substr(0, c.starts.size()), c.starts);
        EXPECT_FALSE(bytes.empty());
        ASSERT_TRUE(app.notice);
        EXPECT_EQ(app.notice->text, std::string("Exported ") + c.name);
        // Unlike Save As, an export must not move the document to the new file.
        EXPECT_EQ(app.document.document_path, file("play.fountain"));
    }
    EXPECT_NE(read_file(file("a.fountain")).find("She waits."), std::string::npos);
    // Every format suggests one name: the script's title (not the file's stem, "play").
    EXPECT_EQ(dialogs.file_requests.front().suggested_name, "Rain.pdf");
    // Requests are kept in the order of the loop: 0 is PDF, 1 is Word and 4 is plain text.
    EXPECT_EQ(dialogs.file_requests[1].suggested_name, "Rain.docx");
    EXPECT_EQ(dialogs.file_requests[4].suggested_name, "Rain.txt");
}

// An Urdu script's Word file must open in Nastaliq where none is installed, so the export
// carries the shipped face (a megabyte, so an English script's file goes without it).
TEST_F(Exports, WordFilesOfUrduScriptsCarryTheNastaliqFace) {
    app.update(Message::SetExportFormat{documents::ExportFormat::Word});
    answer_path(file("english.docx"));
    drive(Message::ExportFromPanel{});
    const std::string english = read_file(file("english.docx"));
    ASSERT_FALSE(english.empty());
    // A zip archive stores the names of its entries uncompressed, so a plain search of the bytes
    // shows whether the font is in it.
    EXPECT_EQ(english.find("word/fonts/font1.odttf"), std::string::npos);

    // The @ sign marks a character name in Fountain. It is needed here because Urdu has no
    // capitals by which a name could be recognised.
    write_file(file("urdu.fountain"), "Title: بارش کی رات\n\n@نسرین\nبارش ہو رہی ہے۔\n");
    drive(Message::OpenPath{file("urdu.fountain")});
    app.update(Message::SetExportFormat{documents::ExportFormat::Word});
    answer_path(file("urdu.docx"));
    drive(Message::ExportFromPanel{});
    const std::string urdu = read_file(file("urdu.docx"));
    EXPECT_NE(urdu.find("word/fonts/font1.odttf"), std::string::npos);
    // This text is inside a part, not the name of one, so finding it in the raw bytes also needs
    // that part to be stored without compression.
    EXPECT_NE(urdu.find("<w:altName w:val=\"Gulzar\"/>"), std::string::npos);
    // An entry name could be there with little behind it. The size shows that the face itself was
    // written.
    EXPECT_GT(urdu.size(), 1'000'000u);
}

TEST_F(Exports, AFolderThatCannotBeWrittenGivesTheFailureNoticeAndNoFile) {
    // Sent directly, as if a dialog had answered, with a path whose parent folder does not exist.
    drive(Message::ExportPathChosen{FileKind::Fountain, file("none/x.fountain")});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Couldn’t export “x.fountain”: the folder it goes in is no longer "
                                "there. Choose another folder.");
    EXPECT_EQ(app.notice->kind, NoticeKind::Warning);
    // Looks for the folder and not the file, because a failed export must not create the missing
    // folder either.
    EXPECT_FALSE(fs::exists(file("none")));
}

TEST_F(Exports, ExportsOfADarvDocumentKeepOneVersionPerContent) {
    // The script was opened from a Fountain file. It is saved as a Darv file first, since the
    // versions are read from that file below.
    answer_path(file("kept.darv"));
    drive(Message::SaveAs{});
    drive(Message::ExportPathChosen{FileKind::Fountain, file("one.fountain")});
    // Another file name but the same content, so this export must not add a second version.
    drive(Message::ExportPathChosen{FileKind::Fountain, file("two.fountain")});
    auto versions = store::list_snapshots(file("kept.darv"), 0);
    ASSERT_TRUE(versions);
    ASSERT_EQ(versions->size(), 1u);
    // The compared prefix stops before the date, which depends on the day the test runs.
    EXPECT_EQ(versions->front().label.rfind("Exported Fountain · ", 0), 0u)
        << versions->front().label;
}

TEST(ExportLabels, DayAndMonthWithTheYearOnlyWhenItDiffers) {
    // 2026-12-07 is day 20794 since 1970.
    EXPECT_EQ(documents::export_version_label(false, "Fountain", 20794, 20794),
              "Exported Fountain · 7 Dec");
    // No leap day falls between the two dates, so 365 days back is 7 December 2025. The year
    // differs from the current one and is written out.
    EXPECT_EQ(documents::version_date_label(false, 20794 - 365, 20794), "7 Dec 2025");
    // The first argument picks Urdu, which changes the digits of the day as well as the words,
    // while "PDF" keeps its Latin letters.
    EXPECT_EQ(documents::export_version_label(true, "PDF", 20794, 20794), "PDF برآمد، ۷ دسمبر");
}

TEST_F(Exports, PrintingWritesIntoAPrivateFolderAndOpensItWithoutAShell) {
    auto script = app.editor.script();
    // The quote, the ampersand and the semicolon would show if the title went through a shell or
    // into the file name unchanged. field is followed without a test because the fixture's script
    // has a title.
    script.title.field("title")->value = "Rain & \"Thunder\"; rm -rf ~";
    app.editor = editor::Editor(script);
    // The first command is a question, and this is its answer: status 0 and the name of a program.
    // With a program named, printing goes on to xdg-open.
    runner.next_output = platform::ProcessOutput{0, "org.gnome.Evince.desktop\n"};
    drive(Message::Print{});
    ASSERT_EQ(runner.started.size(), 2u);
    EXPECT_EQ(runner.started[0],
              (std::vector<std::string>{"xdg-mime", "query", "default", "application/pdf"}));
    // Program and path are two separate arguments, so spaces or signs from the title cannot split
    // the command into more.
    ASSERT_EQ(runner.started[1].size(), 2u);
    EXPECT_EQ(runner.started[1][0], "xdg-open");
    const fs::path pdf = runner.started[1][1];
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Opening the PDF to print: it prints as it exports.");
    EXPECT_EQ(read_file(pdf).substr(0, 4), "%PDF");
    struct stat info {};
    ASSERT_EQ(::stat(pdf.parent_path().c_str(), &info), 0);
    // The mask removes the file type bits from the mode. 0700 lets the owner in and nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(pdf.filename().string().find('"'), std::string::npos);
    fs::remove(pdf);
}

TEST_F(Exports, PrintingWithNothingToOpenThePdfSaysWhereTheCopyIs) {
    // The desktop names no program for PDF files, or none can be started.
    for (const auto& output : {Result<platform::ProcessOutput>(platform::ProcessOutput{0, "\n"}),
                              Result<platform::ProcessOutput>(platform::ProcessOutput{0, ""})}) {
        // Both outputs report status 0, so the decision rests on the text: a lone newline has to
        // count as no program, just like an empty answer.
        runner.next_output = output;
        // Without this, the second round would count the first round's command too and find 2
        // where 1 is expected.
        runner.started.clear();
        drive(Message::Print{});
        ASSERT_TRUE(app.notice);
        EXPECT_EQ(app.notice->kind, NoticeKind::Warning);
        // The English sentence opens with its direction mark; the path is isolated.
        EXPECT_EQ(app.notice->text.rfind("\u200ECouldn’t open the PDF to print (no program is set "
                                         "to open PDF files). It is saved at \u2068",
                                         0),
                  0u)
            << app.notice->text;
        EXPECT_EQ(runner.started.size(), 1u) << "xdg-open is not started for nothing";
        // The marker is 19 bytes long: 16 for the words with their spaces and 3 for U+2068 in
        // UTF-8. Adding 19 therefore lands on the first byte of the path.
        const auto at = app.notice->text.find(" It is saved at \u2068") + 19;
        // U+2069 closes what U+2068 opened, so the text between them is the bare path and can be
        // used to read the file.
        const fs::path pdf = app.notice->text.substr(at, app.notice->text.find("\u2069", at) - at);
        EXPECT_EQ(read_file(pdf).substr(0, 4), "%PDF");
        fs::remove(pdf);
    }
}

TEST_F(Exports, TheChosenNamesExtensionDecidesTheFormat) {
    struct Case {
        const char* name;
        Message message;
        const char* written;
        std::string_view starts;
    };
    using F = FileKind;
    // A known extension wins over the dialog's format, even in capitals: wind.DOCX becomes a Word
    // file and keeps its spelling. A missing or unknown one has the dialog's added at the end, so
    // draft.v2 becomes draft.v2.pdf. The .txt row is the exception, where the name stays and so
    // does the Fountain format.
    const Case cases[] = {
        {"a Final Draft name in the PDF dialog", Message::PdfPathChosen{file("rain.fdx")},
         "rain.fdx", "<?xml"},
        {"a PDF name in the Final Draft dialog",
         Message::ExportPathChosen{F::FinalDraft, file("storm.pdf")}, "storm.pdf", "%PDF"},
        {"a Word name in the Fountain dialog",
         Message::ExportPathChosen{F::Fountain, file("wind.DOCX")}, "wind.DOCX", "PK"},
        {"a name without an extension gets the dialog's",
         Message::ExportPathChosen{F::FinalDraft, file("hail")}, "hail.fdx", "<?xml"},
        {"an unknown extension gets the dialog's after it",
         Message::PdfPathChosen{file("draft.v2")}, "draft.v2.pdf", "%PDF"},
        {"a .txt name keeps the Fountain dialog's format",
         Message::ExportPathChosen{F::Fountain, file("notes.txt")}, "notes.txt", "Title: Rain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive(c.message);
        const std::string bytes = read_file(file(c.written));
        EXPECT_EQ(bytes.substr(0, c.starts.size()), c.starts);
        ASSERT_TRUE(app.notice);
        EXPECT_EQ(app.notice->text, std::string("Exported ") + c.written);
    }
    // The file must be written once, under the completed name, with nothing left under the name as
    // it was chosen.
    EXPECT_FALSE(fs::exists(file("hail")));
    EXPECT_FALSE(fs::exists(file("draft.v2")));
}

} // namespace
} // namespace darv::app::testing
