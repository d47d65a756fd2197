#include <darv/layout/fonts.h>
#include <darv/layout/typesetter.h>

#include <cairo.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace darv::layout {
namespace {

namespace fs = std::filesystem;

// A scratch fonts folder, removed at the end of the test.
class FontFolder {
public:
    FontFolder() {
        m_path = fs::temp_directory_path() /
                 ("darv-fonts-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
        fs::create_directories(m_path);
    }
    ~FontFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }
    void link(const std::string& name) {
        fs::create_symlink(fs::path(DARV_FONTS_DIR) / name, m_path / name);
    }

private:
    static inline int s_count = 0;
    fs::path m_path;
};

TEST(Fonts, ShippedPageFaceTurnsSystemFontsOff) {
    ::unsetenv("DARV_SYSTEM_FONTS");
    FontFolder folder;
    folder.link("CourierPrime-Regular.ttf");
    folder.link("Gulzar-Regular.ttf");
    fs::create_directory(folder.path() / "ui");
    std::ofstream(folder.path() / "README.txt") << "not a font";
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("fonts", sink));
    FontContext fonts = setup_fonts(folder.path());
    spdlog::set_default_logger(previous);
    // The interface's faces live in "ui" on purpose: every start would warn otherwise.
    EXPECT_TRUE(sink->last_formatted().empty());
    EXPECT_FALSE(fonts->uses_system_fonts());
    // The subfolder is skipped; a file without fonts is handed over and registers nothing.
    ASSERT_EQ(fonts->files().size(), 3u);
    EXPECT_EQ(fonts->files()[0].filename(), "CourierPrime-Regular.ttf");
    EXPECT_EQ(fonts->files()[2].filename(), "README.txt");

    ::setenv("DARV_SYSTEM_FONTS", "", 1);
    EXPECT_TRUE(setup_fonts(folder.path())->uses_system_fonts());
    ::unsetenv("DARV_SYSTEM_FONTS");
}

TEST(Fonts, WithoutThePageFaceSystemFontsAreConsulted) {
    ::unsetenv("DARV_SYSTEM_FONTS");
    FontFolder folder;
    folder.link("Gulzar-Regular.ttf");
    EXPECT_TRUE(setup_fonts(folder.path())->uses_system_fonts());
    FontContext none = setup_fonts(std::nullopt);
    EXPECT_TRUE(none->uses_system_fonts());
    EXPECT_TRUE(none->files().empty());
    EXPECT_TRUE(setup_fonts(folder.path() / "missing")->files().empty());
}

TEST(Fonts, PrivateCollectionUsesOnlyItsOwnFaces) {
    ::unsetenv("DARV_SYSTEM_FONTS");
    FontFolder folder;
    folder.link("CourierPrime-Regular.ttf");
    Typesetter ts(setup_fonts(folder.path()), default_font_settings());
    // Urdu falls back through the family list to the generic family, which is Courier Prime
    // here: no system face ever appears.
    auto layout = ts.layout_block_text("Hi ☃ یہ", {}, false, 432, TextAlign::Start);
    ASSERT_FALSE(layout->lines.empty());
    const std::vector<GlyphRun>& runs = layout->lines[0].runs;
    ASSERT_FALSE(runs.empty());
    bool urdu_shown = false;
    for (const GlyphRun& run : runs) {
        EXPECT_EQ(run.font->family(), "Courier Prime");
        urdu_shown = urdu_shown || run.is_rtl();
    }
    EXPECT_TRUE(urdu_shown); // the Urdu word is laid out, in the one face there is
    EXPECT_EQ(default_font_settings().urdu_line_height, 1.9f);
}

// Font files are read once for the whole program (their fontconfig patterns, FreeType faces and
// HarfBuzz data alike), so each of those must notice a file replaced at the same path.
TEST(Fonts, AFileReplacedOnDiskIsReadAgainByTheNextTypesetter) {
    ::unsetenv("DARV_SYSTEM_FONTS");
    FontFolder folder;
    const fs::path file = folder.path() / "CourierPrime-Regular.ttf";
    fs::copy_file(fs::path(DARV_FONTS_DIR) / "CourierPrime-Regular.ttf", file);
    auto first_run = [&] {
        Typesetter ts(setup_fonts(folder.path()), default_font_settings());
        auto layout = ts.layout_block_text("Hello", {}, false, 432, TextAlign::Start);
        EXPECT_FALSE(layout->lines.empty() || layout->lines[0].runs.empty());
        return layout->lines.empty() || layout->lines[0].runs.empty()
                   ? GlyphRun{}
                   : layout->lines[0].runs[0];
    };
    const GlyphRun courier = first_run();
    ASSERT_TRUE(courier.font);
    EXPECT_EQ(courier.font->postscript_name(), "CourierPrime-Regular");
    EXPECT_FLOAT_EQ(courier.width, 5 * 7.1953125f);

    fs::copy_file(fs::path(DARV_FONTS_DIR) / "Gulzar-Regular.ttf", file,
                  fs::copy_options::overwrite_existing);
    const GlyphRun gulzar = first_run();
    ASSERT_TRUE(gulzar.font);
    EXPECT_EQ(gulzar.font->postscript_name(), "Gulzar-Regular");
    // Shaped with the new file's data: Gulzar's Latin letters are not Courier's.
    EXPECT_NE(gulzar.width, courier.width);
    EXPECT_NE(gulzar.glyphs, courier.glyphs);
}

// A face in a lane of its own measures and draws what the shared one does.
TEST(Fonts, EveryLaneOfAFaceHasTheSameGlyphs) {
    FontContext fonts = setup_fonts(fs::path(DARV_FONTS_DIR));
    Typesetter ts(fonts, default_font_settings());
    auto layout = ts.layout_block_text("Hello یہ", {}, false, 432, TextAlign::Start);
    ASSERT_FALSE(layout->lines.empty());
    for (const GlyphRun& run : layout->lines[0].runs) {
        SCOPED_TRACE(run.font->postscript_name());
        std::vector<cairo_glyph_t> glyphs;
        for (const Glyph& g : run.glyphs)
            if (is_drawable_glyph(g.id))
                glyphs.push_back({g.id, g.x, 0});
        auto extents_in = [&](unsigned lane) {
            cairo_font_face_t* face = run.font->cairo_face_in_lane(lane);
            cairo_matrix_t size;
            cairo_matrix_init_scale(&size, run.size, run.size);
            cairo_matrix_t identity;
            cairo_matrix_init_identity(&identity);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &identity, options);
            cairo_text_extents_t extents{};
            cairo_scaled_font_glyph_extents(font, glyphs.data(), int(glyphs.size()), &extents);
            EXPECT_EQ(cairo_scaled_font_status(font), CAIRO_STATUS_SUCCESS);
            EXPECT_EQ(face == run.font->cairo_face(), lane == 0);
            cairo_scaled_font_destroy(font);
            cairo_font_options_destroy(options);
            cairo_font_face_destroy(face);
            return std::vector<double>{extents.x_bearing, extents.y_bearing, extents.width,
                                       extents.height, extents.x_advance};
        };
        const std::vector<double> shared = extents_in(0);
        EXPECT_GT(shared[2], 0);
        for (unsigned lane : {1u, 2u, 7u})
            EXPECT_EQ(extents_in(lane), shared) << "lane " << lane;
    }
}

} // namespace
} // namespace darv::layout
