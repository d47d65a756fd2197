// Caret and selection geometry over a 200-character line mixing Urdu and English, per query:
// the caret of one position and the selection rectangles of a stretch crossing both scripts.

#include "../apps/darv/tests/kit/support/fonts.h"
#include "text_input/caret.h"
#include "kit/text.h"

#include <darv/ui/font.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace darv;

// The length is counted in code points, because the Urdu letters take two bytes each in UTF-8.
// Whole pieces are added, so the line can pass 200 but never ends below it.
std::string mixed_line() {
    std::string line;
    const std::string pieces[] = {"Zara pours ", "چائے کی پیالی ", "for the driver, ",
                                  "اور مسکراتی ہے۔ "};
    for (std::size_t i = 0; app::code_points(line).size() < 200; ++i)
        line += pieces[i % 4];
    return line;
}

} // namespace

namespace {

// Members are destroyed in reverse order, so the paragraph is released before the font system that
// made it.
struct Laid {
    std::unique_ptr<ui::FontSystem> fonts;
    std::shared_ptr<const ui::Paragraph> paragraph;
    std::vector<ui::VisualLine> lines;
    std::string text;
};

Laid lay_out() {
    Laid l;
    l.text = mixed_line();
    l.fonts = DARV_MUST(ui::FontSystem::create(app::testing::interface_fonts(DARV_FONTS_DIR)));
    ui::TextSpec spec{l.text, app::inter(), 14, ui::LineHeight::relative(1.5f),
                      ui::Wrapping::None, ui::unbounded, ui::Alignment::Start};
    l.paragraph = l.fonts->paragraph(spec);
    l.lines = l.paragraph->visual_lines();
    return l;
}

void BM_CaretOfOnePosition(benchmark::State& state) {
    Laid l = lay_out();
    const float width = l.paragraph->size().width;
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            app::measure_caret(l.lines, l.text, width, 400, index, app::FieldAlignment::Left));
        // 37 shares no factor with 200, so the index visits all 200 positions (0, 37, ... 185, 22)
        // before it repeats.
        index = (index + 37) % 200;
    }
}
BENCHMARK(BM_CaretOfOnePosition);

void BM_AreaCaretPoint(benchmark::State& state) {
    Laid l = lay_out();
    const float width = l.paragraph->size().width;
    std::size_t byte = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(app::area_caret_point(l.lines, l.text, width, 0, byte, false));
        byte = (byte + 41) % l.text.size();
        // A step of 41 bytes can land inside a multi-byte character. UTF-8 continuation bytes have
        // the form 10xxxxxx, so this backs up to the character's first byte.
        while (byte > 0 && (static_cast<unsigned char>(l.text[byte]) & 0xC0) == 0x80)
            --byte;
    }
}
BENCHMARK(BM_AreaCaretPoint);

// The stretch starts at byte 10, the space after "pours", and stops 10 bytes before the end.
void BM_SelectionRectangles(benchmark::State& state) {
    Laid l = lay_out();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            app::area_selection_rects(l.lines, {0, 10}, {0, l.text.size() - 10}));
}
BENCHMARK(BM_SelectionRectangles);

} // namespace

DARV_BENCHMARK_MAIN();
