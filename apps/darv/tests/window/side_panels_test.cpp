// The side panels through the whole window: what their rows do to the pages and the panel, and
// how tall their lists stand over the pages.

#include "input/support/app_fixture.h"
#include "pages/geometry.h"
#include "window/support/window_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::app::window {
namespace {

using core::BlockKind;
using testing::centre_of;
using testing::live_window_harness;

// Forty scenes of a few lines each, so that a late scene lies pages down; Zara speaks in the
// first and the last.
core::Block block_of(BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

// The first scene takes five blocks and each of the other 39 takes three, so with the closing cue
// and speech there are 5 + 117 + 2 = 124 blocks. From the second scene on, the heading of
// zero-based scene n is block 3n + 2. Tests rely on the last two blocks being a cue and its
// dialogue.
core::Script long_side_script() {
    core::Script script;
    for (int i = 0; i < 40; ++i) {
        script.blocks.push_back(
            block_of(BlockKind::SceneHeading, "INT. ROOM " + std::to_string(i + 1) + " - DAY"));
        if (i == 0) {
            script.blocks.push_back(block_of(BlockKind::Character, "ZARA"));
            script.blocks.push_back(block_of(BlockKind::Dialogue, "One more cup."));
        }
        script.blocks.push_back(
            block_of(BlockKind::Action, "Zara waits by the window, and the rain keeps on."));
        script.blocks.push_back(block_of(BlockKind::Action, "Nothing moves in the street below."));
    }
    // No heading comes before this pair, so it belongs to the fortieth scene.
    script.blocks.push_back(block_of(BlockKind::Character, "ZARA"));
    script.blocks.push_back(block_of(BlockKind::Dialogue, "The last cup."));
    return script;
}

App app_of(core::Script script, UiLanguage language = UiLanguage::English) {
    App app = app::testing::app_with(std::move(script));
    app.prefs.ui_language = language;
    return app;
}

// The ordinal counts from zero, and `seen` moves on only at a heading because the kind is tested
// first. In the long script ordinal 30 is the heading of ROOM 31, at block 92. With too few
// headings the result is the block count, which is not a valid index.
std::size_t heading_block(const App& app, std::size_t ordinal) {
    const auto& blocks = app.editor.script().blocks;
    for (std::size_t i = 0, seen = 0; i < blocks.size(); ++i)
        if (blocks[i].kind == BlockKind::SceneHeading && seen++ == ordinal)
            return i;
    return blocks.size();
}

// Following the link has to do four things together: close the report, open the note's editor,
// move the caret to the heading and scroll the pages to it.
TEST(SidePanels, TheReportsSceneNoteLinkShowsTheHeadingNearTheTop) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(language == UiLanguage::Urdu ? "Urdu" : "English");
        core::Script script = long_side_script();
        App prepared = app_of(std::move(script), language);
        // The index is taken while the App is still here to read; it is moved into the harness a
        // few steps on. Setting a note adds no block, so the index stays good.
        const std::size_t block = heading_block(prepared, 30);
        prepared.editor.set_block_note(block, "Rain on the tin roof");
        auto h = live_window_harness(std::move(prepared), {1360, 880});
        h->send(Message::ShowReport{});
        ASSERT_TRUE(h->state().main.report_open);
        // The row of the report's scene-notes table sends this.
        h->send(Message::OpenSceneNoteAt{block});
        h->render();
        const App& app = h->state();
        EXPECT_FALSE(app.main.report_open);
        EXPECT_EQ(app.side.scene_note_target, block);
        EXPECT_EQ(app.editor.selection().caret.block, block);
        // Stops the test before position 30 is read from a list that may be too short.
        ASSERT_GT(app.pages.scene_positions.size(), 30u);
        EXPECT_NEAR(app.pages.scroll_y, app.pages.scene_positions[30] - 48, 1.0f)
            << "the heading sits 48 px below the top of the view, not at its bottom";
        EXPECT_TRUE(h->dump().find_id("scene-note"));
    }
}

// Zara's first and last speeches lie at opposite ends of the script, so a caret found at the last
// cue must have come from the row that was clicked.
TEST(SidePanels, ASpeechRowOfTheProfileTakesTheCaretThereAndClosesThePanel) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(language == UiLanguage::Urdu ? "Urdu" : "English");
        App prepared = app_of(long_side_script(), language);
        // The script ends with a cue and its dialogue, so the cue is second from the end: 124 - 2
        // = 122, and the row looked for is speech-122.
        const std::size_t last_cue = prepared.editor.script().blocks.size() - 2;
        auto h = live_window_harness(std::move(prepared), {1360, 880});
        h->send(Message::EditCharacterProfile{"ZARA"});
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* row = root.find_id("speech-" + std::to_string(last_cue));
        // The whole tree is printed on failure, to show which rows the panel did build.
        ASSERT_TRUE(row) << root.to_string();
        h->click(centre_of(*row));
        h->render();
        EXPECT_FALSE(h->state().side.profile_target);
        EXPECT_EQ(h->state().editor.selection().caret.block, last_cue);
        EXPECT_FALSE(h->dump().find_id("character-profile")) << "the panel no longer covers the line";
    }
}

// Short content must give a short list, while sixty comments must fill a good part of the window
// and still stop at the limit.
TEST(SidePanels, PanelListsShrinkToWhatTheyHoldUpToTheirLimit) {
    struct Case {
        std::string_view name;
        // Comments are counted, but `alternates` only switches one alternate on: together with the
        // line as it stands, that makes the two of the case's name.
        std::size_t comments, alternates;
        std::string_view list;
        float at_most, at_least;
    };
    // The window's height also sets the limit for the long list: 880 - 420 + 1 = 461, with the 1
    // leaving room because the comparison is strict.
    const float tall = 880;
    const Case cases[] = {
        {"one comment", 1, 0, "comment-list", 200, 0},
        {"sixty comments", 60, 0, "comment-list", tall - 420 + 1, 300},
        {"two alternates", 0, 1, "alternates-list", 260, 0},
        {"one speech in the profile", 0, 0, "profile-speeches", 120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script script = app::testing::script_of({{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
                                                       {BlockKind::Action, "Zara pours tea."},
                                                       {BlockKind::Character, "ALI"},
                                                       {BlockKind::Dialogue, "One more cup."}});
        // The comments go on block 1, the same block that ShowComments names below.
        for (std::size_t i = 0; i < c.comments; ++i) {
            core::Comment comment;
            comment.text = "Comment " + std::to_string(i + 1) + " on the tea.";
            comment.day = "2026-03-01";
            script.blocks[1].comments.push_back(comment);
        }
        if (c.alternates)
            script.blocks[3].alternates = {{"Another cup.", {}}};
        auto h = live_window_harness(app_of(std::move(script)), {1360, tall});
        // The list's id decides which panel to open, and a name that is neither of these two falls
        // through to the profile. A case for another panel needs its own branch here.
        if (c.list == "comment-list")
            h->send(Message::ShowComments{1});
        else if (c.list == "alternates-list")
            h->send(Message::ShowAlternates{3});
        else
            h->send(Message::EditCharacterProfile{"ALI"});
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* list = root.find_id(c.list);
        ASSERT_TRUE(list);
        EXPECT_LT(list->bounds.height, c.at_most);
        // Strict, so even a lower limit of 0 demands a list with some height.
        EXPECT_GT(list->bounds.height, c.at_least);
    }
}

// The offset the "pages" column last reported to the program.
std::optional<float> reported_offset(testing::WindowHarness& h) {
    // Later reports overwrite earlier ones, so the last in the log wins. The result stays empty if
    // the column has reported nothing since the log was last cleared.
    std::optional<float> offset;
    for (const Message& m : h.messages())
        if (const auto* scrolled = m.get_if<Message::PagesScrolled>())
            offset = scrolled->viewport.offset.y;
    return offset;
}

// Narrowing the window changes the zoom, and with it the offset of each line, so the test compares
// places on the pages and not raw offsets.
TEST(SidePanels, ANarrowerWindowKeepsTheWritersPlaceOnThePages) {
    auto h = live_window_harness(app_of(long_side_script()), {1360, 880});
    h->send(Message::GoToScene{30});
    h->render();
    const float before = h->state().pages.scroll_y;
    // The view must start well down the column, since a place at the very top would be kept by
    // doing nothing.
    ASSERT_GT(before, 1000);
    // The old geometry is kept as a value because the old offset only makes sense against the old
    // zoom.
    const pages::PageGeometry geometry_before = pages::page_geometry(h->state().pages);
    const float zoom_before = geometry_before.zoom;
    // Drops the reports made on the way to the scene, so that the offset read below can only come
    // from after the resize.
    h->clear_log();
    h->resize({900, 880});
    h->render();
    h->render();
    const App& app = h->state();
    const float zoom_after = pages::page_geometry(app.pages).zoom;
    ASSERT_LT(zoom_after, zoom_before) << "the narrower window lowers the fit-width zoom";
    const std::optional<float> shown = reported_offset(*h);
    ASSERT_TRUE(shown);
    EXPECT_NEAR(*shown, app.pages.scroll_y, 1.0f) << "the column shows the offset the program holds";
    // The place is kept by page and line, gaps and all, not by scaling the offset: the caret's
    // line keeps its height in the view, so the top of the view stays on its page and moves only
    // by what the smaller zoom makes of that height (under two lines here).
    const pages::ColumnPlace was = pages::column_place(geometry_before, before);
    // Each offset is turned into a place with the geometry of its own moment, which makes the two
    // comparable across zooms.
    const pages::ColumnPlace is = pages::column_place(pages::page_geometry(app.pages), app.pages.scroll_y);
    EXPECT_EQ(is.page, was.page);
    EXPECT_NEAR(is.points, was.points, 24.0f);
}

} // namespace
} // namespace darv::app::window
