/*
 * Draws the serial's episode list, its report table and the version comparison one at a time,
 * outside the full window, and checks the drawn tree in English and Urdu. A prepared App goes into
 * a small harness program, which renders it and dumps the frame as nodes to be found by id or
 * text. Clicks go through the App's own update, so their result is read from the harness state
 * afterwards. The palette is set apart from the App, so the drawing tests choose one before
 * building their harness.
 */
#include "serial/compare_view.h"
#include "serial/episodes_panel.h"

#include "app/message.h"
#include "kit/palette.h"
#include "kit/support/fonts.h"
#include "pages/support/shots.h"
#include "serial/compare.h"
#include "serial/episode_views.h"
#include "serial/support/serial_fixture.h"

#include <darv/ui/harness.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace darv::app::serial {
namespace {

using core::BlockKind;
using testing::script_of;

using View = std::function<ui::Element(const App&)>;

// A drawn text holding `wanted`: Urdu texts are drawn behind a thin space.
const ui::DumpNode* text_with(const ui::DumpNode& node, std::string_view wanted) {
    // Looks at a node before its children, so the first match in dump order wins, and a parent
    // holding the text hides a deeper match. The pointer returned leads into the tree passed in,
    // so the caller must keep that dump alive while using it; hence the tests hold it in a local
    // `root`.
    if (node.text.find(wanted) != std::string::npos)
        return &node;
    for (const auto& child : node.children)
        if (const auto* found = text_with(child, wanted))
            return found;
    return nullptr;
}

// Wraps one view function in a whole program, so that a part of the window can be drawn and
// clicked alone. The default width of 1100 is also used by the panel test to measure from the
// right edge.
std::unique_ptr<ui::Harness<App, Message>> show(std::shared_ptr<App> prepared, View view,
                                                ui::Size size = {1100, 760}) {
    ui::Program<App, Message> p;
    // Moves the App out of the shared pointer, so a prepared App serves one harness only. After
    // this its state is read through the harness, not through `prepared`.
    p.boot = [prepared] { return std::pair{std::move(*prepared), Task::none()}; };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    p.view = [view](const App& a) { return view(a); };
    p.theme = [](const App&) { return app_theme(); };
    ui::HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    o.fonts = testing::interface_fonts(o.fonts_dir);
    return std::make_unique<ui::Harness<App, Message>>(size, std::move(p), std::move(o));
}

// The middle episode is open, so position 0 is stored before it and position 2 after it. Opening
// episode 0 is therefore a real change of position, from 1 to 0. The third episode has no scene
// heading, which makes the views draw a row without a place.
std::shared_ptr<App> serial_of_three(UiLanguage language) {
    auto app = std::make_shared<App>(testing::serial_app(
        {testing::episode_script("INT. TEA STALL – DAY", "Zara pours tea for the whole street."),
         testing::episode_script("کمرہ – رات", "زارا چائے بناتی ہے۔"),
         script_of({{BlockKind::Centered, "ACT ONE"}})},
        1));
    app->prefs.ui_language = language;
    app->overlays.new_episode_sheet_open = true;
    return app;
}

TEST(EpisodesPanel, ListsEveryEpisodeAndOpensOne) {
    for (auto language : {UiLanguage::English, UiLanguage::Urdu}) {
        const bool urdu = language == UiLanguage::Urdu;
        SCOPED_TRACE(urdu ? "Urdu" : "English");
        set_palette_index(PaletteIndex::Light);
        auto h = show(serial_of_three(language), episodes_panel);
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* panel = root.find_id("episodes-panel");
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->bounds.width, 264);
        EXPECT_EQ(panel->bounds.y, 190);
        // The gap is measured from the side where reading starts: left in English, right in Urdu.
        // With a width of 264, an Urdu panel at x = 824 gives 1100 - 824 - 264 = 12.
        const float start_gap = urdu ? 1100 - panel->bounds.x - panel->bounds.width
                                     : panel->bounds.x;
        EXPECT_EQ(start_gap, 12);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(root.find_id("episode-" + std::to_string(i)));
        EXPECT_TRUE(text_with(root, urdu ? "ابھی لکھی نہیں گئی" : "1 word") ||
                    text_with(root, urdu ? "۲ الفاظ" : "2 words"));
        pages::testing::save_shot(*h, urdu ? "episodes-panel-urdu" : "episodes-panel-english");

        // The click lands a little inside the row's corner, at the bounds of the frame already
        // dumped. The position is then read from the live state, since `root` still describes the
        // frame before the click.
        const ui::DumpNode* first = root.find_id("episode-0");
        h->click({first->bounds.x + 20, first->bounds.y + 10});
        EXPECT_EQ(open_position(h->state()), 0u);
    }
}

// 800 is 200 less than 1000, while taking 200 from 300 would leave just 100, so the expected 160
// shows the lower limit at work.
TEST(EpisodesPanel, ListHeightHasAFloor) {
    EXPECT_EQ(episodes_list_max_height(300), 160);
    EXPECT_EQ(episodes_list_max_height(1000), 800);
}

TEST(EpisodesReport, RendersTheTableInBothLanguages) {
    for (auto language : {UiLanguage::English, UiLanguage::Urdu}) {
        const bool urdu = language == UiLanguage::Urdu;
        set_palette_index(PaletteIndex::Light);
        // The report takes a language and digests rather than an App, so this adapter computes the
        // digests from the App whenever the view is built.
        auto h = show(serial_of_three(language), [urdu](const App& a) {
            return ui::container(episodes_report_panel(urdu, episode_digests(a))).padding(24);
        }, {900, 300});
        h->render();
        const ui::DumpNode root = h->dump();
        EXPECT_TRUE(text_with(root, urdu ? "اقساط" : "Episodes"));
        EXPECT_TRUE(text_with(root, "TEA STALL"));
        ASSERT_TRUE(root.find_id("episode-row-2"));
        pages::testing::save_shot(*h, urdu ? "episodes-report-urdu" : "episodes-report-english");
    }
}

// Builds an App whose comparison is already made, between a kept version and the open script.
// Without `changed` the two are equal. With it the edits give two rewritten blocks, one cut and
// two new, the counts the comparison test expects in its summary.
std::shared_ptr<App> comparing(UiLanguage language, bool changed) {
    core::Script version = script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                                      {BlockKind::Action, "Zara pours tea into two cups."},
                                      {BlockKind::Character, "ZARA"},
                                      {BlockKind::Dialogue, "چائے ٹھنڈی ہو رہی ہے۔"},
                                      {BlockKind::Action, "The kettle sings."},
                                      {BlockKind::SceneHeading, "EXT. ROOF - NIGHT"},
                                      {BlockKind::Action, "The city hums."}});
    core::Script open = version;
    if (changed) {
        // The edits by index come before the insertion at the front, which moves every later block
        // down by one. Done the other way round, index 1 would be the scene heading and not the
        // action line. "TEASER" lands above the first heading, so the comparison needs a group for
        // what precedes the first scene.
        open.blocks[1].text = "Zara pours chai into three cups.";
        open.blocks[3].text = "چائے ٹھنڈی ہو گئی ہے۔";
        open.blocks.erase(open.blocks.begin() + 4);
        open.blocks.insert(open.blocks.begin(), core::make_block(BlockKind::Centered, "TEASER"));
        open.blocks.push_back(core::make_block(BlockKind::Action, "A kite drifts past."));
    }
    auto app = std::make_shared<App>(testing::app_with(open));
    app->prefs.ui_language = language;
    app->document.compare_view = compare_rows(4, "First draft", 1'000'000, version, open);
    return app;
}

TEST(CompareView, ShowsTheCountsTheRowsAndGoesBack) {
    for (auto language : {UiLanguage::English, UiLanguage::Urdu}) {
        const bool urdu = language == UiLanguage::Urdu;
        SCOPED_TRACE(urdu ? "Urdu" : "English");
        set_palette_index(PaletteIndex::Light);
        auto h = show(comparing(language, true), compare_view);
        h->render();
        const ui::DumpNode root = h->dump();
        ASSERT_TRUE(root.find_id("compare"));
        EXPECT_TRUE(text_with(root, urdu ? "پہلے منظر سے پہلے" : "Before the first scene"));
        EXPECT_TRUE(text_with(root, "INT. HOUSE - DAY"));
        EXPECT_TRUE(text_with(root, urdu ? "۲ بدلے، ۲ نئے، ۱ نکالا"
                                        : "2 rewritten  ·  2 new  ·  1 cut"));
        // A cut block is no longer in the open script, so its words can come only from the
        // version. They must stay in view and be struck through over their full length.
        const ui::DumpNode* cut = text_with(root, "The kettle sings.");
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->struck_text, "The kettle sings.");
        pages::testing::save_shot(*h, urdu ? "compare-urdu" : "compare-english");
        const ui::DumpNode* back = text_with(root, urdu ? "صفحوں پر واپس" : "Back to the pages");
        ASSERT_TRUE(back);
        h->click({back->bounds.x + 4, back->bounds.y + 4});
        EXPECT_FALSE(h->state().document.compare_view);
    }
}

// The comparison is present here but holds no differences, so the view must show its message in
// place of the rows, and offer no marking of the pages.
TEST(CompareView, NothingChangedShowsTheCheckMark) {
    for (auto language : {UiLanguage::English, UiLanguage::Urdu}) {
        const bool urdu = language == UiLanguage::Urdu;
        set_palette_index(PaletteIndex::Dark);
        auto h = show(comparing(language, false), compare_view);
        h->render();
        const ui::DumpNode root = h->dump();
        EXPECT_FALSE(root.find_id("compare"));
        EXPECT_TRUE(text_with(root, urdu ? "اس نسخے کے بعد کچھ نہیں بدلا۔"
                                        : "Nothing has changed since this version."));
        EXPECT_FALSE(text_with(root, urdu ? "صفحوں پر نشان لگائیں" : "Mark on the pages"));
        pages::testing::save_shot(*h, urdu ? "compare-same-urdu" : "compare-same-english");
    }
    // The palette outlives each harness, so the dark one is put back to light for whatever test
    // runs next in the same process.
    set_palette_index(PaletteIndex::Light);
}

} // namespace
} // namespace darv::app::serial
