#include "frame_record.h"
#include "support/test_app.h"

#include <darv/ui/renderer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

using Calls = std::function<void(Renderer&)>;

// A 320 × 160 frame at scale 1 recorded from `calls`.
FrameRecord recorded(const Calls& calls, bool pages_in_frame = true) {
    FrameRecord record(320, 160, 1, pages_in_frame);
    Renderer renderer(record, 1);
    calls(renderer);
    return record;
}

// The device pixels the changed tiles cover, as one box around them (empty when none).
PixelBox damage_between(const Calls& before, const Calls& after, bool pages_in_frame = true) {
    const FrameRecord a = recorded(before, pages_in_frame);
    const FrameRecord b = recorded(after, pages_in_frame);
    PixelBox all;
    bool any = false;
    for (const PixelBox& box : damaged_boxes(b, changed_tiles(b, &a.tiles()))) {
        all = any ? PixelBox{std::min(all.x0, box.x0), std::min(all.y0, box.y0),
                             std::max(all.x1, box.x1), std::max(all.y1, box.y1)}
                  : box;
        any = true;
    }
    return all;
}

Quad filled(Color c) {
    return Quad{c, {}, {}};
}

std::shared_ptr<darv::core::PageRaster> raster(std::uint64_t version) {
    return std::make_shared<darv::core::PageRaster>(
        darv::core::PageRaster::whole(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255), version));
}

} // namespace

// Tiles are 32 pixels: a box is named by the tiles it covers.
TEST(FrameRecord, OnlyTheTilesAChangedCallReachesAreDamaged) {
    const Quad shadowed{Color::white, {}, Shadow{Color::black.with_alpha(0.3f), {0, 4}, 12}};
    auto page_a = raster(1), page_b = raster(2);
    // One page whose raster is replaced by a newer one.
    const Calls page_before = [&](Renderer& r) {
        PagePrimitive p{1, page_a, {}};
        r.draw_page(p, {100, 100, 50, 50});
    };
    const Calls page_after = [&](Renderer& r) {
        PagePrimitive p{1, page_b, {}};
        r.draw_page(p, {100, 100, 50, 50});
    };
    struct Case {
        std::string name;
        Calls before, after;
        bool pages_in_frame = true;
        PixelBox damage;
    };
    const Case cases[] = {
        {"the same calls damage nothing",
         [](Renderer& r) {
             r.fill_quad({10, 10, 50, 20}, filled(Color::hex(0xff0000)));
         },
         [](Renderer& r) {
             r.fill_quad({10, 10, 50, 20}, filled(Color::hex(0xff0000)));
         },
         true,
         {}},
        {"a colour changes where its box lies, with a pixel's margin",
         [](Renderer& r) {
             r.fill_quad({100, 40, 20, 20}, filled(Color::hex(0xff0000)));
         },
         [](Renderer& r) {
             r.fill_quad({100, 40, 20, 20}, filled(Color::hex(0x00ff00)));
         },
         true,
         {96, 32, 128, 64}},
        {"a shadowed box that moves damages both places, shadow and all",
         [&](Renderer& r) {
             r.fill_quad({100, 60, 20, 20}, shadowed);
         },
         [&](Renderer& r) {
             r.fill_quad({200, 60, 20, 20}, shadowed);
         },
         true,
         {64, 32, 256, 128}},
        {"a translation moves what is under it",
         [](Renderer& r) {
             r.push_translation({0, 0});
             r.fill_quad({10, 10, 10, 10}, filled(Color::black));
             r.pop_translation();
         },
         [](Renderer& r) {
             r.push_translation({0, 40});
             r.fill_quad({10, 10, 10, 10}, filled(Color::black));
             r.pop_translation();
         },
         true,
         {0, 0, 32, 64}},
        {"a clip that shrinks around an unchanged call damages where the call reaches",
         [](Renderer& r) {
             r.push_clip({0, 0, 320, 160});
             r.fill_quad({10, 100, 100, 10}, filled(Color::black));
             r.pop_clip();
         },
         [](Renderer& r) {
             r.push_clip({0, 0, 40, 160});
             r.fill_quad({10, 100, 100, 10}, filled(Color::black));
             r.pop_clip();
         },
         true,
         {0, 96, 128, 128}},
        {"two overlapping calls drawn in the other order damage where they meet",
         [](Renderer& r) {
             r.fill_quad({0, 0, 300, 20}, filled(Color::black));
             r.fill_quad({0, 0, 20, 150}, filled(Color::white));
         },
         [](Renderer& r) {
             r.fill_quad({0, 0, 20, 150}, filled(Color::white));
             r.fill_quad({0, 0, 300, 20}, filled(Color::black));
         },
         true,
         {0, 0, 32, 32}},
        {"a canvas line that moves damages its old and new places",
         [](Renderer& r) {
             r.draw_geometry({shape::Line{{10, 10}, {10, 30}, Color::black, 2}}, {0, 0});
         },
         [](Renderer& r) {
             r.draw_geometry({shape::Line{{10, 10}, {10, 30}, Color::black, 2}}, {40, 0});
         },
         true,
         {0, 0, 64, 64}},
        {"a page painted into the frame damages its place when its raster changes",
         page_before,
         page_after,
         true,
         {96, 96, 160, 160}},
        {"a page drawn from a texture beneath the frame damages nothing when its raster changes",
         page_before,
         page_after,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(damage_between(c.before, c.after, c.pages_in_frame), c.damage);
    }
}

TEST(FrameRecord, AFrameOfAnotherSizeOrWithNoFrameBeforeIsDamagedWhole) {
    const Calls calls = [](Renderer& r) { r.fill_quad({0, 0, 10, 10}, filled(Color::black)); };
    const FrameRecord a = recorded(calls);
    for (bool changed : changed_tiles(a, nullptr))
        EXPECT_TRUE(changed);
    FrameRecord wider(352, 160, 1, true);
    const std::vector<bool> all = changed_tiles(wider, &a.tiles());
    EXPECT_EQ(all.size(), std::size_t(11 * 5));
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](bool b) { return b; }));
    const std::vector<PixelBox> boxes = damaged_boxes(wider, all);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (PixelBox{0, 0, 352, 160}));
}

namespace {

// A raster of `width` × `height` of one grey, as a page picture.
std::shared_ptr<darv::core::PageRaster> grey_raster(std::uint32_t width, std::uint32_t height,
                                                    std::uint8_t grey = 200) {
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, grey);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return std::make_shared<darv::core::PageRaster>(
        darv::core::PageRaster::whole(width, height, std::move(rgba), 1));
}

// Paints rows [top, bottom) of the raster another grey, as a keystroke changes a page in place.
void change_rows(darv::core::PageRaster& r, std::uint32_t top, std::uint32_t bottom,
                 std::uint8_t grey) {
    bottom = std::min(bottom, r.height);
    for (std::uint32_t y = top; y < bottom; ++y)
        for (std::uint32_t x = 0; x < r.width; ++x)
            for (int c = 0; c < 3; ++c)
                r.rgba[(std::size_t(y) * r.width + x) * 4 + std::size_t(c)] = grey;
    r.record_change(r.version + 1, {top, bottom});
}

} // namespace

// A page raster changed in place damages only the rows it changed since the frame before
// painted it, where the page is copied from a picture of its own size or half of it on whole
// pixels; a page sampled in place, or one whose history no longer reaches that frame's
// version, damages all of its place.
TEST(FrameRecord, APageChangedInPlaceDamagesTheRowsItChanged) {
    struct Case {
        std::string name;
        std::uint32_t raster_width, raster_height;
        Rectangle bounds;
        int changes; // each changes rows 100..104 (in the raster's rows)
        bool shown_before = true;
        PixelBox damage;
    };
    const Case cases[] = {
        {"unchanged: nothing", 64, 128, {64, 0, 64, 128}, 0, true, {}},
        {"its own size: the changed rows and a margin", 64, 128, {64, 0, 64, 128}, 1, true,
         {32, 64, 160, 128}},
        {"twice its size: the changed rows halved, and a margin", 128, 256, {64, 0, 64, 128}, 1,
         true, {32, 32, 160, 64}},
        {"several changes since: the rows of all of them", 64, 128, {64, 0, 64, 128}, 3, true,
         {32, 64, 160, 128}},
        {"sampled at another size: all of its place", 64, 120, {64, 0, 64, 128}, 1, true,
         {32, 0, 160, 160}},
        {"on half a pixel, painted rounded to whole ones: the changed rows", 64, 128,
         {64.5f, 0, 64, 128}, 1, true, {32, 64, 160, 128}},
        {"changed more often than its history holds: all of its place", 64, 128,
         {64, 0, 64, 128}, int(darv::core::raster_history_limit) + 2, true, {32, 0, 160, 160}},
        {"no pictures of the frame before known: all of its place", 64, 128, {64, 0, 64, 128}, 1,
         false, {32, 0, 160, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = grey_raster(c.raster_width, c.raster_height);
        const Calls calls = [&](Renderer& r) {
            PagePrimitive p{7, {}, picture};
            r.draw_page(p, c.bounds);
        };
        const FrameRecord before = recorded(calls);
        for (int i = 0; i < c.changes; ++i)
            change_rows(*picture, 100, 104, std::uint8_t(10 + i));
        FrameRecord after(320, 160, 1, true);
        if (c.shown_before)
            after.set_shown_before(before.shown());
        {
            Renderer renderer(after, 1);
            calls(renderer);
        }
        PixelBox all;
        bool any = false;
        for (const PixelBox& box : damaged_boxes(after, changed_tiles(after, &before.tiles()))) {
            all = any ? PixelBox{std::min(all.x0, box.x0), std::min(all.y0, box.y0),
                                 std::max(all.x1, box.x1), std::max(all.y1, box.y1)}
                      : box;
            any = true;
        }
        EXPECT_EQ(all, c.damage);
    }
}

// The rows of a page changed in place are painted again alone, and the frame still equals the
// frame painted whole (the harness compares each): pages at their raster's size, at half of
// it, and sampled at another size, changed near the top, in the middle and at the bottom.
TEST(FramePainter, PagesChangedInPlaceArePaintedAgainByTheirChangedRows) {
    auto own = grey_raster(100, 140, 230);
    auto half = grey_raster(200, 280, 220);
    auto sampled = grey_raster(90, 120, 210);
    Harness<AppState, Message> h(
        {360, 200}, program_with([&](const AppState&) {
            const Shadow shadow{Color::black.with_alpha(0.3f), {0, 4}, 12};
            ContainerStyle desk{std::nullopt, Color::white, {}, shadow};
            return Element(row(container(page(PagePrimitive{1, {}, own}, 100, 140)).style(desk),
                               container(page(PagePrimitive{2, {}, half}, 100, 140)).style(desk),
                               container(page(PagePrimitive{3, {}, sampled}, 100, 140))
                                   .style(desk))
                               .spacing(12)
                               .padding(10));
        }),
        options());
    h.render();
    const struct {
        std::uint32_t top, bottom;
    } bands[] = {{0, 3}, {60, 66}, {137, 140}, {20, 21}};
    std::uint8_t grey = 40;
    for (const auto& b : bands) {
        change_rows(*own, b.top, b.bottom, grey);
        change_rows(*half, 2 * b.top, 2 * b.bottom, grey);
        change_rows(*sampled, std::min<std::uint32_t>(b.top, 119), b.bottom, grey);
        grey = std::uint8_t(grey + 50);
        h.render();
    }
    // Two changes between frames, one of them far from the other.
    change_rows(*own, 5, 8, 90);
    change_rows(*own, 120, 130, 10);
    const Screenshot& last = h.render();
    // The first page sits at the padding: its row 125 has the last grey, its row 100 the first.
    auto grey_at = [&](std::uint32_t x, std::uint32_t y) {
        return last.rgba[(std::size_t(y) * last.width + x) * 4];
    };
    EXPECT_EQ(grey_at(60, 10 + 125), 10);
    EXPECT_EQ(grey_at(60, 10 + 100), 230);
}

// Painting one box again, the calls a later call replaces wholly inside it are left out: the
// desk and a sheet's shadow under a page copied on whole pixels, or under an opaque fill. A page
// that blends at its edges (sampled at another size, under a rounded clip, or leaving a hole for
// a texture beneath) hides nothing, nor does anything hide what lies past its edge.
TEST(FrameRecord, CallsReplacedByALaterPageOrFillAreLeftOutOfABox) {
    struct Case {
        std::string name;
        std::uint32_t raster_width, raster_height;
        Rectangle page;
        Radius clip_radius;
        bool pages_in_frame = true;
        bool picture = true;
        PixelBox box;
        std::size_t left_out;
    };
    const Case cases[] = {
        {"inside a page at its own size", 64, 96, {100, 20, 64, 96}, {}, true, true,
         {110, 40, 150, 80}, 2},
        {"inside a page at half its size", 128, 192, {100, 20, 64, 96}, {}, true, true,
         {110, 40, 150, 80}, 2},
        {"inside a page placed on half a pixel, copied on whole ones", 64, 96,
         {100.5f, 20, 64, 96}, {}, true, true, {110, 40, 150, 80}, 2},
        {"reaching past the page's edge", 64, 96, {100, 20, 64, 96}, {}, true, true,
         {90, 40, 150, 80}, 0},
        {"inside a page sampled at another size", 60, 90, {100, 20, 64, 96}, {}, true, true,
         {110, 40, 150, 80}, 0},
        {"inside a page under a rounded clip", 64, 96, {100, 20, 64, 96}, Radius(6), true, true,
         {110, 40, 150, 80}, 0},
        {"inside the hole a texture fills beneath the frame", 64, 96, {100, 20, 64, 96}, {},
         false, true, {110, 40, 150, 80}, 0},
        {"inside a page with no picture yet", 64, 96, {100, 20, 64, 96}, {}, true, false,
         {110, 40, 150, 80}, 0},
        {"inside the opaque fill beside the page: the desk alone", 64, 96, {100, 20, 64, 96}, {},
         true, true, {230, 30, 270, 60}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = grey_raster(c.raster_width, c.raster_height);
        const Shadow shadow{Color::black.with_alpha(0.3f), {0, 4}, 12};
        // The record names the primitive: it outlives the replays.
        PagePrimitive p{7, {}, c.picture ? picture : nullptr};
        const Calls calls = [&](Renderer& r) {
            r.fill_quad({0, 0, 320, 160}, filled(Color::hex(0x808080)));
            r.push_clip({0, 0, 320, 160}, c.clip_radius);
            r.fill_quad(c.page, Quad{Color::white, {}, shadow});
            r.draw_page(p, c.page);
            r.pop_clip();
            r.fill_quad({220, 20, 60, 60}, filled(Color::black));
            // Written over the page and the fill: always drawn where it reaches.
            r.fill_quad({120, 50, 20, 20}, filled(Color::hex(0xff0000)));
            r.fill_quad({240, 40, 10, 10}, filled(Color::hex(0x0000ff)));
        };
        const FrameRecord record = [&] {
            FrameRecord f(320, 160, 1, c.pages_in_frame);
            Renderer renderer(f, 1);
            calls(renderer);
            return f;
        }();
        auto replayed = [&](const std::vector<PixelBox>& within) {
            FrameRecord into(320, 160, 1, c.pages_in_frame);
            Renderer renderer(into, 1);
            record.replay(renderer, &within);
            return into.call_count();
        };
        // A box that reaches every call: the desk, the sheet, the page, the fill and both marks.
        const std::size_t all = replayed({{0, 0, 320, 160}});
        const std::size_t in_box = replayed({c.box});
        // Each box misses two calls (the sheet or the fill, and one of the marks); of those
        // that reach it, only the hidden ones are left out.
        EXPECT_EQ(all - 2 - in_box, c.left_out);
    }
}

// Pages that hide the desk and their sheets' shadows where they are painted again, changed in
// place at scales 1 and 2: every frame still equals the frame painted whole (the harness
// compares each), with a page on half a pixel, one under a rounded clip and one written over.
TEST(FramePainter, PagesChangedInPlaceOverWhatTheyHideEqualFramesPaintedWhole) {
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        const auto side = [&](std::uint32_t v) { return std::uint32_t(float(v) * scale); };
        auto own = grey_raster(side(100), side(140), 230);
        auto half = grey_raster(2 * side(100), 2 * side(140), 220);
        auto rounded = grey_raster(side(100), side(140), 210);
        HarnessOptions o = options();
        o.scale = scale;
        Harness<AppState, Message> h(
            {380, 200}, program_with([&](const AppState&) {
                const Shadow shadow{Color::black.with_alpha(0.3f), {0, 4}, 12};
                ContainerStyle desk{std::nullopt, Color::white, {}, shadow};
                // Clipped to its corners with nothing of its own under it: the desk shows
                // through where the clip cuts the page.
                ContainerStyle round{std::nullopt, std::nullopt, Border{{}, 0, Radius(10)}, {}};
                Element written = stack(page(PagePrimitive{2, {}, half}, 100, 140),
                                        container(text("Over the page اردو").size(12))
                                            .padding(30));
                return Element(
                    container(
                        row(container(page(PagePrimitive{1, {}, own}, 100, 140)).style(desk),
                            container(std::move(written)).style(desk),
                            container(page(PagePrimitive{3, {}, rounded}, 100, 140))
                                .style(round)
                                .clip(true))
                            .spacing(12)
                            .padding(10.5f))
                        .style(ContainerStyle{std::nullopt, Color::hex(0x707070), {}, {}}));
            }),
            o);
        h.render();
        const struct {
            std::uint32_t top, bottom;
        } bands[] = {{0, 3}, {60, 66}, {137, 140}, {20, 90}};
        // One page at a time, as a key changes one, so that each page's box is its own.
        std::uint8_t grey = 40;
        for (const auto& b : bands) {
            change_rows(*own, side(b.top), side(b.bottom), grey);
            h.render();
            change_rows(*half, 2 * side(b.top), 2 * side(b.bottom), grey);
            h.render();
            change_rows(*rounded, side(b.top), side(b.bottom), grey);
            h.render();
            grey = std::uint8_t(grey + 50);
        }
        // The first page's row 125 (its last band but one) against the desk above the pages.
        const Screenshot& last = h.render();
        auto grey_at = [&](float x, float y) {
            return last.rgba[(std::size_t(y * scale) * last.width + std::size_t(x * scale)) * 4];
        };
        EXPECT_EQ(grey_at(60, 11 + 30), 190);
        EXPECT_EQ(grey_at(60, 11 + 125), 230);
    }
}

// Cairo rasterizes a curve cut by a clip a shade apart from the same curve drawn whole, so a
// box to paint again grows to hold every rounded box, canvas shape and icon that reaches into it.
TEST(FrameRecord, BoxesGrowToHoldEveryCurvedCallThatReachesIntoThem) {
    const FrameRecord record = recorded([](Renderer& r) {
        r.fill_quad({0, 0, 320, 160}, filled(Color::white));
        r.fill_quad({40, 40, 100, 60}, Quad{Color::black, Border{{}, 0, Radius(8)}, {}});
        r.fill_quad({200, 40, 100, 60}, filled(Color::black));
        r.draw_geometry({shape::Circle{{20, 140}, 10, Color::black}}, {0, 0});
    });
    struct Case {
        std::string name;
        PixelBox box, held;
    };
    const Case cases[] = {
        {"a box over a corner of the rounded box takes all of it, and a pixel round",
         {32, 32, 64, 64},
         {32, 32, 143, 103}},
        {"a box over the straight box stays as it is", {192, 32, 224, 64}, {192, 32, 224, 64}},
        {"a box over the circle takes its whole reach", {0, 128, 32, 160}, {0, 127, 33, 160}},
        {"a box that meets nothing curved stays as it is",
         {256, 128, 288, 160},
         {256, 128, 288, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PixelBox> held = record.holding_whole_calls({c.box});
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0], c.held);
    }
    // Two boxes over the rounded box both take all of it, and are painted as one.
    const std::vector<PixelBox> both =
        record.holding_whole_calls({{32, 32, 64, 64}, {128, 64, 160, 96}});
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0], (PixelBox{32, 32, 160, 103}));
}

// Every frame the harness renders is painted by parts and checked against the same frame
// painted whole (the harness stops the test at a difference). This session moves what a
// writer's window moves: hover, a press, a list scrolled under a clip, a rounded and a square
// sheet whose shadows move, a tinted icon and a resize.
TEST(FramePainter, FramesPaintedWhereTheyChangedEqualFramesPaintedWhole) {
    const char* icon = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                       "<circle cx='8' cy='8' r='7' fill='black'/></svg>";
    Harness<AppState, Message> h(
        {360, 240}, program_with([icon](const AppState& s) {
            const Shadow soft{Color::black.with_alpha(0.4f), {float(s.presses * 3), 6}, 16};
            ContainerStyle sheet{std::nullopt, Color::white, Border{{}, 0, Radius(6)}, soft};
            // A square sheet, as a page lies on the desk, whose wide shadow comes and goes:
            // nothing curved makes its box grow, so only the shadow's reach says where the old
            // shadow must be cleared.
            const Shadow wide{Color::black.with_alpha(0.5f), {0, 16}, 48};
            ContainerStyle page_sheet{
                std::nullopt, Color::white, {}, s.presses % 2 ? wide : Shadow{}};
            std::vector<Element> rows;
            for (int i = 0; i < 30; ++i)
                rows.push_back(text("Row " + std::to_string(i) + " اردو").size(14));
            Element list =
                scrollable(column(std::move(rows)).spacing(4)).id("list").width(160).height(120);
            Element controls =
                column(button(text("Press " + std::to_string(s.presses)))
                           .on_press(Message(Pressed{"b"})),
                       container(space(float(40 + 10 * s.presses), 30)).style(sheet),
                       svg(SvgHandle::from_memory(icon))
                           .width(16)
                           .height(16)
                           .color(s.presses % 2 ? Color::hex(0x0000ff) : Color::hex(0xff0000)),
                       std::move(list))
                    .spacing(10);
            return Element(row(std::move(controls), container(space(80, 100)).style(page_sheet))
                               .spacing(40)
                               .padding(12));
        }),
        options());
    h.render();
    h.move_cursor({30, 24});
    h.render();
    h.click({30, 24});
    h.render();
    h.move_cursor({200, 200});
    h.render();
    h.scroll({ScrollDelta::Unit::Lines, 0, -3});
    h.render();
    h.click({30, 24});
    h.render();
    h.resize({300, 260});
    h.render();
    h.move_cursor({100, 200});
    h.scroll({ScrollDelta::Unit::Lines, 0, 2});
    const Screenshot& last = h.render();
    EXPECT_EQ(last.width, 300u);
    EXPECT_EQ(last.height, 260u);
}

namespace {

// A scrolled list as a scrollable draws it: the window's fill, then a clip with the content's
// translation inside it, then a bar over the content. The 320 × 160 frame's list is the
// clip's box (20, 20)–(220, 140).
struct ScrolledList {
    float offset = 0;
    Radius outer_clip{};
    bool fill_under = true;
    bool page_inside = false;
    float hovered = -1; // the row drawn in another colour
};

void draw_list(Renderer& r, const ScrolledList& l) {
    if (l.fill_under)
        r.fill_quad({0, 0, 320, 160}, filled(Color::white));
    else
        r.fill_quad({0, 0, 120, 160}, filled(Color::white));
    r.push_clip({0, 0, 320, 160}, l.outer_clip);
    r.push_clip({20, 20, 200, 120});
    r.push_translation({0, -l.offset});
    static auto page = raster(1);
    for (int i = 0; i < 20; ++i) {
        const Color c = float(i) == l.hovered ? Color::hex(0x3366ff) : Color::hex(0xdddddd);
        r.fill_quad({24, 24 + 40.0f * float(i), 190, 32}, Quad{c, Border{{}, 0, Radius(6)}, {}});
    }
    if (l.page_inside) {
        PagePrimitive p{1, page, {}};
        r.draw_page(p, {30, 80, 40, 40});
    }
    r.pop_translation();
    r.fill_quad({212, 20 + l.offset / 8, 6, 30}, filled(Color::hex(0x888888)));
    r.pop_clip();
    r.pop_clip();
}

std::vector<LayerMove> moves_between(const ScrolledList& before, const ScrolledList& after) {
    const FrameRecord a = recorded([&](Renderer& r) { draw_list(r, before); });
    const FrameRecord b = recorded([&](Renderer& r) { draw_list(r, after); });
    return layer_moves(b, a.layers());
}

} // namespace

// A list scrolled by whole pixels moves the pixels it had and paints only what comes into view,
// what changed in it and what is drawn over it; anything that could make moved pixels differ
// from painted ones paints it all again.
TEST(FrameRecord, AListScrolledByWholePixelsMovesItsPixels) {
    const std::vector<LayerMove> down = moves_between({.offset = 40}, {.offset = 52});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].box, (PixelBox{20, 20, 220, 140}));
    EXPECT_EQ(down[0].dy, -12);
    // The strip coming into view, the bar where it was and where it is, and the rounded rows
    // the clip cuts (at 12–44 and 132–164 on the screen, whose tiles reach to 76 and from 108);
    // the rows between are moved.
    EXPECT_EQ(down[0].damage.front(), (PixelBox{20, 128, 220, 140}));
    for (const PixelBox& d : down[0].damage) {
        SCOPED_TRACE(::testing::Message() << d.x0 << "," << d.y0 << " " << d.x1 << "," << d.y1);
        EXPECT_TRUE(d.y1 <= 80 || d.y0 >= 104 || d.x0 >= 200) << "a row in view all along is painted";
    }

    const std::vector<LayerMove> hovered = moves_between({.offset = 40}, {.offset = 30, .hovered = 2});
    ASSERT_EQ(hovered.size(), 1u);
    EXPECT_EQ(hovered[0].dy, 10);
    const bool row_painted = std::any_of(hovered[0].damage.begin(), hovered[0].damage.end(),
                                         [](const PixelBox& d) { return d.y0 <= 90 && d.y1 >= 80 && d.x0 < 100; });
    EXPECT_TRUE(row_painted) << "the hovered row (at 74–106 on the screen) is painted";

    struct Case {
        std::string name;
        ScrolledList before, after;
    };
    const Case still[] = {
        {"no scroll", {.offset = 40}, {.offset = 40}},
        {"a part of a pixel", {.offset = 40}, {.offset = 40.5f}},
        {"a whole view or more", {.offset = 0}, {.offset = 200}},
        {"a rounded clip around the list", {.offset = 40, .outer_clip = Radius(8)}, {.offset = 52, .outer_clip = Radius(8)}},
        {"an uneven fill under the list", {.offset = 40, .fill_under = false}, {.offset = 52, .fill_under = false}},
        {"a page in the list", {.offset = 40, .page_inside = true}, {.offset = 52, .page_inside = true}},
    };
    for (const Case& c : still) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(moves_between(c.before, c.after).empty());
    }
}

// Cards of rounded, shadowed boxes and text in both scripts, scrolled a wheel step at a time
// down and back under a pointer that hovers them, on a window at two scales: each frame moves
// the list's pixels and is checked against the same frame painted whole.
TEST(FramePainter, ScrolledFramesMovedByPixelsEqualFramesPaintedWhole) {
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        HarnessOptions o = options();
        o.scale = scale;
        Harness<AppState, Message> h(
            {360, 300}, program_with([](const AppState&) {
                std::vector<Element> cards;
                for (int i = 0; i < 40; ++i) {
                    const Shadow soft{Color::black.with_alpha(0.25f), {0, 2}, 8};
                    ContainerStyle card{std::nullopt, Color::white, Border{Color::hex(0xcccccc), 1, Radius(8)}, soft};
                    cards.push_back(button(container(text("Scene " + std::to_string(i) + " منظر اردو").size(14))
                                               .padding(10)
                                               .style(card))
                                        .on_press(Message(Pressed{std::to_string(i)})));
                }
                Element list = scrollable(column(std::move(cards)).spacing(8).padding(12))
                                   .id("cards")
                                   .width(300)
                                   .height(240);
                return Element(container(std::move(list)).padding(20).style(ContainerStyle{
                    std::nullopt, Color::hex(0xf4f1ea), {}, {}}));
            }),
            o);
        h.render();
        h.move_cursor({120, 140});
        h.render();
        for (int step = 0; step < 16; ++step) {
            h.scroll({ScrollDelta::Unit::Pixels, 0, step < 10 ? -37.0f : 53.0f});
            if (step % 4 == 1)
                h.move_cursor({120 + float(step) * 5, 100 + float(step) * 7});
            h.render();
        }
    }
}
