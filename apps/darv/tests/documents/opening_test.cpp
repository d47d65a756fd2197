#include "flow_fixture.h"

#include "documents/opening.h"
#include "pages/app_pages.h"

#include <gtest/gtest.h>

#include <new>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;
using documents::OpenPhase;

std::string scenes(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "INT. ROOM " + std::to_string(i) + " - DAY\n\nShe waits.\n\n";
    return text;
}

// The open's job, taken from the task that started it.
const Task::Perform& open_job(const Task& task) {
    for (const auto* leaf : task.leaves())
        if (const auto* perform = std::get_if<Task::Perform>(leaf))
            return *perform;
    ADD_FAILURE() << "the task holds no job";
    static const Task::Perform none{};
    return none;
}

std::vector<std::string> block_texts(const App& app) {
    std::vector<std::string> out;
    for (const auto& block : app.editor.script().blocks)
        out.push_back(block.text);
    return out;
}

// Until its job has run, the file being opened changes nothing the writer has: the document,
// its edits (which are held off, since they would go into a script about to be replaced) and
// the notice, until the open has taken half a second; then the notice says what is going on
// and offers to cancel.
TEST_F(DocumentFlow, AnOpenReplacesTheDocumentOnlyWhenItsJobIsDone) {
    write_file(file("long.fountain"), scenes(40));
    const auto before = block_texts(app);
    Task started = app.update(Message::OpenPath{file("long.fountain")});
    ASSERT_TRUE(app.document.opening);
    EXPECT_EQ(block_texts(app), before);

    app.update(Message::EditorKey{ui::Key::character("x"), "x", {}, false});
    EXPECT_EQ(block_texts(app), before);

    for (int tick = 0; tick < 4; ++tick)
        app.update(Message::OpenProgressTick{});
    EXPECT_FALSE(app.notice);
    app.update(Message::OpenProgressTick{});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Opening long.fountain… reading the file (0%)");
    ASSERT_TRUE(app.notice->action);
    EXPECT_TRUE(std::holds_alternative<NoticeAction::CancelOpen>(app.notice->action->value));
    EXPECT_FALSE(app.notice->expires_at);

    app.update(open_job(started).job());
    EXPECT_FALSE(app.document.opening);
    EXPECT_FALSE(app.notice) << "the progress notice outlived the open";
    EXPECT_EQ(app.document.document_path, file("long.fountain"));
    EXPECT_EQ(app.editor.script().blocks.size(), 80u);
}

// The notice says how far the open has come, from the file's bytes read and the blocks laid
// out and placed, in the interface's own digits, and each tick shows the latest figure.
TEST_F(DocumentFlow, TheOpeningNoticeShowsHowFarTheWorkHasCome) {
    write_file(file("long.fountain"), scenes(40));
    app.update(Message::OpenPath{file("long.fountain")});
    documents::OpenProgress& progress = *app.document.opening->progress;
    for (int tick = 0; tick < 5; ++tick)
        app.update(Message::OpenProgressTick{});
    ASSERT_TRUE(app.notice);
    struct Step {
        OpenPhase phase;
        std::uint64_t read;
        std::uint64_t placed;
        const char* english;
        const char* urdu;
    };
    const Step steps[] = {
        {OpenPhase::Reading, 2, 0, "Opening long.fountain… reading the file (5%)",
         "long.fountain کھولی جا رہی ہے… فائل پڑھی جا رہی ہے (۵٪)"},
        {OpenPhase::LayingOut, 4, 0, "Opening long.fountain… laying out the pages (30%)",
         "long.fountain کھولی جا رہی ہے… صفحے ترتیب دیے جا رہے ہیں (۳۰٪)"},
        {OpenPhase::LayingOut, 4, 120, "Opening long.fountain… laying out the pages (40%)",
         "long.fountain کھولی جا رہی ہے… صفحے ترتیب دیے جا رہے ہیں (۴۰٪)"},
        {OpenPhase::LayingOut, 4, 800, "Opening long.fountain… laying out the pages (100%)",
         "long.fountain کھولی جا رہی ہے… صفحے ترتیب دیے جا رہے ہیں (۱۰۰٪)"},
    };
    progress.set_blocks(400);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.english);
        progress.set_read(step.read, 4);
        progress.set_phase(step.phase);
        progress.pagination().done = step.placed;
        app.prefs.ui_language = UiLanguage::English;
        app.update(Message::OpenProgressTick{});
        EXPECT_EQ(app.notice->text, step.english);
        app.prefs.ui_language = UiLanguage::Urdu;
        app.update(Message::OpenProgressTick{});
        EXPECT_EQ(app.notice->text, step.urdu);
    }
}

// The job itself moves the figure: all of the file read when the layout begins, all of the
// blocks placed when it ends.
TEST_F(DocumentFlow, AnOpensJobCountsItsBytesAndBlocks) {
    write_file(file("long.fountain"), scenes(300));
    documents::OpenRequest request;
    request.path = file("long.fountain");
    request.fonts = app.typesetter.fonts();
    request.font_settings = app.typesetter.settings();
    auto progress = std::make_shared<documents::OpenProgress>();
    std::uint32_t at_layout = 0;
    request.on_phase = [&](OpenPhase phase) {
        if (phase == OpenPhase::LayingOut)
            at_layout = progress->read_permille();
    };
    const auto outcome = documents::open_in_background(request, progress);
    ASSERT_TRUE(outcome->document);
    EXPECT_EQ(at_layout, 1000u);
    EXPECT_EQ(progress->pagination().done.load(), 2 * 600u);
    EXPECT_EQ(progress->permille(), 1000u);
}

// The editor is made by the job, its counts taken there, and installed as it is: the update
// that shows the script does not go through all of it again. When the settings chosen meanwhile
// differ (a page size picked while the file was read), the script is installed with those.
TEST_F(DocumentFlow, TheJobsEditorIsTheOneInstalled) {
    write_file(file("long.fountain"), scenes(50));
    for (const bool paper_changed : {false, true}) {
        SCOPED_TRACE(paper_changed);
        const Task started = app.update(Message::OpenPath{file("long.fountain")});
        Message arrived = open_job(started).job();
        const auto* opened = arrived.get_if<documents::FileOpened>();
        ASSERT_TRUE(opened && opened->outcome && opened->outcome->document &&
                    opened->outcome->document->editor);
        const std::uint64_t made = opened->outcome->document->editor->serial();
        if (paper_changed) {
            core::ScriptSettings settings = app.editor.script().settings;
            settings.paper = settings.paper == core::Paper::A4 ? core::Paper::UsLetter
                                                               : core::Paper::A4;
            app.editor.set_settings(settings);
            app.editor.set_saved_revision(app.editor.change_count());
        }
        const core::Paper wanted = app.editor.script().settings.paper;
        app.update(std::move(arrived));
        EXPECT_EQ(app.editor.serial() == made, !paper_changed);
        EXPECT_EQ(app.editor.script().blocks.size(), 100u);
        EXPECT_EQ(app.editor.script().settings.paper, wanted);
        EXPECT_EQ(app.pages.paginated.pages,
                  layout::paginate(app.typesetter, app.editor.script()).pages);
    }
}

// Cancelling, or starting another open, forgets the job at once: what it brings later is
// dropped, so the document the writer kept (or chose next) stays.
TEST_F(DocumentFlow, ACancelledOrOvertakenOpenLeavesNoTrace) {
    write_file(file("first.fountain"), scenes(3));
    write_file(file("second.fountain"), "EXT. FIELD - NIGHT\n\nWind.\n");
    const auto before = block_texts(app);

    Task cancelled = app.update(Message::OpenPath{file("first.fountain")});
    app.update(Message::CancelOpen{});
    EXPECT_FALSE(app.document.opening);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Opening cancelled; the script you had stays open.");
    app.update(open_job(cancelled).job());
    EXPECT_EQ(block_texts(app), before);
    EXPECT_FALSE(app.document.document_path);

    Task overtaken = app.update(Message::OpenPath{file("first.fountain")});
    Task chosen = app.update(Message::OpenPath{file("second.fountain")});
    app.update(open_job(chosen).job());
    app.update(open_job(overtaken).job());
    EXPECT_EQ(app.document.document_path, file("second.fountain"));
    EXPECT_EQ(app.editor.script().blocks.front().text, "EXT. FIELD - NIGHT");
    ASSERT_FALSE(app.prefs.recent_files.empty());
    EXPECT_EQ(app.prefs.recent_files.front(), file("second.fountain"));
}

// The pages come laid out with the typesetter that shaped them, which the App takes over: the
// first keystroke after an open shapes the edited paragraph, not the whole script again.
TEST_F(DocumentFlow, TheFirstEditAfterAnOpenReshapesOnlyWhatChanged) {
    write_file(file("long.fountain"), scenes(200));
    drive(Message::OpenPath{file("long.fountain")});
    ASSERT_EQ(app.editor.script().blocks.size(), 400u);
    EXPECT_EQ(app.pages.paginated.pages,
              layout::paginate(app.typesetter, app.editor.script()).pages);

    const std::uint64_t built = app.typesetter.layouts_built();
    app.update(Message::EditorKey{ui::Key::character("x"), "x", {}, false});
    EXPECT_LE(app.typesetter.layouts_built() - built, 4u);
}

// Running out of memory while a file is read or laid out is one more file that cannot be
// opened: the program goes on with the document it had.
TEST_F(DocumentFlow, RunningOutOfMemoryWhileOpeningKeepsTheOpenDocument) {
    write_file(file("long.fountain"), scenes(20));
    type("kept");
    const auto before = block_texts(app);
    for (const OpenPhase failing : {OpenPhase::Reading, OpenPhase::LayingOut}) {
        SCOPED_TRACE(static_cast<int>(failing));
        Task started = app.update(Message::OpenPath{file("long.fountain")});
        documents::OpenRequest request;
        request.path = file("long.fountain");
        request.fonts = app.typesetter.fonts();
        request.font_settings = app.typesetter.settings();
        request.on_phase = [failing](OpenPhase phase) {
            if (phase == failing)
                throw std::bad_alloc();
        };
        auto outcome =
            documents::open_in_background(request, std::make_shared<documents::OpenProgress>());
        ASSERT_FALSE(outcome->document);
        app.update(Message::FileOpened{app.document.last_open, file("long.fountain"), outcome});
        ASSERT_TRUE(app.notice);
        EXPECT_EQ(app.notice->text,
                  "Couldn’t open “long.fountain”: there is not enough memory to open it");
        EXPECT_EQ(block_texts(app), before);
        EXPECT_TRUE(app.editor.has_unsaved_changes());
    }
    // And it goes on: the same file opens once memory allows.
    answer_button(1);
    drive(Message::OpenRecent{file("long.fountain")});
    EXPECT_EQ(app.document.document_path, file("long.fountain"));
}

// A long file named on the command line is opened the same way: boot shows the pages it has at
// once and the file arrives with its job. (Blank lines at the end make it long to read, not to
// lay out.)
TEST(OpeningAtStart, ALongFileOnTheCommandLineArrivesWithItsJob) {
    BootSetup setup;
    const fs::path path = setup.home.path() / "long.fountain";
    write_file(path, scenes(30) + std::string(documents::open_at_start_limit + 1, '\n'));
    setup.context.arguments = {"darv", path.string()};
    auto [app, task] = setup.boot_pending();
    ASSERT_TRUE(app.document.opening);
    EXPECT_FALSE(app.document.document_path);
    EXPECT_FALSE(app.pages.paginated.pages.empty());

    app.update(open_job(task).job());
    EXPECT_EQ(app.document.document_path, path);
    EXPECT_EQ(app.editor.script().blocks.size(), 60u);
}

// A short one is open, laid out, before the first frame: that frame shows its first page, not
// the sample's. One that cannot be opened leaves the sample laid out and says why.
TEST(OpeningAtStart, AShortFileOnTheCommandLineIsOpenBeforeTheFirstFrame) {
    BootSetup setup;
    const fs::path path = setup.home.path() / "short.fountain";
    write_file(path, scenes(30));
    setup.context.arguments = {"darv", path.string()};
    auto [app, task] = setup.boot_pending();
    EXPECT_FALSE(app.document.opening);
    EXPECT_EQ(app.document.document_path, path);
    EXPECT_EQ(app.editor.script().blocks.size(), 60u);
    EXPECT_FALSE(app.pages.paginated.pages.empty());
    EXPECT_GE(app.pages.paginated.layouts.size(), 60u);
    for (const auto* leaf : task.leaves())
        EXPECT_FALSE(std::holds_alternative<Task::Perform>(*leaf)) << "no open left to run";
    ASSERT_FALSE(app.prefs.recent_files.empty());
    EXPECT_EQ(app.prefs.recent_files.front(), path);

    const fs::path damaged = setup.home.path() / "damaged.fdx";
    write_file(damaged, "<FinalDraft><Content><Paragraph");
    setup.context.arguments = {"darv", damaged.string()};
    auto [other, other_task] = setup.boot_pending();
    EXPECT_FALSE(other.document.opening);
    EXPECT_FALSE(other.document.document_path);
    EXPECT_FALSE(other.pages.paginated.pages.empty());
    ASSERT_TRUE(other.notice);
    EXPECT_NE(other.notice->text.find("damaged.fdx"), std::string::npos) << other.notice->text;
}

} // namespace
} // namespace darv::app::testing
