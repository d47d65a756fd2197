// A writer meets files that cannot be had and a system that lets nothing be written: each time
// the window keeps working, says which file and why, and never loses what was typed.

#include "journeys/support/journey.h"

#include "documents/exporting.h"
#include "documents/support/file_size_limit.h"

#include <darv/store/document.h>

#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>

namespace darv::app::journeys {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;

// The characters of the frame's texts that no interface face draws: each shows as a box.
std::size_t boxes_on_screen(Journey& j) {
    std::size_t boxes = 0;
    std::istringstream lines(j.screen_texts());
    for (std::string line; std::getline(lines, line);) {
        ui::TextSpec spec;
        spec.text = line;
        boxes += j.harness().fonts().paragraph(spec)->missing_glyphs();
    }
    return boxes;
}

// Started under a file-size limit below the interface fonts' size, the window still draws its
// labels. Nothing can be written, not even the recovery copy: the writer is told plainly that
// the typing is on screen only, the notice stays, and Save As keeps it once there is room.
TEST(FileSizeLimitJourney, LabelsDrawAndTypingKeptNowhereIsSaidPlainly) {
    Journey j;
    ASSERT_EQ(boxes_on_screen(j), 0u) << j.screen_texts();
    std::optional<FileSizeLimit> limit(std::in_place, 16 * 1024);
    j.restart();
    EXPECT_EQ(boxes_on_screen(j), 0u) << j.where() << "\n" << j.screen_texts();

    j.press("Ctrl+N");
    j.press("Enter");
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    j.type("INT. LIGHTHOUSE - NIGHT\n");
    j.type("The lamp turns.");
    j.wait_seconds(3);
    ASSERT_TRUE(j.notice()) << j.where();
    EXPECT_EQ(j.notice()->rfind("Changes are on screen only, not on disk: ", 0), 0u)
        << *j.notice();
    j.snapshot("file-size-limit-unkept");
    j.wait_seconds(10);
    ASSERT_TRUE(j.notice()) << j.where() << ": the notice waits for the writer";
    EXPECT_TRUE(j.app().editor.has_unsaved_changes());

    limit.reset();
    const fs::path target = j.documents() / "lighthouse.darv";
    j.dialogs().path_answers.push_back(std::optional<fs::path>(target));
    j.click_text("Save As…");
    EXPECT_FALSE(j.app().editor.has_unsaved_changes()) << j.where() << ": "
                                                       << j.notice().value_or("");
    auto saved = store::load_document(target);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_TRUE(has_block(saved->script, "The lamp turns.")) << j.blocks();
}

// A pipe chosen in the open dialog would block the window for ever: it is refused at once, by
// its name and for what it is, and the next key still types.
TEST(FileMessagesJourney, APipeChosenToOpenIsNamedAndTheWindowGoesOn) {
    Journey j;
    const fs::path pipe = j.documents() / "draft.fountain";
    fs::create_directories(j.documents());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    j.press("Ctrl+N");
    j.press("Enter");
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    j.type("INT. STUDY - DAY\n");
    j.type("Pages everywhere.");
    j.dialogs().button_answers.push_back(std::size_t{1}); // don't save
    j.dialogs().path_answers.push_back(std::optional<fs::path>(pipe));
    j.press("Ctrl+O");
    ASSERT_TRUE(j.notice()) << j.where();
    EXPECT_EQ(*j.notice(), "Couldn’t open “draft.fountain”: it is a device or a pipe, not a saved "
                           "file. Open a script file.");
    j.type(" Still.");
    EXPECT_TRUE(has_block(j.script(), "Pages everywhere. Still.")) << j.where() << "\n"
                                                                   << j.blocks();
}

// Files whose reader finds no script in them are refused in the interface's own language, the
// reader's English left to the log: no «فائل نہیں کھل سکی: no InPage text found…» in Urdu.
TEST(FileMessagesJourney, ReadersRefusalsSpeakTheInterfacesLanguage) {
    struct Case {
        std::string_view file;
        std::string bytes;
        std::string_view english, urdu;
    };
    const Case cases[] = {
        {"old.inp", std::string("\x0D\0\0\0\0\0", 6),
         "it holds no InPage text Darv can read. Files from InPage 3 on: open them in InPage and "
         "copy the text, or save them as text.",
         "اس میں اِن پیج کی ایسی کوئی تحریر نہیں جو دارف پڑھ سکے۔"},
        {"cut.fdx", "<FinalDraft><Content><Paragraph",
         "its XML is damaged or cut short, so Darv cannot read it as a Final Draft script.",
         "اس کا ایکس ایم ایل خراب یا ادھورا ہے"},
        {"other.fdx", "<Script/>", "it is not a Final Draft script but another kind of XML file.",
         "یہ فائنل ڈرافٹ کا اسکرپٹ نہیں بلکہ کسی اور قسم کی ایکس ایم ایل فائل ہے۔"},
    };
    for (const bool urdu : {false, true}) {
        Journey j;
        fs::create_directories(j.documents());
        if (urdu) {
            j.press("Ctrl+K");
            j.type("interface in urdu");
            j.press("Enter");
            ASSERT_EQ(j.app().prefs.ui_language, UiLanguage::Urdu) << j.where();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (urdu ? " (Urdu)" : ""));
            const fs::path path = j.documents() / c.file;
            write_file(path, c.bytes);
            j.dialogs().path_answers.push_back(std::optional<fs::path>(path));
            j.press("Ctrl+O");
            ASSERT_TRUE(j.notice()) << j.where();
            const std::string notice = *j.notice();
            EXPECT_NE(notice.find(urdu ? c.urdu : c.english), std::string::npos) << notice;
            EXPECT_NE(notice.find(std::string(c.file)), std::string::npos) << "names the file";
            for (std::string_view library : {"no InPage text found", "not a Final Draft file",
                                             "root element", "at line"})
                EXPECT_EQ(notice.find(library), std::string::npos) << notice;
        }
    }
}

// Printing on a desktop without its file opener (xdg-utils not installed): the writer is told so
// in the interface's own words, never in the process library's, the copy's folder reads whole
// in an Urdu sentence, and the notice follows a switch of language.
// A machine without xdg-utils: neither the desktop's query nor its opener can be started.
class WithoutXdgUtils final : public platform::ProcessRunner {
public:
    Result<void> spawn_detached(const std::vector<std::string>& args) override {
        return unexpected(missing(args));
    }
    Result<platform::ProcessOutput> run(const std::vector<std::string>& args,
                                        std::chrono::milliseconds) override {
        return unexpected(missing(args));
    }

private:
    static Error missing(const std::vector<std::string>& args) {
        return Error{"couldn't start " + args.front() + ": No such file or directory"};
    }
};

TEST(FileMessagesJourney, PrintingWithoutTheDesktopsOpenerSaysSoInTheInterfacesLanguage) {
    Journey j;
    WithoutXdgUtils runner;
    documents::set_process_runner(&runner);
    j.press("Ctrl+K");
    j.type("interface in urdu");
    j.press("Enter");
    ASSERT_EQ(j.app().prefs.ui_language, UiLanguage::Urdu) << j.where();
    j.press("Ctrl+P");
    ASSERT_TRUE(j.notice()) << j.where();
    const std::string urdu = *j.notice();
    EXPECT_NE(urdu.find("چھاپنے کے لیے پی ڈی ایف نہیں کھل سکی"), std::string::npos) << urdu;
    EXPECT_NE(urdu.find("شروع نہیں ہو سکا"), std::string::npos) << urdu;
    for (std::string_view library : {"couldn't start", "No such file"})
        EXPECT_EQ(urdu.find(library), std::string::npos) << urdu;
    // The copy's path is one isolated piece, so its slashes stay where they are.
    const std::size_t open = urdu.find("\u2068/");
    ASSERT_NE(open, std::string::npos) << urdu;
    const std::size_t close = urdu.find("\u2069", open);
    ASSERT_NE(close, std::string::npos) << urdu;
    const fs::path copy = urdu.substr(open + 3, close - open - 3);
    EXPECT_EQ(copy.extension(), ".pdf") << urdu;
    EXPECT_TRUE(fs::exists(copy)) << copy;
    j.snapshot("print-without-opener-urdu");

    j.press("Ctrl+K");
    j.type("English");
    const std::string offered = j.screen_texts();
    j.press("Enter");
    ASSERT_EQ(j.app().prefs.ui_language, UiLanguage::English) << j.where() << "\n" << offered;
    ASSERT_TRUE(j.app().notice) << j.where();
    const std::string english(notice_text(*j.app().notice, UiLanguage::English));
    EXPECT_NE(english.find("Couldn’t open the PDF to print (xdg-open"), std::string::npos)
        << english;
    EXPECT_NE(english.find(copy.string()), std::string::npos) << english;
    fs::remove(copy);
    documents::set_process_runner(&j.processes());
}

} // namespace
} // namespace darv::app::journeys
