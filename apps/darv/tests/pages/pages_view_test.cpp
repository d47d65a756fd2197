/*
 * Runs the page column inside a small Program and checks what it builds, draws and reports. A test
 * makes a Demo from a generated script, hands it to a ui::Harness through demo_program, then reads
 * the dumped widget tree, the pixels of a screenshot or the message log. Scrolling closes a loop:
 * the scrollable sends its Viewport, update stores it in the view state, and the next view is
 * built from that state. Dumped bounds lie in the column, not the window, so a click needs
 * scroll_y subtracted. The palette is shared state outside the Demo.
 */
#include "pages/pages_view.h"

#include "kit/palette.h"
#include "pages/geometry.h"
#include "pages/page_images.h"
#include "pages/support/page_fixture.h"
#include "pages/support/shots.h"
#include "pages/view_inputs.h"

#include <darv/ui/harness.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace darv::app::pages {
namespace {

using testing::one_scene_per_page;
using testing::view_of;

// A program that shows only the pages, for looking at them through the harness.
struct Demo {
    PageViewState view;
    // Must be set before the program runs, since update and view both dereference it.
    std::shared_ptr<editor::Editor> editor;
    bool typewriter = false;
    std::vector<editor::FindMatch> matches;
};
struct DemoMessage {
    // update acts on the Viewport alone; an OverlayEvent changes no state and is there for a test
    // to find in the message log.
    std::variant<OverlayEvent, ui::Viewport> value;
};

ui::Program<Demo, DemoMessage> demo_program(Demo demo) {
    ui::Program<Demo, DemoMessage> p;
    // boot moves the state out of this holder, so it can supply it once: afterwards the editor
    // pointer in here is null.
    auto shared = std::make_shared<Demo>(std::move(demo));
    p.boot = [shared] { return std::pair{std::move(*shared), ui::Task<DemoMessage>::none()}; };
    p.update = [](Demo& d, DemoMessage m) {
        // Without this step scroll_y and the view's size would keep the values view_of gave them,
        // whatever the harness scrolled.
        if (auto* v = std::get_if<ui::Viewport>(&m.value))
            store_viewport(d.view, v->offset.y, v->bounds.width, v->bounds.height,
                           v->content_bounds.height, d.editor->script());
        return ui::Task<DemoMessage>::none();
    };
    p.view = [](const Demo& d) {
        PagesViewInput in = page_view_input(d.view, *d.editor, CaretConditions{}, d.matches,
                                            d.typewriter);
        // Both callbacks wrap their value in a DemoMessage first, because std::any gives its
        // content back only as the exact type that was stored.
        in.overlay_message = [](const OverlayEvent& e) { return std::any(DemoMessage{e}); };
        in.scroll_message = [](const ui::Viewport& v) { return std::any(DemoMessage{v}); };
        return pages_view(std::move(in));
    };
    p.theme = [](const Demo&) { return app_theme(); };
    return p;
}

Demo demo_of(core::Script script) {
    Demo d;
    d.editor = std::make_shared<editor::Editor>(script);
    // The view is replaced whole here, so the invalidation has to come after it; done earlier, its
    // effect would go with the old view.
    d.view = view_of(script);
    invalidate_page_rasters(d.view, script);
    return d;
}

ui::HarnessOptions pages_harness_options() {
    ui::HarnessOptions o;
    // shared_typesetter loads its fonts from the same folder, so pages are laid out and drawn with
    // one set of fonts.
    o.fonts_dir = DARV_FONTS_DIR;
    return o;
}

// Takes a node before its children and goes depth first, so the results keep the order of the tree
// and the first canvas is the topmost built page.
void collect(const ui::DumpNode& node, std::string_view kind, std::vector<const ui::DumpNode*>& out) {
    if (node.kind == kind)
        out.push_back(&node);
    for (const ui::DumpNode& child : node.children)
        collect(child, kind, out);
}

// The pointers lead into root's own tree and are good only while root lives and is not assigned to
// again.
std::vector<const ui::DumpNode*> all_of_kind(const ui::DumpNode& root, std::string_view kind) {
    std::vector<const ui::DumpNode*> out;
    collect(root, kind, out);
    return out;
}

// The vertical offsets of the built pages' overlays from the top of the column, in pixels.
std::vector<float> built_page_offsets(const ui::DumpNode& root) {
    const ui::DumpNode* pages = root.find_id("pages");
    std::vector<float> out;
    // A canvas stands for a built page here. At zoom 1 page 0 gives 32 and page 1 gives 32 + 1088
    // = 1120, however far the column is scrolled. The tree must hold a widget with the id "pages".
    for (const ui::DumpNode* c : all_of_kind(root, "canvas"))
        out.push_back(c->bounds.y - pages->bounds.y);
    return out;
}

TEST(PagesView, PagesNearTheViewAreBuiltInTheirPlacesAndTheRestKeepTheirRoom) {
    set_palette_index(PaletteIndex::Light);
    constexpr std::size_t count = 40;
    ui::Harness<Demo, DemoMessage> h({1200, 800}, demo_program(demo_of(one_scene_per_page(count))),
                                     pages_harness_options());
    ui::DumpNode root = h.dump();
    const ui::DumpNode* pages = root.find_id("pages");
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->kind, "scrollable");
    ASSERT_EQ(h.state().view.slots.size(), count);
    // At zoom 1 a page of 612 × 792 points is 816 × 1056 pixels, and with the gap of 32 a new page
    // begins every 1088.
    const float width = 612 * 96.0f / 72.0f;
    const float height = 792 * 96.0f / 72.0f;
    const float pitch = height + 32;

    // Built: the pages in view and those just below it, 32 pixels apart, centred.
    std::vector<const ui::DumpNode*> overlays = all_of_kind(root, "canvas");
    ASSERT_GE(overlays.size(), 2u);
    EXPECT_LE(overlays.size(), 4u) << "pages far from the view are not built";
    EXPECT_NEAR(overlays[0]->bounds.y - pages->bounds.y, 32, 0.01);
    EXPECT_NEAR(overlays[1]->bounds.y - overlays[0]->bounds.y, pitch, 0.01);
    EXPECT_NEAR(overlays[0]->bounds.width, width, 0.01);
    // Centred means (1200 - 816) / 2 = 192 pixels to the left of the page.
    EXPECT_NEAR(overlays[0]->bounds.x - pages->bounds.x, (1200 - width) / 2, 1.0);
    EXPECT_EQ(all_of_kind(root, "page").size(), 2u) << "only pages drawn so far show images";
    // The unbuilt pages still take their room: the column is as tall as every page.
    h.move_cursor({600, 400});
    // A negative delta scrolls down. This one is far longer than the column, so the offset stops
    // at the end.
    h.scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Pixels, 0, -1e7f});
    const float end = h.state().view.scroll_y;
    // The content is 32 + 40 × 1088 = 43552 pixels tall, so with a view of 800 the last offset is
    // 42752.
    EXPECT_NEAR(end + 800, 32 + float(count) * pitch, 1.0) << "scrolled to the very end";

    // Far down, the pages there are built at their exact places, those at the top no longer.
    for (float target : {end, 17.5f * pitch, 3 * pitch}) {
        SCOPED_TRACE(target);
        // The distance is the present offset less the target, positive for upwards: nothing in the
        // first round, then 42752 - 19040 = 23712.
        h.scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Pixels, 0,
                                 h.state().view.scroll_y - target});
        const float at = h.state().view.scroll_y;
        ASSERT_NEAR(at, target, 1.0);
        std::vector<float> offsets = built_page_offsets(h.dump());
        ASSERT_FALSE(offsets.empty());
        for (float y : offsets) {
            // A page in its place lies a whole number of pitches below the first: 18528 gives
            // (18528 - 32) / 1088 = 17. If unbuilt pages kept too much or too little room, a
            // fraction would be left over.
            const float index = (y - 32) / pitch;
            EXPECT_NEAR(index, std::round(index), 1e-3) << "a page off its place at " << y;
        }
        EXPECT_LE(offsets.front(), at) << "the page at the top of the view is built";
        // The last page ends at 43520, 32 pixels before the column does. At the very end the
        // view's bottom is 43552, which no page reaches, so the smaller of the two is asked for.
        EXPECT_GE(offsets.back() + height, std::min(at + 800, 32 + float(count) * pitch - 32))
            << "the page at the bottom of the view is built";
        // Three pitches are 3264 pixels, so with the view at 19040 no built page may start at
        // 15776 or higher.
        EXPECT_GT(offsets.front(), at - 3 * pitch) << "pages well above the view are not";
    }
}

TEST(PagesView, EveryPageStandsOnAWhiteSheetWithThePalettesShadow) {
    // The palette outlasts each harness, so the one in force is remembered here and put back after
    // the loop.
    const PaletteIndex before = palette_index();
    for (PaletteIndex index : {PaletteIndex::Light, PaletteIndex::Dark, PaletteIndex::Sepia}) {
        set_palette_index(index);
        SCOPED_TRACE(int(index));
        ui::Harness<Demo, DemoMessage> h({1200, 800}, demo_program(demo_of(one_scene_per_page(4))),
                                         pages_harness_options());
        ui::Screenshot shot = h.render();
        ui::DumpNode root = h.dump();
        std::vector<const ui::DumpNode*> overlays = all_of_kind(root, "canvas");
        ASSERT_GE(overlays.size(), 2u);
        // One white sheet under each page, drawn or not drawn yet.
        std::size_t sheets = 0;
        // A sheet counts only when its bounds equal an overlay's exactly; a white container of
        // another size or place is passed over.
        for (const ui::DumpNode* c : all_of_kind(root, "container"))
            for (const auto& [name, colour] : c->colors)
                if (name == "background" && colour == ui::Color::rgb8(255, 255, 255))
                    for (const ui::DumpNode* o : overlays)
                        if (o->bounds == c->bounds)
                            ++sheets;
        EXPECT_EQ(sheets, overlays.size());
        // The shadow darkens the background just beside the first page, not far from it.
        const ui::Rectangle page = overlays[0]->bounds;
        ASSERT_LT(page.right() + 40, float(shot.width));
        auto lightness = [&](float x, float y) {
            // Pixels are stored row by row, four bytes each, and the first three are summed: 0 for
            // black up to 765 for white.
            const std::size_t at = (std::size_t(y) * shot.width + std::size_t(x)) * 4;
            return int(shot.rgba[at]) + shot.rgba[at + 1] + shot.rgba[at + 2];
        };
        const float y = page.y + 300;
        EXPECT_LT(lightness(page.right() + 2, y), lightness(page.right() + 40, y));
        EXPECT_EQ(lightness(page.right() - 20, y), 3 * 255) << "the sheet itself is white";
    }
    set_palette_index(before);
}

TEST(PagesView, TheOverlayReportsPressesOnItsPage) {
    ui::Harness<Demo, DemoMessage> h({1200, 800}, demo_program(demo_of(one_scene_per_page(3))),
                                     pages_harness_options());
    ui::DumpNode root = h.dump();
    std::vector<const ui::DumpNode*> overlays = all_of_kind(root, "canvas");
    ASSERT_GE(overlays.size(), 2u);
    h.move_cursor({600, 400});
    // Moves the second page's top from 1120 to 520 in the window, where it can be clicked.
    h.scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Pixels, 0, -600});
    root = h.dump();
    // Assigning to root replaced the nodes the earlier pointers led to, so the overlays must be
    // collected again.
    overlays = all_of_kind(root, "canvas");
    ui::Rectangle second = overlays[1]->bounds;
    float scrolled = h.state().view.scroll_y;
    ASSERT_GT(scrolled, 0) << "the scroll report reached the page view";
    // Leaves out the scroll reports, so the messages read below come from the click.
    h.clear_log();
    // Dumped bounds lie in the scrolled content; the pointer is in the window.
    h.click({second.x + 100, second.y - scrolled + 20});
    std::vector<DemoMessage> messages = h.messages();
    bool pressed = false;
    for (const DemoMessage& m : messages)
        if (auto* e = std::get_if<OverlayEvent>(&m.value))
            if (auto* p = std::get_if<PagePressed>(e)) {
                pressed = true;
                // Pages count from 0. At zoom 1 a point is 4/3 of a pixel, so 100 pixels across
                // and 20 down arrive as 75 and 15 points.
                EXPECT_EQ(p->page, 1u);
                EXPECT_NEAR(p->point.x, 75, 0.01);
                EXPECT_NEAR(p->point.y, 15, 0.01);
            }
    EXPECT_TRUE(pressed);
}

TEST(PagesView, TypewriterModeLeavesHalfTheViewBelowTheLastPage) {
    Demo d = demo_of(one_scene_per_page(1));
    d.view.viewport_height = 900;
    d.typewriter = true;
    // Half of 900 is 450. Half of 50 would be 25, less than the ordinary padding of 32, so 32 is
    // kept there, as it is with the mode off.
    EXPECT_FLOAT_EQ(page_view_input(d.view, *d.editor, {}, {}, true).bottom_padding, 450);
    d.view.viewport_height = 50;
    EXPECT_FLOAT_EQ(page_view_input(d.view, *d.editor, {}, {}, true).bottom_padding, 32);
    EXPECT_FLOAT_EQ(page_view_input(d.view, *d.editor, {}, {}, false).bottom_padding, 32);
}

TEST(PagesView, NarrowWindowsScrollSideways) {
    ui::Harness<Demo, DemoMessage> h({700, 800}, demo_program(demo_of(one_scene_per_page(1))),
                                     pages_harness_options());
    ui::DumpNode root = h.dump();
    std::vector<const ui::DumpNode*> overlays = all_of_kind(root, "canvas");
    ASSERT_EQ(overlays.size(), 1u);
    // The fit-width zoom (6.04 → 0.74) keeps the page inside; without room it stays at 0.5.
    EXPECT_NEAR(overlays[0]->bounds.width, 612 * 0.74f * 96 / 72, 0.5);
}

TEST(PagesView, PicturesOfThePages) {
    core::Script script = one_scene_per_page(3);
    script.blocks[0].note = "Zara's first morning.";
    script.blocks[2].comments.push_back({"", "Shorter?", "", "2026-12-01", false});
    Demo d = demo_of(script);
    d.editor->set_selection(editor::TextPos{1, 0}, editor::TextPos{1, 30});
    d.matches.push_back({4, 4, 7});
    // The empty optional goes with the light palette; the other two rounds take their page colours
    // from wanted_page_colours.
    for (auto [name, palette, colours] :
         {std::tuple{"pages-light", PaletteIndex::Light, std::optional<render::PageColours>{}},
          std::tuple{"pages-dark-night-page", PaletteIndex::Dark,
                     wanted_page_colours(Appearance::Dark, true, false)},
          std::tuple{"pages-sepia", PaletteIndex::Sepia,
                     wanted_page_colours(Appearance::Sepia, false, true)}}) {
        set_palette_index(palette);
        // Each round moves its Demo into the harness, so the selection, matches and colours are
        // set on a new one every time.
        Demo shown = demo_of(script);
        shown.editor->set_selection(editor::TextPos{1, 0}, editor::TextPos{1, 30});
        shown.matches = d.matches;
        // Has to follow demo_of, which makes the view that these colours are applied to.
        apply_page_colours(shown.view, colours, script);
        ui::Harness<Demo, DemoMessage> h({1100, 800}, demo_program(std::move(shown)),
                                         pages_harness_options());
        ui::Screenshot shot = h.render();
        ASSERT_EQ(shot.width, 1100u);
        // The page picture itself is drawn: its text shows where the heading lies.
        std::size_t inked = 0;
        for (std::uint32_t y = 125; y < 145; ++y)
            for (std::uint32_t x = 280; x < 500; ++x) {
                const std::uint8_t* p = &shot.rgba[(std::size_t(y) * shot.width + x) * 4];
                // The paper's shade is read from the picture, at a point clear of text, and the
                // difference is taken without its sign. So dark ink on light paper and light ink
                // on dark paper both count.
                const std::uint8_t* paper = &shot.rgba[(std::size_t(600) * shot.width + 500) * 4];
                inked += std::abs(int(p[0]) - int(paper[0])) > 80;
            }
        // The patch has 20 × 220 = 4400 pixels; a blank or missing page picture would leave the
        // count near zero.
        EXPECT_GT(inked, 200u) << name;
        testing::save_shot(h, name);
    }
    set_palette_index(PaletteIndex::Light);
}

} // namespace
} // namespace darv::app::pages
