// Every building block in one window, in each palette and both interface languages: each
// section found by id inside the window, no two sections overlapping, no text outside the
// window, a few pixels of the palette, and the Urdu layout mirrored. With DARV_SHOTS set the
// frames are written there as PNGs to be looked at.

#include "support/gallery.h"
#include "support/kit_harness.h"

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::gallery;
using darv::app::testing::pixel;
using darv::app::testing::rgb_of;
namespace ui = darv::ui;

namespace {

// Set once at boot and not changed by update, so a window shows one language and one frame for its
// whole life.
struct GalleryState {
    UiLanguage language = UiLanguage::English;
    Frame frame = Frame::Plain;
};

using GalleryHarness = ui::Harness<GalleryState, Pressed>;

// The language and frame are captured by value, as boot runs after the program has been moved into
// the harness. The update function ignores its message, so a press changes nothing on screen and
// can be observed only through the harness's message list.
std::unique_ptr<GalleryHarness> open_gallery(UiLanguage language, Frame frame) {
    ui::Program<GalleryState, Pressed> program;
    program.boot = [=] {
        return std::pair{GalleryState{language, frame}, ui::Task<Pressed>::none()};
    };
    program.update = [](GalleryState&, Pressed) { return ui::Task<Pressed>::none(); };
    program.view = [](const GalleryState& s) { return gallery_view(s.language, s.frame); };
    program.theme = [](const GalleryState&) { return app_theme(); };
    ui::HarnessOptions options;
    options.fonts_dir = ui::default_fonts_dir();
    options.fonts = darv::app::testing::interface_fonts(options.fonts_dir);
    return std::make_unique<GalleryHarness>(window_size, std::move(program), std::move(options));
}

// Does nothing when DARV_SHOTS is unset or empty. Errors from creating the directory and the
// result of writing the PNG are dropped, so an unwritable folder does not fail a test.
void save(GalleryHarness& h, const std::string& name) {
    const char* dir = std::getenv("DARV_SHOTS");
    if (!dir || !*dir)
        return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    (void)h.save_png(std::filesystem::path(dir) / (name + ".png"));
}

// Half a pixel of slack on each side keeps fractional layout positions from counting as outside.
bool inside_window(const ui::Rectangle& r) {
    return r.x >= -0.5f && r.y >= -0.5f && r.right() <= window_size.width + 0.5f &&
           r.bottom() <= window_size.height + 0.5f;
}

// Visits the parent before its children, in the order the dump lists them.
void each_node(const ui::DumpNode& n, const std::function<void(const ui::DumpNode&)>& f) {
    f(n);
    for (const auto& c : n.children)
        each_node(c, f);
}

// Ids the gallery view must give its sections; one that cannot be found ends the test through an
// assertion.
const std::vector<std::string> k_sections{
    "gallery-text",   "gallery-buttons", "gallery-tooltip", "gallery-segmented",
    "gallery-chips",  "gallery-headers", "gallery-section", "gallery-cards",
    "gallery-rail",   "gallery-icons"};

// Sepia, Urdu and "-hover" give "gallery-sepia-ur-hover". An index that is neither Light nor Sepia
// is named "dark". The same text labels failures through SCOPED_TRACE.
std::string shot_name(PaletteIndex index, UiLanguage language, std::string_view frame) {
    std::string palette_name = index == PaletteIndex::Light   ? "light"
                               : index == PaletteIndex::Sepia ? "sepia"
                                                              : "dark";
    return "gallery-" + palette_name + "-" + (language == UiLanguage::Urdu ? "ur" : "en") +
           std::string(frame);
}

// Restores the palette from its destructor because a failed ASSERT returns from the test at once,
// and a reset written at the end would then be skipped.
struct PaletteGuard {
    PaletteIndex saved = palette_index();
    ~PaletteGuard() { set_palette_index(saved); }
};

} // namespace

TEST(Gallery, EveryBlockRendersInsideTheWindowInEachPaletteAndLanguage) {
    PaletteGuard guard;
    for (PaletteIndex index : {PaletteIndex::Light, PaletteIndex::Dark, PaletteIndex::Sepia}) {
        for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
            SCOPED_TRACE(shot_name(index, language, ""));
            // Must come before the gallery opens, since the colours are looked up through the
            // shared palette.
            set_palette_index(index);
            const Palette& p = palette();
            const bool rtl = language == UiLanguage::Urdu;
            auto h = open_gallery(language, Frame::Plain);

            // The tooltip of the search button, hovered.
            ui::DumpNode root = h->dump();
            ASSERT_NE(root.find_id("gallery-tooltip-control"), nullptr);
            // Copied, not referenced: root is assigned a new dump below, which would leave a
            // reference or pointer into the old tree dangling.
            const ui::Rectangle control = root.find_id("gallery-tooltip-control")->bounds;
            h->move_cursor(control.center());
            ui::Screenshot shot = h->render();
            // Dumped again because the tooltip overlay appears only after the cursor has moved
            // onto the control.
            root = h->dump();

            // Each section is compared with those placed before it, so every pair is tested once:
            // ten sections make 45 comparisons.
            std::vector<ui::Rectangle> placed;
            for (const std::string& id : k_sections) {
                SCOPED_TRACE(id);
                const ui::DumpNode* s = root.find_id(id);
                ASSERT_NE(s, nullptr);
                EXPECT_TRUE(inside_window(s->bounds));
                EXPECT_GT(s->bounds.height, 20);
                for (const ui::Rectangle& other : placed)
                    EXPECT_FALSE(s->bounds.intersects(other));
                placed.push_back(s->bounds);
            }
            // Nothing is squeezed out or pushed past the window's edges.
            each_node(root, [&](const ui::DumpNode& n) {
                // Only nodes that draw something are held to the window; containers and spacers
                // are left out. A glyph missing from the loaded fonts also fails here, which
                // matters for the Urdu texts.
                if (n.kind == "text" || n.kind == "rich_text" || n.kind == "svg") {
                    EXPECT_TRUE(inside_window(n.bounds)) << n.kind << " " << n.text;
                    EXPECT_GT(n.bounds.height, 0) << n.kind << " " << n.text;
                    EXPECT_EQ(n.missing_glyphs, 0u) << n.kind << " " << n.text;
                }
            });

            // The bubble opened below its control and stays in the window, key chip and all.
            const ui::DumpNode* bubble = root.find_kind("tooltip_overlay");
            ASSERT_NE(bubble, nullptr);
            EXPECT_TRUE(inside_window(bubble->bounds));
            EXPECT_GE(bubble->bounds.y, control.bottom());
            EXPECT_NE(bubble->find_text("Ctrl F"), nullptr);
            EXPECT_NE(root.find_text("Ctrl K"), nullptr);

            // Window background, a primary button's accent, and the mirrored sheet header.
            EXPECT_EQ(pixel(shot, 3, 3), rgb_of(p.background));
            const ui::DumpNode* primary = root.find_id("gallery-primary");
            // Sampled 4 px in from the left edge at mid-height, to hit the button's fill and not
            // its label.
            EXPECT_EQ(pixel(shot, int(primary->bounds.x + 4), int(primary->bounds.center().y)),
                      rgb_of(p.accent));
            const ui::DumpNode* header = root.find_id("gallery-sheet-header");
            const ui::DumpNode* close = header->find_kind("button");
            const ui::DumpNode* title = header->find_kind("text");
            // In Urdu the close button lies wholly to the left of the title, in English wholly to
            // the right. Searching backwards from position 0 makes rfind a prefix test, so any
            // Gulzar size passes.
            if (rtl) {
                EXPECT_LT(close->bounds.right(), title->bounds.x);
                EXPECT_EQ(title->font.rfind("Gulzar", 0), 0u);
            } else {
                EXPECT_GT(close->bounds.x, title->bounds.right());
            }
            // The cursor is still over the search button, so this frame includes the open tooltip.
            save(*h, shot_name(index, language, ""));

            // The hover pill of a version row.
            const ui::DumpNode* row = root.find_id("gallery-hover-row");
            ASSERT_NE(row, nullptr);
            // The hover actions are found by position, as the second child of the row's first
            // child, so a change in the row's nesting has to be followed here.
            const ui::DumpNode& placement = row->children.at(0).children.at(1);
            std::vector<ui::Rectangle> actions;
            each_node(placement, [&](const ui::DumpNode& n) {
                if (n.kind == "button")
                    actions.push_back(n.bounds);
            });
            ASSERT_EQ(actions.size(), 2u);
            // Sorted by x so that actions[0] is the left button in both layouts, whatever order
            // the tree lists them in.
            std::sort(actions.begin(), actions.end(),
                      [](const auto& a, const auto& b) { return a.x < b.x; });
            // One pixel past the left button's right edge, in the gap before the second button,
            // where the pill's own fill shows.
            ui::Point between{actions[0].right() + 1, actions[0].center().y};
            h->move_cursor(row->bounds.center());
            ui::Screenshot hovered = h->render();
            // The pill is drawn over the row's end only while the row is hovered, inside the row.
            EXPECT_TRUE(row->bounds.contains(between));
            // The pill sits at the reading end, so the point is in the left half of the row for
            // Urdu and in the right half for English.
            EXPECT_EQ(rtl, between.x < row->bounds.center().x);
            EXPECT_EQ(pixel(hovered, int(between.x), int(between.y)), rgb_of(p.surface));
            ui::Point outline{actions[0].x - 2, actions[0].center().y};
            // The earlier shot was taken with the cursor on the search button, so it serves as the
            // picture of the row without its pill. The point 2 px left of the first button has to
            // change between the two.
            EXPECT_NE(pixel(hovered, int(outline.x), int(outline.y)),
                      pixel(shot, int(outline.x), int(outline.y)));
            save(*h, shot_name(index, language, "-hover"));
        }
    }
}

TEST(Gallery, TheModalSheetDimsTheWindowAndSitsCentredBelowTheTop) {
    PaletteGuard guard;
    for (PaletteIndex index : {PaletteIndex::Light, PaletteIndex::Dark, PaletteIndex::Sepia}) {
        for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
            SCOPED_TRACE(shot_name(index, language, "-sheet"));
            set_palette_index(index);
            const Palette& p = palette();
            auto h = open_gallery(language, Frame::Sheet);
            ui::Screenshot shot = h->render();
            ui::DumpNode root = h->dump();
            const ui::DumpNode* sheet = root.find_id("gallery-sheet");
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->bounds.y, 72);
            EXPECT_NEAR(sheet->bounds.center().x, window_size.width / 2, 0.5);
            // The sheet starts at 72, so y = 80 is 8 px below its top edge and shows its plain
            // surface.
            EXPECT_EQ(pixel(shot, int(window_size.width / 2), 80), rgb_of(p.surface));
            // The scrim darkens the window behind.
            std::uint32_t behind = pixel(shot, 3, 3);
            EXPECT_NE(behind, rgb_of(p.background));
            // The mask compares the lowest colour channel only; it must be darker than the bare
            // background in every palette, the dark one included.
            EXPECT_LT(behind & 0xff, rgb_of(p.background) & 0xff);
            save(*h, shot_name(index, language, "-sheet"));

            // A click 4 px above the sheet's bottom edge must send nothing, which shows that the
            // sheet keeps clicks from reaching the scrim. It comes first so that the single
            // message afterwards can only be from the click outside.
            h->click({sheet->bounds.center().x, sheet->bounds.bottom() - 4});
            EXPECT_TRUE(h->messages().empty());
            h->click({20, 600});
            EXPECT_EQ(h->messages(), (std::vector<Pressed>{{"close sheets"}}));
        }
    }
}
