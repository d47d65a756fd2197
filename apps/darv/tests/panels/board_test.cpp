/*
 * Checks the scene board from its pure arithmetic up to whole message sequences. Geometry turns a
 * width into columns and a pointer position into a slot; keys become actions, and actions move the
 * editor's caret, which is what decides the current card. Because of that, tests set the caret to
 * choose a card and read current_scene_ordinal to see the result. Dragging runs through a press,
 * pointer moves and a release, with its progress held in scene_drag. Scenes are counted from 0,
 * and the n-th made by scenes() has its heading at block 2n.
 */
#include "panels/board.h"
#include "panels/board_handlers.h"

#include "app/message.h"
#include "input/support/app_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;

// `n` scenes, each a heading and an action line.
core::Script scenes(std::size_t n) {
    // Headings carry their number from 1, so each is distinct and a moved scene can be recognised
    // by its text.
    core::Script script;
    for (std::size_t i = 0; i < n; ++i) {
        core::Block heading;
        heading.kind = BlockKind::SceneHeading;
        heading.text = "INT. ROOM " + std::to_string(i + 1) + " - DAY";
        core::Block action;
        action.kind = BlockKind::Action;
        action.text = "Scene " + std::to_string(i + 1) + " happens.";
        script.blocks.push_back(heading);
        script.blocks.push_back(action);
    }
    return script;
}

std::vector<std::string> headings_of(const App& app) {
    std::vector<std::string> out;
    for (const auto& b : app.editor.script().blocks)
        if (b.kind == BlockKind::SceneHeading)
            out.push_back(b.text);
    return out;
}

ui::Key named(ui::NamedKey key) { return ui::Key::named(key); }

TEST(BoardGeometry, ColumnsAndCardWidthFollowTheWidth) {
    struct Case {
        float width;
        std::uint64_t columns;
        float card;
    };
    // The first case is (1000 - 52 - 3 * 16) / 4 = 225: 52 px go to the sides and 16 px between
    // columns. At 700 the same sum for two columns gives 316, but the card stops at 288; at 100
    // and 0 it stops at 120 from below.
    for (const Case& c : {Case{1000, 4, 225}, Case{200, 1, 148}, Case{100, 1, 120},
                          Case{700, 2, 288}, Case{2000, 8, 229.5f}, Case{0, 1, 120}}) {
        SCOPED_TRACE(c.width);
        BoardGeometry g = board_geometry(c.width, false);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_FLOAT_EQ(g.card_width, c.card);
    }
}

TEST(BoardGeometry, DropIndexIsTheNearestSlotMirroredInUrdu) {
    BoardGeometry g{3, 216, false};
    // Columns are 216 + 16 = 232 px apart and start at 8, so x 470 is (470 - 8) / 232, nearly 2:
    // slot 2. Rows are 208 px apart, so y 220 lies in row 1, and 1 * 3 + 2 = 5. Mirrored, slot 2
    // counts from the other side as 3 - 2 = 1, giving 4.
    EXPECT_EQ(board_drop_index(g, 470, 220, 10), 5u);
    g.right_to_left = true;
    EXPECT_EQ(board_drop_index(g, 470, 220, 10), 4u);
    g.right_to_left = false;
    // Above the first row and left of the first slot is the first slot; far right is the end of
    // the row; beyond the scenes is the end.
    EXPECT_EQ(board_drop_index(g, -50, -50, 10), 0u);
    // A row of three columns has four slots, 0 to 3; the last one is the same index as the first
    // slot of the next row.
    EXPECT_EQ(board_drop_index(g, 5000, 10, 10), 3u);
    EXPECT_EQ(board_drop_index(g, 10, 5000, 10), 10u);
}

TEST(BoardText, ExcerptsCutAtASpaceAndMixedScriptNeedsBoth) {
    const std::string two_hundred(200, 'a');
    EXPECT_EQ(excerpt_chars(two_hundred, 200), two_hundred);
    // With no space to cut at, the text is cut at the limit itself.
    EXPECT_EQ(excerpt_chars(two_hundred + "b", 200), two_hundred + "\u2026");
    // The first nine characters are "one two t"; the cut goes back to the space before the broken
    // word. The Urdu case below does the same and shows that the limit counts characters, not
    // bytes.
    EXPECT_EQ(excerpt_chars("one two three", 9), "one two\u2026");
    EXPECT_EQ(excerpt_chars("یہ ایک لمبا جملہ ہے", 8), "یہ ایک\u2026");
    EXPECT_TRUE(has_mixed_script("INT. لاہور - DAY"));
    EXPECT_FALSE(has_mixed_script("INT. HOUSE - DAY"));
    // The Urdu digits and full stop do not count as a second script.
    EXPECT_FALSE(has_mixed_script("اندرونی۔ گھر ۱۲"));
}

TEST(BoardKeys, KeysMapToActionsMirroredInUrduAndCtrlIsNotTheBoards) {
    using Kind = BoardKeyAction::Kind;
    ui::Modifiers none;
    ui::Modifiers ctrl{ui::Modifiers::ctrl_bit};
    ui::Modifiers shift{ui::Modifiers::shift_bit};
    EXPECT_EQ(board_key_from_event(named(ui::NamedKey::ArrowRight), none, false), (BoardKeyAction{Kind::Cards, 1}));
    // The step is in scene order, not screen direction: with cards running right to left, the
    // right arrow goes to the previous scene.
    EXPECT_EQ(board_key_from_event(named(ui::NamedKey::ArrowRight), none, true), (BoardKeyAction{Kind::Cards, -1}));
    EXPECT_EQ(board_key_from_event(named(ui::NamedKey::ArrowLeft), shift, true), (BoardKeyAction{Kind::Cards, 1}));
    EXPECT_EQ(board_key_from_event(named(ui::NamedKey::End), none, false), (BoardKeyAction{Kind::Edge, 0, true}));
    EXPECT_EQ(board_key_from_event(named(ui::NamedKey::Escape), none, false).kind, Kind::Leave);
    EXPECT_EQ(board_key_from_event(named(ui::NamedKey::Enter), none, false).kind, Kind::Open);
    // Ignore and NotBoard differ: a plain letter is taken by the board and dropped, while a Ctrl
    // combination is reported as not the board's, here Ctrl+b.
    EXPECT_EQ(board_key_from_event(ui::Key{std::string("b")}, none, false).kind, Kind::Ignore);
    EXPECT_EQ(board_key_from_event(named(ui::NamedKey::Tab), none, false).kind, Kind::Ignore);
    EXPECT_EQ(board_key_from_event(ui::Key{std::string("b")}, ctrl, false).kind, Kind::NotBoard);
}

TEST(BoardKeys, RowsAndCardsMoveTheCaretBetweenScenes) {
    // Ten scenes in four columns; the scene holding the caret is the current card.
    struct Case {
        const char* name;
        std::uint64_t from;
        BoardKeyAction action;
        std::uint64_t to;
    };
    using Kind = BoardKeyAction::Kind;
    // With four columns a row step is 4 scenes. From 8, down would be 12 and is held to 9, the
    // last; from 1, up would be -3 and the card stays where it is.
    const Case cases[] = {
        {"down from the last row's neighbour", 8, {Kind::Rows, 1}, 9},
        {"up from the first row does nothing", 1, {Kind::Rows, -1}, 1},
        {"up from row two", 6, {Kind::Rows, -1}, 2},
        {"down past the end selects the last", 7, {Kind::Rows, 1}, 9},
        {"left on the first card stays", 0, {Kind::Cards, -1}, 0},
        {"right on the last card stays", 9, {Kind::Cards, 1}, 9},
        {"home", 5, {Kind::Edge, 0, false}, 0},
        {"end", 5, {Kind::Edge, 0, true}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = app_with(scenes(10));
        app.main.main_mode = BoardMode::Board;
        app.main.board_columns = 4;
        // Starts on the scene's action line at offset 3, so a real move shows twice: in the new
        // scene and in the caret landing at offset 0 of its heading.
        app.editor.set_caret(c.from * 2 + 1, 3, editor::SelectMode::Move);
        (void)board_key_action(app, c.action);
        EXPECT_EQ(current_scene_ordinal(app.editor), c.to);
        if (c.from != c.to) {
            EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{c.to * 2, 0}));
            EXPECT_EQ(app.main.main_mode, BoardMode::BoardWithCard);
        }
    }
}

TEST(BoardKeys, WithoutACurrentCardMovesSelectTheFirstAndEnterOpensIt) {
    core::Script script = scenes(3);
    core::Block before;
    before.kind = BlockKind::Action;
    before.text = "FADE IN:";
    // A line before the first heading belongs to no scene, so with the caret at the start there is
    // no current card.
    script.blocks.insert(script.blocks.begin(), before);
    App app = app_with(script);
    app.main.main_mode = BoardMode::Board;
    EXPECT_EQ(current_scene_ordinal(app.editor), std::nullopt);
    (void)board_key_action(app, {BoardKeyAction::Kind::Rows, -1});
    EXPECT_EQ(current_scene_ordinal(app.editor), 0u);

    // A fresh App is needed because the step above has already selected a card in the first one.
    App other = app_with(script);
    other.main.main_mode = BoardMode::Board;
    (void)board_key_action(other, {BoardKeyAction::Kind::Open});
    EXPECT_EQ(other.main.main_mode, BoardMode::Pages);
}

TEST(BoardKeys, TheKeyHandlerGivesTheBoardItsKeysAndTypesNothing) {
    App app = app_with(scenes(10));
    app.main.main_mode = BoardMode::Board;
    app.main.board_columns = 4;
    app.editor.set_caret(1 * 2, 0, editor::SelectMode::Move);
    // From scene 1, one row down in four columns is 1 + 4 = 5.
    app.update(Message::EditorKey{named(ui::NamedKey::ArrowDown), std::nullopt, {}, false});
    EXPECT_EQ(current_scene_ordinal(app.editor), 5u);
    const auto before = app.editor.script().blocks;
    // The key comes with its text, as a typed letter would, so the unchanged blocks show that the
    // board stops it before the editor.
    app.update(Message::EditorKey{ui::Key{std::string("b")}, std::string("b"), {}, false});
    EXPECT_EQ(app.editor.script().blocks, before) << "a letter on the board types nothing";
    app.update(Message::EditorKey{named(ui::NamedKey::Escape), std::nullopt, {}, false});
    EXPECT_EQ(app.main.main_mode, BoardMode::Pages);
}

TEST(BoardSelection, ScrollsACardIntoViewOnlyWhenItIsOutOfView) {
    struct Case {
        const char* name;
        float scroll;
        float viewport;
        std::uint64_t card;
        std::optional<float> to;
    };
    // Four columns: card 8 is in row 2 (top 424, bottom 616).
    const Case cases[] = {
        {"above the view: its top 8 px below the view's top", 500, 300, 8, 416},
        {"below the view: its bottom 16 px above the view's bottom", 0, 300, 8, 332},
        {"fully visible: no scroll", 400, 300, 8, std::nullopt},
        {"no viewport known yet: no scroll", 0, 0, 8, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = app_with(scenes(10));
        app.main.main_mode = BoardMode::Board;
        app.main.board_columns = 4;
        app.main.board_scroll_y = c.scroll;
        app.main.board_viewport_height = c.viewport;
        Task task = board_select_card(app, c.card);
        auto ops = task.widget_operations();
        // An empty optional in the table means that no widget operation may be issued at all.
        if (!c.to) {
            EXPECT_TRUE(ops.empty());
            continue;
        }
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0], ui::WidgetOperation::scroll_to(board_id, ui::AbsoluteOffset{0, *c.to}));
    }
}

TEST(BoardToggle, OpensAtTheCurrentRowAndLeavesForThePages) {
    App app = app_with(scenes(10));
    app.main.board_columns = 4;
    app.main.report_open = true;
    app.editor.set_caret(4 * 2, 0, editor::SelectMode::Move); // scene 4: row 1, y 216
    Task open = app.update(Message::ShowBoard{});
    EXPECT_EQ(app.main.main_mode, BoardMode::Board);
    EXPECT_FALSE(app.main.report_open);
    EXPECT_EQ(open.widget_operations(),
              (std::vector{ui::WidgetOperation::scroll_to(board_id, ui::AbsoluteOffset{0, 200})}));

    // Stands for the place the pages were left at; closing the board must scroll back to it rather
    // than to the current scene.
    app.pages.scroll_y = 321;
    Task leave = app.update(Message::ShowBoard{});
    EXPECT_EQ(app.main.main_mode, BoardMode::Pages);
    EXPECT_EQ(leave.widget_operations(),
              (std::vector{ui::WidgetOperation::scroll_to("pages", ui::AbsoluteOffset{0, 321})}));

    // Row 0 starts at y 8, and the 16 px left above a row would give -8, so the offset is held at
    // 0.
    app.editor.set_caret(1, 0, editor::SelectMode::Move);
    Task row_zero = app.update(Message::ShowBoard{});
    EXPECT_EQ(row_zero.widget_operations(),
              (std::vector{ui::WidgetOperation::scroll_to(board_id, ui::AbsoluteOffset{0, 0})}));
}

TEST(BoardDrag, AClickSelectsTheCardAndNeverMovesAScene) {
    App app = app_with(scenes(5));
    app.main.main_mode = BoardMode::Board;
    const auto before = headings_of(app);
    BoardGeometry g{3, 216, false};
    // The press carries just the scene, so the first pointer move serves as the starting point.
    // The second is 3 px across and 2 px down from it, about 3.6 px, which is too little to turn
    // the click into a drag.
    app.update(Message::CardPressed{3});
    app.update(Message::BoardPointerMoved{{100, 100}, g});
    app.update(Message::BoardPointerMoved{{103, 102}, g});
    app.update(Message::DragEnded{});
    EXPECT_EQ(headings_of(app), before);
    EXPECT_EQ(current_scene_ordinal(app.editor), 3u);
    EXPECT_EQ(app.main.main_mode, BoardMode::BoardWithCard);
    EXPECT_FALSE(app.main.scene_drag);
}

TEST(BoardDrag, DropsOnTheOwnSlotChangeNothingAndAfterTheLastMovesToTheEnd) {
    BoardGeometry g{3, 216, false};
    // Card width 216 plus the 16 px gap, matching the geometry above.
    const float pitch = 232;
    auto drop = [&](App& app, std::uint64_t source, float x, float y) {
        app.update(Message::CardPressed{source});
        // Begins 60 px below the drop point, so that the next move is long enough to count as a
        // drag.
        app.update(Message::BoardPointerMoved{{x, y + 60}, g});
        app.update(Message::BoardPointerMoved{{x, y}, g});
        app.update(Message::DragEnded{});
    };
    {
        App app = app_with(scenes(5));
        app.main.main_mode = BoardMode::Board;
        const auto before = headings_of(app);
        const std::uint64_t count = app.editor.change_count();
        // This is slot 1 * 3 + 0 = 3, right after scene 2, the one being dragged, so it would land
        // where it already is. The change count shows that no edit was made, not merely that the
        // order came out the same.
        drop(app, 2, 8 + 0 * pitch, 216 + 50); // the slot before scene 3 (row 1, column 0)
        EXPECT_EQ(headings_of(app), before);
        EXPECT_EQ(app.editor.change_count(), count);
    }
    {
        App app = app_with(scenes(5));
        app.main.main_mode = BoardMode::Board;
        const auto before = headings_of(app);
        // Column 2 of row 1 is slot 3 + 2 = 5, equal to the number of scenes and so the end of the
        // script.
        drop(app, 1, 8 + 2 * pitch, 216 + 50); // after the last card (row 1 holds 3 and 4)
        auto after = headings_of(app);
        EXPECT_EQ(after.back(), before[1]);
        EXPECT_EQ(after.size(), before.size());
        app.update(Message::Undo{});
        EXPECT_EQ(headings_of(app), before) << "the move is one undo step";
    }
}

TEST(BoardDrag, LeavingTheGridDropsTheTargetAndAReleaseThenChangesNothing) {
    App app = app_with(scenes(4));
    app.main.main_mode = BoardMode::Board;
    const auto before = headings_of(app);
    BoardGeometry g{4, 225, false};
    app.update(Message::CardPressed{0});
    app.update(Message::BoardPointerMoved{{10, 10}, g});
    // Cards are 225 + 16 = 241 px apart here, so x 700 is nearest slot 3. That is away from scene
    // 0's own place, so there is a real target to lose.
    app.update(Message::BoardPointerMoved{{700, 10}, g});
    ASSERT_EQ(app.main.scene_drag->phase, SceneDrag::Phase::Targeting);
    app.update(Message::DragOutside{});
    // The drag falls back to Pressed rather than ending, so scene_drag is still set and can be
    // read here.
    EXPECT_EQ(app.main.scene_drag->phase, SceneDrag::Phase::Pressed);
    EXPECT_FALSE(app.main.scene_drag->target);
    app.update(Message::DragEnded{});
    EXPECT_EQ(headings_of(app), before);
}

} // namespace
} // namespace darv::app::panels
