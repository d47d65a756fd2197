// Shaping on several threads while other threads draw, with more font files in use than cairo
// keeps open at once: each round is a program started again with fonts under new file names (as
// the interface's fonts are), and the typesetter of the round before is gone.

#include <darv/layout/typesetter.h>

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace darv::layout {
namespace {

std::filesystem::path copy_fonts(const std::filesystem::path& to) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(DARV_FONTS_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() == ".ttf")
            std::filesystem::copy_file(entry.path(), to / entry.path().filename());
    }
    return to;
}

// Distinct texts in every face the page uses: plain, bold, italic, underlined, Urdu (with
// synthetic bold and slant), so that each round opens every file.
struct Paragraphs {
    std::vector<std::string> texts;
    std::vector<std::vector<core::Mark>> marks;
    std::vector<LayoutRequest> requests;
};

Paragraphs paragraphs(int round) {
    Paragraphs p;
    for (int i = 0; i < 96; ++i) {
        const std::string n = std::to_string(round * 1000 + i);
        const std::string texts[] = {"He walks to the door " + n + " and waits.",
                                     "یہ ایک مثال ہے " + n,
                                     "BIG FISH " + n + " (V.O.) says یہ " + n};
        p.texts.push_back(texts[i % 3]);
        const core::Emphasis styles[] = {{}, {true, false, false}, {false, true, false},
                                         {true, true, true}};
        p.marks.push_back({{{0, 12}, styles[i % 4]}});
    }
    for (std::size_t i = 0; i < p.texts.size(); ++i)
        p.requests.push_back({p.texts[i], &p.marks[i], i % 3 == 1, 252, TextAlign::Start});
    return p;
}

struct Drawable {
    FontFacePtr face;
    bool embolden = false;
    float size = 12;
    std::vector<cairo_glyph_t> glyphs;
};

std::vector<Drawable> drawables_of(const std::vector<TextLayoutPtr>& layouts) {
    std::vector<Drawable> out;
    for (const TextLayoutPtr& layout : layouts)
        for (const LayoutLine& line : layout->lines)
            for (const GlyphRun& run : line.runs) {
                Drawable d{run.font, run.synthesis.embolden, run.size, {}};
                for (const Glyph& g : run.glyphs)
                    if (is_drawable_glyph(g.id))
                        d.glyphs.push_back({g.id, g.x + g.x_offset, 40 + g.y_offset});
                if (!d.glyphs.empty())
                    out.push_back(std::move(d));
            }
    return out;
}

// As the page renderer and the PDF writer draw: each time at another scale, so that cairo
// makes scaled fonts and lets them go all along.
void draw(const Drawable& d, double scale) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 96, 64);
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_face(cr, d.embolden ? d.face->cairo_face_emboldened() : d.face->cairo_face());
    cairo_set_font_size(cr, d.size * scale);
    cairo_show_glyphs(cr, d.glyphs.data(), int(d.glyphs.size()));
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(ParallelShaping, SurvivesDrawingAndRestartsWithManyFontFiles) {
    const auto root = std::filesystem::temp_directory_path() /
                      ("darv-parallel-shaping-" + std::to_string(::getpid()));
    std::mutex mutex;
    std::shared_ptr<const std::vector<Drawable>> shown; // guarded by `mutex`
    std::atomic<bool> done{false};
    std::vector<std::jthread> drawers;
    for (unsigned t = 0; t < 3; ++t) {
        drawers.emplace_back([&, t] {
            std::mt19937 pick{t};
            while (!done.load()) {
                std::shared_ptr<const std::vector<Drawable>> now;
                {
                    std::lock_guard lock(mutex);
                    now = shown;
                }
                if (!now || now->empty()) {
                    std::this_thread::yield();
                    continue;
                }
                draw((*now)[pick() % now->size()], 0.5 + double(pick() % 400) / 100.0);
            }
        });
    }

    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Typesetter typesetter(setup_fonts(copy_fonts(root / std::to_string(round))),
                              default_font_settings());
        typesetter.set_worker_threads(8);
        const Paragraphs p = paragraphs(round);
        const std::vector<TextLayoutPtr> layouts = typesetter.layout_block_texts(p.requests);
        ASSERT_EQ(layouts.size(), p.requests.size());
        for (const TextLayoutPtr& layout : layouts)
            ASSERT_FALSE(layout->lines.empty());
        auto next = std::make_shared<const std::vector<Drawable>>(drawables_of(layouts));
        std::lock_guard lock(mutex);
        shown = std::move(next);
    }
    done = true;
    drawers.clear();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

} // namespace
} // namespace darv::layout
