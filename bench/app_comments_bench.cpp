// The comments panel's costs on a script holding 500 comments: opening the panel (the update
// and the first frame drawn), one keystroke in the composer (the update, the rebuilt view and
// the frame), and one wheel line over the list of cards (down to the end, then back up, so
// that the cards that come into view are laid out for the first time on the first pass).

#include "app/message.h"
#include "app/state.h"
#include "kit/empty_states.h"
#include "kit/palette.h"
#include "pages/app_pages.h"
#include "panels/comments_panel.h"

#include <darv/layout/fonts.h>
#include <darv/ui/harness.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace darv;
using app::App;
using app::Message;

constexpr std::size_t comment_count = 500;

// Scenes of a heading and four paragraphs; every action paragraph carries one comment until
// there are 500, every fifth of them resolved.
core::Script commented_script() {
    core::Script script;
    std::size_t made = 0;
    for (std::size_t scene = 0; made < comment_count; ++scene) {
        core::Block heading;
        heading.kind = core::BlockKind::SceneHeading;
        heading.text = "INT. TEA STALL " + std::to_string(scene + 1) + " - DAY";
        script.blocks.push_back(heading);
        for (int k = 0; k < 4 && made < comment_count; ++k, ++made) {
            core::Block action;
            action.kind = core::BlockKind::Action;
            action.text = "Zara counts the cups she has left for the morning rush.";
            core::Comment c;
            c.quote = "counts the cups";
            c.text = "Comment " + std::to_string(made + 1) + ": show this, don't say it.";
            c.day = "2026-03-01";
            c.resolved = made % 5 == 4;
            action.comments.push_back(std::move(c));
            script.blocks.push_back(std::move(action));
        }
    }
    return script;
}

layout::FontContext fonts() {
    static const layout::FontContext f = layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    return f;
}

ui::Program<App, Message> panel_program(std::shared_ptr<std::unique_ptr<App>> prepared) {
    ui::Program<App, Message> p;
    p.boot = [prepared] { return std::pair{std::move(**prepared), app::Task::none()}; };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    p.view = [](const App& a) {
        return ui::Element(ui::stack(app::click_backdrop(Message(Message::CloseOverlays{})),
                                     app::panels::comments_panel(a)));
    };
    p.theme = [](const App&) { return app::app_theme(); };
    return p;
}

std::unique_ptr<ui::Harness<App, Message>> harness() {
    auto app = std::make_unique<App>(layout::Typesetter(fonts(), layout::default_font_settings()));
    app->editor = editor::Editor(commented_script());
    app->prefs.prefs_path.reset();
    app->pages.viewport_width = 1200;
    app->pages.viewport_height = 860;
    app->pages.page_renderer.set_worker_threads(0);
    auto prepared = std::make_shared<std::unique_ptr<App>>(std::move(app));
    ui::HarnessOptions o;
    // Frames are painted by parts as the window paints them, without the tests' check.
    o.paint_check = ui::PaintCheck::Off;
    o.fonts_dir = DARV_FONTS_DIR;
    return std::make_unique<ui::Harness<App, Message>>(ui::Size{1200, 860},
                                                      panel_program(prepared), o);
}

// ShowComments through the update, then the frame that lays out and draws the panel.
void BM_OpenCommentsPanel(benchmark::State& state) {
    auto h = harness();
    h->render();
    for (auto _ : state) {
        h->send(Message::ShowComments{1});
        const ui::Screenshot& frame = h->render_frame();
        benchmark::DoNotOptimize(frame.rgba.data());
        state.PauseTiming();
        h->send(Message::CloseOverlays{});
        h->state().side.comment_composer.block.reset();
        h->render_frame();
        state.ResumeTiming();
    }
    state.counters["comments"] = double(comment_count);
}
BENCHMARK(BM_OpenCommentsPanel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One typed character in the composer: the edit message, the rebuilt view, the frame.
void BM_KeystrokeInComposer(benchmark::State& state) {
    auto h = harness();
    h->send(Message::ShowComments{1});
    h->render();
    const ui::DumpNode root = h->dump();
    const ui::DumpNode* area = root.find_id("comment");
    if (area)
        h->click({area->bounds.x + 20, area->bounds.y + 10});
    std::size_t typed = 0;
    for (auto _ : state) {
        h->type("x");
        const ui::Screenshot& frame = h->render_frame();
        benchmark::DoNotOptimize(frame.rgba.data());
        if (++typed % 200 == 0) {
            state.PauseTiming();
            h->state().side.comment_area = {};
            h->render_frame();
            state.ResumeTiming();
        }
    }
    state.counters["comments"] = double(comment_count);
    state.counters["typed"] = double(h->state().side.comment_area.text.size());
}
BENCHMARK(BM_KeystrokeInComposer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One wheel line over the list and the frame that shows the cards it brings into view.
void BM_WheelInCommentList(benchmark::State& state) {
    auto h = harness();
    h->send(Message::ShowComments{1});
    h->render();
    const ui::DumpNode root = h->dump();
    const ui::DumpNode* list = root.find_id("comment-list");
    if (list)
        h->move_cursor({list->bounds.x + list->bounds.width / 2,
                        list->bounds.y + list->bounds.height / 2});
    float direction = -1;
    std::string last;
    std::size_t lines = 0;
    for (auto _ : state) {
        h->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, 0, direction});
        const ui::Screenshot& frame = h->render_frame();
        benchmark::DoNotOptimize(frame.rgba.data());
        ++lines;
        if (lines % 16 == 0) {
            // At either end the wheel turns the other way.
            state.PauseTiming();
            const ui::DumpNode now = h->dump();
            const ui::DumpNode* scrolled = now.find_id("comment-list");
            std::string offset = scrolled ? scrolled->text : std::string();
            if (offset == last)
                direction = -direction;
            last = std::move(offset);
            state.ResumeTiming();
        }
    }
    state.counters["comments"] = double(comment_count);
}
BENCHMARK(BM_WheelInCommentList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

DARV_BENCHMARK_MAIN();
