#include <darv/ui/font.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace darv::ui;

TEST(FontSystem, RegistersFilesInOrderIncludingFacesGivenAsBytes) {
    std::filesystem::path dir = DARV_FONTS_DIR;
    std::ifstream in(dir / "Gulzar-Regular.ttf", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    std::vector<FontFile> files{FontFile{"Gulzar-Regular.ttf", bytes, {}},
                                FontFile{"Inter-Regular.ttf", {}, dir / "ui/Inter-Regular.ttf"},
                                FontFile{"missing.ttf", {}, dir / "ui/missing.ttf"}};
    auto fonts = FontSystem::create(files);
    ASSERT_TRUE(fonts.has_value());
    EXPECT_EQ((*fonts)->families(), (std::vector<std::string>{"Gulzar", "Inter"}));
    EXPECT_EQ((*fonts)->family_list(Font{}), "Inter,Gulzar");
    // Latin from the default family, Urdu by fallback to the face given as bytes.
    auto latin = (*fonts)->paragraph(TextSpec{"Draft"});
    auto urdu = (*fonts)->paragraph(TextSpec{"مسودہ"});
    EXPECT_NE(latin->first_face().find("Inter"), std::string::npos);
    EXPECT_NE(urdu->first_face().find("Gulzar"), std::string::npos);
}

TEST(FontSystem, ParagraphCacheKeepsWhatTheLastFramesUsed) {
    auto fonts = DARV_MUST(FontSystem::create(bundled_ui_fonts(DARV_FONTS_DIR)));
    auto a = fonts->paragraph(TextSpec{"one"});
    EXPECT_EQ(fonts->paragraph(TextSpec{"one"}), a);
    fonts->trim_cache();
    fonts->paragraph(TextSpec{"two"});
    fonts->trim_cache();
    fonts->trim_cache(); // "one" unused for two frames: dropped
    EXPECT_EQ(fonts->cache_size(), 1u);
    EXPECT_NE(fonts->paragraph(TextSpec{"one"}), a);
}

TEST(Paragraph, WrapsToTheWidthAndHitTestsBytes) {
    auto fonts = DARV_MUST(FontSystem::create(bundled_ui_fonts(DARV_FONTS_DIR)));
    TextSpec spec{"alpha beta gamma delta"};
    spec.size = 16;
    spec.max_width = 80;
    auto p = fonts->paragraph(spec);
    EXPECT_GT(p->line_count(), 1);
    EXPECT_LE(p->size().width, 80.0f);
    EXPECT_FLOAT_EQ(p->line_height(), 16 * 1.3f);
    EXPECT_EQ(p->hit_test({-5, 2}), 0u);
    EXPECT_EQ(p->hit_test({1000, 1000}), spec.text.size());
    Rectangle caret = p->caret_rect(6); // before "beta", at the start of line 2 or later
    EXPECT_GT(caret.y, 0.0f);
}
