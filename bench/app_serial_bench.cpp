// A serial's costs over 40 episodes of about 60 pages each: switching episodes up to the first
// rendered pages, replacing a common word in every episode, typing a query into the find bar
// with the scope "Every episode" once the stored episodes are decoded, and exporting every
// episode as PDF, and the export panel's figures for every episode.

#include "../apps/darv/tests/serial/support/side_by_side.h"
#include "app/message.h"
#include "app/state.h"
#include "pages/app_pages.h"
#include "serial/export_episodes.h"
#include "serial/serial_state.h"

#include <darv/layout/fonts.h>
#include <darv/store/script_image.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace darv;
using app::App;
using app::Message;

constexpr std::size_t episodes = 40;
// Each scene makes 13 blocks: one heading and four rounds of action, character and dialogue. An
// episode therefore holds 104 × 13 = 1352 blocks, and changing this number also changes the match
// count in the replace benchmark's label.
constexpr std::size_t scenes_per_episode = 104; // about 60 pages

core::Block block(core::BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

// The episode and scene numbers go into each heading, as in "INT. HOUSE 3.17 - DAY", so no two
// episodes are identical while all have the same number of blocks. "kettle" occurs once in each
// action block, 104 × 4 = 416 times an episode.
core::Script episode(std::size_t number) {
    core::Script script;
    for (std::size_t s = 0; s < scenes_per_episode; ++s) {
        script.blocks.push_back(block(core::BlockKind::SceneHeading,
                                      "INT. HOUSE " + std::to_string(number) + "." +
                                          std::to_string(s) + " - DAY"));
        for (int k = 0; k < 4; ++k) {
            script.blocks.push_back(block(core::BlockKind::Action,
                                          "The kettle sings on the stove while the rain taps at "
                                          "the window and the street below hums with the day."));
            script.blocks.push_back(block(core::BlockKind::Character, "ZARA"));
            script.blocks.push_back(block(core::BlockKind::Dialogue,
                                          "Pour the tea before it goes cold, and tell me what "
                                          "the letter said."));
        }
    }
    return script;
}

std::unique_ptr<App> serial_app() {
    // Static, so the fonts are set up by the first benchmark that gets here and reused by the
    // later ones; each call still makes its own App and typesetter.
    static const layout::FontContext fonts = layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    auto app = std::make_unique<App>(layout::Typesetter(fonts, layout::default_font_settings()));
    app->pages.viewport_width = 1400;
    app->pages.viewport_height = 900;
    app->editor = editor::Editor(episode(0));
    store::Serial serial;
    // Starts at 1 because episode 0 is the one open in the editor; the other 39 are stored as
    // images after it, which makes 40 in all.
    for (std::size_t i = 1; i < episodes; ++i)
        serial.after.push_back(store::Episode::from_image(
            static_cast<std::int64_t>(i), DARV_MUST(store::episode_image_from_editor(episode(i)))));
    serial.episode_id = 0;
    // Ids 0 to 39 are taken, so the next free one is 40.
    serial.next_episode_id = episodes;
    app::serial::open_serial(*app, std::move(serial));
    app::pages::repaginate(*app);
    return app;
}

void switching_episodes(benchmark::State& state) {
    auto app = serial_app();
    std::uint64_t target = 1;
    for (auto _ : state) {
        app->update(Message::GoToEpisode{target});
        app::pages::render_visible_pages(*app);
        // 7 and 40 share no factor, so the targets 1, 8, 15, 22, 29, 36, 3 and so on repeat only
        // after 40 steps. The 20 iterations never ask for the episode already open, nor for the
        // same one twice.
        target = (target + 7) % episodes;
    }
    state.SetLabel("up to the first rendered pages");
}
BENCHMARK(switching_episodes)->Unit(benchmark::kMillisecond)->Iterations(20);

void replace_all_across_the_serial(benchmark::State& state) {
    auto app = serial_app();
    app->update(Message::ShowFind{true});
    app->update(Message::SetFindScope{true});
    // Turns round after each pass, so the words just written are the ones looked for next. Every
    // iteration then has the same 416 × 40 = 16,640 matches; with a fixed direction the second
    // pass would find none. The time includes setting the query and the replacement.
    bool forth = true;
    for (auto _ : state) {
        app->update(Message::FindQueryChanged{forth ? "kettle" : "teapot"});
        app->update(Message::ReplaceTextChanged{forth ? "teapot" : "kettle"});
        app->update(Message::ReplaceAll{});
        forth = !forth;
    }
    state.SetLabel("about 16,600 matches in 40 episodes");
}
BENCHMARK(replace_all_across_the_serial)->Unit(benchmark::kMillisecond)->Iterations(4);

void find_as_you_type(benchmark::State& state) {
    auto app = serial_app();
    app->update(Message::ShowFind{false});
    app->update(Message::SetFindScope{true});
    app->update(Message::FindQueryChanged{"ket"}); // decodes the stored episodes once
    // Each query is one letter longer or shorter than the one before, also where the list wraps
    // from "kettl" to "kett", so both typing and deleting are measured.
    const std::string steps[] = {"kett", "kettl", "kettle", "kettl"};
    std::size_t i = 0;
    for (auto _ : state)
        app->update(Message::FindQueryChanged{steps[i++ % 4]});
    state.SetLabel("per keystroke after the first");
}
BENCHMARK(find_as_you_type)->Unit(benchmark::kMillisecond)->Iterations(20);

// Argument: 1 lays out every episode on one thread; 4 goes through the export's four workers.
void export_every_episode_as_pdf(benchmark::State& state) {
    auto app = serial_app();
    app->overlays.export_format = app::documents::ExportFormat::Pdf;
    const auto folder = std::filesystem::temp_directory_path() / "darv-serial-bench";
    std::filesystem::create_directories(folder);
    std::uint64_t files = 0;
    for (auto _ : state) {
        app::documents::SerialExportResult result;
        if (state.range(0) == 1) {
            result = app::serial::export_pdf_task(app::serial::collect_episode_export(*app, folder));
        } else {
            // Two rounds of jobs: the first round's messages go through update one by one, and the
            // task returned for the last of them is the one run in the second round, whose first
            // message carries the result.
            app::Task writing;
            for (const Message& part :
                 app::testing::run_jobs_side_by_side(app::serial::start_export_task(*app, folder)))
                writing = app->update(part);
            const auto done = app::testing::run_jobs_side_by_side(writing);
            result = done.at(0).get_if<app::documents::SerialExportDone>()->result;
        }
        // A result that holds no file count leaves the counter at 0.
        if (const auto* n = std::get_if<std::uint64_t>(&result))
            files = *n;
    }
    std::uint64_t pages = 0;
    // Taken from the open episode's pages times 40 rather than counted in the files, which works
    // because the episodes differ only in their heading numbers.
    pages = app->pages.paginated.pages.size() * episodes;
    state.counters["files"] = double(files);
    state.counters["pages"] = double(pages);
    state.counters["pages_per_second"] =
        benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
// Real time, because with 4 the work runs on other threads, which the main thread's processor time
// would leave out.
BENCHMARK(export_every_episode_as_pdf)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// Choosing "Every episode" in the export panel lays out each stored episode once for the serial's
// page count; choosing it again finds every unchanged image's figures kept. The figures outlive
// the App, so the first run is the cold one.
void export_panel_every_episode(benchmark::State& state) {
    auto app = serial_app();
    app->update(Message::ShowExport{});
    for (auto _ : state)
        app->update(Message::SetExportScope{true});
    state.SetLabel(state.range(0) == 0 ? "every stored episode laid out" : "figures kept");
}
// The argument only picks the label. What makes the runs differ is their order, 0 before 1, and
// the single iteration: a second one under 0 would already find the figures kept.
BENCHMARK(export_panel_every_episode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

DARV_BENCHMARK_MAIN();
