// The page view's costs: one typed character through the whole cycle at page 100 of a 120-page
// script (key event, update, repagination, changed bands rasterised, uploaded, frame drawn), the
// share of each step, and the resident memory after scrolling such a script from first page to
// last at zoom 1.

#include "app/message.h"
#include "app/state.h"
#include "program/subscription.h"
#include "pages/app_pages.h"
#include "pages/geometry.h"
#include "pages/page_images.h"
#include "support/process_status.h"

#include <darv/layout/band_diff.h>
#include <darv/layout/fonts.h>
#include <darv/layout/locate.h>
#include <darv/ui/harness.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace darv;
using app::App;
using app::Message;

constexpr std::size_t script_pages = 120;
constexpr std::size_t typing_page = 100;

// A script of `pages` scenes, each on its own page and filling most of it.
core::Script long_script(std::size_t pages) {
    core::Script script;
    for (std::size_t i = 0; i < pages; ++i) {
        core::Block heading;
        heading.kind = core::BlockKind::SceneHeading;
        heading.text = "INT. TEA STALL - DAY " + std::to_string(i + 1);
        heading.page_break_before = i > 0;
        script.blocks.push_back(heading);
        for (int k = 0; k < 4; ++k) {
            core::Block action;
            action.kind = core::BlockKind::Action;
            action.text = "Steam rises from the kettle while the street wakes up around the "
                          "stall and Zara counts the cups she has left for the morning rush.";
            script.blocks.push_back(action);
            core::Block cue;
            cue.kind = core::BlockKind::Character;
            cue.text = "ZARA";
            script.blocks.push_back(cue);
            core::Block line;
            line.kind = core::BlockKind::Dialogue;
            line.text = "One more tea, and then we open the shutters for everyone.";
            script.blocks.push_back(line);
        }
    }
    return script;
}

layout::FontContext fonts() {
    static const layout::FontContext f = layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    return f;
}

std::unique_ptr<App> app_at_page(std::size_t page) {
    auto app = std::make_unique<App>(layout::Typesetter(fonts(), layout::default_font_settings()));
    app->editor = editor::Editor(long_script(script_pages));
    app->prefs.prefs_path.reset();
    app->pages.viewport_width = 1200;
    app->pages.viewport_height = 800;
    if (const char* threads = std::getenv("DARV_BENCH_RASTER_THREADS"))
        app->pages.page_renderer.set_worker_threads(std::uint16_t(std::atoi(threads)));
    app::pages::repaginate(*app);
    app::pages::PageGeometry g = app::pages::page_geometry(app->pages);
    app::pages::store_viewport(app->pages, g.page_top(page) - app::pages::page_gap, 1200, 800,
                               g.page_top(script_pages), app->editor.script());
    // The caret in the first action line of the page's scene.
    std::size_t block = page * 13 + 1;
    app->editor.set_caret(block, 10, editor::SelectMode::Move);
    return app;
}

ui::Program<App, Message> pages_program(std::shared_ptr<std::unique_ptr<App>> prepared) {
    ui::Program<App, Message> p;
    // The column starts where the page view's state says it is.
    p.boot = [prepared] {
        float y = (*prepared)->pages.scroll_y;
        return std::pair{std::move(**prepared), app::pages::scroll_pages_task(y)};
    };
    // The scroll report goes to the page view here, as the navigation handlers pass it on.
    p.update = [](App& a, Message m) {
        if (const auto* scrolled = m.get_if<Message::PagesScrolled>()) {
            app::pages::on_pages_scrolled(a, scrolled->viewport);
            return app::Task::none();
        }
        return a.update(std::move(m));
    };
    p.view = [](const App& a) { return app::pages::pages_screen(a); };
    p.subscription = [](const App&) {
        return ui::Subscription<Message>::events(&app::app_event_listener);
    };
    return p;
}

ui::HarnessOptions harness_options() {
    ui::HarnessOptions o;
    // Frames are painted by parts as the window paints them, without the tests' check.
    o.paint_check = ui::PaintCheck::Off;
    o.fonts_dir = DARV_FONTS_DIR;
    return o;
}

// Key event → update → repagination → changed bands → upload → frame, as the window runs it.
void BM_TypingCycleAtPage100(benchmark::State& state) {
    auto prepared = std::make_shared<std::unique_ptr<App>>(app_at_page(typing_page));
    ui::Harness<App, Message> h({1200, 800}, pages_program(prepared), harness_options());
    h.render();
    for (auto _ : state) {
        h.key(ui::Key::character("x"), {}, std::string("x"));
        ui::Screenshot frame = h.render();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    state.counters["page"] = double(typing_page);
    state.counters["pages"] = double(h.state().pages.paginated.pages.size());
}
BENCHMARK(BM_TypingCycleAtPage100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same cycle, step by step, to show where the time goes.
void BM_TypingStepsAtPage100(benchmark::State& state) {
    auto prepared = std::make_shared<std::unique_ptr<App>>(app_at_page(typing_page));
    ui::Harness<App, Message> h({1200, 800}, pages_program(prepared), harness_options());
    h.render();
    App& app = h.state();
    using clock = std::chrono::steady_clock;
    double edit = 0, paginate = 0, compare = 0, raster = 0, frame = 0, shared_holders = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        app.editor.type_text("x");
        auto t1 = clock::now();
        layout::PaginatedScript next = layout::paginate(app.typesetter, app.editor.script());
        auto t2 = clock::now();
        std::vector<layout::BandMask> changed = layout::changed_bands(app.pages.paginated, next);
        app.pages.paginated = std::move(next);
        app::pages::resize_slots(app.pages);
        for (std::size_t j = 0; j < app.pages.slots.size() && j < changed.size(); ++j)
            for (std::size_t k = 0; k < app::pages::bands_per_page; ++k)
                if (changed[j] & (1u << k))
                    app.pages.slots[j].dirty[k] = true;
        shared_holders += double(app.pages.slots[typing_page].raster.use_count());
        auto t3 = clock::now();
        app::pages::render_visible_pages(app.pages);
        auto t4 = clock::now();
        // A message that changes nothing, so the harness rebuilds the view and draws a frame.
        h.event(ui::ModifiersChanged{});
        ui::Screenshot shot = h.render();
        auto t5 = clock::now();
        benchmark::DoNotOptimize(shot.rgba.data());
        auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
        edit += ms(t1 - t0);
        paginate += ms(t2 - t1);
        compare += ms(t3 - t2);
        raster += ms(t4 - t3);
        frame += ms(t5 - t4);
    }
    double n = double(state.iterations());
    state.counters["edit_ms"] = edit / n;
    state.counters["paginate_ms"] = paginate / n;
    state.counters["band_compare_ms"] = compare / n;
    state.counters["raster_ms"] = raster / n;
    state.counters["upload_and_frame_ms"] = frame / n;
    // 1 when the frame let go of the page it showed, so bands are written in place.
    state.counters["raster_holders"] = shared_holders / n;
}
BENCHMARK(BM_TypingStepsAtPage100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Scrolls a 120-page script from its first page to its last, one view at a time, drawing
// every frame; the resident size afterwards is the memory the page images hold.
void BM_ResidentAfterScrollingTheScript(benchmark::State& state) {
    for (auto _ : state) {
        auto prepared = std::make_shared<std::unique_ptr<App>>(app_at_page(0));
        ui::Harness<App, Message> h({1200, 800}, pages_program(prepared), harness_options());
        App& app = h.state();
        app::pages::PageGeometry g = app::pages::page_geometry(app.pages);
        float end = g.page_top(script_pages);
        h.move_cursor({600, 400});
        h.render();
        for (float y = 0; y < end; y += 700) {
            h.scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Pixels, 0, -700});
            h.render();
        }
        state.counters["scrolled_to"] = app.pages.scroll_y;
        std::size_t images = 0;
        for (const app::pages::PageSlot& slot : app.pages.slots)
            images += slot.raster != nullptr;
        state.counters["rss_mb"] = double(bench::resident_bytes()) / (1 << 20);
        state.counters["page_images_held"] = double(images);
    }
}
BENCHMARK(BM_ResidentAfterScrollingTheScript)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

DARV_BENCHMARK_MAIN();
