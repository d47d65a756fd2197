#include "panels/rail.h"
#include "panels/cast_lists.h"
#include "panels/rail_handlers.h"
#include "panels/scene_list.h"

#include "app/counts.h"
#include "app/message.h"
#include "input/support/app_fixture.h"
#include "window/support/window_harness.h"

#include <darv/layout/locate.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;

core::Script scenes(std::size_t n) {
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

TEST(RailRows, TitleAndSecondLineFollowTheHeading) {
    EXPECT_EQ(scene_row_title("INT. HOUSE - DAY"), "HOUSE");
    EXPECT_EQ(scene_row_title("int. house - day"), "HOUSE");
    EXPECT_EQ(scene_row_title("  OUTSIDE  "), "OUTSIDE");
    EXPECT_EQ(scene_row_title(""), "");
    EXPECT_EQ(scene_row_details("INT. HOUSE - DAY", 1.5f, false), "INT.  ·  DAY  ·  1 4/8");
    EXPECT_EQ(scene_row_details("OUTSIDE", 2.0f, false), "2");
    // An Urdu heading joins with the Urdu comma and keeps the length left to right.
    EXPECT_EQ(scene_row_details("اندرونی۔ گھر - دن", 1.375f, false),
              "اندرونی، دن، \u20661\u20023/8\u2069");
}

// The rail writes a scene's length by the board's rule: its digits are the interface's, whatever
// the heading's script.
TEST(RailRows, LengthDigitsFollowTheInterfaceAsOnTheBoard) {
    struct Case {
        std::string_view heading;
        float pages;
        bool urdu;
        std::string_view details;
    };
    const Case cases[] = {
        {"INT. HOUSE - DAY", 0.625f, false, "INT.  ·  DAY  ·  5/8"},
        {"INT. HOUSE - DAY", 0.625f, true, "INT.  ·  DAY  ·  ۵/۸"},
        {"OUTSIDE", 2.0f, true, "۲"},
        {"اندرونی۔ گھر - دن", 0.625f, false, "اندرونی، دن، \u20665/8\u2069"},
        {"اندرونی۔ گھر - دن", 1.375f, true, "اندرونی، دن، \u2066۱\u2002۳/۸\u2069"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.heading) + (c.urdu ? " (Urdu)" : " (English)"));
        const std::string details = scene_row_details(c.heading, c.pages, c.urdu);
        EXPECT_EQ(details, c.details);
        // The very text the board shows for the same length.
        EXPECT_NE(details.find(page_eighths_label(c.urdu, c.pages)), std::string::npos)
            << page_eighths_label(c.urdu, c.pages);
    }
}

// Every text of a node's subtree.
void texts_within(const ui::DumpNode& node, std::vector<const ui::DumpNode*>& out) {
    if (!node.text.empty())
        out.push_back(&node);
    for (const ui::DumpNode& child : node.children)
        texts_within(child, out);
}

// A scene whose heading has no words yet is titled in the interface's language; in Urdu its
// row is tall enough for the title and the length below it, as an Urdu heading's is.
TEST(RailRows, AnUntitledScenesRowHoldsBothItsLinesInEitherLanguage) {
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(language == UiLanguage::Urdu ? "Urdu" : "English");
        App app = app_with(script_of({{BlockKind::SceneHeading, ""},
                                      {BlockKind::Action, "She waits."},
                                      {BlockKind::SceneHeading, "INT. TEA STALL - NIGHT"},
                                      {BlockKind::Action, "Rain."}}));
        app.prefs.ui_language = language;
        app.main.rail_visible = true;
        auto h = window::testing::window_harness(std::move(app), {1360, 880},
                                                 [](const App& a) { return scene_list(a); });
        const ui::DumpNode root = h->dump();
        for (const char* id : {"rail-row-0", "rail-row-1"}) {
            SCOPED_TRACE(id);
            const ui::DumpNode* row = root.find_id(id);
            ASSERT_NE(row, nullptr);
            std::vector<const ui::DumpNode*> texts;
            texts_within(*row, texts);
            ASSERT_GE(texts.size(), 2u) << row->to_string();
            for (const ui::DumpNode* text : texts)
                EXPECT_LE(text->bounds.y + text->bounds.height,
                          row->bounds.y + row->bounds.height + 0.5f)
                    << "\"" << text->text << "\" runs past its row\n" << row->to_string();
        }
    }
}

TEST(RailRows, DropTargetIsTheFirstRowWhoseMiddleIsBelowThePointer) {
    const std::vector<float> heights = {48, 64, 48};
    // Rows: [2, 50) middle 26; [52, 116) middle 84; [118, 166) middle 142.
    struct Case {
        float y;
        std::uint64_t target;
    };
    for (const Case& c : {Case{0, 0}, Case{25.9f, 0}, Case{26, 1}, Case{84, 2}, Case{141, 2},
                          Case{142, 3}, Case{900, 3}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(rail_drop_target(heights, c.y), c.target);
    }
}

TEST(RailRows, OnlyRowsWithin600PxOfTheViewAreBuilt) {
    const std::vector<float> heights(500, 48); // each takes 50 with its slot
    RailWindow top = rail_window(heights, 500, 0, 400);
    EXPECT_EQ(top.first, 0u);
    EXPECT_EQ(top.end, 21u); // rows starting at or before 1000
    EXPECT_EQ(top.before, 0);
    EXPECT_EQ(top.after, 50.0f * (500 - 21));
    RailWindow middle = rail_window(heights, 500, 5000, 400);
    EXPECT_EQ(middle.first, 87u); // the first row reaching 4400
    EXPECT_EQ(middle.end, 121u);
    EXPECT_EQ(middle.before + middle.after + 50.0f * (middle.end - middle.first), 50.0f * 500);
    // Scenes beyond the height list count 50 px in all.
    RailWindow short_list = rail_window({}, 3, 0, 400);
    EXPECT_EQ(short_list.end, 3u);
}

// The last row built near the view runs to the next scene's heading, built or not, and not to
// the end of the script.
TEST(RailRows, EveryBuiltRowShowsItsOwnScenesLength) {
    App app = app_with(scenes(80));
    app.main.rail_visible = true;
    auto h = window::testing::window_harness(std::move(app), {1360, 880},
                                             [](const App& a) { return scene_list(a); });
    const App& shown = h->state();
    std::vector<std::uint64_t> headings;
    for (std::size_t i = 0; i < shown.editor.script().blocks.size(); ++i)
        if (shown.editor.script().blocks[i].kind == BlockKind::SceneHeading)
            headings.push_back(i);
    const std::vector<float> lengths = layout::scene_page_lengths(shown.pages.paginated, headings);
    ui::DumpNode root = h->dump();
    std::size_t built = 0;
    while (root.find_id("rail-row-" + std::to_string(built)))
        ++built;
    ASSERT_GT(built, 2u);
    ASSERT_LT(built, headings.size()) << "rows far below the view are not built";
    for (std::size_t j : {std::size_t(0), built - 1}) {
        SCOPED_TRACE(j);
        const ui::DumpNode* row = root.find_id("rail-row-" + std::to_string(j));
        // The length stands in a text of its own, the last of the row's second line.
        const std::string length = scene_row_detail_parts(
            shown.editor.script().blocks[headings[j]].text, lengths[j], false).back();
        EXPECT_NE(row->find_text(length), nullptr) << length;
    }
}

// The texts of a row's second line (below its title), left to right as they are drawn.
std::vector<std::string> second_line_left_to_right(const ui::DumpNode& column) {
    std::vector<const ui::DumpNode*> texts;
    const auto collect = [&](const auto& self, const ui::DumpNode& node) -> void {
        if (!node.text.empty() && node.bounds.width > 0)
            texts.push_back(&node);
        for (const ui::DumpNode& child : node.children)
            self(self, child);
    };
    collect(collect, column);
    float title_y = std::numeric_limits<float>::infinity();
    for (const ui::DumpNode* t : texts)
        title_y = std::min(title_y, t->bounds.y);
    std::vector<const ui::DumpNode*> line;
    for (const ui::DumpNode* t : texts)
        if (t->bounds.y > title_y + 4)
            line.push_back(t);
    std::sort(line.begin(), line.end(), [](const ui::DumpNode* a, const ui::DumpNode* b) {
        return a->bounds.x < b->bounds.x;
    });
    // Urdu labels open with a thin space that lifts them clear of their neighbour.
    const std::string thin = "\u2009";
    std::vector<std::string> out;
    for (const ui::DumpNode* t : line) {
        std::string text = t->text;
        if (text.rfind(thin, 0) == 0)
            text.erase(0, thin.size());
        out.push_back(text);
    }
    return out;
}

// A heading's prefix, time and length read in the heading's own direction with a separator
// between each two, whatever the interface's direction: an English heading in the Urdu
// interface reads "INT. · DAY · ۵/۸" from the left, not with its dots at the outer ends and its
// length against the time. The line keeps to the interface's side of the row.
TEST(RailRows, TheSecondLineReadsInTheHeadingsDirectionInEitherInterface) {
    core::Script script;
    for (const char* text : {"INT. HOUSE - DAY", "اندرونی۔ گھر - دن"}) {
        core::Block heading;
        heading.kind = BlockKind::SceneHeading;
        heading.text = text;
        core::Block action;
        action.kind = BlockKind::Action;
        action.text = "Something happens.";
        script.blocks.push_back(heading);
        script.blocks.push_back(action);
    }
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        const bool urdu = language == UiLanguage::Urdu;
        SCOPED_TRACE(urdu ? "Urdu interface" : "English interface");
        App app = app_with(script);
        app.main.rail_visible = true;
        app.prefs.ui_language = language;
        auto h = window::testing::window_harness(std::move(app), {1360, 880},
                                                 [](const App& a) { return scene_list(a); });
        const App& shown = h->state();
        const std::vector<float> lengths = layout::scene_page_lengths(shown.pages.paginated, {0, 2});
        const ui::DumpNode root = h->dump();
        for (std::size_t j : {std::size_t(0), std::size_t(1)}) {
            const std::string& heading = shown.editor.script().blocks[2 * j].text;
            SCOPED_TRACE(heading);
            const ui::DumpNode* column = root.find_id("rail-row-text-" + std::to_string(j));
            ASSERT_TRUE(column);
            const std::vector<std::string> parts = scene_row_detail_parts(heading, lengths[j], urdu);
            ASSERT_EQ(parts.size(), 3u);
            const std::string separator(scene_row_detail_separator(heading));
            std::vector<std::string> reading{parts[0], separator, parts[1], separator, parts[2]};
            if (j == 1)
                std::reverse(reading.begin(), reading.end()); // right to left
            EXPECT_EQ(second_line_left_to_right(*column), reading);
        }
    }
}

TEST(RailShares, SharesAndBarsAreRoundedAndDefinedWithoutWords) {
    EXPECT_EQ(word_share(1, 3), 33u);
    EXPECT_EQ(word_share(2, 3), 67u);
    EXPECT_EQ(word_share(0, 0), 0u);
    EXPECT_EQ(speaker_bar(5, 10), 500u);
    EXPECT_EQ(speaker_bar(10, 10), 1000u);
    EXPECT_EQ(speaker_bar(0, 0), 1u);
    EXPECT_EQ(character_figures(false, 1, 0), "1 speech  ·  0%");
    EXPECT_EQ(character_figures(true, 3, 33), "۳ مکالمے  |  ۳۳٪");
}

TEST(RailDrag, ThreePixelsIsAClickAndFiveADrag) {
    // A click goes to the scene exactly as the message that goes there directly.
    App clicked = app_with(scenes(4));
    App direct = app_with(scenes(4));
    const auto before = headings_of(clicked);
    clicked.update(Message::SceneRowPressed{2});
    clicked.update(Message::RailPointerMoved{{40, 100}});
    clicked.update(Message::RailPointerMoved{{90, 103}}); // sideways travel does not count
    Task click = clicked.update(Message::DragEnded{});
    Task go = direct.update(Message::GoToSceneOrdinal{2});
    EXPECT_EQ(headings_of(clicked), before);
    EXPECT_EQ(clicked.editor.selection(), direct.editor.selection());
    EXPECT_EQ(click.widget_operations(), go.widget_operations());
    EXPECT_FALSE(clicked.main.scene_drag);

    // Five pixels up from the third row, released over the first row's upper half.
    App dragged = app_with(scenes(4));
    dragged.update(Message::SceneRowPressed{2});
    dragged.update(Message::RailPointerMoved{{40, 130}});
    dragged.update(Message::RailPointerMoved{{40, 125}});
    dragged.update(Message::RailPointerMoved{{40, 10}});
    ASSERT_TRUE(dragged.main.scene_drag);
    EXPECT_EQ(dragged.main.scene_drag->target, 0u);
    dragged.update(Message::DragEnded{});
    EXPECT_EQ(headings_of(dragged).front(), before[2]);
}

TEST(RailDrag, DropsBesideTheRowChangeNothingAndBelowEveryRowMoveToTheEnd) {
    for (float y : {60.0f, 120.0f}) { // the slots just above and just below row 1
        App app = app_with(scenes(4));
        const auto before = headings_of(app);
        const auto count = app.editor.change_count();
        app.update(Message::SceneRowPressed{1});
        app.update(Message::RailPointerMoved{{40, 75}});
        app.update(Message::RailPointerMoved{{40, y}});
        app.update(Message::DragEnded{});
        EXPECT_EQ(headings_of(app), before) << y;
        EXPECT_EQ(app.editor.change_count(), count);
    }
    App app = app_with(scenes(4));
    const auto before = headings_of(app);
    app.update(Message::SceneRowPressed{0});
    app.update(Message::RailPointerMoved{{40, 20}});
    app.update(Message::RailPointerMoved{{40, 800}});
    EXPECT_EQ(app.main.scene_drag->target, 4u);
    app.update(Message::DragEnded{});
    EXPECT_EQ(headings_of(app).back(), before[0]);
}

TEST(RailDrag, WithTheBoardShownAClickSelectsTheCard) {
    App app = app_with(scenes(4));
    app.main.main_mode = BoardMode::Board;
    app.update(Message::SceneRowPressed{3});
    app.update(Message::DragEnded{});
    EXPECT_EQ(app.main.main_mode, BoardMode::BoardWithCard);
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{6, 0}));
}

TEST(RailScroll, OffsetsAreClampedToTheContent) {
    App app = app_with(scenes(2));
    ui::Viewport v;
    v.offset = {0, 900};
    v.bounds = {0, 0, 288, 400};
    v.content_bounds = {0, 0, 288, 1000};
    app.update(Message::RailScrolled{v});
    EXPECT_EQ(app.main.rail_scroll_y, 600);
    EXPECT_EQ(app.main.rail_viewport_height, 400);
}

TEST(RailCurrentScene, TheCaretOnScreenWinsElseAThirdOfTheView) {
    App app = app_with(scenes(12));
    ASSERT_GE(app.pages.scene_positions.size(), 12u);
    app.editor.set_caret(6 * 2 + 1, 0, editor::SelectMode::Move); // in the seventh scene
    EXPECT_EQ(current_rail_scene(app), 6u);
    // Scroll the caret out of view: the last heading above a third of the view is current.
    app.pages.scroll_y = app.pages.scene_positions[10] - app.pages.viewport_height / 3 + 1;
    auto current = current_rail_scene(app);
    ASSERT_TRUE(current);
    EXPECT_GE(*current, 9u);
    EXPECT_EQ(app.pages.scene_positions[*current] <= app.pages.scroll_y + app.pages.viewport_height / 3,
              true);
}

// The tab strip's count of characters comes from the cues' names, kept with each edit; after
// every edit it is the number of characters the cast tab lists, a name half typed left out.
TEST(RailCast, TheStripsCountOfCharactersIsTheCastTabsThroughEveryEdit) {
    App app = app_with(script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                                  {BlockKind::Character, "ZARA"},
                                  {BlockKind::Dialogue, "Chai?"},
                                  {BlockKind::Character, "bilal (V.O.)"},
                                  {BlockKind::Dialogue, "Later."},
                                  {BlockKind::Character, "Zara"},
                                  {BlockKind::Dialogue, "Now."},
                                  {BlockKind::Action, "Rain."}}));
    editor::Editor& e = app.editor;
    const auto check = [&](std::string_view step) {
        SCOPED_TRACE(step);
        const editor::CharacterList cast = rail_characters(app);
        EXPECT_EQ(rail_character_count(app), cast ? cast->size() : 0u);
    };
    check("as opened");
    e.set_caret(6, e.script().blocks[6].text.size(), editor::SelectMode::Move);
    e.insert_str(" And more words.", editor::EditKind::Typing);
    check("words in a speech");
    e.set_caret(7, e.script().blocks[7].text.size(), editor::SelectMode::Move);
    e.enter();
    e.set_kind(BlockKind::Character);
    check("a new empty cue");
    for (std::string_view letter : {"N", "A", "D"}) {
        e.insert_str(letter, editor::EditKind::Typing);
        check(letter);
    }
    e.enter();
    e.insert_str("Hello.", editor::EditKind::Typing);
    check("the new name speaks");
    e.replace_in_block(3, 0, e.script().blocks[3].text.size(), "NAD");
    check("a cue renamed to the new name");
    e.replace_blocks(1, 3, {}, 1, 0, editor::EditKind::Structure);
    check("a cue and its speech removed");
    e.set_caret(1, 0, editor::SelectMode::Move);
    e.insert_multiline("one\n\nOMAR\nHello.\n\nOMAR\nAgain.\n\ntwo");
    check("blocks pasted");
    e.undo();
    check("undone");
    e.redo();
    check("redone");
    // Another script in the same place is counted whole.
    App other = app_with(script_of({{BlockKind::Character, "SAMI"}, {BlockKind::Dialogue, "Hi."}}));
    EXPECT_EQ(rail_character_count(other), 1u);
    check("the first script again");
}

TEST(RailFooter, StatusJoinsPageWordsAndMinutes) {
    App app = app_with(scenes(3));
    const std::string plain = footer_status_text(app, ui::Clock::now(), 20000);
    EXPECT_NE(plain.find("Page 1 of "), std::string::npos) << plain;
    EXPECT_NE(plain.find("   ·   "), std::string::npos) << plain;
    EXPECT_NE(plain.find(" words"), std::string::npos) << plain;
    EXPECT_NE(plain.find("≈ 1 min"), std::string::npos) << plain;

    app.prefs.daily_goal = 500;
    const std::string goal = footer_status_text(app, ui::Clock::now(), 20000);
    EXPECT_NE(goal.find("0 of 500 today"), std::string::npos) << goal;
    EXPECT_EQ(goal.find("   ·   "), std::string::npos) << goal;
    EXPECT_EQ(footer_progress(app, 20000), 1u);

    App empty = app_with(script_of({{BlockKind::Transition, ""}}));
    EXPECT_EQ(footer_status_text(empty, ui::Clock::now(), 20000).find("min"), std::string::npos);
}

TEST(RailFooter, MinutesRoundHalvesUpAndNeedWords) {
    EXPECT_EQ(minutes_from(0, 5), 0u);
    EXPECT_EQ(minutes_from(10, 0), 0u);
    EXPECT_EQ(minutes_from(10, 0.3f), 1u);
    EXPECT_EQ(minutes_from(10, 2.5f), 3u);
    EXPECT_EQ(minutes_from(10, 2.49f), 2u);
    EXPECT_EQ(minutes_from(10, 1e30f), 4294967295u);
}

} // namespace
} // namespace darv::app::panels
