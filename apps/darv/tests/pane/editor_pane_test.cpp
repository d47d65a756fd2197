/*
 * Checks the editor pane's controls and layers: zoom, page status, format toolbar, element menu
 * and the button back to the caret. Some tests call the pane's functions on an App directly;
 * others move the App into a pane harness, find widgets by id in the dump, click their centres and
 * read the messages sent. pane_app sets the size of the page view apart from the harness window,
 * so tests that compare the two pass matching widths. A change made straight to the App shows only
 * after a message has rebuilt the view.
 */
#include "pane/editor_pane.h"

#include "app/message.h"
#include "input/support/app_fixture.h"
#include "kit/word_count.h"
#include "pages/app_pages.h"
#include "pages/geometry.h"
#include "pages/support/page_fixture.h"
#include "pages/support/shots.h"
#include "pane/element_menu.h"
#include "pane/support/pane_harness.h"

#include <gtest/gtest.h>

namespace darv::app::pane {
namespace {

using core::BlockKind;
using testing::pane_harness;
using testing::sent_of;

App pane_app(std::size_t pages, float view_width, float view_height = 700) {
    App app = testing::app_with(pages::testing::one_scene_per_page(pages));
    // The view's size is set before the pages are laid out again, so both belong to the same state
    // when a test begins.
    app.pages.viewport_width = view_width;
    app.pages.viewport_height = view_height;
    pages::repaginate(app);
    return app;
}

const ui::DumpNode& find(const ui::DumpNode& root, std::string_view id) {
    // The result points into root, so root must outlive it. A dump passed directly may be used
    // only within the same expression.
    const ui::DumpNode* n = root.find_id(std::string(id));
    if (!n) {
        ADD_FAILURE() << "no widget " << id;
        // A missing widget is recorded as a failure and answered with this empty node, so the test
        // goes on instead of following a null pointer. It is static because a reference to it is
        // returned.
        static const ui::DumpNode none;
        return none;
    }
    return *n;
}

float centre_x(const ui::DumpNode& n) { return n.bounds.x + n.bounds.width / 2; }

// Every text under a node, joined.
std::string pane_texts_under(const ui::DumpNode& n) {
    // Depth first with the node's own text ahead of its children's, so a label followed by a key
    // sign reads as one string.
    std::string out = n.text;
    for (const ui::DumpNode& c : n.children)
        out += pane_texts_under(c);
    return out;
}

TEST(EditorPane, ZoomShownIsTheFitZoomOfTheView) {
    struct Case {
        std::string_view name;
        float view_width;
        float zoom;
        long percent;
    };
    // The smaller of preference and fit is shown. At 400 the fit is (400 - 96) / 816 = 0.37, which
    // is raised to 0.5; at 1400 it is 1.59, so the preference decides.
    const Case cases[] = {
        // floor((800 - 96) / 816 * 100) / 100 = 0.86
        {"fit-width limits the zoom", 800, 1.0f, 86},
        {"a wide view keeps the preference", 1400, 1.0f, 100},
        {"a fit below half shows 50", 400, 1.0f, 50},
        {"the preference below the fit", 1400, 0.75f, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = pane_app(1, c.view_width);
        app.pages.zoom = c.zoom;
        EXPECT_EQ(zoom_percent(app), c.percent);
    }
    auto h = pane_harness(pane_app(1, 800), {800, 600});
    h->render();
    EXPECT_EQ(pane_texts_under(find(h->dump(), "zoom-reset")), "86%");
}

TEST(EditorPane, StatusReadsThePageUnderAThirdOfTheViewAndTheWords) {
    App app = pane_app(2, 1000, 600);
    // The status text is shown only while the rail is hidden.
    app.main.rail_visible = false;
    const std::string words = word_count_label(app);
    EXPECT_EQ(status_text(app), "Page 1 of 2   \u00B7   " + words);
    // Page 2's top is a little below the view's top third once scrolled this far.
    const pages::PageGeometry g = pages::page_geometry(app.pages);
    // The point that decides is a third down the view, 200 pixels here. This offset puts it one
    // pixel past the top of the second page, and the next one a pixel short of it.
    app.pages.scroll_y = g.page_top(1) - 600.0f / 3 + 1;
    EXPECT_EQ(status_text(app), "Page 2 of 2   \u00B7   " + words);
    app.pages.scroll_y = g.page_top(1) - 600.0f / 3 - 1;
    EXPECT_EQ(status_text(app), "Page 1 of 2   \u00B7   " + words);
    // Without pages there is no position to show, rather than page -1.
    app.pages.paginated.pages.clear();
    EXPECT_EQ(status_text(app), std::nullopt);

    auto h = pane_harness(pane_app(2, 1000, 600), {1000, 600});
    h->state().app->main.rail_visible = false;
    // rail_visible was changed behind the program's back, so the message is what makes the pane
    // take notice.
    h->send(Message::ZoomReset{}); // a message to rebuild the view
    h->render();
    EXPECT_NE(pane_texts_under(find(h->dump(), "pane-status")).find("Page 1 of 2"),
              std::string::npos);
    // With the rail shown the group holds only the zoom buttons.
    h->state().app->main.rail_visible = true;
    h->send(Message::ZoomReset{});
    // The whole status widget is gone, not just its text.
    EXPECT_EQ(h->dump().find_id("pane-status"), nullptr);
}

TEST(EditorPane, StatusCountsOnlyNumberedPages) {
    App app = pane_app(2, 1000);
    app.main.rail_visible = false;
    // A title page: number 0 and not numbered, then the two numbered pages.
    layout::LaidPage title;
    title.number = 0;
    title.numbered = false;
    // The vector now holds three pages, but the total must stay 2 and the position must read 1,
    // not the title page's 0.
    app.pages.paginated.pages.insert(app.pages.paginated.pages.begin(), title);
    // "Page 1 of 2" is 11 characters; the word count after it is left out of the comparison.
    EXPECT_EQ(status_text(app)->substr(0, 11), "Page 1 of 2");
}

TEST(EditorPane, FormatToolbarCentredFrom760AndAtTheStartBelow) {
    struct Case {
        std::string_view name;
        float width;
        bool urdu;
        bool centred;
    };
    const Case cases[] = {
        {"760 is wide", 760, false, true},
        {"759.5 is narrow", 759.5f, false, false},
        {"narrow Urdu puts it at the right", 700, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page view gets the same width as the window, so the layout is judged by one number.
        App app = pane_app(1, c.width);
        if (c.urdu)
            app.prefs.ui_language = UiLanguage::Urdu;
        auto h = pane_harness(std::move(app), {c.width, 600});
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode& toolbar = find(root, "format-toolbar");
        const ui::DumpNode& status = find(root, "pane-status-group");
        // When centred only the toolbar is checked; otherwise it and the status group must sit at
        // opposite ends, each 22 pixels from the edge.
        if (c.centred) {
            EXPECT_NEAR(centre_x(toolbar), c.width / 2, 1);
        } else if (c.urdu) {
            // Mirrored: the status group at the left, the toolbar at the right.
            EXPECT_NEAR(toolbar.bounds.x + toolbar.bounds.width, c.width - 22, 1);
            EXPECT_NEAR(status.bounds.x, 22, 1);
        } else {
            EXPECT_NEAR(toolbar.bounds.x, 22, 1);
            EXPECT_NEAR(status.bounds.x + status.bounds.width, c.width - 22, 1);
        }
        // The width is cut to a whole number, so 759.5 is saved under 759 and does not overwrite
        // the picture for 760.
        pages::testing::save_shot(*h, std::string("pane-") + (c.urdu ? "ur-" : "en-") +
                                          std::to_string(int(c.width)));
    }
}

TEST(EditorPane, ControlsSendTheirMessages) {
    auto h = pane_harness(pane_app(1, 1000), {1000, 600});
    h->render();
    auto press = [&](std::string_view id) {
        // Dumped anew for each press, so the position is right even if an earlier press changed
        // the pane. The node found belongs to this copy.
        const ui::DumpNode root = h->dump();
        const ui::DumpNode& n = find(root, id);
        h->click({centre_x(n), n.bounds.y + n.bounds.height / 2});
    };
    press("zoom-out");
    press("zoom-in");
    press("zoom-reset");
    press("format-italic");
    press("urdu-keys");
    press("element-button");
    const auto zooms = sent_of<Message::ZoomBy>(h->state());
    ASSERT_EQ(zooms.size(), 2u);
    // Zooming out uses 1 / 1.1 = 0.9090909, so one step out and one step in cancel each other.
    EXPECT_FLOAT_EQ(zooms[0].factor, 0.9090909f);
    EXPECT_FLOAT_EQ(zooms[1].factor, 1.1f);
    EXPECT_EQ(sent_of<Message::ZoomReset>(h->state()).size(), 1u);
    EXPECT_EQ(sent_of<Message::ToggleEmphasis>(h->state()),
              (std::vector<Message::ToggleEmphasis>{{false, true, false}}));
    EXPECT_EQ(sent_of<Message::ToggleUrduKeys>(h->state()).size(), 1u);
    EXPECT_EQ(sent_of<Message::ToggleElementMenu>(h->state()).size(), 1u);
}

TEST(EditorPane, CtrlFiveMakesTheBlockDialogueAndTheButtonSaysSo) {
    core::Script script = testing::script_of(
        {{BlockKind::Character, "ZARA"}, {BlockKind::Action, "Tea, please."}});
    App app = testing::app_with(script);
    // The shortcut acts on the block with the caret, so it is put in the second block, the action
    // to be changed.
    app.editor.set_caret(1, 3, editor::SelectMode::Move);
    auto h = pane_harness(std::move(app), {1000, 600}, true);
    h->render();
    h->event(ui::KeyPressed{ui::Key::character("5"), std::string("5"),
                            ui::Modifiers::with_ctrl(), '5'});
    EXPECT_EQ(h->state().app->editor.script().blocks[1].kind, BlockKind::Dialogue);
    h->render();
    // The key sign is part of the button's text and therefore of the comparison.
    EXPECT_EQ(pane_texts_under(find(h->dump(), "element-button")), "Dialogue\u21E5");
    pages::testing::save_shot(*h, "pane-dialogue");
}

TEST(EditorPane, ElementMenuListsTheKindsWithTheCurrentOneLifted) {
    for (bool urdu : {false, true}) {
        SCOPED_TRACE(urdu ? "urdu" : "english");
        core::Script script = testing::script_of({{BlockKind::Dialogue, "Tea?"}});
        App app = testing::app_with(script);
        // 700 is below the 760 at which the toolbar is centred, so the menu opens at an edge and
        // not in the middle.
        app.pages.viewport_width = 700;
        app.prefs.ui_language = urdu ? UiLanguage::Urdu : UiLanguage::English;
        app.overlays.element_picker_open = true;
        auto h = pane_harness(std::move(app), {700, 600}, true);
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode& menu = find(root, "element-menu");
        // In a narrow pane the menu opens above the element button, at the reading start.
        if (urdu)
            EXPECT_NEAR(menu.bounds.x + menu.bounds.width, 700 - 22, 1);
        else
            EXPECT_NEAR(menu.bounds.x, 22, 1);
        EXPECT_NEAR(menu.bounds.width, 240, 0.5);
        // The current kind's row: its name and its shortcut, name first in English.
        const std::string row = pane_texts_under(find(root, "element-4"));
        const std::string name(element_name(urdu, BlockKind::Dialogue));
        EXPECT_EQ(name, urdu ? "مکالمہ" : "Dialogue");
        ASSERT_NE(row.find(name), std::string::npos) << row;
        // The joined text follows the order in the row, so the shortcut must come before the name
        // in Urdu and after it in English.
        EXPECT_EQ(row.find("Ctrl 5") < row.find(name), urdu) << row;
        pages::testing::save_shot(*h, urdu ? "pane-element-menu-ur" : "pane-element-menu-en");
        const ui::DumpNode& action = find(root, "element-1");
        h->click({centre_x(action), action.bounds.y + 10});
        // Every round has its own harness, so exactly one message is expected in each language.
        EXPECT_EQ(sent_of<Message::SetElement>(h->state()),
                  (std::vector<Message::SetElement>{{BlockKind::Action}}));
    }
}

TEST(EditorPane, APressBesideTheMenuClosesItWithoutReachingThePage) {
    App app = pane_app(1, 1000);
    app.overlays.element_picker_open = true;
    auto h = pane_harness(std::move(app), {1000, 600});
    h->render();
    h->click({500, 200}); // over the first page
    EXPECT_EQ(sent_of<Message::CloseOverlays>(h->state()).size(), 1u);
    // The press is used up by closing the menu; had it gone on to the page, it would also have
    // moved the caret.
    EXPECT_TRUE(sent_of<Message::PageClick>(h->state()).empty());
}

TEST(EditorPane, FocusModeHidesTheBarsButNotTheFloatingLayers) {
    App app = pane_app(1, 1000);
    app.main.focus_mode = true;
    // Both floating layers are opened beforehand, so their presence shows that focus mode removes
    // the bars alone.
    app.find.open = true;
    app.overlays.element_picker_open = true;
    auto h = pane_harness(std::move(app), {1000, 600});
    h->render();
    const ui::DumpNode root = h->dump();
    EXPECT_EQ(root.find_id("bottom-bar"), nullptr);
    EXPECT_EQ(root.find_id("format-toolbar"), nullptr);
    EXPECT_NE(root.find_id("find-bar"), nullptr);
    EXPECT_NE(root.find_id("element-menu"), nullptr);
}

TEST(EditorPane, ReturnButtonOnlyForAKeptCaretOutOfView) {
    App app = pane_app(3, 1000, 600);
    app.editor.set_caret(0, 0, editor::SelectMode::Move);
    // Puts the third page at the top of the view, with the caret far above on the first.
    app.pages.scroll_y = pages::page_geometry(app.pages).page_top(2);
    EXPECT_FALSE(shows_return_button(app)); // nothing kept
    // The kept position equals the caret, and the caret is out of view: with no drag under way,
    // the button shows.
    app.pages.caret_before_scroll = editor::TextPos{0, 0};
    EXPECT_TRUE(shows_return_button(app));
    // Not while a selection is dragged on the pages, nor once the caret moved elsewhere.
    app.pages.press.phase = pages::PressPhase::Dragging;
    EXPECT_FALSE(shows_return_button(app));
    app.pages.press.phase = pages::PressPhase::None;
    // One byte further on, the caret no longer equals the kept position.
    app.editor.set_caret(0, 1, editor::SelectMode::Move);
    EXPECT_FALSE(shows_return_button(app));
    app.editor.set_caret(0, 0, editor::SelectMode::Move);
    app.pages.scroll_y = 0;
    EXPECT_FALSE(shows_return_button(app)); // back in view

    // The kept position, the caret and the press phase are still as the button needs them, so
    // scrolling away is enough to bring it back.
    app.pages.scroll_y = pages::page_geometry(app.pages).page_top(2);
    auto h = pane_harness(std::move(app), {1000, 600});
    h->render();
    const ui::DumpNode root = h->dump();
    const ui::DumpNode& button = find(root, "return-to-caret");
    // Centred across the 1000-pixel window and 14 pixels below its top.
    EXPECT_NEAR(centre_x(button), 500, 1);
    EXPECT_NEAR(button.bounds.y, 14, 1);
    h->click({centre_x(button), button.bounds.y + 10});
    EXPECT_EQ(sent_of<Message::ReturnToCaret>(h->state()).size(), 1u);
    pages::testing::save_shot(*h, "pane-return");
}

} // namespace
} // namespace darv::app::pane
