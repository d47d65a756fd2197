// Interface frame cost and page texture uploads.

#include <darv/ui/font.h>
#include <darv/ui/harness.h>
#include <darv/ui/interface.h>
#include <darv/ui/page.h>
#include <darv/ui/renderer.h>
#include <darv/ui/ui.h>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>

using namespace darv::ui;

namespace {

// Pressing is never simulated in the benchmark that uses this message, so it carries no data.
struct Noop {};

// Returns a freshly built tree on each call, because a frame's cost includes making the view. The
// two columns scroll independently: the buttons keep a width of 300 and the list takes what is
// left, 1060 of the 1360 laid out by the caller.
Element big_view() {
    Column list;
    for (int i = 0; i < 500; ++i)
        list.push(text("Scene " + std::to_string(i) + " — INT. HOUSE - DAY").size(13));
    Row buttons;
    Column button_column;
    for (int i = 0; i < 200; ++i)
        button_column.push(button(text("Button " + std::to_string(i))).on_press(Noop{}));
    return Element(row(scrollable(std::move(list)).id("list").width(Length::fill()),
                       scrollable(std::move(button_column)).width(300)));
}

// One frame: build the view, diff it into the kept state, lay it out, draw it.
void BM_Frame500Texts200Buttons(benchmark::State& state) {
    auto fonts = DARV_MUST(FontSystem::create(bundled_ui_fonts(DARV_FONTS_DIR)));
    UserInterface ui(*fonts, 16);
    RenderCache cache;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1360, 880);
    Theme theme;
    // The fonts, interface, render cache and surface live outside this lambda and are reused,
    // while the view, the cairo context and the renderer are made anew for each frame. Layout must
    // follow the rebuild and precede the draw.
    auto frame = [&] {
        ui.rebuild(big_view());
        ui.layout({1360, 880});
        cairo_t* cr = cairo_create(surface);
        Renderer renderer(cr, 1, cache, nullptr);
        ui.draw(renderer, theme);
        cairo_destroy(cr);
        fonts->trim_cache();
    };
    frame(); // warm the text layout cache
    for (auto _ : state)
        frame();
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_Frame500Texts200Buttons)->Unit(benchmark::kMillisecond);

// At the 192 dpi used below this is a page of 8.5 by 11 inches. With four bytes per pixel a full
// raster takes 1632 * 2112 * 4 = 13,787,136 bytes.
constexpr int page_w = 1632, page_h = 2112;

// Owns a hidden window, its renderer and one page-sized texture. Construction doesn't throw when
// SDL fails; the handles stay null, so users must test `texture` before drawing.
struct SdlTexture {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SdlTexture() {
        // The hint has to be set before SDL_Init, which picks the video driver. Without a display
        // it selects the offscreen driver, so the benchmarks can run on a machine with no X
        // server.
        if (!std::getenv("DISPLAY"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        // Index -1 lets SDL choose the first driver that fits. If that fails, the software
        // renderer is tried explicitly.
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        // With a null renderer this call fails and returns null too, so a check of `texture` alone
        // covers a failure of any earlier step. The streaming access suits pixels that are
        // replaced often.
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                    page_w, page_h);
    }
    // Releases in the reverse order of creation, since the texture belongs to the renderer and the
    // renderer to the window. The null tests allow for a constructor that got only part of the
    // way.
    ~SdlTexture() {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Times the replacement of `rows` full-width rows starting at row 1000. The caller must keep 1000
// + rows within page_h, so at most 1112 rows.
void upload(benchmark::State& state, int rows) {
    SdlTexture sdl;
    if (!sdl.texture) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdl.renderer, &info);
    // The label records which renderer SDL picked, as timings from different backends aren't
    // comparable.
    state.SetLabel(info.name);
    std::vector<std::uint8_t> page(std::size_t(page_w) * page_h * 4, 200);
    SDL_Rect band{0, 1000, page_w, rows};
    for (auto _ : state) {
        // SDL expects the pointer to address the band's first pixel, not the page's. Row 1000
        // begins at byte 1000 * 1632 * 4 = 6,528,000, and the pitch is one full row, 6528 bytes.
        SDL_UpdateTexture(sdl.texture, &band, page.data() + std::size_t(1000) * page_w * 4,
                          page_w * 4);
        // Make the upload happen now rather than at the next draw.
        SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
        SDL_RenderFlush(sdl.renderer);
    }
    // For 40 rows each iteration counts 40 * 1632 * 4 = 261,120 bytes. The 64-bit cast keeps the
    // product from being computed in int.
    state.SetBytesProcessed(state.iterations() * std::int64_t(rows) * page_w * 4);
}

// A keystroke changes about one line of a page: a band of 40 rows at 192 dpi.
void BM_UploadOneBand(benchmark::State& state) {
    upload(state, 40);
}
void BM_UploadWholePage(benchmark::State& state) {
    SdlTexture sdl;
    (void)sdl;
    std::vector<std::uint8_t> page(std::size_t(page_w) * page_h * 4, 200);
    if (!sdl.texture) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdl.renderer, &info);
    state.SetLabel(info.name);
    for (auto _ : state) {
        // A null rectangle replaces the whole texture, so the source pointer is the start of the
        // page.
        SDL_UpdateTexture(sdl.texture, nullptr, page.data(), page_w * 4);
        SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
        SDL_RenderFlush(sdl.renderer);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(page_h) * page_w * 4);
}
BENCHMARK(BM_UploadOneBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadWholePage)->Unit(benchmark::kMicrosecond);

// The same through the page primitive: one changed band versus a new raster.
class CountingDevice : public TextureDevice {
public:
    // Every texture id maps to this single texture, so create_texture can return a constant and
    // destroy_texture has nothing to free; this member releases it with the device.
    SdlTexture sdl;
    TextureLimits max_texture_size() const override { return {}; }
    TextureId create_texture(std::uint32_t, std::uint32_t) override { return 1; }
    void update_texture(TextureId, std::uint32_t top, std::uint32_t rows,
                        const std::uint8_t* pixels, std::size_t pitch) override {
        SDL_Rect band{0, int(top), page_w, int(rows)};
        SDL_UpdateTexture(sdl.texture, &band, pixels, int(pitch));
        SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
        SDL_RenderFlush(sdl.renderer);
    }
    void destroy_texture(TextureId) override {}
};

void BM_PrepareAfterKeystroke(benchmark::State& state) {
    CountingDevice device;
    if (!device.sdl.texture) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    // Declared after the device it uses, so it is destroyed before it.
    PagePipeline pipeline(device);
    auto raster = std::make_shared<darv::core::PageRaster>(darv::core::PageRaster::whole(
        page_w, page_h, std::vector<std::uint8_t>(std::size_t(page_w) * page_h * 4, 255), 1));
    // Prepared once before timing, so the cost of meeting a new raster stays out of the results.
    prepare_page_primitive({0, raster}, pipeline);
    std::uint64_t version = 1;
    for (auto _ : state) {
        // The version is raised before it is used, so the first recorded change is 2. The range
        // spans 40 rows, as in BM_UploadOneBand, and the pixels themselves are left alone.
        raster->record_change(++version, {1000, 1040});
        prepare_page_primitive({0, raster}, pipeline);
    }
}
BENCHMARK(BM_PrepareAfterKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

// --- A sample window: toolbar, a rail of 200 scene rows with hover pills, a modal sheet -----

namespace {

// The values identify the button: 0 to 11 for the tools, 1000 to 1199 for the scene rows, -1 for
// Cancel and -2 for Export.
struct SampleMessage {
    int what = 0;
};

struct SampleState {};

Element sample_window(const SampleState&) {
    auto toolbar_look = [](const Theme&) {
        ContainerStyle s;
        s.background = Color::hex(0xf4f2ec);
        s.border = Border{Color::hex(0xd9d4c7), 1, Radius(0)};
        return s;
    };
    std::vector<Element> tools;
    for (int i = 0; i < 12; ++i)
        tools.push_back(Element(button(text("Tool " + std::to_string(i)).size(13))
                                    .on_press(SampleMessage{i})
                                    .id("tool-" + std::to_string(i))));
    auto toolbar = container(row(std::move(tools)).spacing(6).padding(Padding(6, 10)))
                       .style(toolbar_look)
                       .width(Length::fill())
                       .height(44);
    // Only a hovered row gets a background; other states return the default style.
    auto row_look = [](const Theme&, ContainerStatus status) {
        ContainerStyle s;
        if (status == ContainerStatus::Hovered)
            s.background = Color::hex(0xe8e4da);
        return s;
    };
    std::vector<Element> rows;
    for (int i = 0; i < 200; ++i) {
        std::string id = "scene-" + std::to_string(i);
        // The space in the pill's row takes up the free width and pushes the button to the right
        // edge. Row i has the id "scene-i" but shows the number i + 1, so "scene-0" reads "1.".
        rows.push_back(Element(
            hover(container(column(text(std::to_string(i + 1) + ". INT. HOUSE - DAY").size(13),
                                   text("Two lines of synopsis for the scene").size(11)))
                      .style(row_look)
                      .padding(Padding(4, 12))
                      .width(Length::fill())
                      .id(id),
                  row(horizontal_space(),
                      tooltip(button(text("…")).on_press(SampleMessage{1000 + i}).padding(2),
                              text("Scene actions"), TooltipPosition::Left))
                      .padding(6)
                      .width(Length::fill()))));
    }
    auto rail = scrollable(column(std::move(rows))).id("rail").width(288).height(Length::fill());
    auto pages = container(text("Pages")).center();
    auto main =
        column(std::move(toolbar), row(std::move(rail), std::move(pages)).height(Length::fill()))
            .width(Length::fill())
            .height(Length::fill());
    auto sheet_look = [](const Theme&) {
        ContainerStyle s;
        s.background = Color::white;
        s.border = Border{Color::hex(0xd9d4c7), 1, Radius(12)};
        s.shadow = Shadow{Color::black.with_alpha(0.25f), {0, 8}, 24};
        return s;
    };
    // The inner container is the 480-wide sheet with its look and clipping; the outer one only
    // centres it.
    auto sheet = container(container(column(text("Export").size(20),
                                            text("Choose what to export and where.").size(13),
                                            row(horizontal_space(),
                                                button(text("Cancel")).on_press(SampleMessage{-1}),
                                                button(text("Export")).on_press(SampleMessage{-2}))
                                                .spacing(8)
                                                .width(Length::fill()))
                                         .spacing(12)
                                         .padding(24))
                               .style(sheet_look)
                               .clip(true)
                               .width(480))
                     .center();
    return Element(stack(std::move(main), std::move(sheet)));
}

// Messages are ignored and the state is empty, so the view is the same however many events are
// sent.
Program<SampleState, SampleMessage> sample_program() {
    Program<SampleState, SampleMessage> p;
    p.boot = [] { return std::pair(SampleState{}, Task<SampleMessage>::none()); };
    p.update = [](SampleState&, SampleMessage) { return Task<SampleMessage>::none(); };
    p.view = sample_window;
    return p;
}

// Build, diff, lay out and draw the sample window at a scale, into one kept surface.
void BM_SampleWindowFrame(benchmark::State& state) {
    float scale = float(state.range(0));
    auto fonts = DARV_MUST(FontSystem::create(bundled_ui_fonts(DARV_FONTS_DIR)));
    UserInterface ui(*fonts, 16);
    RenderCache cache;
    // Layout stays at 1360 by 880 for every scale; only the pixels grow. At scale 2 the surface is
    // 2720 by 1760, and cairo_scale maps the layout's units onto it.
    int w = int(1360 * scale), h = int(880 * scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    Theme theme;
    SampleState sample;
    auto frame = [&] {
        ui.rebuild(sample_window(sample));
        ui.layout({1360, 880});
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        Renderer renderer(cr, scale, cache, nullptr);
        ui.draw(renderer, theme);
        cairo_destroy(cr);
        cache.end_frame();
        fonts->trim_cache();
    };
    // One untimed frame fills the caches first, so the loop measures repeated frames.
    frame();
    for (auto _ : state)
        frame();
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_SampleWindowFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A pointer move inside one rail row: no widget changes its look, so no frame is wanted.
void BM_SampleWindowIdlePointerMove(benchmark::State& state) {
    HarnessOptions options;
    // Frames are painted by parts as the window paints them, without the tests' check.
    options.paint_check = PaintCheck::Off;
    options.fonts_dir = DARV_FONTS_DIR;
    Harness<SampleState, SampleMessage> h({1360, 880}, sample_program(), options);
    // The toolbar is 44 high and the rail 288 wide, so (20, 70) lies in the rail, 26 below the
    // toolbar. Rendering here settles the first hover before moves are timed.
    h.move_cursor({20, 70});
    h.render();
    bool redrew = false;
    int i = 0;
    for (auto _ : state) {
        // Alternates x between 20 and 21, so each iteration after the first is a real move.
        h.move_cursor({20.0f + float(i++ % 2), 70});
        // Accumulates over the run: a single move that asks for a redraw leaves the counter at 1.
        redrew |= h.needs_redraw();
    }
    state.counters["redraws"] = redrew ? 1 : 0;
}
BENCHMARK(BM_SampleWindowIdlePointerMove)->Unit(benchmark::kMicrosecond);

// The test harness drawing the sample window at 2x, frame buffers reused.
void BM_HarnessRender2x(benchmark::State& state) {
    HarnessOptions options;
    // Frames are painted by parts as the window paints them, without the tests' check.
    options.paint_check = PaintCheck::Off;
    options.fonts_dir = DARV_FONTS_DIR;
    options.scale = 2;
    Harness<SampleState, SampleMessage> h({1360, 880}, sample_program(), options);
    // The first frame is drawn outside the timing.
    h.render_frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(h.render_frame().rgba.data());
}
BENCHMARK(BM_HarnessRender2x)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, which runs the benchmarks registered above and accepts the library's usual
// command-line flags.
BENCHMARK_MAIN();
