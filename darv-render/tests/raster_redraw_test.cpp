#include "support/fixtures.h"

#include <darv/layout/display.h>
#include <darv/layout/locate.h>
#include <darv/render/page_renderer.h>
#include <darv/render/raster_redraw.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace darv::render {
namespace {

constexpr float screen_scale = 8.0f / 3.0f; // 192 dpi: a Letter page is 1632 × 2112 pixels

std::vector<core::RowBand> eight_bands(std::uint32_t height) {
    std::vector<core::RowBand> bands;
    const std::uint32_t each = (height / 8) & ~1u;
    for (std::uint32_t k = 0; k < 8; ++k)
        bands.push_back({k * each, k == 7 ? height : (k + 1) * each});
    return bands;
}

core::PageRaster raster_of(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                           std::size_t page) {
    BandImage image = render_page(renderer, pages, page, screen_scale);
    return core::PageRaster::whole(image.width, image.height, std::move(image.rgba), 1);
}

// A page and more of action paragraphs and speeches, English or Urdu.
core::Script long_script(core::Language language, std::vector<core::Mark> dialogue_marks = {}) {
    using core::BlockKind;
    const bool urdu = language == core::Language::Urdu;
    std::vector<core::Block> blocks;
    for (int i = 0; i < 12; ++i) {
        blocks.push_back(testing::block(
            BlockKind::Action,
            urdu ? "بجلی بھی گئی ہوئی ہے۔ موم بتی کہاں رکھی ہے؟ الماری کے دوسرے خانے میں۔"
                 : "Rain against the window. ALI waits by the kettle, counting the seconds "
                   "under his breath, and the kettle does not boil."));
        blocks.push_back(testing::block(BlockKind::Character, urdu ? "نسرین" : "ZARA"));
        blocks.push_back(testing::block(BlockKind::Dialogue,
                                        urdu ? "یہ گھر بھی ہماری طرح بوڑھا ہو گیا ہے۔"
                                             : "It never boils while you watch it.",
                                        dialogue_marks));
    }
    core::Script script = testing::script_of(std::move(blocks));
    script.settings.language = language;
    return script;
}

core::Script with_block_at(core::Script script, std::size_t at, core::Block block) {
    script.blocks.insert(script.blocks.begin() + std::ptrdiff_t(at), std::move(block));
    return script;
}

core::Script without_block(core::Script script, std::size_t at) {
    script.blocks.erase(script.blocks.begin() + std::ptrdiff_t(at));
    return script;
}

// The items of the page placed lower, by `even` and `odd` points in turn.
layout::PaginatedScript moved_down(layout::PaginatedScript pages, float even, float odd) {
    for (std::size_t i = 0; i < pages.pages[0].items.size(); ++i)
        pages.pages[0].items[i].y += i % 2 == 0 ? even : odd;
    return pages;
}

TEST(RasterRedraw, BandsDrawnInPlaceEqualAFreshPage) {
    const core::Script script = long_script(core::Language::English);
    const layout::PaginatedScript before = testing::paginate(script);
    core::Script edited = script;
    edited.blocks[4].text = "The kettle whistles at last, and nobody moves.";
    const layout::PaginatedScript after = testing::paginate(edited);

    PageRenderer renderer(0);
    core::PageRaster raster = raster_of(renderer, before, 0);
    const BandImage wanted = render_page(renderer, after, 0, screen_scale);
    std::uint64_t version = 1;
    const std::vector<core::RowBand> bands = eight_bands(raster.height);
    const std::vector<BandRedraw> redrawn =
        redraw_bands_into(renderer, after, 0, screen_scale, bands, raster, version);
    EXPECT_TRUE(raster.rgba == wanted.rgba);

    // Changes are recorded for the bands whose pixels changed, each within its band.
    std::size_t changed = 0;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(redrawn[i].moved_rows, 0u);
        if (redrawn[i].changed.bottom <= redrawn[i].changed.top)
            continue;
        ++changed;
        EXPECT_GE(redrawn[i].changed.top, bands[i].top);
        EXPECT_LE(redrawn[i].changed.bottom, bands[i].bottom);
    }
    EXPECT_GT(changed, 0u);
    EXPECT_LT(changed, bands.size()) << "the edit is not everywhere on the page";
    ASSERT_EQ(raster.history.size(), changed);
    EXPECT_EQ(raster.version, version);
    EXPECT_EQ(raster.history.back().version, version);

    // Drawing the same bands again changes nothing and records nothing.
    const core::PageRaster settled = raster;
    for (const BandRedraw& band :
         redraw_bands_into(renderer, after, 0, screen_scale, bands, raster, version))
        EXPECT_EQ(band.changed.top, band.changed.bottom);
    EXPECT_EQ(raster, settled);

    // A raster of another size is not the page at this scale: left alone.
    core::PageRaster small = core::PageRaster::whole(4, 4, std::vector<std::uint8_t>(64, 7), 1);
    const core::PageRaster small_before = small;
    redraw_bands_into(renderer, after, 0, screen_scale, bands, small, version);
    EXPECT_EQ(small, small_before);
}

// Lines that only moved are moved within the raster where that gives the same pixels as
// drawing them; wherever it would not, the band is drawn. Either way the raster ends up equal,
// byte for byte, to the page drawn afresh.
TEST(RasterRedraw, MovedBandsEqualAFreshPage) {
    const core::Script english = long_script(core::Language::English);
    const core::Script urdu = long_script(core::Language::Urdu);
    // Urdu has no bold face of its own: bold speeches are stroked (synthetic bold).
    const core::Script bold_urdu =
        long_script(core::Language::Urdu, {core::Mark{{0, 200}, {true, false, false}}});
    const core::Block line = testing::block(core::BlockKind::Action, "The door opens.");
    const core::Block urdu_line = testing::block(core::BlockKind::Action, "دروازہ کھلتا ہے۔");
    auto page_of = [](const core::Script& s) { return testing::paginate(s); };
    layout::PaginatedScript sample = page_of(testing::sample_script());
    auto first_blocks = [](std::size_t count) {
        core::Script s = testing::sample_script();
        s.blocks.resize(count);
        return s;
    };

    // A long action paragraph, the paragraph with a line's worth of text put in at the start of
    // its fourth line (every later line the same, one line lower, in a new layout), and the
    // paragraph with a letter put into its second line (the line rewraps).
    const std::string paragraph = [] {
        std::string text;
        for (int i = 0; i < 30; ++i)
            text += std::string(59, char('a' + i % 26)) + " ";
        return text;
    }();
    auto one_block = [](core::BlockKind kind, std::string text) {
        return testing::script_of({testing::block(kind, std::move(text))});
    };
    const core::Script long_paragraph = one_block(core::BlockKind::Action, paragraph);
    const core::Script line_put_in = one_block(
        core::BlockKind::Action,
        paragraph.substr(0, 180) + std::string(59, 'z') + " " + paragraph.substr(180));
    const core::Script letter_put_in =
        one_block(core::BlockKind::Action, paragraph.substr(0, 70) + "x" + paragraph.substr(70));
    // A long Urdu speech, and the same split in two by Enter in its middle.
    std::string speech;
    for (int i = 0; i < 14; ++i)
        speech += "بجلی بھی گئی ہوئی ہے۔ موم بتی کہاں رکھی ہے؟ ";
    core::Script urdu_speech = testing::script_of(
        {testing::block(core::BlockKind::Character, "نسرین"),
         testing::block(core::BlockKind::Dialogue, speech)});
    urdu_speech.settings.language = core::Language::Urdu;
    core::Script urdu_split = urdu_speech;
    const std::size_t middle = speech.find(' ', speech.size() / 2);
    urdu_split.blocks[1].text = speech.substr(0, middle);
    urdu_split.blocks.push_back(
        testing::block(core::BlockKind::Dialogue, speech.substr(middle + 1)));
    // Two paragraphs joined by Backspace at the start of the second.
    core::Script joined = english;
    joined.blocks[3].text = joined.blocks[3].text + joined.blocks[6].text;
    joined.blocks.erase(joined.blocks.begin() + 6);
    // Three paragraphs pasted near the top.
    core::Script pasted = english;
    for (int i = 0; i < 3; ++i)
        pasted.blocks.insert(pasted.blocks.begin() + 2, line);
    // A line above and a paragraph taken out lower down: the lines between move down by one
    // distance, those below the paragraph by another.
    const core::Script two_distances = without_block(with_block_at(english, 1, line), 10);
    // Scenes with their numbers and revision marks in the margins.
    core::Script numbered = english;
    for (std::size_t b = 0; b < numbered.blocks.size(); b += 6)
        numbered.blocks[b] = testing::block(core::BlockKind::SceneHeading,
                                            "INT. KITCHEN - NIGHT " + std::to_string(b));
    numbered.settings.scene_numbers = true;
    numbered.settings.mark_revisions = true;
    for (std::size_t b = 1; b < numbered.blocks.size(); b += 4)
        numbered.blocks[b].revision = 1;
    // Two speeches side by side under the action.
    core::Script dual = english;
    dual.blocks.insert(dual.blocks.begin() + 4,
                       {testing::block(core::BlockKind::Character, "ALI"),
                        testing::block(core::BlockKind::Dialogue, "Then let it not boil.")});
    dual.blocks[4].dual = true;

    struct Case {
        const char* name;
        layout::PaginatedScript before;
        layout::PaginatedScript after;
        // Whether some rows are moved; none: either way, only the pixels are checked.
        std::optional<bool> moves;
        std::function<void(PageRenderer&, const layout::PaginatedScript&)> setup = {};
        std::size_t page = 0;
    };
    const Case cases[] = {
        {"a line above pushes the rest down", page_of(english),
         page_of(with_block_at(english, 1, line)), true},
        {"a paragraph taken out pulls the rest up", page_of(english),
         page_of(without_block(english, 3)), true},
        {"Nastaliq with its marks moves down", page_of(urdu),
         page_of(with_block_at(urdu, 1, urdu_line)), true},
        {"the last speeches taken out leave bare paper", sample, page_of(first_blocks(3)), false},
        {"an underlined bold heading moves with the rest", sample, moved_down(sample, 12, 12),
         true},
        // A fifth of a point more is a part of a row at this scale: the glyphs of every other
        // item land a row lower than a move by the first line's distance would put them. Rows
        // near lines of only one kind may still move.
        {"lines moving by distances a row apart", page_of(english),
         moved_down(page_of(english), 12, 12.2f), std::nullopt},
        {"synthetic bold is drawn", page_of(bold_urdu),
         page_of(with_block_at(bold_urdu, 0, urdu_line)), false},
        {"a page with a highlight is drawn", page_of(english),
         page_of(with_block_at(english, 1, line)), false,
         [](PageRenderer& r, const layout::PaginatedScript& p) {
             r.set_highlights(layout::highlight_rects(p, {5}));
         }},
        {"a long paragraph's lines in a new layout, a line lower", page_of(long_paragraph),
         page_of(line_put_in), true},
        {"a letter that rewraps a paragraph", page_of(long_paragraph), page_of(letter_put_in),
         std::nullopt},
        {"Enter in the middle of a long Urdu speech", page_of(urdu_speech), page_of(urdu_split),
         std::nullopt},
        {"Urdu lines pulled up", page_of(urdu), page_of(without_block(urdu, 3)), std::nullopt},
        {"Backspace joins two paragraphs", page_of(english), page_of(joined), true},
        {"a paste of three paragraphs", page_of(english), page_of(pasted), true},
        {"lines moving down by two distances", page_of(english), page_of(two_distances), true},
        {"lines pushed across the page break", page_of(english),
         page_of(with_block_at(english, 1, line)), true, {}, 1},
        {"scene numbers and revision marks in the margins", page_of(numbered),
         page_of(with_block_at(numbered, 2, line)), std::nullopt},
        {"dual dialogue moves down", page_of(dual), page_of(with_block_at(dual, 1, line)),
         std::nullopt},
        {"a page under a watermark is drawn", page_of(english),
         page_of(with_block_at(english, 1, line)), false,
         [](PageRenderer& r, const layout::PaginatedScript&) {
             auto text = layout::layout_plain_text(testing::typesetter(), "DRAFT");
             ASSERT_TRUE(text && *text);
             r.set_watermark(std::make_shared<Watermark>(Watermark{"DRAFT", *text}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRenderer renderer(0);
        if (c.setup)
            c.setup(renderer, c.after);
        ASSERT_LT(c.page, c.before.pages.size());
        ASSERT_LT(c.page, c.after.pages.size());
        core::PageRaster raster = raster_of(renderer, c.before, c.page);
        const BandImage wanted = render_page(renderer, c.after, c.page, screen_scale);
        std::uint64_t version = 1;
        const std::vector<BandRedraw> redrawn =
            redraw_bands_into(renderer, c.after, c.page, screen_scale,
                              eight_bands(raster.height), raster, version, &c.before);
        std::uint32_t moved = 0;
        for (const BandRedraw& band : redrawn)
            moved += band.moved_rows;
        if (c.moves) {
            EXPECT_EQ(moved > 0, *c.moves) << moved << " rows moved";
        }
        ASSERT_EQ(raster.rgba.size(), wanted.rgba.size());
        const auto differ =
            std::mismatch(raster.rgba.begin(), raster.rgba.end(), wanted.rgba.begin());
        EXPECT_TRUE(differ.first == raster.rgba.end())
            << "first difference in row "
            << (differ.first - raster.rgba.begin()) / std::ptrdiff_t(raster.row_bytes());
    }
}

// A page of one-line layouts, a line every 24 points from the top, each the text given.
layout::PaginatedScript lines_page(const std::vector<std::string>& texts) {
    layout::PaginatedScript pages;
    pages.pages.emplace_back();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto text = layout::layout_styled_text(testing::typesetter(), texts[i], {}, false,
                                               std::numeric_limits<float>::infinity(),
                                               layout::TextAlign::Start, 12, {0, 0, 0, 255});
        layout::PlacedItem item;
        item.layout = pages.layouts.size();
        item.end_line = text->lines.size();
        item.x = 108;
        item.y = 24 * float(i);
        pages.pages[0].items.push_back(item);
        pages.layouts.push_back(std::move(text));
    }
    return pages;
}

// The rows that stayed the same between changed lines are left out of the recorded changes, so
// uploads skip them; a band records a few runs at most, together still holding every changed row.
TEST(RasterRedraw, ChangesLeaveOutRowsThatStayedTheSame) {
    struct Case {
        const char* name;
        std::vector<std::size_t> changed_lines;
        std::size_t runs;
    };
    const Case cases[] = {
        {"one line", {3}, 1},
        {"two lines apart", {1, 6}, 2},
        {"every other line", {0, 2, 4, 6, 8, 10}, 4},
    };
    std::vector<std::string> texts(12, "INT. KITCHEN - NIGHT");
    const layout::PaginatedScript before = lines_page(texts);
    PageRenderer renderer(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> edited = texts;
        for (std::size_t line : c.changed_lines)
            edited[line] = "EXT. GARDEN - DAY";
        const layout::PaginatedScript after = lines_page(edited);
        core::PageRaster raster = raster_of(renderer, before, 0);
        const core::PageRaster old = raster;
        std::uint64_t version = 1;
        const std::vector<core::RowBand> band = {{0, 792}};
        redraw_bands_into(renderer, after, 0, screen_scale, band, raster, version);
        EXPECT_TRUE(raster.rgba == render_page(renderer, after, 0, screen_scale).rgba);
        EXPECT_EQ(raster.history.size(), c.runs);
        // Every row that differs lies in a recorded change.
        std::vector<bool> recorded(raster.height);
        for (const core::RasterChange& change : raster.history)
            for (std::uint32_t r = change.rows.top; r < change.rows.bottom; ++r)
                recorded[r] = true;
        std::size_t unrecorded = 0;
        for (std::uint32_t r = 0; r < raster.height; ++r)
            if (!recorded[r] && !std::equal(raster.rgba.begin() + r * raster.row_bytes(),
                                            raster.rgba.begin() + (r + 1) * raster.row_bytes(),
                                            old.rgba.begin() + r * raster.row_bytes()))
                ++unrecorded;
        EXPECT_EQ(unrecorded, 0u);
    }
}

// Bands the caller names twice would move some rows twice; they are drawn instead.
TEST(RasterRedraw, OverlappingBandsAreDrawn) {
    const core::Script script = long_script(core::Language::English);
    const layout::PaginatedScript before = testing::paginate(script);
    const layout::PaginatedScript after = testing::paginate(
        with_block_at(script, 1, testing::block(core::BlockKind::Action, "The door opens.")));
    PageRenderer renderer(0);
    core::PageRaster raster = raster_of(renderer, before, 0);
    std::uint64_t version = 1;
    const std::vector<core::RowBand> bands = {{800, 1200}, {1000, 1400}, {0, 2112}};
    for (const BandRedraw& band :
         redraw_bands_into(renderer, after, 0, screen_scale, bands, raster, version, &before))
        EXPECT_EQ(band.moved_rows, 0u);
    EXPECT_TRUE(raster.rgba == render_page(renderer, after, 0, screen_scale).rgba);
}

} // namespace
} // namespace darv::render
