#include "support/fonts.h"
#include "support/scripts.h"

#include <darv/layout/band_diff.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace darv::layout {
namespace {

using core::BlockKind;
using testing::action_lines;
using testing::make_typesetter;
using testing::script_of;

// A layout of `lines` lines of 12 points each, with a fresh id.
TextLayoutPtr lines_layout(std::size_t lines) {
    auto l = std::make_shared<TextLayout>();
    l->id = next_text_layout_id();
    for (std::size_t i = 0; i < lines; ++i) {
        LayoutLine line;
        line.top = float(i) * 12;
        line.bottom = line.top + 12;
        line.baseline = line.top + 9;
        l->lines.push_back(line);
    }
    return l;
}

PlacedItem item(std::uint64_t layout, std::uint64_t first, std::uint64_t end, float x, float y) {
    PlacedItem it;
    it.layout = layout;
    it.first_line = first;
    it.end_line = end;
    it.x = x;
    it.y = y;
    return it;
}

// One page of 792 points (bands of 99 points) holding the given items.
PaginatedScript one_page(std::vector<TextLayoutPtr> layouts, std::vector<PlacedItem> items) {
    PaginatedScript p;
    p.layouts = std::move(layouts);
    p.pages.resize(1);
    p.pages[0].items = std::move(items);
    return p;
}

// The bands whose line lists differ, computed the long way.
BandMask by_lists(const PaginatedScript& a, std::size_t pa, const PaginatedScript& b,
                  std::size_t pb) {
    if (pa >= a.pages.size() || pb >= b.pages.size()) {
        return all_bands;
    }
    const PageBandLines x = page_band_lines(a, pa);
    const PageBandLines y = page_band_lines(b, pb);
    BandMask m = 0;
    for (std::size_t k = 0; k < page_band_count; ++k) {
        if (x[k] != y[k]) {
            m |= BandMask(1u << k);
        }
    }
    return m;
}

TEST(BandDiff, LineBelongsToEveryBandItComesWithinTheMarginOf) {
    // Band 1 is [99, 198] points; a line counts when it reaches within 28 points of it.
    struct Case {
        const char* name;
        float y; // the top of the one 12-point line
        BandMask bands;
    };
    const Case cases[] = {
        {"inside band 0 only", 10, 0b0000'0001},
        {"bottom exactly 28 above band 1", 99 - 28 - 12, 0b0000'0011},
        {"bottom just short of the margin", 99 - 28 - 12 - 0.5f, 0b0000'0001},
        {"top exactly 28 below band 1", 198 + 28, 0b0000'0110},
        {"top just past the margin", 198 + 28 + 0.5f, 0b0000'0100},
        {"straddling the edge of bands 3 and 4", 396 - 6, 0b0001'1000},
        {"at the foot of the page", 780, 0b1000'0000},
        {"below the page", 900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaginatedScript p = one_page({lines_layout(1)}, {item(0, 0, 1, 108, c.y)});
        const PageBandLines bands = page_band_lines(p, 0);
        BandMask got = 0;
        for (std::size_t k = 0; k < page_band_count; ++k) {
            if (!bands[k].empty()) {
                ASSERT_EQ(bands[k].size(), 1u);
                EXPECT_EQ(bands[k][0], (BandLine{p.layouts[0]->id, 0, 108, c.y}));
                got |= BandMask(1u << k);
            }
        }
        EXPECT_EQ(got, c.bands);
    }
}

TEST(BandDiff, ListsHoldOnlyTheItemsLinesThatExistInDrawingOrder) {
    // An item's range reaching past its layout's lines gives only the lines that exist, and an
    // item whose layout index is out of range draws nothing.
    const PaginatedScript p =
        one_page({lines_layout(3), lines_layout(2)},
                 {item(1, 0, 2, 0, 20), item(0, 1, 9, 5, 0), item(7, 0, 1, 0, 0)});
    const PageBandLines bands = page_band_lines(p, 0);
    const std::uint64_t a = p.layouts[0]->id;
    const std::uint64_t b = p.layouts[1]->id;
    EXPECT_EQ(bands[0],
              (std::vector<BandLine>{{b, 0, 0, 20}, {b, 1, 0, 20}, {a, 1, 5, 0}, {a, 2, 5, 0}}));
    EXPECT_TRUE(bands[2].empty());
    EXPECT_TRUE(page_band_lines(p, 1)[0].empty());
}

TEST(BandDiff, ComparesWhatLinesDrawAndExactPositions) {
    const TextLayoutPtr tall = lines_layout(40); // 480 points: bands 0 to 5 from y = 0
    const TextLayoutPtr foot = lines_layout(1);
    const PaginatedScript before =
        one_page({tall, foot}, {item(0, 0, 40, 108, 0), item(1, 0, 1, 300, 700)});
    struct Case {
        const char* name;
        PaginatedScript after;
        BandMask changed;
    };
    auto same_content_new_id = std::make_shared<TextLayout>(*foot);
    same_content_new_id->id = next_text_layout_id();
    const Case cases[] = {
        {"the same page", before, 0},
        // Another block inserted before moves the layouts' indices, not what is drawn.
        {"same layouts at other indices",
         one_page({lines_layout(1), foot, tall}, {item(2, 0, 40, 108, 0), item(1, 0, 1, 300, 700)}),
         0},
        // A rebuilt layout whose lines draw the same draws nothing new.
        {"equal copy of a layout with a new id",
         one_page({tall, same_content_new_id}, {item(0, 0, 40, 108, 0), item(1, 0, 1, 300, 700)}),
         0},
        {"the foot line moved by a hair",
         one_page({tall, foot}, {item(0, 0, 40, 108, 0), item(1, 0, 1, 300, 700.0001f)}),
         0b1100'0000},
        {"the foot line's x moved",
         one_page({tall, foot}, {item(0, 0, 40, 108, 0), item(1, 0, 1, 301, 740)}), 0b1100'0000},
        // The last line of the tall item (y 468 to 480, bands 4 and 5) no longer drawn.
        {"one line fewer",
         one_page({tall, foot}, {item(0, 0, 39, 108, 0), item(1, 0, 1, 300, 700)}), 0b0011'0000},
        {"the foot item gone", one_page({tall, foot}, {item(0, 0, 40, 108, 0)}), 0b1100'0000},
        {"no page", PaginatedScript{}, all_bands},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changed_bands(before, 0, c.after, 0), c.changed);
        EXPECT_EQ(changed_bands(before, 0, c.after, 0), by_lists(before, 0, c.after, 0));
        EXPECT_EQ(changed_bands(c.after, 0, before, 0), c.changed);
    }
}

// A layout of one 12-point line holding one run of "Hi" in a face of its own.
TextLayoutPtr ink_layout() {
    static const FontFacePtr face = std::make_shared<FontFace>(9001, "", 0, "Test", "Test");
    auto l = lines_layout(1);
    auto copy = std::make_shared<TextLayout>(*l);
    GlyphRun run;
    run.font = face;
    run.size = 12;
    run.start = 3;
    run.end = 5;
    run.width = 14.4f;
    run.glyphs = {Glyph{43, 0, 7.2f, 0, 0}, Glyph{76, 7.2f, 7.2f, 0, 0}};
    run.clusters = {Cluster{3, 4, 0, 1, 0, 7.2f}, Cluster{4, 5, 1, 1, 7.2f, 7.2f}};
    copy->lines[0].runs.push_back(run);
    return copy;
}

// Lines of different layouts draw alike when they put the same glyphs, in the same faces,
// colours and underlines, at the same places; the text they stand for does not matter.
TEST(BandDiff, LinesOfAnotherLayoutDrawAlikeWhenTheirInkIsTheSame) {
    const TextLayoutPtr base = ink_layout();
    using Change = void (*)(LayoutLine&);
    struct Case {
        const char* name;
        Change change;
        bool alike;
    };
    const Case cases[] = {
        {"an equal copy", [](LayoutLine&) {}, true},
        // A line carried into a longer text keeps its glyphs with its offsets moved.
        {"text offsets moved",
         [](LayoutLine& l) {
             l.start += 40;
             l.end += 40;
             l.runs[0].start += 40;
             l.runs[0].end += 40;
             for (Cluster& c : l.runs[0].clusters) {
                 c.start += 40;
                 c.end += 40;
             }
         },
         true},
        {"an advance that moves no glyph", [](LayoutLine& l) { l.runs[0].glyphs[1].advance = 9; },
         true},
        {"another glyph", [](LayoutLine& l) { l.runs[0].glyphs[1].id = 77; }, false},
        {"a glyph a hair to the right", [](LayoutLine& l) { l.runs[0].glyphs[1].x += 0.001f; },
         false},
        {"a mark raised", [](LayoutLine& l) { l.runs[0].glyphs[0].y_offset = -2; }, false},
        {"another baseline", [](LayoutLine& l) { l.baseline += 1; }, false},
        {"another colour", [](LayoutLine& l) { l.runs[0].colour = Rgba{200, 30, 30, 255}; },
         false},
        {"another size", [](LayoutLine& l) { l.runs[0].size = 13; }, false},
        {"another face",
         [](LayoutLine& l) {
             l.runs[0].font = std::make_shared<FontFace>(9002, "", 0, "Test", "Test");
         },
         false},
        {"synthetic bold", [](LayoutLine& l) { l.runs[0].synthesis.embolden = true; }, false},
        {"underlined", [](LayoutLine& l) { l.runs[0].underline = true; }, false},
        {"a second run", [](LayoutLine& l) { l.runs.push_back(l.runs[0]); }, false},
    };
    const PaginatedScript before = one_page({base}, {item(0, 0, 1, 108, 400)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = std::make_shared<TextLayout>(*base);
        changed->id = next_text_layout_id();
        c.change(changed->lines[0]);
        EXPECT_EQ(draws_alike(base->lines[0], changed->lines[0]), c.alike);
        const PaginatedScript after = one_page({changed}, {item(0, 0, 1, 108, 400)});
        // The line, 400 to 412 points down, draws in bands 3 and 4.
        EXPECT_EQ(changed_bands(before, 0, after, 0), c.alike ? 0 : 0b0001'1000);
        EXPECT_EQ(changed_bands(before, 0, after, 0), by_lists(before, 0, after, 0));
    }
    // Drawn the same on another baseline, the ink is still the same ink.
    LayoutLine lower = base->lines[0];
    lower.baseline += 24;
    EXPECT_TRUE(same_ink(base->lines[0], lower));
    EXPECT_FALSE(draws_alike(base->lines[0], lower));
}

TEST(BandDiff, AfterEditsOnlyTheEditedLinesBandsDiffer) {
    Typesetter ts = make_typesetter();
    core::Script script;
    for (int i = 0; i < 40; ++i) {
        // Distinct texts, so that no two blocks share a layout.
        script.blocks.push_back(
            testing::block(BlockKind::Action, std::to_string(i) + action_lines(3)));
    }
    PaginatedScript before = paginate(ts, script);
    ASSERT_GE(before.pages.size(), 3u);

    struct Case {
        const char* name;
        void (*edit)(core::Script&);
    };
    const Case cases[] = {
        // One letter changed in a block of the second page: the lines below keep their places.
        {"letter replaced", [](core::Script& s) { s.blocks[16].text[5] = 'Z'; }},
        // A new block pushes everything after it down.
        {"block inserted",
         [](core::Script& s) {
             s.blocks.insert(s.blocks.begin() + 16, testing::block(BlockKind::Action, "NEW"));
         }},
        {"block removed", [](core::Script& s) { s.blocks.erase(s.blocks.begin() + 16); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script edited = script;
        c.edit(edited);
        const PaginatedScript after = paginate(ts, edited);
        const std::vector<BandMask> masks = changed_bands(before, after);
        ASSERT_EQ(masks.size(), after.pages.size());
        for (std::size_t page = 0; page < masks.size(); ++page) {
            EXPECT_EQ(masks[page], by_lists(before, page, after, page)) << "page " << page;
        }
        // Pages before the edited block's page are untouched; its page changed.
        const std::uint64_t edited_page = before.first_page[16];
        for (std::size_t page = 0; page < edited_page; ++page) {
            EXPECT_EQ(masks[page], 0) << "page " << page;
        }
        EXPECT_NE(masks[edited_page], 0);
    }

    // A letter changed near the end of a long block: the block is laid out anew, but its lines
    // before the edit draw as they did, so only the bands near the edited line differ.
    {
        core::Script long_block;
        long_block.blocks.push_back(testing::block(BlockKind::Action, action_lines(50)));
        const PaginatedScript was = paginate(ts, long_block);
        core::Script edited = long_block;
        // Line 45 (of 60 letters each) stands 612 points down: bands 5 and 6.
        edited.blocks[0].text[45 * 60 + 10] = 'Z';
        const PaginatedScript now = paginate(ts, edited);
        ASSERT_NE(was.layouts[was.pages[0].items[0].layout]->id,
                  now.layouts[now.pages[0].items[0].layout]->id);
        const BandMask mask = changed_bands(was, 0, now, 0);
        EXPECT_EQ(mask, 0b0110'0000) << int(mask);
        EXPECT_EQ(mask, by_lists(was, 0, now, 0));
    }

    // A letter changed redraws only the bands of the block's lines: the pages holding them, and
    // on those pages not every band. (Paginated again, so that the furniture of pages the edits
    // above removed is in the cache.)
    before = paginate(ts, script);
    core::Script edited = script;
    edited.blocks[16].text[5] = 'Z';
    const std::vector<BandMask> masks = changed_bands(before, paginate(ts, edited));
    for (std::size_t page = 0; page < masks.size(); ++page) {
        SCOPED_TRACE(page);
        const auto& items = before.pages[page].items;
        const bool holds = std::any_of(items.begin(), items.end(), [](const PlacedItem& i) {
            return i.kind == PlacedItemKind::Lines && i.block == 16;
        });
        if (holds) {
            EXPECT_NE(masks[page], 0);
            EXPECT_NE(masks[page], all_bands);
        } else {
            EXPECT_EQ(masks[page], 0);
        }
    }
}

} // namespace
} // namespace darv::layout
