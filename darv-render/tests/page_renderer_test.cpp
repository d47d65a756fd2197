/*
 * Renders small laid-out pages to RGBA images and checks them pixel by pixel. Pages come either
 * from paginating a script or from layouts placed by hand, and a renderer carrying colours,
 * highlights, a watermark and a worker count draws them whole or as bands of rows. A whole page
 * drawn on the calling thread is the reference that bands and threaded drawing must equal exactly.
 * Elsewhere the tests work out positions in points, multiply by the scale and look at the pixels
 * there, so a change to the page size or rounding moves their numbers.
 */
#include "support/fixtures.h"

#include <darv/layout/display.h>
#include <darv/layout/locate.h>
#include <darv/render/page_renderer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace darv::render {
namespace {

using testing::inked_pixels;
using testing::pixel;
using Pixel = std::array<std::uint8_t, 4>;

constexpr float screen_scale = 8.0f / 3.0f; // 192 dpi

// The infinite width leaves nothing to wrap at, so the short texts used here stay on one line and
// callers can work on lines[0] alone.
layout::TextLayoutPtr styled(std::string_view text, layout::Rgba brush) {
    return layout::layout_styled_text(testing::typesetter(), text, {}, false,
                                      std::numeric_limits<float>::infinity(),
                                      layout::TextAlign::Start, 12, brush);
}

// A one-page script holding the given layouts, each placed whole at its (x, y).
layout::PaginatedScript
page_of(std::vector<std::pair<layout::TextLayoutPtr, std::pair<float, float>>> placed) {
    layout::PaginatedScript pages;
    pages.pages.emplace_back();
    for (auto& [text, at] : placed) {
        layout::PlacedItem item;
        // The index is taken before the layout is pushed below, so it names the slot the layout is
        // about to fill: 0 for the first item, 1 for the second. Pushing first would leave each
        // item pointing one past its own layout.
        item.layout = pages.layouts.size();
        item.end_line = text->lines.size();
        item.x = at.first;
        item.y = at.second;
        pages.pages[0].items.push_back(item);
        pages.layouts.push_back(text);
    }
    return pages;
}

TEST(PageRenderer, BandsMatchTheWholePageByteForByte) {
    layout::PaginatedScript pages = testing::paginate(testing::sample_script());
    ASSERT_FALSE(pages.pages.empty());
    PageRenderer single(0);
    single.set_highlights(layout::highlight_rects(pages, {2, 3, 4}));
    // Without this check the band comparisons could pass with no highlight drawn, and would then
    // say nothing about highlights that cross a band edge.
    ASSERT_FALSE(single.highlights().empty());
    BandImage whole = render_page(single, pages, 0, screen_scale);
    ASSERT_EQ(whole.width, 1632u);
    ASSERT_EQ(whole.height, 2112u);
    EXPECT_GT(inked_pixels(whole, {255, 255, 255, 255}), 1000u);

    // The copy takes the highlights along, so the worker count is the one difference between the
    // two renderers.
    PageRenderer threaded = single;
    threaded.set_worker_threads(4);
    EXPECT_EQ(render_page(threaded, pages, 0, screen_scale), whole);

    // Eight bands of 264 rows make 2112, the full page height, with no gap or overlap; joined in
    // the order they were asked for, they must give the whole image.
    std::vector<core::RowBand> bands;
    for (std::uint32_t b = 0; b < 8; ++b)
        bands.push_back({b * 264, (b + 1) * 264});
    std::vector<BandImage> images = render_page_bands(threaded, pages, 0, screen_scale, bands);
    std::vector<std::uint8_t> joined;
    for (const auto& image : images) {
        EXPECT_EQ(image.width, whole.width);
        joined.insert(joined.end(), image.rgba.begin(), image.rgba.end());
    }
    EXPECT_TRUE(joined == whole.rgba);

    // One band alone, drawn on the calling thread, is the same rows again.
    BandImage third = render_page_band(single, pages, 0, screen_scale, 528, 792);
    // Rows 528 to 792 are 2 × 264 to 3 × 264, the band at index 2 above.
    EXPECT_TRUE(third.rgba == images[2].rgba);
}

// Bands draw only the lines near them; every band, wherever its edges fall across a line, must
// still equal the same rows of the whole page. A page of Urdu, whose Nastaliq glyphs reach far
// past their lines, on the calling thread and in reused band storage.
TEST(PageRenderer, BandsDrawingOnlyNearbyLinesMatchTheWholePage) {
    std::vector<core::Block> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.push_back(testing::block(core::BlockKind::Character, "نسرین"));
        blocks.push_back(testing::block(
            core::BlockKind::Dialogue,
            "بجلی بھی گئی ہوئی ہے۔ موم بتی کہاں رکھی ہے؟ الماری کے دوسرے خانے میں۔ اور سنو، "
            "دروازہ بند کر دینا۔ یہ گھر بھی ہماری طرح بوڑھا ہو گیا ہے۔"));
    }
    core::Script script = testing::script_of(blocks);
    script.settings.language = core::Language::Urdu;
    layout::PaginatedScript pages = testing::paginate(script);
    PageRenderer single(0);
    BandImage whole = render_page(single, pages, 0, screen_scale);
    EXPECT_GT(inked_pixels(whole, {255, 255, 255, 255}), 10000u);
    const std::size_t row = std::size_t(whole.width) * 4;
    BandImage band;
    // Steps of 97 rows let band edges fall at many different heights within a line. Near the end
    // the band is cut to the page: from top 2037, a height of 264 would reach 2301, so it stops at
    // 2112 and holds 75 rows.
    for (std::uint32_t top = 0; top < whole.height; top += 97) {
        for (std::uint32_t height : {1u, 37u, 264u}) {
            const std::uint32_t bottom = std::min(top + height, whole.height);
            SCOPED_TRACE(std::to_string(top) + " to " + std::to_string(bottom));
            render_page_band_into(single, pages, 0, screen_scale, top, bottom, band);
            // The size must be settled first: std::equal takes its length from the band alone, so
            // a band too long could read past the end of the whole page. It also shows that
            // storage left from a taller band is cut down.
            ASSERT_EQ(band.rgba.size(), row * (bottom - top));
            ASSERT_TRUE(std::equal(band.rgba.begin(), band.rgba.end(),
                                   whole.rgba.begin() + std::ptrdiff_t(row * top)));
        }
    }
    // Split over workers, a tall band is the same again, and so are bands drawn side by side.
    PageRenderer threaded(4);
    render_page_band_into(threaded, pages, 0, screen_scale, 100, 1900, band);
    EXPECT_TRUE(std::equal(band.rgba.begin(), band.rgba.end(),
                           whole.rgba.begin() + std::ptrdiff_t(row * 100)));
    // The bands are out of page order, leave gaps and include a single row, so each image has to
    // match its band by index and not by position on the page. The last but one ends on the page's
    // final row.
    const std::vector<core::RowBand> bands = {{0, 264}, {528, 792}, {1848, 2112}, {900, 901}};
    std::vector<BandImage> images;
    // The second round draws into the images the first one filled, so pixels left over from before
    // would show up as a mismatch.
    for (int round = 0; round < 2; ++round) {
        render_page_bands_into(threaded, pages, 0, screen_scale, bands, images);
        for (std::size_t i = 0; i < bands.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(images[i].rgba.size(), row * (bands[i].bottom - bands[i].top));
            EXPECT_TRUE(std::equal(images[i].rgba.begin(), images[i].rgba.end(),
                                   whole.rgba.begin() + std::ptrdiff_t(row * bands[i].top)));
        }
    }
}

TEST(PageRenderer, SizesAreClamped) {
    layout::PaginatedScript pages;
    PageRenderer renderer(0);
    struct Case {
        const char* name;
        float scale;
        std::uint32_t top, bottom;
        std::uint32_t width, height;
    };
    // Widths come from the 612-point page and round up: 612 × 0.01 is 6.12, giving 7, while 612 ×
    // 1000 is held at 65535. The height follows the band asked for and not the page, with at least
    // one row and at most 65535. Each clamped case keeps its other side small, so the image stays
    // a modest size.
    for (auto c : {Case{"empty band is one row", 1, 10, 10, 612, 1},
                   Case{"reversed band is one row", 1, 10, 5, 612, 1},
                   Case{"width clamped", 1000, 0, 0, 65535, 1},
                   Case{"height clamped", 0.01f, 0, 100000, 7, 65535}}) {
        SCOPED_TRACE(c.name);
        BandImage image = render_page_band(renderer, pages, 0, c.scale, c.top, c.bottom);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.rgba.size(), std::size_t(c.width) * c.height * 4);
    }
    EXPECT_EQ(render_page(renderer, pages, 0, 1).height, 792u);
    // The float scale 8/3 is a hair above 8/3; the page is still 1632 × 2112 pixels.
    EXPECT_EQ(page_pixel_width(pages, screen_scale), 1632u);
    EXPECT_EQ(page_pixel_height(pages, screen_scale), 2112u);
    EXPECT_EQ(page_pixel_width(pages, 1.5f), 918u);
    // 1.0f / 3 is also slightly above a third, so rounding up the exact product would give 205;
    // the width must still be 204.
    EXPECT_EQ(page_pixel_width(pages, 1.0f / 3), 204u);
}

TEST(PageRenderer, HighlightColourFollowsThePageBackground) {
    struct Case {
        const char* name;
        std::optional<PageColours> colours;
        Pixel background, shade;
    };
    // White and sepia expect the very same shade, so the highlight is not tinted by the paper
    // under it; the dark page has a darker shade of its own.
    for (const auto& c : {
             Case{"white", std::nullopt, {255, 255, 255, 255}, {255, 236, 140, 255}},
             Case{"sepia",
                  PageColours{{248, 240, 222}, {46, 35, 23}},
                  {248, 240, 222, 255},
                  {255, 236, 140, 255}},
             Case{"dark",
                  PageColours{{42, 41, 39}, {230, 225, 211}},
                  {42, 41, 39, 255},
                  {92, 77, 22, 255}},
         }) {
        SCOPED_TRACE(c.name);
        layout::PaginatedScript pages; // no pages: background and highlights only
        PageRenderer renderer(0);
        renderer.set_page_colours(c.colours);
        // A highlight with a coordinate that is not a number is skipped; it must not spoil the
        // rest of the page.
        float nan = std::nanf("");
        // The broken rectangle comes first, so the later ones appear only if drawing carries on
        // after it. The numbers are the page, then left, top, right and bottom in points.
        renderer.set_highlights(
            {{0, nan, 0, 5, 5}, {0, 10, 10, 20, 20}, {1, 30, 30, 40, 40}, {0, 50, -5, 60, 5}});
        BandImage image = render_page(renderer, pages, 0, 2);
        EXPECT_EQ(pixel(image, 30, 30), c.shade);
        EXPECT_EQ(pixel(image, 70, 70), c.background); // another page's highlight
        EXPECT_EQ(pixel(image, 110, 5), c.shade);      // partly above the page: clipped
        // At scale 2 the 10-point square covers 20 × 20 pixels, and the one starting at -5 keeps
        // only its lower 5 points, 20 × 10 pixels. The exact total of 600 also rules out stray ink
        // anywhere else.
        EXPECT_EQ(inked_pixels(image, c.background), 20u * 20 + 20 * 10);
        // The same highlight seen from a band below its top.
        BandImage band = render_page_band(renderer, pages, 0, 2, 30, 34);
        // Row 0 of this band is row 30 of the page, inside the highlight's rows 20 to 40; column
        // 50 lies to the right of its edge at 40.
        EXPECT_EQ(pixel(band, 30, 0), c.shade);
        EXPECT_EQ(pixel(band, 50, 0), c.background);
    }
}

// The match is exact on all four channels, so blended pixels at the edge of a letter don't count:
// a colour is found only where a stroke covers a whole pixel.
bool contains(const BandImage& image, Pixel wanted) {
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            if (pixel(image, x, y) == wanted)
                return true;
    return false;
}

TEST(PageRenderer, DarkPageRecoloursOnlyDarkText) {
    auto pages = page_of({{styled("IIII", {0, 0, 0, 255}), {72, 72}},
                          {styled("IIII", {200, 30, 30, 255}), {72, 144}}});
    PageRenderer renderer(0);
    BandImage plain = render_page(renderer, pages, 0, 4);
    EXPECT_TRUE(contains(plain, {0, 0, 0, 255}));
    EXPECT_TRUE(contains(plain, {200, 30, 30, 255}));

    renderer.set_page_colours(PageColours{{42, 41, 39}, {230, 225, 211}});
    BandImage dark = render_page(renderer, pages, 0, 4);
    // Edge pixels blend the paper with the text colour, and neither is black here, so any pure
    // black left would be text that kept its own colour.
    EXPECT_FALSE(contains(dark, {0, 0, 0, 255}));
    EXPECT_TRUE(contains(dark, {230, 225, 211, 255}));
    EXPECT_TRUE(contains(dark, {200, 30, 30, 255}));
}

TEST(PageRenderer, UnderlineIsAtLeastHalfAPointThick) {
    layout::TextLayoutPtr text = styled("xxxx", {0, 0, 0, 255});
    ASSERT_EQ(text->lines.size(), 1u);
    auto underlined = std::make_shared<layout::TextLayout>(*text);
    float baseline = underlined->lines[0].baseline;
    for (auto& run : underlined->lines[0].runs) {
        run.underline = true;
        run.underline_position = 2;
        run.underline_thickness = 0.1f;
    }
    // Put the baseline on a whole point so the underline covers whole pixel rows at scale 10.
    float y = 100 - baseline;
    // The baseline lands at 100 points, row 1000 at scale 10. The underline sits 2 points lower,
    // at row 1020, and its 0.1-point thickness is raised to 0.5 points, which is 5 rows. The
    // letter x has no descender, so the rows counted below the baseline belong to the underline.
    auto pages = page_of({{underlined, {72, y}}});
    BandImage image = render_page(PageRenderer(0), pages, 0, 10);
    const auto& run = underlined->lines[0].runs.back();
    std::uint32_t column = std::uint32_t((72 + run.x + run.width / 2) * 10);
    int rows = 0;
    for (std::uint32_t row = 1000; row < 1100; ++row)
        if (pixel(image, column, row) == Pixel{0, 0, 0, 255})
            ++rows;
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(pixel(image, column, 1020), (Pixel{0, 0, 0, 255}));
}

TEST(PageRenderer, SynthesisChangesOnlyWhatItAsksFor) {
    layout::TextLayoutPtr text = styled("Wim", {0, 0, 0, 255});
    auto with = [&](float skew, bool embolden) {
        // Each call changes a fresh copy, so one setting never carries over into the next image
        // and the shared text stays as it was laid out.
        auto copy = std::make_shared<layout::TextLayout>(*text);
        for (auto& run : copy->lines[0].runs) {
            run.synthesis.skew = skew;
            run.synthesis.embolden = embolden;
        }
        return render_page(PageRenderer(0), page_of({{copy, {72, 72}}}), 0, 4);
    };
    BandImage plain = with(0, false);
    BandImage upright = render_page(PageRenderer(0), page_of({{text, {72, 72}}}), 0, 4);
    EXPECT_EQ(plain, upright);
    EXPECT_NE(with(0.2f, false), plain);
    Pixel white{255, 255, 255, 255};
    EXPECT_GT(inked_pixels(with(0, true), white), inked_pixels(plain, white));
}

TEST(PageRenderer, WatermarkLiesOverThePageCentre) {
    auto watermark_layout = layout::layout_plain_text(testing::typesetter(), "  IIIII  ");
    ASSERT_TRUE(watermark_layout && *watermark_layout);
    layout::PaginatedScript pages;
    pages.pages.emplace_back();
    PageRenderer renderer(0);
    renderer.set_watermark(std::make_shared<Watermark>(Watermark{"IIIII", *watermark_layout}));
    BandImage image = render_page(renderer, pages, 0, 1);
    Pixel centre = pixel(image, 306, 396);
    EXPECT_GT(centre[0], 210);
    EXPECT_LT(centre[0], 245);
    EXPECT_EQ(centre[3], 255);
}

TEST(PageRenderer, ItemWithAMissingLayoutIsABrokenInvariant) {
    auto pages = page_of({{styled("x", {0, 0, 0, 255}), {72, 72}}});
    pages.pages[0].items[0].layout = 7;
    // With assertions on, the statement must end the process, and the empty pattern accepts any
    // message. With NDEBUG defined it simply runs, and then the item must be left out, leaving the
    // page blank.
    EXPECT_DEBUG_DEATH(
        {
            BandImage image = render_page(PageRenderer(0), pages, 0, 1);
            EXPECT_EQ(inked_pixels(image, {255, 255, 255, 255}), 0u);
        },
        "");
}

} // namespace
} // namespace darv::render
