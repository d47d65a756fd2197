#include <darv/layout/fonts.h>
#include <darv/layout/typesetter.h>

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

} // namespace
} // namespace darv::layout
