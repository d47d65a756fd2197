/*
 * Tests the completion list from its geometry up to its behaviour in the pane.
 * completion_environment reads the caret, text direction and suggestions from the App,
 * completion_placement turns them into a position, and the popup is then drawn in a pane harness,
 * where its rows are clicked or chosen by key. completing_app prepares the shared starting point:
 * a caret at the end of a block and three suggestions that would replace its text. Its view width
 * of 1000 matches the harness windows, so computed and drawn positions can be compared.
 */
#include "editing/completion.h"

#include "app/message.h"
#include "input/support/app_fixture.h"
#include "pages/support/shots.h"
#include "pane/completion_popup.h"
#include "pane/support/pane_harness.h"

#include <darv/layout/locate.h>

#include <gtest/gtest.h>

namespace darv::app::editing {
namespace {

using core::BlockKind;
using testing::pane_harness;
using testing::sent_of;

TEST(CompletionPlacement, UnderTheCaretAndInsideTheArea) {
    struct Case {
        std::string_view name;
        float available;
        float caret_x; // points
        float top;
        bool rtl;
        CompletionPlacement expected;
    };
    // A US Letter page at zoom 1 in a 1000-px area starts at (1000 - 880) / 2 + 32 = 92.
    const float s = 96.0f / 72.0f;
    const Case cases[] = {
        {"left to right starts 10 px before the caret", 1000, 90, 120, false,
         {90 * s + 92 - 10, 120}},
        {"right to left ends at the caret", 1000, 500, 120, true, {500 * s + 92 - 300, 120}},
        {"near the right edge it stops 8 px plus its width short", 1000, 600, 120, false,
         {1000 - 300 - 8, 120}},
        {"a narrow area starts it at 8", 300, 100, 120, false, {8, 120}},
        {"never left of 8", 1000, 0, 120, true, {8, 120}},
        {"never above 8", 1000, 90, -40, false, {90 * s + 92 - 10, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompletionEnvironment env;
        // The page's width in pixels, 612 × 4/3, from which the left edge of 92 follows in a
        // 1000-pixel area.
        env.page_width = 816;
        env.caret_x = c.caret_x;
        env.scale = s;
        env.top = c.top;
        env.rtl = c.rtl;
        const CompletionPlacement at = completion_placement(env, c.available);
        EXPECT_NEAR(at.left, c.expected.left, 0.01);
        EXPECT_NEAR(at.top, c.expected.top, 0.01);
    }
}

TEST(CompletionPlacement, AboveTheCaretLineWhenItWouldRunPastTheBottom) {
    CompletionEnvironment env;
    env.suggestions = {"ZARA", "ZAHID", "ZOYA"};
    env.top = 500;
    env.line_top = 470;
    const float height = completion_list_height(3);
    // Three rows of 34 and 12 pixels around them make 114.
    EXPECT_FLOAT_EQ(height, 3 * 34 + 2 + 10);
    // From 500 the list ends at 614, which fits in 700 but not in 600. It then goes 6 pixels above
    // the caret line, to 470 - 6 - 114 = 350.
    EXPECT_FLOAT_EQ(completion_placement(env, 1000, 700).top, 500) << "room below: under the caret";
    EXPECT_FLOAT_EQ(completion_placement(env, 1000, 600).top, 470 - 6 - height);
    // Above this line the list would start at 60 - 6 - 114 = -60, so it is held at 8.
    env.line_top = 60;
    EXPECT_FLOAT_EQ(completion_placement(env, 1000, 600).top, 8) << "never above the area's top";
}

App completing_app(core::Script script, std::size_t block) {
    App app = testing::app_with(std::move(script));
    app.pages.viewport_width = 1000;
    // The script was moved into the app, so the length is read from the editor. It is in bytes, as
    // caret positions are.
    const std::size_t end = app.editor.script().blocks[block].text.size();
    app.editor.set_caret(block, end, editor::SelectMode::Move);
    // The range from 0 to end covers the block's whole text, which accepting a suggestion
    // replaces.
    app.completion.completions =
        editor::CompletionList{{"ZARA", "ZAHID", "ZOYA"}, block, 0, end};
    return app;
}

TEST(CompletionEnvironment, FromTheCaretOnItsPage) {
    App app = completing_app(testing::script_of({{BlockKind::Character, "Z"}}), 0);
    std::optional<CompletionEnvironment> env = completion_environment(app);
    ASSERT_TRUE(env);
    // Byte 1 of block 0 is just after the "Z", where completing_app left the caret.
    const layout::CaretRect caret = layout::caret_rect(app.pages.paginated, 0, 1);
    const float s = 96.0f / 72.0f;
    EXPECT_FLOAT_EQ(env->caret_x, caret.x);
    // The page begins 32 pixels down the column and the list 6 pixels under the caret line.
    EXPECT_NEAR(env->top, 32 + caret.bottom * s + 6, 0.01);
    EXPECT_FALSE(env->rtl);
    EXPECT_EQ(env->suggestions.size(), 3u);

    App urdu = completing_app(testing::script_of({{BlockKind::SceneHeading, "اندرونی۔ گ"}}), 0);
    EXPECT_TRUE(completion_environment(urdu)->rtl);

    // A caret the pages do not hold shows no list.
    app.pages.paginated.pages.clear();
    // Clearing the pages alone would leave the block entries pointing at a page that is gone, so
    // each is marked as being on no page.
    app.pages.paginated.first_page.assign(app.pages.paginated.first_page.size(),
                                          layout::no_page);
    EXPECT_EQ(completion_environment(app), std::nullopt);
    // The pages were emptied above, so a new app is needed to show that missing completions alone
    // are enough for no list.
    app = completing_app(testing::script_of({{BlockKind::Character, "Z"}}), 0);
    app.completion.completions.reset();
    EXPECT_EQ(completion_environment(app), std::nullopt);
}

std::string texts_under(const ui::DumpNode& n) {
    // A node's own text comes before its children's, so the joined string follows the order of the
    // tree.
    std::string out = n.text;
    for (const ui::DumpNode& c : n.children)
        out += texts_under(c);
    return out;
}

TEST(CompletionPopup, OnlyTheHighlightedRowShowsTheTabKey) {
    App app = completing_app(testing::script_of({{BlockKind::Character, "Z"}}), 0);
    app.completion.completion_highlight = 1;
    auto h = pane_harness(std::move(app), {1000, 600});
    h->render();
    ui::DumpNode root = h->dump();
    ASSERT_TRUE(root.find_id(pane::completion_list_id));
    // The whole text is compared, so a key sign in this row would fail the test.
    EXPECT_EQ(texts_under(*root.find_id("completion-0")), "ZARA");
    EXPECT_EQ(texts_under(*root.find_id("completion-1")), "ZAHID\u21E5");
    pages::testing::save_shot(*h, "completion-en");
    const ui::DumpNode* row = root.find_id("completion-2");
    // The click goes to a row that is not highlighted, and the message must carry that row's
    // index, not the highlight's.
    h->click({row->bounds.x + 20, row->bounds.y + 10});
    EXPECT_EQ(sent_of<Message::AcceptCompletion>(h->state()),
              (std::vector<Message::AcceptCompletion>{{2}}));
}

TEST(CompletionPopup, RightToLeftPutsTheKeyOnTheLeftAndTheRightEdgeAtTheCaret) {
    App app = completing_app(testing::script_of({{BlockKind::SceneHeading, "اندرونی۔ گ"}}), 0);
    // Taken before the app is moved into the harness.
    CompletionEnvironment env = *completion_environment(app);
    auto h = pane_harness(std::move(app), {1000, 600});
    h->render();
    ui::DumpNode root = h->dump();
    const ui::DumpNode* list = root.find_id(pane::completion_list_id);
    ASSERT_TRUE(list);
    const CompletionPlacement at = completion_placement(env, 1000);
    EXPECT_NEAR(list->bounds.x, at.left, 0.5);
    // The list ends at the caret, unless that would put its left edge below 8: then it ends at 8 +
    // 300 = 308.
    EXPECT_NEAR(list->bounds.x + list->bounds.width, std::max(env.caret_x * env.scale + 92, 308.0f),
                0.5);
    const ui::DumpNode* row = root.find_id("completion-0");
    const ui::DumpNode* key = row->find_text("\u21E5");
    const ui::DumpNode* text = row->find_text("ZARA");
    ASSERT_TRUE(key && text);
    EXPECT_LT(key->bounds.x, text->bounds.x);
    pages::testing::save_shot(*h, "completion-rtl");
}

TEST(CompletionPopup, KeysMoveTheHighlightWithWrapAndEnterAccepts) {
    App app = completing_app(testing::script_of({{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
                                                 {BlockKind::Character, "ZA"}}),
                             1);
    // Two suggestions make both wraps reachable with single keys. The range 0 to 2 in block 1 is
    // the "ZA" already typed.
    app.completion.completions = editor::CompletionList{{"ZARA", "ZAHID"}, 1, 0, 2};
    auto h = pane_harness(std::move(app), {1000, 600}, true);
    h->render();
    // The highlight goes from 0 up to 1, down to 0 again, and with the next ArrowDown to 1, which
    // is the "ZAHID" that Enter accepts.
    h->key(ui::Key::named(ui::NamedKey::ArrowUp));
    EXPECT_EQ(h->state().app->completion.completion_highlight, 1u); // wrapped from the top
    h->key(ui::Key::named(ui::NamedKey::ArrowDown));
    EXPECT_EQ(h->state().app->completion.completion_highlight, 0u);
    h->key(ui::Key::named(ui::NamedKey::ArrowDown));
    h->key(ui::Key::named(ui::NamedKey::Enter));
    // "ZA" is replaced, not added to.
    EXPECT_EQ(h->state().app->editor.script().blocks[1].text, "ZAHID");
}

} // namespace
} // namespace darv::app::editing

namespace darv::app::editing {
namespace {

TEST(CompletionPopup, NearTheWindowsBottomTheListStaysOnScreen) {
    App app = completing_app(testing::script_of({{BlockKind::Character, "Z"}}), 0);
    // The window is only 230 pixels high and a list of three rows takes 114, so one placed without
    // regard to the bottom could run out of it.
    auto h = testing::pane_harness(std::move(app), {1000, 230});
    h->render();
    const ui::DumpNode root = h->dump();
    const ui::DumpNode* list = root.find_id(pane::completion_list_id);
    ASSERT_TRUE(list);
    EXPECT_LE(list->bounds.y + list->bounds.height, 230.0f);
    EXPECT_GE(list->bounds.y, 0.0f);
}

} // namespace
} // namespace darv::app::editing
