// One key to one frame in the whole window, as the writer sees it: toolbar, side rail with its
// scene list, the pages scrolled to page 100 of a 120-page script, and the notice layer. Each
// iteration is a key press through the window's own event path, the update, the view rebuilt,
// laid out and drawn, and the frame's pixels copied out as the window uploads them. An English
// and an Urdu script, a letter and Enter in each; the key that undoes it runs outside the timing,
// so the script stays the same length however long the benchmark runs.

#include "app/message.h"
#include "app/state.h"
#include "program/subscription.h"
#include "program/view.h"
#include "kit/palette.h"
#include "pages/app_pages.h"
#include "pages/geometry.h"
#include "pages/page_images.h"

#include <darv/layout/fonts.h>
#include <darv/ui/harness.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace darv;
using app::App;
using app::Message;

constexpr std::size_t script_pages = 120;
constexpr std::size_t typing_page = 100;
constexpr ui::Size window_size{1360, 880};

enum class Language { English, Urdu };

struct Lines {
    std::string heading, action, cue, dialogue;
};

Lines lines_in(Language language) {
    if (language == Language::Urdu)
        return {"اندرونی۔ چائے کا ہوٹل – دن",
                "کیتلی سے بھاپ اٹھ رہی ہے اور گلی جاگ رہی ہے۔ زارا صبح کے رش کے لیے بچی ہوئی "
                "پیالیاں گنتی ہے اور کاؤنٹر صاف کرتی ہے۔",
                "زارا", "ایک اور چائے، پھر سب کے لیے شٹر کھولتے ہیں۔"};
    return {"INT. TEA STALL - DAY",
            "Steam rises from the kettle while the street wakes up around the stall and Zara "
            "counts the cups she has left for the morning rush.",
            "ZARA", "One more tea, and then we open the shutters for everyone."};
}

// A script of `pages` scenes, each on its own page and filling most of it, 13 blocks a scene.
core::Script long_script(std::size_t pages, Language language) {
    const Lines l = lines_in(language);
    core::Script script;
    for (std::size_t i = 0; i < pages; ++i) {
        core::Block heading = core::make_block(core::BlockKind::SceneHeading,
                                               l.heading + " " + std::to_string(i + 1));
        heading.page_break_before = i > 0;
        script.blocks.push_back(heading);
        for (int k = 0; k < 4; ++k) {
            script.blocks.push_back(core::make_block(core::BlockKind::Action, l.action));
            script.blocks.push_back(core::make_block(core::BlockKind::Character, l.cue));
            script.blocks.push_back(core::make_block(core::BlockKind::Dialogue, l.dialogue));
        }
    }
    return script;
}

layout::FontContext fonts() {
    static const layout::FontContext f = layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    return f;
}

std::unique_ptr<App> app_at_page(std::size_t page, Language language) {
    auto app = std::make_unique<App>(layout::Typesetter(fonts(), layout::default_font_settings()));
    app->editor = editor::Editor(long_script(script_pages, language));
    app->prefs.prefs_path.reset();
    app->prefs.appearance = app::Appearance::Light;
    app->prefs.ui_language =
        language == Language::Urdu ? app::UiLanguage::Urdu : app::UiLanguage::English;
    app->main.rail_visible = true;
    app->pages.viewport_width = 1072;
    app->pages.viewport_height = 836;
    app->pages.page_renderer.set_worker_threads(0);
    app::pages::repaginate(*app);
    app::pages::PageGeometry g = app::pages::page_geometry(app->pages);
    app::pages::store_viewport(app->pages, g.page_top(page) - app::pages::page_gap,
                               app->pages.viewport_width, app->pages.viewport_height,
                               g.page_top(script_pages), app->editor.script());
    // The caret in the middle of the first action of the page's scene.
    app->editor.set_caret(page * 13 + 1, 30, editor::SelectMode::Move);
    return app;
}

ui::Program<App, Message> window_program(std::shared_ptr<std::unique_ptr<App>> prepared) {
    ui::Program<App, Message> p;
    p.boot = [prepared] {
        float y = (*prepared)->pages.scroll_y;
        return std::pair{std::move(**prepared), app::pages::scroll_pages_task(y)};
    };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    p.view = [](const App& a) { return app::app_view(a); };
    p.subscription = [](const App&) {
        return ui::Subscription<Message>::events(&app::app_event_listener);
    };
    p.theme = [](const App& a) { return app::theme_for(a.prefs.appearance, a.prefs.system_light); };
    return p;
}

ui::HarnessOptions harness_options() {
    ui::HarnessOptions o;
    // Frames are painted by parts as the window paints them, without the tests' check.
    o.paint_check = ui::PaintCheck::Off;
    o.fonts_dir = DARV_FONTS_DIR;
    // As the window runs the update cycle: nothing kept for a test to read.
    o.recording = ui::Recording::Off;
    return o;
}

enum class Stroke { Letter, Enter };

void key_to_frame(benchmark::State& state, Language language, Stroke stroke) {
    app::set_palette_index(app::PaletteIndex::Light);
    auto prepared = std::make_shared<std::unique_ptr<App>>(app_at_page(typing_page, language));
    ui::Harness<App, Message> h(window_size, window_program(prepared), harness_options());
    h.render_frame();
    const std::string letter = language == Language::Urdu ? "ب" : "x";
    auto press = [&] {
        if (stroke == Stroke::Letter)
            h.key(ui::Key::character(letter), {}, letter);
        else
            h.key(ui::Key::named(ui::NamedKey::Enter));
    };
    std::vector<double> keys;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        press();
        const ui::Screenshot& frame = h.render_frame();
        benchmark::DoNotOptimize(frame.rgba.data());
        keys.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        state.PauseTiming();
        h.key(ui::Key::named(ui::NamedKey::Backspace));
        h.render_frame();
        state.ResumeTiming();
    }
    // A writer feels the slow keys, which a mean hides.
    std::sort(keys.begin(), keys.end());
    auto at = [&](double q) { return keys[std::size_t(q * double(keys.size() - 1))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    state.counters["page"] = double(typing_page);
    state.counters["pages"] = double(h.state().pages.paginated.pages.size());
    state.counters["blocks"] = double(h.state().editor.script().blocks.size());
}

void BM_KeyToFrameEnglishLetter(benchmark::State& state) {
    key_to_frame(state, Language::English, Stroke::Letter);
}
void BM_KeyToFrameEnglishEnter(benchmark::State& state) {
    key_to_frame(state, Language::English, Stroke::Enter);
}
void BM_KeyToFrameUrduLetter(benchmark::State& state) {
    key_to_frame(state, Language::Urdu, Stroke::Letter);
}
void BM_KeyToFrameUrduEnter(benchmark::State& state) {
    key_to_frame(state, Language::Urdu, Stroke::Enter);
}
BENCHMARK(BM_KeyToFrameEnglishLetter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KeyToFrameEnglishEnter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KeyToFrameUrduLetter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KeyToFrameUrduEnter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
DARV_BENCHMARK_MAIN();
