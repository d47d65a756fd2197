/*
 * Checks the toolbar's layout, its mirroring in Urdu, the room its title gets and what its
 * controls do. Most tests prepare an App with `titled_app`, draw the window offscreen, then look
 * nodes up by id or text in a dump and compare their bounds. Two go further: the width test draws
 * the toolbar by itself at a width it chooses, and the episode label test measures drawn pixels,
 * because a nudged text can be drawn away from its bounds. The press test renders and dumps again
 * after a press that changes the view, so that its next click uses current positions.
 */
#include "window/toolbar.h"

#include "app/counts.h"
#include "program/title.h"
#include "input/support/app_fixture.h"
#include "pages/support/shots.h"
#include "serial/support/serial_fixture.h"
#include "window/support/window_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace darv::app::window {
namespace {

using core::BlockKind;
using testing::centre_of;
using testing::window_harness;

// The rail is hidden so that the toolbar spans the whole window and its start group holds the
// search and new buttons as well. The fixed light appearance keeps the result apart from the
// system's setting.
App titled_app(std::string title) {
    core::Script script = app::testing::script_of({{BlockKind::SceneHeading, "INT. ROOF - NIGHT"},
                                                   {BlockKind::Action, "Zara waits."}});
    script.title.fields.push_back({"title", std::move(title), {}});
    App app = app::testing::app_with(std::move(script));
    app.main.rail_visible = false;
    app.prefs.appearance = Appearance::Light;
    return app;
}

// Returns one entry for each id, in the order given. A missing id records a failure and yields -1,
// so the list keeps its length and the caller can still compare neighbours by index.
std::vector<float> centres_x(const ui::DumpNode& root, const std::vector<std::string>& ids) {
    std::vector<float> xs;
    for (const auto& id : ids) {
        const ui::DumpNode* n = root.find_id(id);
        // A fatal ASSERT needs a function returning void, so this one records the failure and goes
        // on; the line below therefore has to cope with null.
        EXPECT_TRUE(n) << id;
        xs.push_back(n ? centre_of(*n).x : -1);
    }
    return xs;
}

// Reading order from the start edge, for a toolbar with the rail hidden. The test compares
// neighbours, so a control put in the wrong place here fails against the one beside it.
const std::vector<std::string> full_order = {
    "toolbar-rail",       "toolbar-new",      "toolbar-search",  "toolbar-pages",
    "toolbar-cards",      "toolbar-language", "toolbar-appearance", "toolbar-versions",
    "toolbar-preferences", "toolbar-export"};

TEST(Toolbar, ControlsReadLeftToRightAndMirrorInUrdu) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        App app = titled_app("Chai");
        app.prefs.ui_language = language;
        auto h = window_harness(std::move(app), {1360, 880});
        const ui::DumpNode root = h->dump();
        const std::vector<float> xs = centres_x(root, full_order);
        // Starts at 1 because each control is compared with the one before it: ten controls give
        // nine comparisons, rising in English and falling in Urdu.
        for (std::size_t i = 1; i < xs.size(); ++i) {
            if (language == UiLanguage::English)
                EXPECT_LT(xs[i - 1], xs[i]) << full_order[i];
            else
                EXPECT_GT(xs[i - 1], xs[i]) << full_order[i];
        }
        const ui::DumpNode* exported = root.find_id("toolbar-export");
        ASSERT_TRUE(exported);
        if (language == UiLanguage::English) {
            EXPECT_TRUE(exported->find_text("Export"));
        }
        EXPECT_TRUE(root.find_text("EN")) << "the language switch reads EN | اردو";
        pages::testing::save_shot(*h, language == UiLanguage::English ? "toolbar-english" : "toolbar-urdu");
    }
}

// The pair is the pages and cards switch. Only the start group is searched for the other two
// buttons, so the test does not say whether they appear elsewhere in the window.
TEST(Toolbar, WithTheRailShownTheStartGroupHoldsOnlyThePair) {
    App app = titled_app("Chai");
    app.main.rail_visible = true;
    auto h = window_harness(std::move(app), {1360, 880});
    const ui::DumpNode root = h->dump();
    const ui::DumpNode* start = root.find_id("toolbar-start");
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->find_id("toolbar-search"));
    EXPECT_FALSE(start->find_id("toolbar-new"));
    EXPECT_TRUE(start->find_id("toolbar-pages"));
    EXPECT_TRUE(start->find_id("toolbar-cards"));
    EXPECT_GE(root.find_id("toolbar-pages")->bounds.x, 289.0f) << "the toolbar starts after the rail";
}

TEST(Toolbar, BelowEightHundredEightyExportKeepsOnlyItsIcon) {
    struct Case { float width; bool label; };
    // The two widths lie just either side of the limit, which shows that 880 itself still has the
    // label.
    for (const Case c : {Case{879.9f, false}, Case{880.0f, true}}) {
        App app = titled_app("Chai");
        const float width = c.width;
        // The harness window stays 1360 wide; only the width handed to the toolbar's view changes.
        // The view runs again on later draws, so it holds the width by value.
        auto h = window_harness(std::move(app), {1360, 100},
                                [width](const App& a) { return toolbar_view(a, width, false); });
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* exported = root.find_id("toolbar-export");
        ASSERT_TRUE(exported);
        EXPECT_EQ(exported->find_text("Export") != nullptr, c.label) << c.width;
    }
}

TEST(Toolbar, TitleSitsFifteenPixelsTowardTheStartAndIsClippedBeforeTheGroups) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        App app = titled_app("Chai");
        app.prefs.ui_language = language;
        auto h = window_harness(std::move(app), {1360, 880});
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* title = root.find_text("Chai");
        ASSERT_TRUE(title);
        // Toward the start is left in English and right in Urdu, so from the window's middle at
        // 680 the title's centre goes to 665 or 695.
        const float expected = language == UiLanguage::English ? 680 - 15 : 680 + 15;
        EXPECT_NEAR(centre_of(*title).x, expected, 1.0f);
        EXPECT_FALSE(root.find_id("toolbar-edited")) << "no unsaved edits, no dot";
    }

    // Three hundred wide letters need far more room than there is, so the limit on the title's
    // width decides and not the text.
    App app = titled_app(std::string(300, 'W'));
    // A saved mark that differs from the change count makes the script read as edited without a
    // real edit, so the block must fit the edited dot as well as the title.
    app.editor.set_saved_revision(app.editor.change_count() + 1);
    auto h = window_harness(std::move(app), {1360, 880});
    const ui::DumpNode root = h->dump();
    const ui::DumpNode* block = root.find_id("toolbar-title");
    ASSERT_TRUE(block);
    // Each side keeps 390 px for its group, which leaves 1360 - 780 = 580 for the title, and half
    // a pixel for rounding.
    EXPECT_LE(block->bounds.width, 1360 - 2 * 390 + 0.5f);
    const ui::DumpNode* end = root.find_id("toolbar-end");
    const ui::DumpNode* start = root.find_id("toolbar-start");
    ASSERT_TRUE(end && start);
    EXPECT_LE(block->bounds.x + block->bounds.width, end->bounds.x);
    EXPECT_GE(block->bounds.x, start->bounds.x + start->bounds.width);
    // Compact below 880: the room between the groups' allowances (230 or 90, and 300).
    EXPECT_FLOAT_EQ(toolbar_title_width(500, false), 0.0f);
    // The groups take 230 + 300 = 530 here, leaving 249. The 500 of the line above would leave
    // -30, which is held at 0.
    EXPECT_FLOAT_EQ(toolbar_title_width(779, false), 779.0f - 530);
    // With the flag set the start allowance drops to 90, so the groups take 390 and 221 is left.
    EXPECT_FLOAT_EQ(toolbar_title_width(611, true), 611.0f - 390);
    EXPECT_FLOAT_EQ(toolbar_title_width(879.9f, false), 879.9f - 530);
    // From 880 up both sides reserve 390, so the room falls from 349.9 just below the limit to 100
    // at it. The width does not grow steadily with the window.
    EXPECT_FLOAT_EQ(toolbar_title_width(880, false), 880.0f - 780);
}

TEST(Toolbar, EditedDotAndRevisionPill) {
    App app = titled_app("Chai");
    app.editor.set_saved_revision(app.editor.change_count() + 1);
    // The settings are changed on a copy, and a new editor is then built from it.
    core::Script script = app.editor.script();
    script.settings.mark_revisions = true;
    script.settings.revision = 2;
    app.editor = editor::Editor(script);
    // The new editor brings its own change count and saved mark, so the mark has to be set after
    // the replacement for the dot to appear.
    app.editor.set_saved_revision(app.editor.change_count() + 1);
    auto h = window_harness(std::move(app), {1360, 880});
    const ui::DumpNode root = h->dump();
    const ui::DumpNode* dot = root.find_id("toolbar-edited");
    ASSERT_TRUE(dot);
    EXPECT_FLOAT_EQ(dot->bounds.width, 7);
    EXPECT_FLOAT_EQ(dot->bounds.height, 7);
    // The colour's name is taken from the same function for revision 2, so a renamed colour does
    // not break the test.
    const std::string pill = std::string(core::revision_colour(2).english) + " revision";
    const ui::DumpNode* label = root.find_text(pill);
    ASSERT_TRUE(label) << pill;
    h->click(centre_of(*label));
    EXPECT_TRUE(h->state().overlays.preferences_open) << "the pill opens the preferences";
    pages::testing::save_shot(*h, "toolbar-edited-revision");
}

// The topmost row of ink drawn within a text's columns, searched a little above and below its
// bounds because a nudged text draws outside them.
std::optional<std::uint32_t> first_ink_row(const ui::Screenshot& shot, const ui::Rectangle& at) {
    // Clamped before the cast, because turning a negative float into an unsigned integer is
    // undefined. The far edges are clamped to the image for the same reason of staying inside the
    // pixels.
    const auto x0 = static_cast<std::uint32_t>(std::max(0.0f, at.x));
    const auto x1 = std::min(shot.width, static_cast<std::uint32_t>(at.x + at.width));
    const auto y0 = static_cast<std::uint32_t>(std::max(0.0f, at.y - 8));
    const auto y1 = std::min(shot.height, static_cast<std::uint32_t>(at.y + at.height + 8));
    const auto pixel = [&](std::uint32_t x, std::uint32_t y, int c) {
        // Rows are stored one after another with four bytes a pixel: in an image 1360 wide,
        // channel 2 of pixel (3, 1) is byte (1360 + 3) * 4 + 2 = 5454.
        return int(shot.rgba[(std::size_t(y) * shot.width + x) * 4 + std::size_t(c)]);
    };
    // The top left pixel of the searched area stands for the background, so it must be free of
    // ink. A row counts once one colour channel differs by more than 60, which passes over faint
    // edge smoothing; alpha is not compared. With no such row the result is empty.
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(pixel(x, y, c) - pixel(x0, y0, c)) > 60)
                    return y;
    return std::nullopt;
}

// Matches are added in tree order, parent before children, without clearing `out`. The pointers
// lead into the dump, which has to outlive them.
void texts_named(const ui::DumpNode& node, std::string_view text, std::vector<const ui::DumpNode*>& out) {
    // An Urdu text may open with a thin space of its own.
    if (!node.text.empty() && node.text.ends_with(text) &&
        (node.text == text || node.text.starts_with("\u2009")))
        out.push_back(&node);
    for (const auto& child : node.children)
        texts_named(child, text, out);
}

TEST(Toolbar, EpisodeLabelSitsOnTheTitlesLine) {
    // A title that reads exactly as the episode label beside it must be drawn at the same height.
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(language == UiLanguage::Urdu ? "Urdu" : "English");
        const bool urdu = language == UiLanguage::Urdu;
        // Using the label as the title puts the same glyphs on screen twice, so their topmost rows
        // of ink can be compared directly; different letters would start at different heights.
        const std::string label = episode_label(urdu, 1);
        core::Script first = app::testing::episode_script("INT. ROOF - NIGHT", "Zara waits.");
        first.title.fields.push_back({"title", label, {}});
        App app = app::testing::serial_app(
            {first, app::testing::episode_script("EXT. ROAD - DAY", "Dust.")}, 0);
        app.main.rail_visible = false;
        app.prefs.appearance = Appearance::Light;
        app.prefs.ui_language = language;
        auto h = window_harness(std::move(app), {1360, 880});
        // The picture and the dump are taken with nothing changed between them, so the bounds in
        // one fit the pixels of the other.
        const ui::Screenshot shot = h->render();
        const ui::DumpNode root = h->dump();
        std::vector<const ui::DumpNode*> both;
        texts_named(root, label, both);
        // Both entries are read by index below, so any other count has to end the test here.
        ASSERT_EQ(both.size(), 2u) << "the title and the episode label";
        const auto title_top = first_ink_row(shot, both[0]->bounds);
        const auto label_top = first_ink_row(shot, both[1]->bounds);
        ASSERT_TRUE(title_top && label_top);
        EXPECT_NEAR(double(*title_top), double(*label_top), 1.0);
        pages::testing::save_shot(*h, urdu ? "toolbar-episode-urdu" : "toolbar-episode");
    }
}

// This harness runs the real update, so each press is judged by the state it leaves, not by the
// message it sent.
TEST(Toolbar, PressesSendTheirMessages) {
    App app = titled_app("Chai");
    app.prefs.appearance = Appearance::System;
    // Appearance System with a dark system gives a dark window, so the press has to choose Light
    // outright.
    app.prefs.system_light = false;
    auto h = window_harness(std::move(app), {1360, 880});
    ui::DumpNode root = h->dump();
    h->click(centre_of(*root.find_id("toolbar-appearance")));
    EXPECT_EQ(h->state().prefs.appearance, Appearance::Light) << "a dark system shows the sun: Light";
    h->render();
    // Assigning a new dump replaces the old tree, so nodes are looked up afresh and no pointer is
    // kept across this step.
    root = h->dump();
    h->click(centre_of(*root.find_id("toolbar-pages")));
    EXPECT_EQ(h->state().main.main_mode, BoardMode::Pages) << "the active half does nothing";
    // The same dump still serves, because the press before it changed nothing.
    h->click(centre_of(*root.find_id("toolbar-cards")));
    EXPECT_EQ(h->state().main.main_mode, BoardMode::Board);
    h->render();
    root = h->dump();
    h->click(centre_of(*root.find_id("toolbar-search")));
    EXPECT_TRUE(h->state().overlays.command_query);
}

} // namespace
} // namespace darv::app::window
