/*
 * Checks how a serial's episodes are exported to one file each, from the file names to the closing
 * notice. Text formats run as a single job: collect_episode_export gathers the items and
 * export_pdf_task writes them. PDFs take two stages: workers answer with SerialExportPart, update
 * takes the answers while episode_exports tracks the run, and the last answer returns the writing
 * task. Its SerialExportDone must go back through update before the notice is there to check.
 * Tests that write files do so in a TempFolder of their own.
 */
#include "serial/export_episodes.h"

#include "app/message.h"
#include "app/app_fixture.h"
#include "serial/support/serial_fixture.h"
#include "serial/support/side_by_side.h"

#include <darv/formats/fountain.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

namespace darv::app::serial {
namespace {

using testing::episode_script;
using testing::serial_app;

// Every script carries its own one-based number in heading and dialogue, so a test can tell which
// episode ended up in which file.
std::vector<core::Script> episodes(std::size_t n) {
    std::vector<core::Script> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(episode_script("INT. ROOM " + std::to_string(i + 1) + " - DAY",
                                     "Zara speaks in episode " + std::to_string(i + 1) + "."));
    return out;
}

// Binary mode keeps PDF bytes unchanged. A file that can't be opened reads as an empty string, so
// a missing export fails the caller's comparison rather than throwing.
std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ExportEveryEpisode, NamesFilesAfterTheDocumentWithPaddedNumbers) {
    using F = documents::ExportFormat;
    struct Case {
        std::string_view base;
        std::uint64_t index, width;
        F format;
        std::string_view name;
    };
    // The index counts from zero and the name from one, so index 11 gives 12. The width is padded
    // with zeros: index 0 at width 3 gives 001, while index 99 already fills it as 100. The long
    // title keeps its first 45 characters, which end exactly after "than".
    const Case cases[] = {
        {"Chai", 0, 2, F::Fountain, "Chai - Episode 01.fountain"},
        {"Chai", 11, 2, F::PlainText, "Chai - Episode 12.txt"},
        {"Chai", 0, 3, F::Pdf, "Chai - Episode 001.pdf"},
        {"Chai", 99, 3, F::Word, "Chai - Episode 100.docx"},
        {"The Last Train", 1, 2, F::FinalDraft, "The Last Train - Episode 02.fdx"},
        {"A title that runs on and on for far more than forty-five letters", 0, 2, F::Fountain,
         "A title that runs on and on for far more than - Episode 01.fountain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = episode_file_path("/out", c.base, c.index, c.width, c.format);
        const auto u8 = path.filename().u8string();
        EXPECT_EQ(std::string(u8.begin(), u8.end()), c.name);
    }
}

TEST(ExportEveryEpisode, ThreeEpisodesAsFountainAndTheNotice) {
    testing::TempFolder folder;
    // Episode 2 is the open one, so the export has to combine a stored episode before it, the
    // editor's script and a stored episode after it.
    App app = serial_app(episodes(3), 1);
    app.document.document_path = folder.path() / "Chai.darv";
    app.overlays.export_format = documents::ExportFormat::Fountain;
    app.overlays.export_all_episodes = true;
    EXPECT_TRUE(exports_every_episode(app));
    const auto job = collect_episode_export(app, folder.path());
    ASSERT_EQ(job.items.size(), 3u);
    const auto result = export_pdf_task(job);
    EXPECT_EQ(result, documents::SerialExportResult{std::uint64_t{3}});
    for (int i = 1; i <= 3; ++i) {
        const auto text = read(folder.path() / ("Chai - Episode 0" + std::to_string(i) +
                                                ".fountain"));
        EXPECT_NE(text.find("episode " + std::to_string(i)), std::string::npos) << text;
    }
    // The job has no access to the app, so its result is handed to update here; that call sets the
    // notice.
    app.update(documents::SerialExportDone{folder.path(), result});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "3 episodes exported, one file each");
    EXPECT_EQ(app.notice->action, NoticeAction{NoticeAction::RevealFile{folder.path()}});
}

TEST(ExportEveryEpisode, AnUnreadableEpisodeIsLeftOutAndNamed) {
    testing::TempFolder folder;
    App app = serial_app(episodes(3), 0);
    app.document.document_path = folder.path() / "Chai.darv";
    app.overlays.export_format = documents::ExportFormat::PlainText;
    // Episode 1 is open, so after[0] is episode 2. Its id is 1 because ids start at zero here.
    app.document.serial->after[0] = store::Episode::from_image(1, store::Bytes{9, 9, 9});
    const auto earlier = folder.path() / "Chai - Episode 02.txt";
    testing::write_file(earlier, "an earlier export");
    const auto result = export_pdf_task(collect_episode_export(app, folder.path()));
    // Decoding the same bytes gives the expected cause, so the test doesn't depend on the wording
    // of the error.
    const auto cause = store::episode_script_from_image(store::Bytes{9, 9, 9});
    ASSERT_FALSE(cause.has_value());
    // The outer 2 counts the files written, episodes 1 and 3; the inner 2 is the number of the
    // episode left out.
    const documents::SerialExportLeftOut left_out{2, {{2, cause.error().message()}}};
    EXPECT_EQ(result, documents::SerialExportResult{left_out});
    EXPECT_EQ(read(earlier), "an earlier export") << "never replaced by an empty script";
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Chai - Episode 03.txt"));
}

// Feeds the workers' answers back, runs the writing job the last one starts, and returns its
// result after handling it.
documents::SerialExportResult finish_export(App& app, const Task& started,
                                            std::vector<std::size_t> order = {}) {
    std::vector<Message> parts = testing::run_jobs_side_by_side(started, std::move(order));
    Task writing;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(parts[i].is<documents::SerialExportPart>());
        Task next = app.update(parts[i]);
        // With four answers, the first three must return no task and the fourth must return the
        // writing one.
        EXPECT_EQ(next.is_none(), i + 1 < parts.size()) << "only the last answer writes";
        if (!next.is_none())
            writing = next;
    }
    std::vector<Message> done = testing::run_jobs_side_by_side(writing);
    EXPECT_EQ(done.size(), 1u);
    // A failed EXPECT doesn't stop the function, and ASSERT can't be used where a value is
    // returned, so this guard keeps done[0] from being read in an empty vector.
    if (done.empty())
        return std::string("no result");
    const auto* result = done[0].get_if<documents::SerialExportDone>();
    EXPECT_NE(result, nullptr);
    app.update(done[0]);
    return result ? result->result : documents::SerialExportResult{std::string("no result")};
}

TEST(ExportEveryEpisode, PdfsAreMadeOnFourWorkersAndWrittenInOrder) {
    testing::TempFolder folder;
    App app = serial_app(episodes(9), 3);
    app.document.document_path = folder.path() / "Chai.darv";
    app.overlays.export_format = documents::ExportFormat::Pdf;
    app.overlays.export_highlight = "ZARA";
    app.overlays.watermark = "DRAFT";
    const auto job = collect_episode_export(app, folder.path());
    for (const auto& item : job.items)
        EXPECT_EQ(std::get<PdfJob>(item.content).character, std::optional<std::string>("ZARA"));
    // Items are dealt out in turn: a worker takes its own index and every fourth one after it. Of
    // nine items, worker 1 gets 1 and 5, since 9 is past the end, and worker 0 gets 0, 4 and 8.
    EXPECT_EQ(worker_share(job, 1, 4), (std::vector<std::size_t>{1, 5}));
    EXPECT_EQ(worker_share(job, 0, 4), (std::vector<std::size_t>{0, 4, 8}));

    Task started = start_export_task(app, folder.path());
    ASSERT_EQ(started.leaves().size(), export_workers);
    // The whole export is one entry, however many workers it has.
    EXPECT_EQ(app.episode_exports.running.size(), 1u);
    const auto result = finish_export(app, started, {2, 0, 3, 1});
    EXPECT_EQ(result, documents::SerialExportResult{std::uint64_t{9}});
    EXPECT_TRUE(app.episode_exports.running.empty());
    // rfind with position 0 matches only at the very start, so an empty or missing file gives npos
    // and fails.
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(read(folder.path() / ("Chai - Episode 0" + std::to_string(i) + ".pdf"))
                      .rfind("%PDF", 0),
                  0u);
    EXPECT_EQ(testing::notice_text(app), "9 episodes exported, one file each");
}

TEST(ExportEveryEpisode, AWriteErrorStopsTheJobAndKeepsEarlierFiles) {
    testing::TempFolder folder;
    App app = serial_app(episodes(6), 0);
    app.document.document_path = folder.path() / "Chai.darv";
    app.overlays.export_format = documents::ExportFormat::Pdf;
    // A folder standing where the fifth file goes cannot be replaced by a file.
    std::filesystem::create_directories(folder.path() / "Chai - Episode 05.pdf" / "inside");
    // Six items split as 0 and 4, 1 and 5, 2, and 3. Episode 6 therefore comes from a different
    // worker than the blocked episode 5, and its PDF exists in memory when writing stops.
    const auto result = finish_export(app, start_export_task(app, folder.path()));
    const auto* failed = std::get_if<documents::SerialExportFailed>(&result);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->file, folder.path() / "Chai - Episode 05.pdf");
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(read(folder.path() / ("Chai - Episode 0" + std::to_string(i) + ".pdf"))
                      .rfind("%PDF", 0),
                  0u);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Chai - Episode 06.pdf"))
        << "made by its worker, never written after the failure";
    // The file's name and its own cause, as every export failure gives them.
    EXPECT_EQ(testing::notice_text(app), "Couldn’t export “Chai - Episode 05.pdf”: a folder has "
                                         "that name. Choose another name.");
    // The iterator doesn't descend, so the folder nested in the blocking one isn't counted: four
    // PDFs and one folder make five.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              5)
        << "four files and the folder in the way, no temporary files left";
}

TEST(ExportEveryEpisode, TextFormatsNeedNoWorkersAndAStaleAnswerIsIgnored) {
    testing::TempFolder folder;
    App app = serial_app(episodes(2), 0);
    app.document.document_path = folder.path() / "Chai.darv";
    app.overlays.export_format = documents::ExportFormat::FinalDraft;
    Task started = start_export_task(app, folder.path());
    EXPECT_TRUE(app.episode_exports.running.empty());
    const auto done = testing::run_jobs_side_by_side(started);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].is<documents::SerialExportDone>());
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Chai - Episode 02.fdx"));
    // No export is running at this point, so 42 matches none and the answer must start no writing.
    EXPECT_TRUE(app.update(documents::SerialExportPart{42, {}}).is_none());
}

TEST(ExportEveryEpisode, TheFolderAnswerStartsTheJob) {
    App app = serial_app(episodes(2), 0);
    // An answer without a folder starts nothing.
    EXPECT_TRUE(app.update(documents::SerialExportFolderChosen{std::nullopt}).leaves().empty());
    app.overlays.export_all_episodes = true;
    app.overlays.export_panel_open = true;
    Task dialog = app.update(Message::RunExport{});
    EXPECT_FALSE(app.overlays.export_panel_open);
    EXPECT_EQ(dialog.leaves().size(), 1u);
    // The tasks are counted but not run, so nothing is written to this path. No format was set, so
    // this also relies on PDF being the default.
    Task job = app.update(documents::SerialExportFolderChosen{std::string("/nowhere")});
    // Two episodes fill two shares, and workers that would have nothing to do aren't started.
    EXPECT_EQ(job.leaves().size(), 2u) << "one PDF worker for each of the two episodes";
}

} // namespace
} // namespace darv::app::serial
