// The building blocks' frame cost: building the whole gallery of blocks, diffing it into the
// kept widget state, laying it out and drawing it, with the text layout cache warm.

#include "../apps/darv/tests/kit/support/fonts.h"
#include "../apps/darv/tests/kit/support/gallery.h"

#include <darv/ui/interface.h>
#include <darv/ui/renderer.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>
#include <cairo.h>

using namespace darv::app;
namespace ui = darv::ui;

namespace {

void gallery_frames(benchmark::State& state, UiLanguage language, gallery::Frame which) {
    set_palette_index(PaletteIndex::Sepia);
    auto fonts = DARV_MUST(ui::FontSystem::create(testing::interface_fonts(DARV_FONTS_DIR)));
    ui::UserInterface interface(*fonts, 16);
    ui::RenderCache cache;
    const ui::Size size = gallery::window_size;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height));
    ui::Theme theme = app_theme();
    auto frame = [&] {
        interface.rebuild(gallery::gallery_view(language, which));
        interface.layout(size);
        cairo_t* cr = cairo_create(surface);
        ui::Renderer renderer(cr, 1, cache, nullptr);
        interface.draw(renderer, theme);
        cairo_destroy(cr);
        fonts->trim_cache();
    };
    frame(); // warm the text layout cache
    for (auto _ : state)
        frame();
    cairo_surface_destroy(surface);
}

void BM_GalleryFrameEnglish(benchmark::State& state) {
    gallery_frames(state, UiLanguage::English, gallery::Frame::Plain);
}
void BM_GalleryFrameUrdu(benchmark::State& state) {
    gallery_frames(state, UiLanguage::Urdu, gallery::Frame::Plain);
}
void BM_GalleryFrameUrduWithSheet(benchmark::State& state) {
    gallery_frames(state, UiLanguage::Urdu, gallery::Frame::Sheet);
}

// Building the element tree alone, without layout or drawing.
void BM_GalleryBuildOnly(benchmark::State& state) {
    set_palette_index(PaletteIndex::Sepia);
    for (auto _ : state) {
        ui::Element view = gallery::gallery_view(UiLanguage::Urdu, gallery::Frame::Plain);
        benchmark::DoNotOptimize(view);
    }
}

} // namespace

BENCHMARK(BM_GalleryFrameEnglish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryFrameUrdu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryFrameUrduWithSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryBuildOnly)->Unit(benchmark::kMicrosecond);

DARV_BENCHMARK_MAIN();
