#include <darv/ui/font.h>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace darv::ui;

namespace {

// A text in the default look.
TextSpec spec_of(std::string text) {
    TextSpec spec;
    spec.text = std::move(text);
    return spec;
}

// A run over [start, end) that changes nothing yet.
StyledRun run_of(std::size_t start, std::size_t end) {
    StyledRun run;
    run.start = start;
    run.end = end;
    return run;
}

} // namespace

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
    auto latin = (*fonts)->paragraph(spec_of("Draft"));
    auto urdu = (*fonts)->paragraph(spec_of("مسودہ"));
    EXPECT_NE(latin->first_face().find("Inter"), std::string::npos);
    EXPECT_NE(urdu->first_face().find("Gulzar"), std::string::npos);
}

// A face given as bytes is copied where a crash cannot leave it: nothing appears in the
// temporary folder while the fonts are in use.
TEST(FontSystem, FacesGivenAsBytesLeaveNothingInTheTemporaryFolder) {
    std::filesystem::path dir = DARV_FONTS_DIR;
    std::ifstream in(dir / "Gulzar-Regular.ttf", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    const std::filesystem::path temp = std::filesystem::temp_directory_path() /
                                       ("darv-ui-font-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(temp);
    const char* old_tmpdir = std::getenv("TMPDIR");
    const std::string kept = old_tmpdir ? old_tmpdir : "";
    ::setenv("TMPDIR", temp.c_str(), 1);
    {
        auto fonts = FontSystem::create({FontFile{"Gulzar-Regular.ttf", bytes, {}}});
        ASSERT_TRUE(fonts.has_value());
        EXPECT_EQ((*fonts)->families(), (std::vector<std::string>{"Gulzar"}));
        EXPECT_NE((*fonts)->paragraph(spec_of("مسودہ"))->first_face().find("Gulzar"),
                  std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(temp));
    }
    if (old_tmpdir)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::filesystem::remove_all(temp);
}

// Under a file-size limit below a face's size no whole copy of its bytes can be made: the
// face given as bytes falls back to its shipped file, and no write runs into the limit (whose
// signal would end the process). The limit is set in a child process of its own.
TEST(FontSystem, AFileSizeLimitBelowTheFacesSizeStillDrawsEveryLabel) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path dir = DARV_FONTS_DIR;
    auto draws_labels = [&](bool with_shipped_file) {
        struct rlimit limit {
            64 * 1024, 64 * 1024
        };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            std::_Exit(3);
        std::signal(SIGXFSZ, SIG_DFL);
        std::ifstream in(dir / "Gulzar-Regular.ttf", std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        std::ifstream inter_in(dir / "ui/Inter-Regular.ttf", std::ios::binary);
        std::vector<std::uint8_t> inter((std::istreambuf_iterator<char>(inter_in)),
                                        std::istreambuf_iterator<char>());
        if (bytes.size() <= limit.rlim_cur || inter.size() <= limit.rlim_cur)
            std::_Exit(4);
        const std::filesystem::path shipped =
            with_shipped_file ? dir / "Gulzar-Regular.ttf" : std::filesystem::path();
        auto fonts = FontSystem::create(
            {FontFile{"Gulzar-Regular.ttf", std::move(bytes), shipped},
             FontFile{"Inter-Regular.ttf", std::move(inter), dir / "ui/Inter-Regular.ttf"}});
        if (!fonts)
            std::_Exit(5);
        const auto latin = (*fonts)->paragraph(spec_of("Save"));
        const auto urdu = (*fonts)->paragraph(spec_of("محفوظ کریں"));
        const bool urdu_drawn = urdu->missing_glyphs() == 0 &&
                                urdu->first_face().find("Gulzar") != std::string::npos;
        if (latin->missing_glyphs() != 0 || latin->first_face().find("Inter") == std::string::npos)
            std::_Exit(6);
        std::_Exit(urdu_drawn ? 0 : 7);
    };
    EXPECT_EXIT(draws_labels(true), ::testing::ExitedWithCode(0), "");
    // Without a file to fall back to, the face is left out rather than registered cut short.
    EXPECT_EXIT(draws_labels(false), ::testing::ExitedWithCode(7), "");
}

TEST(FontSystem, TheBundledFacesDrawTheArabicPercentSignAndMissingGlyphsAreCounted) {
    std::filesystem::path dir = DARV_FONTS_DIR;
    TextSpec percent = spec_of("\u06F2\u06F5\u066A"); // ۲۵٪
    percent.font.family = "Gulzar";
    // Gulzar alone has the digits but not the sign.
    auto urdu_only = DARV_MUST(
        FontSystem::create({FontFile{"Gulzar-Regular.ttf", {}, dir / "Gulzar-Regular.ttf"},
                            FontFile{"Inter-Regular.ttf", {}, dir / "ui/Inter-Regular.ttf"}}));
    EXPECT_EQ(urdu_only->paragraph(percent)->missing_glyphs(), 1u);

    auto bundled = DARV_MUST(FontSystem::create(bundled_ui_fonts(dir)));
    EXPECT_EQ(bundled->families().back(), "Noto Nastaliq Urdu");
    auto shaped = bundled->paragraph(percent);
    EXPECT_EQ(shaped->missing_glyphs(), 0u);
    EXPECT_NE(shaped->first_face().find("Gulzar"), std::string::npos) << "digits stay in Gulzar";
    EXPECT_EQ(bundled->paragraph(spec_of("25%"))->missing_glyphs(), 0u);
    // A character that no bundled face has still shows up as missing.
    EXPECT_EQ(bundled->paragraph(spec_of("snow \u2603"))->missing_glyphs(), 1u);
}

TEST(FontSystem, ParagraphCacheKeepsWhatTheLastFramesUsed) {
    auto fonts = DARV_MUST(FontSystem::create(bundled_ui_fonts(DARV_FONTS_DIR)));
    auto a = fonts->paragraph(spec_of("one"));
    EXPECT_EQ(fonts->paragraph(spec_of("one")), a);
    fonts->trim_cache();
    fonts->paragraph(spec_of("two"));
    fonts->trim_cache();
    fonts->trim_cache(); // "one" unused for two frames: dropped
    EXPECT_EQ(fonts->cache_size(), 1u);
    EXPECT_NE(fonts->paragraph(spec_of("one")), a);
}

TEST(Paragraph, WrapsToTheWidthAndHitTestsBytes) {
    auto fonts = DARV_MUST(FontSystem::create(bundled_ui_fonts(DARV_FONTS_DIR)));
    TextSpec spec = spec_of("alpha beta gamma delta");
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

namespace {

std::unique_ptr<FontSystem> bundled_fonts() {
    return DARV_MUST(FontSystem::create(bundled_ui_fonts(DARV_FONTS_DIR)));
}

const GlyphCluster* cluster_at(const VisualLine& line, std::size_t byte) {
    for (const GlyphCluster& c : line.clusters)
        if (c.start <= byte && byte < c.end)
            return &c;
    return nullptr;
}

} // namespace

TEST(Paragraph, VisualLinesListClustersInDrawnOrderAcrossDirections) {
    auto fonts = bundled_fonts();
    // Urdu, a Latin word, Urdu: the line reads right to left with the Latin word kept
    // left to right in the middle.
    const std::string text = "سلام abc دنیا";
    auto p = fonts->paragraph(spec_of(text));
    std::vector<VisualLine> lines = p->visual_lines();
    ASSERT_EQ(lines.size(), 1u);
    const VisualLine& line = lines[0];
    EXPECT_TRUE(line.is_rtl);
    EXPECT_EQ(line.start, 0u);
    EXPECT_EQ(line.end, text.size());
    // Left to right, touching, and each byte drawn by exactly one cluster.
    std::vector<int> covered(text.size(), 0);
    for (std::size_t i = 0; i < line.clusters.size(); ++i) {
        const GlyphCluster& c = line.clusters[i];
        if (i > 0) {
            EXPECT_NEAR(c.x, line.clusters[i - 1].x + line.clusters[i - 1].advance, 0.01);
        }
        for (std::size_t b = c.start; b < c.end; ++b)
            ++covered[b];
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), std::ptrdiff_t(text.size()));
    EXPECT_NEAR(line.clusters.front().x, 0, 0.01);
    EXPECT_NEAR(line.clusters.back().x + line.clusters.back().advance, p->size().width, 0.5);

    std::size_t latin = text.find("abc");
    const GlyphCluster* a = cluster_at(line, latin);
    const GlyphCluster* c = cluster_at(line, latin + 2);
    const GlyphCluster* first_urdu = cluster_at(line, 0);
    const GlyphCluster* last_urdu = cluster_at(line, text.size() - 1);
    ASSERT_TRUE(a && c && first_urdu && last_urdu);
    EXPECT_FALSE(a->is_rtl());
    EXPECT_LT(a->x, c->x);
    EXPECT_TRUE(first_urdu->is_rtl());
    // The logical start is drawn rightmost, the logical end leftmost.
    EXPECT_GT(first_urdu->x, c->x);
    EXPECT_LT(last_urdu->x, a->x);
}

TEST(Paragraph, VisualLinesNumberSourceLinesAndWrappedLines) {
    auto fonts = bundled_fonts();
    TextSpec spec = spec_of("alpha beta gamma\nnext");
    spec.max_width = 70;
    std::vector<VisualLine> lines = fonts->paragraph(spec)->visual_lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front().source_line, 0u);
    EXPECT_EQ(lines[1].source_line, 0u); // wrapped, same source line
    EXPECT_GT(lines[1].top, lines[0].top);
    const VisualLine& last = lines.back();
    EXPECT_EQ(last.source_line, 1u);
    EXPECT_EQ(last.source_start, spec.text.find("next"));
    EXPECT_EQ(last.start, last.source_start);
    EXPECT_EQ(last.end, spec.text.size());
    // An empty text still has one line, without clusters.
    std::vector<VisualLine> empty = fonts->paragraph(spec_of(""))->visual_lines();
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].clusters.empty());
    EXPECT_GT(empty[0].height, 0);
}

TEST(Paragraph, InkReachesAboveTheLineBoxForTallNastaliqLetters) {
    auto fonts = bundled_fonts();
    TextSpec urdu = spec_of("گ");
    urdu.line_height = LineHeight::relative(1.0f);
    Padding over = fonts->paragraph(urdu)->ink_overflow();
    EXPECT_GT(over.top, 0.0f);
    TextSpec latin = spec_of("a");
    EXPECT_EQ(fonts->paragraph(latin)->ink_overflow().top, 0.0f);
    Rectangle ink = fonts->paragraph(urdu)->ink_bounds();
    EXPECT_FLOAT_EQ(ink.y, -over.top);
}

TEST(FontSystem, StyledRunsSetTheLookOfTheirBytesAndAreCached) {
    auto fonts = bundled_fonts();
    TextSpec spec = spec_of("plain big");
    spec.size = 14;
    auto plain = fonts->paragraph(spec);
    std::vector<StyledRun> runs{run_of(6, 9)};
    runs[0].size = 28;
    runs[0].weight = Weight::Bold;
    runs[0].color = Color::hex(0xff0000);
    auto styled = fonts->paragraph(spec, runs);
    EXPECT_EQ(fonts->paragraph(spec, runs), styled);
    EXPECT_NE(styled, plain);
    EXPECT_GT(styled->size().height, plain->size().height);
    auto width_of = [](const Paragraph& p, std::size_t from, std::size_t to) {
        float w = 0;
        std::vector<VisualLine> lines = p.visual_lines();
        for (const GlyphCluster& c : lines[0].clusters)
            if (c.start >= from && c.end <= to)
                w += c.advance;
        return w;
    };
    EXPECT_NEAR(width_of(*styled, 0, 5), width_of(*plain, 0, 5), 0.01);
    EXPECT_GT(width_of(*styled, 6, 9), 1.8f * width_of(*plain, 6, 9));
    // Ranges past the text are clamped, empty ones ignored.
    std::vector<StyledRun> odd{run_of(4, 100), run_of(3, 3)};
    odd[0].underline = true;
    EXPECT_EQ(fonts->make_paragraph(spec, odd)->text(), spec.text);
}

// Pango reads and writes past its arrays for a range that cuts a character, and lays out what
// it found there; a run that cuts one covers the whole character instead.
TEST(FontSystem, RunsThatCutACharacterCoverItWhole) {
    auto fonts = bundled_fonts();
    const TextSpec spec = spec_of("کتاب é لکھو 𝄞 end");
    struct Case {
        const char* name;
        std::size_t cut_start, cut_end, whole_start, whole_end;
    };
    // کتاب is four two-byte letters; é is two bytes at 9; 𝄞 is four bytes at 21.
    const Case cases[] = {{"inside two Urdu letters", 1, 5, 0, 6},
                          {"inside an accented letter", 10, 11, 9, 11},
                          {"inside a four-byte character", 22, 24, 21, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StyledRun> cut{run_of(c.cut_start, c.cut_end)};
        std::vector<StyledRun> whole{run_of(c.whole_start, c.whole_end)};
        cut[0].weight = whole[0].weight = Weight::Bold;
        const auto a = fonts->make_paragraph(spec, cut);
        const auto b = fonts->make_paragraph(spec, whole);
        const std::vector<VisualLine> la = a->visual_lines(), lb = b->visual_lines();
        ASSERT_EQ(la.size(), lb.size());
        for (std::size_t i = 0; i < la.size(); ++i) {
            ASSERT_EQ(la[i].clusters.size(), lb[i].clusters.size());
            for (std::size_t j = 0; j < la[i].clusters.size(); ++j) {
                EXPECT_EQ(la[i].clusters[j].start, lb[i].clusters[j].start);
                EXPECT_EQ(la[i].clusters[j].end, lb[i].clusters[j].end);
                EXPECT_FLOAT_EQ(la[i].clusters[j].advance, lb[i].clusters[j].advance);
            }
        }
    }
}
