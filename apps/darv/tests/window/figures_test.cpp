// The figures and texts the window shows a writer, read from the real window's frame after the
// messages a writer's keys and clicks send: counts, the status footer, the board's cards, the
// report's breakdown and the toolbar's title. Each test checks what is drawn, where, and that
// nothing is cut or drawn over its neighbour.

#include "app/counts.h"
#include "app/message.h"
#include "input/support/app_fixture.h"
#include "kit/palette.h"
#include "pages/support/shots.h"
#include "panels/rail.h"
#include "panels/scene_list.h"
#include "window/support/window_harness.h"

#include <darv/core/lang.h>
#include <darv/layout/locate.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darv::app::window {
namespace {

using core::BlockKind;
using testing::centre_of;
using testing::window_harness;

// Sets the kind and text alone; a test that needs a note or a page lock adds it to the block
// later.
core::Block block(BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

// 140 scenes at 140 places with 140 speakers, each scene nearly a page long: three-digit
// counts everywhere (pages, minutes, scenes, characters, places).
core::Script long_script() {
    // 44 sentences of 14 words make 616 words of action for each scene.
    std::string action;
    for (int i = 0; i < 44; ++i)
        action += "Rain runs down the glass and the street below keeps its own slow time. ";
    core::Script s;
    // Each scene takes exactly four blocks: heading, action, cue, dialogue. Scene j, counted from
    // 0, therefore has its heading at block 4 * j, and the rail row test depends on that. "ROOM
    // 121" is scene 120, at block 480.
    for (int i = 1; i <= 140; ++i) {
        const std::string n = std::to_string(i);
        s.blocks.push_back(block(BlockKind::SceneHeading, "INT. ROOM " + n + " - NIGHT"));
        s.blocks.push_back(block(BlockKind::Action, action));
        s.blocks.push_back(block(BlockKind::Character, "PERSON " + n));
        s.blocks.push_back(block(BlockKind::Dialogue, "Not yet."));
    }
    return s;
}

// Takes the script by value, so a test can build one long script and pass a fresh copy to each
// window. The rail is switched on because most of the figures are read from it.
App prepared(core::Script script, UiLanguage language) {
    App app = app::testing::app_with(std::move(script));
    app.prefs.ui_language = language;
    app.prefs.appearance = Appearance::Light;
    app.main.rail_visible = true;
    return app;
}

const char* name_of(UiLanguage language) {
    return language == UiLanguage::English ? "english" : "urdu";
}

// Every text node below `node`.
void texts_below(const ui::DumpNode& node, std::vector<const ui::DumpNode*>& out) {
    // The pointers lead into the tree given by the caller, so that dump must outlive `out`. A node
    // is added before its children, and `out` is appended to, not cleared.
    if (node.kind == "text" || node.kind == "rich_text" || node.kind == "fitted_text")
        out.push_back(&node);
    for (const ui::DumpNode& child : node.children)
        texts_below(child, out);
}

// The text node showing `wanted` whole (Urdu labels open with a thin space).
const ui::DumpNode* shown_text(const ui::DumpNode& node, const std::string& wanted) {
    // The plain text is tried first, then the text with the thin space, so callers needn't know
    // which form a label takes. The result is null when neither is found.
    if (const ui::DumpNode* plain = node.find_text(wanted))
        return plain;
    return node.find_text("\u2009" + wanted);
}

// Compares left and right edges only, with half a pixel allowed for rounding; heights and vertical
// positions are not looked at.
bool inside_x(const ui::Rectangle& inner, const ui::Rectangle& outer) {
    return inner.x >= outer.x - 0.5f && inner.x + inner.width <= outer.x + outer.width + 0.5f;
}

TEST(WindowFigures, TheRailFooterShowsEveryFigureWholeWithThreeDigitsASprintAndUrdu) {
    set_palette_index(PaletteIndex::Light);
    const core::Script script = long_script();
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        for (bool sprint : {false, true}) {
            SCOPED_TRACE(std::string(name_of(language)) + (sprint ? ", sprint" : ""));
            auto h = window_harness(prepared(script, language), {1360, 880});
            // The sprint starts through a message to the running window, so the footer has to pick
            // it up in a later frame.
            if (sprint)
                h->send(Message::StartSprint{25});
            // The sprint's countdown is read from the clock while the frame is built: the figures
            // shown are those of an instant between these two.
            const std::vector<std::string> early =
                panels::footer_status_parts(h->state(), ui::Clock::now(), 20000);
            h->render();
            const App& app = h->state();
            // Guards the premise: with fewer than 100 pages the footer would hold no three-digit
            // page count and the checks below would prove little.
            ASSERT_GE(app.pages.paginated.pages.size(), 100u);
            const std::vector<std::string> parts =
                panels::footer_status_parts(app, ui::Clock::now(), 20000);
            // A running sprint adds a fourth part to the usual three. The early and late lists
            // must also match in length, because the loop below uses one index for both.
            ASSERT_EQ(parts.size(), sprint ? 4u : 3u);
            ASSERT_EQ(early.size(), parts.size());
            const ui::DumpNode root = h->dump();
            const ui::DumpNode* status = root.find_id("rail-status");
            ASSERT_TRUE(status);
            // In Urdu the rail sits at the right edge and starts at 1360 - 288 = 1072; in English
            // it starts at 0.
            const float rail_start = language == UiLanguage::Urdu ? 1360 - 288 : 0;
            EXPECT_GE(status->bounds.x, rail_start - 0.5f) << "the footer stays in the rail";
            EXPECT_LE(status->bounds.x + status->bounds.width, rail_start + 288.5f);
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const std::string& part = parts[i];
                const ui::DumpNode* shown = shown_text(*status, part);
                // Should the countdown tick between the frame and the later reading, the text
                // drawn is the earlier one, so that is tried before the part is called missing.
                if (!shown)
                    shown = shown_text(*status, early[i]);
                ASSERT_TRUE(shown) << "missing or cut: " << part;
                EXPECT_TRUE(inside_x(shown->bounds, status->bounds)) << part;
            }
            // The minutes are read whole: "≈ 150 min", not "≈ 1".
            EXPECT_TRUE(shown_text(*status, minutes_estimate_label(language == UiLanguage::Urdu,
                                                                   panels::minutes_estimate(app))));
            pages::testing::save_shot(*h, std::string("rail-footer-") + name_of(language) +
                                              (sprint ? "-sprint" : ""));
        }
    }
}

TEST(WindowFigures, RailTabsKeepThreeDigitCountsOnOneLineInsideTheRail) {
    set_palette_index(PaletteIndex::Light);
    const core::Script script = long_script();
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(name_of(language));
        auto h = window_harness(prepared(script, language), {1360, 880});
        const ui::DumpNode root = h->dump();
        // One figure serves all three tabs, since every scene in the script has its own place and
        // its own speaker. It is formatted for the interface language, as the tab's own figure
        // must be.
        const std::string count = count_text(language == UiLanguage::Urdu, 140);
        for (const char* id : {"rail-tab-scenes", "rail-tab-characters", "rail-tab-places"}) {
            SCOPED_TRACE(id);
            const ui::DumpNode* tab = root.find_id(id);
            ASSERT_TRUE(tab);
            const float rail_start = language == UiLanguage::Urdu ? 1360 - 288 : 0;
            EXPECT_GE(tab->bounds.x, rail_start);
            EXPECT_LE(tab->bounds.x + tab->bounds.width, rail_start + 288);
            const ui::DumpNode* figure = shown_text(*tab, count);
            ASSERT_TRUE(figure) << "the count is not drawn whole";
            EXPECT_TRUE(inside_x(figure->bounds, tab->bounds));
            // Finding the text isn't enough, as a wrapped count would still be found; its height
            // is what gives a second line away.
            EXPECT_LT(figure->bounds.height, 24.0f) << "the count wraps onto a second line";
        }
    }
}

TEST(WindowFigures, AHalfTypedCueIsCountedOnlyOnceTheLineIsLeft) {
    App app = prepared(app::testing::script_of({{BlockKind::SceneHeading, "INT. DHABA - NIGHT"},
                                                {BlockKind::Character, "ZARA"},
                                                {BlockKind::Dialogue, "Chai?"}}),
                       UiLanguage::English);
    // Block 2 is the dialogue "Chai?" and offset 5 is its end, so Enter opens a new block after it
    // and doesn't split the line.
    app.editor.set_caret(2, 5, editor::SelectMode::Move);
    auto h = window_harness(std::move(app), {1360, 880});
    // Renders again on each call, so it shows the counts after the latest keys. It returns a copy
    // of the tab because the dump it came from is gone when the lambda ends.
    auto characters_tab = [&] {
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* tab = root.find_id("rail-tab-characters");
        // ASSERT_TRUE can't be used in a lambda that returns a value. A missing tab is reported
        // here, and an empty node is handed back for the callers to search.
        EXPECT_TRUE(tab);
        return tab ? *tab : ui::DumpNode{};
    };
    // A typed character goes in both as the key and as the text it produces; the named keys below
    // carry no text.
    auto key = [&](std::string text) {
        h->send(Message(input::EditorKey{ui::Key::character(text), text, {}, false}));
    };
    auto named = [&](ui::NamedKey k) {
        h->send(Message(input::EditorKey{ui::Key::named(k), std::nullopt, {}, false}));
    };
    named(ui::NamedKey::Enter); // a new block after the dialogue: a cue
    // If Enter had made another kind of block, the letters typed next would not be a cue and the
    // counts would test nothing.
    ASSERT_EQ(h->state().editor.current_kind(), BlockKind::Character);
    key("A");
    key("H");
    // ZARA is the one character counted so far; the new name brings the count to 2 when Enter
    // leaves the cue.
    EXPECT_TRUE(characters_tab().find_text("1")) << "the half-typed \"AH\" is not a character yet";
    EXPECT_FALSE(characters_tab().find_text("2"));
    named(ui::NamedKey::Enter); // leaves the cue for its dialogue
    EXPECT_TRUE(characters_tab().find_text("2"));
    // Coming back to the cue, now followed by its speech, keeps its name counted.
    named(ui::NamedKey::ArrowUp);
    // The new cue is block 3, after the heading, ZARA and her line. This makes sure the arrow
    // really went back to it before the count is read again.
    ASSERT_EQ(h->state().editor.selection().caret.block, 3u);
    EXPECT_TRUE(characters_tab().find_text("2"));
}

TEST(WindowFigures, TheFooterNeverSaysPageZeroOrOneWords) {
    core::Script script = app::testing::script_of({{BlockKind::SceneHeading, "INT. DHABA - NIGHT"},
                                                   {BlockKind::Action, "Chai."}});
    // The title field gives the script a title page, which comes first and carries no number. That
    // is the page in view when the window opens, so the footer has to name a numbered page
    // instead.
    script.title.fields.push_back({"title", "Chai", {}});
    struct Case {
        const char* name;
        bool locked;
    };
    // The second case locks the first block to page "1", so the label is checked for locked page
    // numbers as well as for counted ones.
    for (const Case c : {Case{"numbers", false}, Case{"locked pages", true}}) {
        SCOPED_TRACE(c.name);
        core::Script s = script;
        if (c.locked)
            s.blocks[0].page_lock = core::PageLock{"1", false};
        App app = prepared(s, UiLanguage::English);
        auto h = window_harness(std::move(app), {1360, 880});
        ASSERT_FALSE(h->state().pages.paginated.pages.front().numbered) << "the title page is in view";
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* status = root.find_id("rail-status");
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->find_text("Page 1 of 1"));
        EXPECT_FALSE(status->find_text("Page 0 of 1"));
    }
    // A script of a single word and no title, to check the singular label.
    App one = prepared(app::testing::script_of({{BlockKind::Action, "Chai."}}), UiLanguage::English);
    auto h = window_harness(std::move(one), {1360, 880});
    // The dump is a temporary, but it lives until the end of the full expression, so the pointers
    // chained from it are still good here.
    EXPECT_TRUE(h->dump().find_id("rail-status")->find_text("1 word"));
}

TEST(WindowFigures, WithTheBoardShownTheRailHighlightsTheSelectedCard) {
    set_palette_index(PaletteIndex::Light);
    const core::Script script = long_script();
    App app = prepared(script, UiLanguage::English);
    auto h = window_harness(std::move(app), {1360, 880});
    h->send(Message::ShowBoard{});
    h->render();
    // A card far down the script, out of the pages' old view.
    h->send(Message::CardPressed{30});
    // A press followed by the end of the drag, with no movement between, is a plain click on the
    // card and selects it.
    h->send(Message::DragEnded{});
    h->render();
    // The board must still be showing, or the rail's scene could come from the pages and not from
    // the selected card.
    ASSERT_NE(h->state().main.main_mode, BoardMode::Pages);
    EXPECT_EQ(panels::current_rail_scene(h->state()), 30u);
}

// The board's card of a scene whose note runs past the card: the excerpt shows whole lines
// only, its text inside the box that holds it.
TEST(WindowFigures, CardExcerptsShowWholeLinesOnly) {
    set_palette_index(PaletteIndex::Light);
    for (const char* note :
         {"زارا کو معلوم ہے کہ یہ آخری رات ہے، اور وہ چائے کی پیالی ہاتھ میں لیے دیر تک چھت پر "
          "بیٹھی رہتی ہے۔ نیچے شہر سو رہا ہے اور بلال کی آواز دور سے آتی ہے۔",
          "Zara knows this is the last night. She sits on the roof with her cup for a long time "
          "while the city sleeps below and Bilal calls up from the street, again and again, "
          "until she answers."}) {
        SCOPED_TRACE(note);
        core::Script s = app::testing::script_of({{BlockKind::SceneHeading, "EXT. ROOF - NIGHT"},
                                                  {BlockKind::Action, "The city hums."}});
        // The note is stored on the scene's heading block, and the card takes its excerpt from
        // there.
        s.blocks[0].note = note;
        App app = prepared(s, UiLanguage::English);
        auto h = window_harness(std::move(app), {1360, 880});
        h->send(Message::ShowBoard{});
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* box = root.find_id("card-excerpt-0");
        ASSERT_TRUE(box);
        std::vector<const ui::DumpNode*> texts;
        texts_below(*box, texts);
        // The excerpt must be a single text node, so the bounds of that one node stand for all the
        // lines drawn.
        ASSERT_EQ(texts.size(), 1u);
        // Checked as well as the lower edge, because an excerpt with no height would pass the next
        // check while showing nothing.
        EXPECT_GT(texts[0]->bounds.height, 0.0f) << "at least one line shows";
        EXPECT_LE(texts[0]->bounds.y + texts[0]->bounds.height, box->bounds.y + box->bounds.height + 0.5f)
            << "a line is cut by the card";
        // The interface stays English in both rounds; the picture is named after the direction of
        // the note.
        pages::testing::save_shot(*h, std::string("board-excerpt-") +
                                          (core::text_direction(note) == core::Direction::Rtl ? "urdu" : "english"));
    }
}

// Times wrap between their words inside their column; no word is broken across lines
// ("DAY [FLASHFORWA" over "RD]").
TEST(WindowFigures, BreakdownTimesStayInTheirColumnInWholeWords) {
    set_palette_index(PaletteIndex::Light);
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(name_of(language));
        core::Script s = app::testing::script_of(
            {{BlockKind::SceneHeading, "INT. BIG FISH DINER - NIGHT [CONTINUOUS]"},
             {BlockKind::Action, "Edward eats."},
             {BlockKind::SceneHeading, "EXT. THE VERY LONG ROAD OUT OF ASHTON ALABAMA - LATE AFTERNOON"},
             {BlockKind::Action, "He walks."},
             {BlockKind::SceneHeading, "INT. HOSPITAL - DAY [FLASHFORWARD]"},
             {BlockKind::Action, "He waits."},
             {BlockKind::SceneHeading, "اندرونی۔ پرانا گھر، بیٹھک – رات [فلیش بیک]"},
             {BlockKind::Action, "بارش۔"}});
        App app = prepared(s, language);
        auto h = window_harness(std::move(app), {1360, 880});
        h->send(Message::ShowReport{});
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* breakdown = root.find_id("report-breakdown");
        ASSERT_TRUE(breakdown);
        // Each word is looked up by itself, so a word broken across two lines is not found and
        // fails the test. The bracketed Urdu time is two words and may wrap between them.
        const std::vector<std::vector<std::string>> times = {
            {"NIGHT", "[CONTINUOUS]"}, {"LATE", "AFTERNOON"}, {"DAY", "[FLASHFORWARD]"},
            {"رات", "[فلیش", "بیک]"}};
        for (const std::vector<std::string>& words : times) {
            SCOPED_TRACE(words.front());
            // These start beyond any real position, so the first word sets both. After the loop
            // they hold the outer edges of all the words, whichever lines they stand on.
            float left = 1e9f;
            float right = -1e9f;
            for (const std::string& word : words) {
                const ui::DumpNode* shown = shown_text(*breakdown, word);
                ASSERT_TRUE(shown) << "cut or missing: " << word;
                left = std::min(left, shown->bounds.x);
                right = std::max(right, shown->bounds.x + shown->bounds.width);
            }
            // The time column is 112 px wide: the page column follows it (precedes it in
            // Urdu) 12 px on.
            EXPECT_LE(right - left, 112.5f) << "the time runs over the page column";
        }
        pages::testing::save_shot(*h, std::string("report-breakdown-") + name_of(language));
    }
}

// A rail row's second line gives up the time, then the prefix, each whole, and always shows the
// scene's length whole: "· :" or "2/" never shows.
TEST(WindowFigures, RailRowsShowTheLengthWholeAndLeaveOutWholeWords) {
    set_palette_index(PaletteIndex::Light);
    std::string long_action;
    for (int i = 0; i < 400; ++i)
        long_action += "The long night goes on and on. ";
    core::Script s = long_script();
    // Scene 120 gets a long prefix and a long time in its heading, and 400 sentences of action in
    // the block after it. Its row then has more to show than fits, which forces parts to be left
    // out.
    s.blocks[4 * 120].text = "INT./EXT. ROOM 121 - NIGHT [FLASHFORWARD CONTINUOUS]";
    s.blocks[4 * 120 + 1].text = long_action; // a scene of many pages: "12 3/8"
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(name_of(language));
        App app = prepared(s, language);
        // Puts the caret in the altered scene's heading.
        app.editor.set_caret(4 * 120, 0, editor::SelectMode::Move);
        auto h = window_harness(std::move(app), {1360, 880});
        // The wheel over the rail's scene list takes it down to the rows past 100.
        const ui::DumpNode first = h->dump();
        const ui::DumpNode* list = first.find_id("rail-scenes");
        ASSERT_TRUE(list);
        h->move_cursor(centre_of(*list));
        // Where row 115 begins in the list. The row heights come from the window's own state, so
        // the distance follows the rows as they really are.
        const float to = panels::rail_row_span(panels::rail_row_heights(h->state()), 115).top;
        // Scrolls at most 400 px at a time and renders after each step; the last step covers what
        // is left. A distance of 900 would go as 400, 400 and 100.
        for (float scrolled = 0; scrolled < to; scrolled += 400) {
            h->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Pixels, 0, -std::min(400.0f, to - scrolled)});
            h->render();
        }
        const ui::DumpNode root = h->dump();
        std::size_t checked = 0;
        for (std::size_t j = 100; j < 140; ++j) {
            // Rows outside the drawn part of the list may have no node and are skipped, so the
            // rows that are found get counted.
            const ui::DumpNode* column = root.find_id("rail-row-text-" + std::to_string(j));
            if (!column)
                continue;
            SCOPED_TRACE(j);
            ++checked;
            std::vector<const ui::DumpNode*> texts;
            texts_below(*column, texts);
            for (const ui::DumpNode* text : texts) {
                // A part that was given up stays in the tree with no size, so it is not measured
                // against the column.
                if (text->bounds.width == 0 && text->bounds.height == 0)
                    continue; // left out whole
                EXPECT_TRUE(inside_x(text->bounds, column->bounds)) << "cut: " << text->text;
            }
            const App& shown = h->state();
            const std::size_t heading = 4 * j;
            // The two block indexes mark the start of this scene and of the next, so the first
            // length is this scene's. For the last row they are 556 and 560, the end of the
            // script.
            const float length = layout::scene_page_lengths(shown.pages.paginated, {heading, heading + 4}).front();
            // The expected text comes from the same function that splits a row's detail into
            // parts, and the length is the last of them.
            const std::string figure =
                panels::scene_row_detail_parts(shown.editor.script().blocks[heading].text, length,
                                               language == UiLanguage::Urdu)
                    .back();
            const ui::DumpNode* drawn = shown_text(*column, figure);
            ASSERT_TRUE(drawn) << "the length is not drawn whole: " << figure;
            // Being found is not enough, since a part left out is still in the tree; some width
            // proves that it was drawn.
            EXPECT_GT(drawn->bounds.width, 0) << figure;
        }
        // Without this the test would pass when the scrolling missed and no row from 100 on was in
        // the frame.
        EXPECT_GT(checked, 5u);
        pages::testing::save_shot(*h, std::string("rail-rows-") + name_of(language));
    }
}

TEST(WindowFigures, ANarrowToolbarKeepsTheTitleCutWithAnEllipsis) {
    set_palette_index(PaletteIndex::Light);
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        // The same long title is tried from the full width down to 900, where the toolbar has
        // least room for it.
        for (float width : {1360.0f, 1000.0f, 900.0f}) {
            SCOPED_TRACE(std::string(name_of(language)) + " " + std::to_string(int(width)));
            core::Script s = app::testing::script_of({{BlockKind::SceneHeading, "INT. ROOF - NIGHT"}});
            s.title.fields.push_back({"title", "The Long Night of the Tea Stall on Nisbet Road", {}});
            App app = prepared(s, language);
            auto h = window_harness(std::move(app), {width, 880});
            const ui::DumpNode root = h->dump();
            const ui::DumpNode* title = root.find_id("toolbar-title-text");
            ASSERT_TRUE(title) << "the title is left out";
            std::vector<const ui::DumpNode*> texts;
            texts_below(*title, texts);
            ASSERT_EQ(texts.size(), 1u);
            // A title squeezed down to little more than its ellipsis would still be found; 40 px
            // asks for some readable text.
            EXPECT_GT(texts[0]->bounds.width, 40.0f) << "the title has room";
            // Never over the buttons of either group.
            for (const char* id : {"toolbar-start", "toolbar-end"}) {
                const ui::DumpNode* group = root.find_id(id);
                ASSERT_TRUE(group);
                const ui::Rectangle& a = texts[0]->bounds;
                const ui::Rectangle& g = group->bounds;
                // The title must end before the group starts, or the group must end before the
                // title starts. Allowing either keeps the check the same whichever side a group is
                // on in English or Urdu.
                EXPECT_TRUE(a.x + a.width <= g.x + 0.5f || g.x + g.width <= a.x + 0.5f) << id;
            }
            pages::testing::save_shot(*h, std::string("toolbar-title-") + name_of(language) + "-" +
                                              std::to_string(int(width)));
        }
    }
}

} // namespace
} // namespace darv::app::window
