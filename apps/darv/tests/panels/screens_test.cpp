// The rail, the board and the report drawn offscreen as the window shows them, looked up by id,
// and written as pictures in both palettes and both interface languages when DARV_SHOTS names a
// folder.

#include "panels/board.h"
#include "panels/report.h"
#include "panels/side_rail.h"

#include "app/counts.h"
#include "app/message.h"
#include "input/messages.h"
#include "input/support/app_fixture.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "pages/support/shots.h"

#include <darv/core/date.h>
#include <darv/ui/font.h>
#include <darv/ui/harness.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using testing::app_with;

// A script whose only block comes before any scene heading: it has no scenes.
core::Script no_scenes() {
    core::Script s;
    core::Block b;
    // The script still holds a block, so the empty states tested with it come from having no scene
    // heading, not from having no text at all.
    b.kind = core::BlockKind::Transition;
    b.text = "FADE IN:";
    s.blocks.push_back(b);
    return s;
}

// Chooses which of the three views screen_of builds. The choice belongs to the harness and not to
// the App, so a view is drawn even when the App's own mode or open flags say otherwise.
enum class Screen { Rail, Board, Report };

// A fixed day number that stands in for the real date. The rail and the report receive it as their
// today, and english_script dates its log with civil_date(today), so the entries line up with the
// charts on whatever day the tests run.
constexpr std::int64_t today = 20000;

// Runs each time the harness asks for the view, reading the App as it then is. The clock passed to
// the rail and the report is the real one; only the day is fixed.
ui::Element screen_of(const App& app, Screen screen) {
    switch (screen) {
    case Screen::Rail:
        // The rail gets a fixed width of 288 and the empty space beside it takes the rest, so in a
        // window 600 wide the rail is not stretched to fill it.
        return ui::row(ui::container(side_rail(app, ui::Clock::now(), today))
                           .width(288.0f)
                           .height(ui::Length::fill())
                           .style(style_window),
                       ui::horizontal_space())
            .height(ui::Length::fill());
    case Screen::Board: return board_view(app);
    case Screen::Report: return report_page(app, ui::Clock::now(), today);
    }
    // Reached only by a value outside the enum; it gives every path a return value.
    return ui::space();
}

// Wraps a prepared App in a program and runs it offscreen. Booting moves the App out of the shared
// pointer, so set everything on it before this call and afterwards read the live state through the
// harness's state(), not through the pointer passed in.
std::unique_ptr<ui::Harness<App, Message>> harness_for(std::shared_ptr<App> prepared, Screen screen,
                                                        ui::Size size) {
    ui::Program<App, Message> p;
    // Captures are const inside the lambda, but the App behind the pointer is not, which is what
    // lets it be moved out. One App serves one boot: a second harness needs a newly made App.
    p.boot = [prepared] { return std::pair{std::move(*prepared), Task::none()}; };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    // The screen is captured by value because the harness goes on calling the view after this
    // function has returned.
    p.view = [screen](const App& a) { return screen_of(a, screen); };
    // The theme takes nothing from the App. The palette is set apart from it with
    // set_palette_index, so a test has to call that before it draws or it inherits the palette of
    // whichever test ran before.
    p.theme = [](const App&) { return app_theme(); };
    ui::HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    return std::make_unique<ui::Harness<App, Message>>(size, std::move(p), std::move(o));
}

core::Block block(BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

// Three scenes at three places with three speakers, a tagged scene with a note, a profile and a
// short writing log.
core::Script english_script() {
    core::Script s;
    s.blocks = {block(BlockKind::SceneHeading, "INT. TEA STALL - DAY"),
                block(BlockKind::Action, "Zara pours tea for the early crowd."),
                block(BlockKind::Character, "ZARA"),
                block(BlockKind::Dialogue, "Sugar is extra today."),
                block(BlockKind::Character, "BILAL"),
                block(BlockKind::Dialogue, "Since when?"),
                block(BlockKind::SceneHeading, "EXT. ROOF - NIGHT"),
                block(BlockKind::Action, "The city hums below."),
                block(BlockKind::Character, "ZARA"),
                block(BlockKind::Dialogue, "We could leave tomorrow."),
                block(BlockKind::SceneHeading, "INT. KITCHEN - NIGHT"),
                block(BlockKind::Character, "AMMI"),
                block(BlockKind::Dialogue, "Nobody is leaving.")};
    // The headings are blocks 0, 6 and 10, so these lines mark the first two scenes and leave the
    // third plain. Adding a block above one of them means moving these indices too.
    s.blocks[0].tag = core::TagColour::Green;
    s.blocks[6].tag = core::TagColour::Blue;
    s.blocks[6].note = "The first time they say it aloud.";
    s.profiles.push_back({"Zara", "Runs the stall.\nWants out."});
    core::WritingDay d;
    d.day = core::civil_date(today - 1);
    d.start = 0;
    d.finish = 40;
    // The hour figures agree with the entry's total: 40 - 0 = 40 words, all of them written in
    // hour 21.
    d.hours[21] = 40;
    core::WritingDay t;
    t.day = core::civil_date(today);
    // Starting at 10 leaves the first ten words out of today's count.
    // WritingCardShowsTheSprintAndGoalMet sets this back to 0.
    t.start = 10;
    t.finish = 30;
    // Oldest first: that same test changes today's entry through writing.back(), so today has to
    // stay last.
    s.writing = {d, t};
    return s;
}

core::Script urdu_script() {
    core::Script s;
    // This is the language of the script itself. The language of the interface is a preference,
    // which prepared sets separately.
    s.settings.language = core::Language::Urdu;
    // Two scenes, at blocks 0 and 4, and two speakers, against three of each in the English
    // script. Tests that run over both scripts therefore look no further than index 1 for rows,
    // cards and characters.
    s.blocks = {block(BlockKind::SceneHeading, "اندرونی۔ چائے خانہ - دن"),
                block(BlockKind::Action, "زارا چائے ڈالتی ہے۔"),
                block(BlockKind::Character, "زارا"),
                block(BlockKind::Dialogue, "آج چینی الگ سے ہے۔"),
                block(BlockKind::SceneHeading, "بیرونی۔ چھت - رات"),
                block(BlockKind::Character, "بلال"),
                block(BlockKind::Dialogue, "کب سے؟")};
    s.blocks[0].tag = core::TagColour::Rose;
    s.blocks[4].note = "پہلی بار یہ بات زبان پر آتی ہے۔";
    return s;
}

// One combination to draw in. The name labels a failure's trace and ends the name of the saved
// picture, so two looks must not share one.
struct Look {
    PaletteIndex palette;
    UiLanguage language;
    const char* name;
};
// The order matters: the test of the long rail status takes entries 0 and 2 as the light palette
// in English and in Urdu.
constexpr Look looks[] = {{PaletteIndex::Light, UiLanguage::English, "light-en"},
                          {PaletteIndex::Dark, UiLanguage::English, "dark-en"},
                          {PaletteIndex::Light, UiLanguage::Urdu, "light-ur"},
                          {PaletteIndex::Dark, UiLanguage::Urdu, "dark-ur"}};

// Makes a new App on each call, which the tests need because harness_for empties the one it is
// given. The look's language picks both the script and the interface; its palette is left for the
// caller to set.
std::shared_ptr<App> prepared(const Look& look) {
    auto app = std::make_shared<App>(
        app_with(look.language == UiLanguage::Urdu ? urdu_script() : english_script()));
    app->prefs.ui_language = look.language;
    return app;
}

TEST(PanelScreens, RailTabsShowTheirListsAndCounts) {
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        set_palette_index(look.palette);
        const bool urdu = look.language == UiLanguage::Urdu;
        auto h = harness_for(prepared(look), Screen::Rail, {600, 800});
        // A dump is a copy of the tree as last rendered. Every message below is therefore followed
        // by a new render and a new dump before anything is looked up.
        h->render();
        ui::DumpNode root = h->dump();
        // Stops the test here if the tab is missing, because its pointer is followed a few lines
        // down.
        ASSERT_TRUE(root.find_id("rail-tab-scenes"));
        EXPECT_TRUE(root.find_id("rail-row-0"));
        EXPECT_TRUE(root.find_id("rail-row-1"));
        EXPECT_TRUE(root.find_id("rail-status"));
        // The tab carries the number of scenes, two in the Urdu script and three in the English
        // one, written in the digits of the interface language.
        EXPECT_TRUE(root.find_id("rail-tab-scenes")->find_text(urdu ? "۲" : "3"));
        pages::testing::save_shot(*h, std::string("rail-scenes-") + look.name);

        h->send(Message::SetRailTab{RailTab::Characters});
        h->render();
        root = h->dump();
        // The Urdu script has just two speakers, so index 1 is the last character both scripts can
        // show.
        EXPECT_TRUE(root.find_id("rail-character-0"));
        EXPECT_TRUE(root.find_id("rail-character-1"));
        pages::testing::save_shot(*h, std::string("rail-characters-") + look.name);

        h->send(Message::SetRailTab{RailTab::Locations});
        h->render();
        root = h->dump();
        EXPECT_TRUE(root.find_id("rail-place-0"));
        pages::testing::save_shot(*h, std::string("rail-places-") + look.name);
    }
}

TEST(PanelScreens, RailShowsEmptyStatesAndBuildsOnlyNearbyRows) {
    set_palette_index(PaletteIndex::Light);
    auto empty = std::make_shared<App>(app_with(no_scenes()));
    auto h = harness_for(empty, Screen::Rail, {600, 800});
    h->render();
    ui::DumpNode root = h->dump();
    EXPECT_TRUE(root.find_id("rail-empty"));
    EXPECT_TRUE(root.find_text("No scenes yet"));

    core::Script many;
    // Each heading opens a scene of its own, so 500 blocks make 500 rows, far more than a window
    // 800 high can show.
    for (int i = 0; i < 500; ++i)
        many.blocks.push_back(block(BlockKind::SceneHeading, "INT. ROOM " + std::to_string(i) + " - DAY"));
    auto long_script = std::make_shared<App>(app_with(many));
    auto lh = harness_for(long_script, Screen::Rail, {600, 800});
    lh->render();
    root = lh->dump();
    EXPECT_TRUE(root.find_id("rail-row-0"));
    EXPECT_TRUE(root.find_id("rail-row-20"));
    EXPECT_FALSE(root.find_id("rail-row-60")) << "rows far below the view are spaces";
    // The count covers the whole script and not just the rows that were built: it reads 500
    // although row 60 is absent from the same dump.
    EXPECT_TRUE(root.find_id("rail-tab-scenes")->find_text("500"));
}

TEST(PanelScreens, ARailStatusLongerThanTheRailKeepsItsWidthAndEveryFigure) {
    set_palette_index(PaletteIndex::Light);
    // Both looks are light, which is why setting the palette once before the loop is enough.
    for (const Look& look : {looks[0], looks[2]}) {
        SCOPED_TRACE(look.name);
        const bool urdu = look.language == UiLanguage::Urdu;
        // Draws the rail afresh for one daily goal and returns its status node by value, since the
        // pointer found here points into a dump that ends with the lambda. A missing node is
        // reported with EXPECT, because ASSERT returns without a value and cannot be used in a
        // function that has one; an empty node is returned in its place.
        auto status_of = [&](std::uint32_t goal) {
            auto app = prepared(look);
            app->prefs.daily_goal = goal;
            auto h = harness_for(app, Screen::Rail, {600, 800});
            h->render();
            pages::testing::save_shot(*h, std::string("rail-status-goal-") + std::to_string(goal) +
                                              "-" + look.name);
            const ui::DumpNode root = h->dump();
            const ui::DumpNode* status = root.find_id("rail-status");
            EXPECT_TRUE(status);
            return status ? *status : ui::DumpNode{};
        };
        // A goal of 0 gives the width that the long status is held to below.
        const ui::DumpNode short_status = status_of(0);
        // A goal of millions makes the status far wider than the rail: it takes a second line
        // rather than losing its end.
        const ui::DumpNode long_status = status_of(12345678);
        EXPECT_FLOAT_EQ(long_status.bounds.width, short_status.bounds.width);
        // The estimate for one minute is the figure looked for to show that the end of the status
        // survived. It may stand alone or follow a thin space, so both forms are accepted.
        const std::string minutes = minutes_estimate_label(urdu, 1);
        EXPECT_TRUE(long_status.find_text(minutes) || long_status.find_text("\u2009" + minutes));
    }
}

// The rail of the Urdu interface with one scene whose heading is as given.
std::unique_ptr<ui::Harness<App, Message>> urdu_rail_with_heading(std::string heading) {
    core::Script s;
    // The heading is in Latin letters while the interface is Urdu, so the row mixes an English
    // title with Urdu labels. The rail is rendered before it is returned, so callers can dump it
    // at once.
    s.blocks = {block(BlockKind::SceneHeading, std::move(heading)),
                block(BlockKind::Action, "Zara pours tea.")};
    auto app = std::make_shared<App>(app_with(s));
    app->prefs.ui_language = UiLanguage::Urdu;
    auto h = harness_for(app, Screen::Rail, {600, 400});
    h->render();
    return h;
}

TEST(PanelScreens, UrduRailLabelsKeepTheirWidthAndLongHeadingsStayInTheirColumn) {
    // Two rails are compared that differ in nothing but the heading. First the labels of each are
    // checked against widths measured apart from the layout, then the pixels around the scene
    // number are compared between the two.
    set_palette_index(PaletteIndex::Light);
    // A second font system, separate from the harness's, gives the natural width of a label
    // without asking the layout under test.
    auto fonts = ui::FontSystem::create(ui::bundled_ui_fonts(DARV_FONTS_DIR));
    ASSERT_TRUE(fonts.has_value());
    // Lays the node's text out by itself on one unbroken line and returns its width. The size is
    // passed in by the caller and has to match the size the rail draws that label at, or the
    // comparison means nothing.
    const auto measured_width = [&](const ui::DumpNode& node, float size) {
        ui::TextSpec spec;
        spec.text = node.text;
        spec.font = ui::Font{"Gulzar", ui::Weight::Normal, ui::FontStyle::Normal};
        spec.size = size;
        spec.wrapping = ui::Wrapping::None;
        return (*fonts)->paragraph(spec)->size().width;
    };

    auto short_heading = urdu_rail_with_heading("INT. ROOF - DAY");
    auto long_heading = urdu_rail_with_heading("INT. THE OLD TEA STALL BY THE RAILWAY STATION - DAY");
    for (auto* h : {short_heading.get(), long_heading.get()}) {
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* row = root.find_id("rail-row-0");
        ASSERT_TRUE(row);
        const ui::DumpNode* page = row->find_text("\u2009ص ۱");
        ASSERT_TRUE(page) << "the page label reads ص ۱";
        // Gulzar, its digit larger than its letter, so that it reads.
        EXPECT_EQ(page->font.rfind("Gulzar ", 0), 0u) << page->font;
        // The 0.01 allows for rounding in the float widths; a label that has been cut would fall
        // short by far more.
        EXPECT_GE(page->bounds.width + 0.01f, measured_width(*page, 14)) << "the page label is not cut";
        EXPECT_LT(page->bounds.height, 40.0f) << "the page label stays on one line";
        const ui::DumpNode* pill = row->find_text("۱");
        ASSERT_TRUE(pill);
        EXPECT_GE(pill->bounds.width + 0.01f, measured_width(*pill, 13)) << "the scene number is not cut";
    }
    pages::testing::save_shot(*long_heading, "rail-long-heading-light-ur");

    // The title of a heading wider than the rail is cut at its column: the scene-number pill at
    // the row's start side is drawn the same as beside a short title.
    const ui::DumpNode root = long_heading->dump();
    // The area to compare is measured on the long rail alone, and the same pixels are then read
    // from both pictures.
    const ui::DumpNode* row = root.find_id("rail-row-0");
    const ui::DumpNode* pill = row->find_text("۱");
    const ui::Screenshot a = short_heading->render();
    const ui::Screenshot b = long_heading->render();
    // Equal widths are needed for one index to mean the same pixel in both pictures.
    ASSERT_EQ(a.width, b.width);
    // The Urdu row starts at the right, so the strip runs from 12 left of the pill to the row's
    // right edge, over the full height of the row. Layout bounds are used directly as pixel
    // positions, cut to whole numbers.
    const auto x0 = std::uint32_t(pill->bounds.x - 12), x1 = std::uint32_t(row->bounds.right());
    const auto y0 = std::uint32_t(row->bounds.y), y1 = std::uint32_t(row->bounds.bottom());
    std::size_t differing = 0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
            for (int c = 0; c < 4; ++c) {
                // Pixels lie row by row with four bytes each. In a picture 600 wide, x = 300, y =
                // 10 and c = 2 give (10 * 600 + 300) * 4 + 2 = 25202.
                const std::size_t i = (std::size_t(y) * a.width + x) * 4 + std::size_t(c);
                // Each unequal byte adds one, so a single colour channel that differs in one pixel
                // is enough to fail the test.
                differing += a.rgba[i] != b.rgba[i];
            }
    EXPECT_EQ(differing, 0u) << "the long title runs over the scene-number pill";
}

TEST(PanelScreens, BoardShowsCardsAndTheEmptyState) {
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        set_palette_index(look.palette);
        auto app = prepared(look);
        // The harness draws the board whatever this mode says, as the empty case below does
        // without setting it.
        app->main.main_mode = BoardMode::Board;
        auto h = harness_for(app, Screen::Board, {1000, 700});
        h->render();
        ui::DumpNode root = h->dump();
        EXPECT_TRUE(root.find_id("board-header"));
        ASSERT_TRUE(root.find_id("card-0"));
        ASSERT_TRUE(root.find_id("card-1"));
        const auto* first = root.find_id("card-0");
        const auto* second = root.find_id("card-1");
        // Four such columns take 900 of the window's 1000, leaving 100 for gaps and edges. Two or
        // three scenes therefore share the first row, which is what makes comparing their x
        // positions meaningful.
        EXPECT_FLOAT_EQ(first->bounds.width, 225);
        if (look.language == UiLanguage::Urdu)
            EXPECT_GT(first->bounds.x, second->bounds.x) << "the first card is at the right";
        else
            EXPECT_LT(first->bounds.x, second->bounds.x);
        pages::testing::save_shot(*h, std::string("board-") + look.name);
    }
    // The loop ended on a dark look, so the palette has to be put back before the light picture of
    // the empty board.
    set_palette_index(PaletteIndex::Light);
    auto empty = std::make_shared<App>(app_with(no_scenes()));
    auto h = harness_for(empty, Screen::Board, {1000, 700});
    h->render();
    EXPECT_TRUE(h->dump().find_id("board-empty"));
    pages::testing::save_shot(*h, "board-empty-light-en");
}

TEST(PanelScreens, BoardBuildsTheCardsNearTheViewAndReachesEveryScene) {
    set_palette_index(PaletteIndex::Light);
    core::Script many;
    for (int i = 0; i < 200; ++i)
        many.blocks.push_back(block(BlockKind::SceneHeading, "INT. ROOM " + std::to_string(i) + " - DAY"));
    auto app = std::make_shared<App>(app_with(many));
    app->main.main_mode = BoardMode::Board;
    auto h = harness_for(app, Screen::Board, {1000, 700});
    h->render();
    ui::DumpNode root = h->dump();
    ASSERT_TRUE(root.find_id("card-0"));
    // With four cards a row, card 23 is in row 5 counting from 0. Its top lies 5 * 208 = 1040
    // below the first card's, beyond a window 700 high, so this checks that some rows past the
    // view are built as well.
    ASSERT_TRUE(root.find_id("card-23"));
    // Kept now because card 0 is no longer in the tree after the scroll.
    const float first_top = root.find_id("card-0")->bounds.y;
    // A pointer moving over 200 cards rebuilds the board at every hover: only the rows near
    // the view are built, the rest stand in as space of their height.
    EXPECT_FALSE(root.find_id("card-199")) << "a card far below the view is not built";

    // Four columns of 50 rows: 8 above, 192 a row, 16 between rows and 40 below.
    h->move_cursor({500, 400});
    // The cursor was placed over the board so that the wheel reaches it. The distance is far more
    // than the content holds, so the scroll comes to rest at the very end.
    h->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, 0, -100000});
    h->render();
    const auto& main = h->state().main;
    // 8 + 9600 + 784 + 40 = 10432, the full height of the content: the bottom of the view rests
    // exactly on it.
    EXPECT_FLOAT_EQ(main.board_scroll_y + main.board_viewport_height, 8 + 50 * 192 + 49 * 16 + 40);
    root = h->dump();
    ASSERT_TRUE(root.find_id("card-199")) << "the last scene's card is there once scrolled to";
    EXPECT_FALSE(root.find_id("card-0"));
    // Card 199 is in row 49, and each row is 192 plus a gap of 16, so it belongs 49 * 208 = 10192
    // below the first card. The bounds are positions within the content and do not move with the
    // scroll.
    EXPECT_FLOAT_EQ(root.find_id("card-199")->bounds.y, first_top + 49 * 208)
        << "the rows left out above keep the last row where a whole board puts it";

    // Opening the board at the last scene scrolls there before anything is drawn: its card is
    // built in the first frame.
    auto at_end = std::make_shared<App>(app_with(many));
    // Each block is a scene of its own here, so block 199 is also the last scene.
    at_end->editor.set_caret(199, 0, editor::SelectMode::Move);
    at_end->pages.viewport_width = 1000; // the main area the board opens in
    at_end->pages.viewport_height = 700;
    auto opened = harness_for(at_end, Screen::Board, {1000, 700});
    opened->render();
    opened->send(Message::ShowBoard{});
    // No other render comes between ShowBoard and the dump, so the card has to be in the first
    // frame drawn after the message.
    opened->render();
    root = opened->dump();
    ASSERT_TRUE(root.find_id("card-199"));
    // Taking off the scroll turns the position within the content into one within the view, which
    // has to fall inside the window's 700.
    const float shown_at = root.find_id("card-199")->bounds.y - opened->state().main.board_scroll_y;
    EXPECT_GT(shown_at, 0);
    EXPECT_LT(shown_at, 700);
}

TEST(PanelScreens, ReportShowsItsSectionsWhenTheyHaveContent) {
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        set_palette_index(look.palette);
        auto app = prepared(look);
        app->main.report_open = true;
        app->prefs.daily_goal = 500;
        auto h = harness_for(app, Screen::Report, {1200, 1400});
        // Both scripts have scenes, speakers and a note, so each section is expected in every
        // look. ReportLeavesOutEmptySections holds the opposite cases.
        h->render();
        ui::DumpNode root = h->dump();
        EXPECT_TRUE(root.find_id("report"));
        EXPECT_TRUE(root.find_id("report-tiles"));
        EXPECT_TRUE(root.find_id("writing-card"));
        EXPECT_TRUE(root.find_id("report-csv"));
        EXPECT_TRUE(root.find_id("report-shares"));
        EXPECT_TRUE(root.find_id("report-cast"));
        EXPECT_TRUE(root.find_id("report-notes"));
        EXPECT_TRUE(root.find_id("report-breakdown"));
        pages::testing::save_shot(*h, std::string("report-") + look.name);
    }
}

TEST(PanelScreens, ReportLeavesOutEmptySections) {
    set_palette_index(PaletteIndex::Light);
    auto empty = std::make_shared<App>(app_with(no_scenes()));
    auto h = harness_for(empty, Screen::Report, {1200, 900});
    h->render();
    ui::DumpNode root = h->dump();
    // The writing card does not depend on scenes and stays, while the export, the shares and the
    // breakdown go when there is no scene to count.
    EXPECT_TRUE(root.find_id("writing-card"));
    EXPECT_FALSE(root.find_id("report-csv"));
    EXPECT_FALSE(root.find_id("report-shares"));
    EXPECT_FALSE(root.find_id("report-breakdown"));

    core::Script silent;
    // One scene brings the scene sections back. With nobody speaking and no note written, the cast
    // and the notes still stay out.
    silent.blocks = {block(BlockKind::SceneHeading, "INT. HALL - DAY"),
                     block(BlockKind::Action, "Nobody speaks.")};
    auto quiet = std::make_shared<App>(app_with(silent));
    auto qh = harness_for(quiet, Screen::Report, {1200, 900});
    qh->render();
    root = qh->dump();
    EXPECT_TRUE(root.find_id("report-csv"));
    EXPECT_TRUE(root.find_id("report-shares"));
    EXPECT_TRUE(root.find_id("report-breakdown"));
    EXPECT_FALSE(root.find_id("report-cast"));
    EXPECT_FALSE(root.find_id("report-notes"));
}

TEST(PanelScreens, WritingCardShowsTheSprintAndGoalMet) {
    set_palette_index(PaletteIndex::Light);
    core::Script script = english_script();
    // The log's last entry is today's. Its start moves from 10 to 0, so no words are left out of
    // today's count.
    script.writing.back().start = 0; // today: every word counts
    auto app = std::make_shared<App>(app_with(script));
    // The script holds only about forty words, so even with each of them counted the goal of 250
    // is not reached and its label must not appear.
    app->prefs.daily_goal = 250;
    auto h = harness_for(app, Screen::Report, {1200, 1400});
    h->send(Message::StartSprint{25});
    h->render();
    ui::DumpNode root = h->dump();
    // This pointer leads into root, so root must neither be reassigned nor go out of scope while
    // the card is in use.
    const ui::DumpNode* card = root.find_id("writing-card");
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->find_text("Stop the sprint"));
    EXPECT_FALSE(card->find_text("Goal met"));
    pages::testing::save_shot(*h, "report-sprint-light-en");
}

// The report keeps its figures and panels while the script stays as it was: a sprint's tick
// rebuilds the writing card alone, and an edit or a change of the interface language shows at
// once, as a report built afresh from the same state shows it.
TEST(PanelScreens, ReportKeptThroughASprintTickFollowsEditsAndTheLanguage) {
    set_palette_index(PaletteIndex::Light);
    auto app = std::make_shared<App>(app_with(english_script()));
    app->main.report_open = true;
    const std::size_t last = app->editor.script().blocks.size() - 1;
    // Typed keys go in at the caret, so it is put after the last letter of the last speech before
    // the harness takes the App over.
    app->editor.set_caret(last, app->editor.script().blocks[last].text.size(),
                          editor::SelectMode::Move);
    auto h = harness_for(app, Screen::Report, {1200, 1400});
    // Returns one section as text, so that comparing two strings compares everything the dump
    // holds under that id. The dump is local, hence a string and not a pointer into it.
    const auto part = [](ui::Harness<App, Message>& harness, const char* id) {
        const ui::DumpNode root = harness.dump();
        const ui::DumpNode* node = root.find_id(id);
        return node ? node->to_string() : std::string("no ") + id;
    };
    // Builds a second report from nothing but the kept one's current script and interface
    // language. Whatever the kept report failed to refresh then shows up as a difference between
    // the two.
    const auto fresh = [&](ui::Harness<App, Message>& kept) {
        auto again = std::make_shared<App>(app_with(kept.state().editor.script()));
        again->prefs.ui_language = kept.state().prefs.ui_language;
        again->main.report_open = true;
        auto built = harness_for(again, Screen::Report, {1200, 1400});
        // The sprint's card is as tall as the kept report's.
        built->send(Message::StartSprint{25});
        built->render();
        return built;
    };
    h->send(Message::StartSprint{25});
    h->render();
    // The tiles before the tick serve twice: the tick must leave them as they are, and the edits
    // at the end must have changed them.
    const std::string tiles = part(*h, "report-tiles");
    h->send(Message::SprintTick{});
    h->render();
    EXPECT_EQ(part(*h, "report-tiles"), tiles);
    EXPECT_TRUE(h->dump().find_id("writing-card")->find_text("Stop the sprint"));

    struct Step {
        const char* name;
        std::function<void()> apply;
    };
    // The steps add up. When the language changes, the typed words are still in the script, so the
    // second comparison covers both changes.
    const Step steps[] = {
        {"two words typed at the end of the last speech",
         [&] {
             // The leading space parts the new words from the full stop that ends the speech;
             // without it the first of them would join the last word.
             h->send(Message(input::EditorKey{ui::Key::named(ui::NamedKey::Space), " ", {}, false}));
             for (const char* letter : {"s", "o", " ", "n", "o"})
                 h->send(Message(input::EditorKey{ui::Key::character(letter), letter, {}, false}));
         }},
        {"the interface in Urdu", [&] { h->send(Message::SetUiLanguage{UiLanguage::Urdu}); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        h->render();
        auto built = fresh(*h);
        for (const char* id : {"report-tiles", "report-cast", "report-breakdown"})
            EXPECT_EQ(part(*h, id), part(*built, id)) << id;
    }
    // Matching a fresh report would also hold if the steps had changed nothing, so this checks
    // that the tiles really did move from their first state.
    EXPECT_NE(part(*h, "report-tiles"), tiles);
}

} // namespace
} // namespace darv::app::panels
