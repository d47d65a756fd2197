// The text area's costs over a 5,000-word character profile of mixed Urdu and English: one
// keystroke through the whole cycle (key event, the edit applied, layout, frame drawn), and a
// paste of 5,000 words at once, which must lay the text out once and not once per character.
// The paste starts from an empty shaping cache each time, as a first paste of new text would.

#include "../apps/darv/tests/kit/support/fonts.h"
#include "app/state.h"
#include "area/area_edit.h"
#include "area/text_area.h"
#include "kit/palette.h"

#include <darv/layout/shape_cache.h>
#include <darv/ui/harness.h>
#include <darv/ui/ui.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace darv;
using app::AreaContent;
using app::panels::AreaAction;

// 5,000 words in paragraphs of 50, English and Urdu sentences taking turns.
std::string profile_text(std::size_t words) {
    const std::string english[] = {"Zara", "keeps", "the", "tea", "stall", "open", "past",
                                   "midnight", "for", "drivers"};
    const std::string urdu[] = {"زارا", "رات", "گئے", "تک", "چائے", "کا", "کھوکھا", "کھلا",
                                "رکھتی", "ہے"};
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        const bool in_urdu = (i / 10) % 2 == 1;
        text += in_urdu ? urdu[i % 10] : english[i % 10];
        text += (i + 1) % 50 == 0 ? "\n" : " ";
    }
    return text;
}

struct AreaBenchState {
    AreaContent content;
};

using AreaHarness = ui::Harness<AreaBenchState, AreaAction>;

std::unique_ptr<AreaHarness> area_harness(std::string text) {
    ui::Program<AreaBenchState, AreaAction> program;
    program.boot = [text] {
        AreaBenchState s;
        s.content.text = text;
        s.content.cursor = text.size() / 2;
        s.content.cursor = s.content.text.find(' ', s.content.cursor);
        return std::pair{std::move(s), ui::Task<AreaAction>::none()};
    };
    program.update = [](AreaBenchState& s, AreaAction a) {
        app::area::apply_area_action(s.content, a);
        return ui::Task<AreaAction>::none();
    };
    program.view = [](const AreaBenchState& s) -> ui::Element {
        app::TextArea area(s.content);
        area.id(std::string("character-profile"))
            .size(13.0f)
            .width(ui::Length::fixed(340))
            .height(ui::Length::fixed(420))
            .on_edit([](AreaAction a) { return a; });
        return ui::column(std::move(area));
    };
    program.theme = [](const AreaBenchState&) { return app::app_theme(); };
    ui::HarnessOptions options;
    // Frames are painted by parts as the window paints them, without the tests' check.
    options.paint_check = ui::PaintCheck::Off;
    options.fonts_dir = DARV_FONTS_DIR;
    options.fonts = app::testing::interface_fonts(options.fonts_dir);
    return std::make_unique<AreaHarness>(ui::Size{360, 440}, std::move(program),
                                         std::move(options));
}

void BM_AreaKeystroke(benchmark::State& state) {
    auto h = area_harness(profile_text(5000));
    h->click({100, 100});
    h->render_frame();
    for (auto _ : state) {
        h->type("a");
        h->render_frame();
    }
}
BENCHMARK(BM_AreaKeystroke)->Unit(benchmark::kMillisecond);

void BM_AreaPaste5000Words(benchmark::State& state) {
    const std::string words = profile_text(5000);
    for (auto _ : state) {
        state.PauseTiming();
        auto h = area_harness("");
        h->click({100, 100});
        h->render_frame();
        h->clipboard().text = words;
        layout::clear_shape_cache();
        state.ResumeTiming();
        h->event(ui::KeyPressed{ui::Key::character("v"), std::nullopt,
                                ui::Modifiers::with_ctrl(), 'v'});
        h->render_frame();
        benchmark::DoNotOptimize(h->state().content.text.size());
    }
}
BENCHMARK(BM_AreaPaste5000Words)->Unit(benchmark::kMillisecond);

} // namespace

DARV_BENCHMARK_MAIN();
