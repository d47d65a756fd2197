/*
 * Draws the preferences sheet for a given language, tab and script, then checks what its controls
 * send, which rows appear and where they stand. prefs_app builds the state, and buttons_in and
 * click_segment turn a dumped widget into points to press. Segments are found by their drawn x, so
 * the reading direction passed in must match the language on screen. Presses share one harness and
 * may change its state, so those that would alter the sheet for later lookups come last, and the
 * tab or language is set back afterwards.
 */
#include "overlays/preferences_sheet.h"

#include "input/support/app_fixture.h"
#include "overlays/about_tab.h"
#include "overlays/support/sheet_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace darv::app::overlays {
namespace {

using core::BlockKind;
using testing::has_id;
using testing::node;

// The tab number is stored as given, which lets a test ask for one beyond the named tabs.
App prefs_app(UiLanguage language, std::uint8_t tab, core::Script script = {}) {
    // A script without blocks is replaced whole, its settings included, so a test that needs
    // particular settings has to pass at least one block.
    if (script.blocks.empty())
        script = testing::script_of({{BlockKind::SceneHeading, "INT. DHABA - NIGHT"},
                                     {BlockKind::Action, "Chai steams."}});
    App app = testing::app_with(std::move(script));
    app.prefs.ui_language = language;
    app.overlays.preferences_open = true;
    app.overlays.preferences_tab = tab;
    return app;
}

// The buttons inside a widget, left to right as drawn.
std::vector<ui::Rectangle> buttons_in(const ui::DumpNode& n) {
    std::vector<ui::Rectangle> out;
    // A std::function rather than auto, because the lambda calls itself by name through the
    // reference capture.
    std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& d) {
        if (d.kind == "button")
            out.push_back(d.bounds);
        // Children are visited even below a button, and the starting node itself is tested too, so
        // an id placed directly on a button yields that button.
        for (const auto& c : d.children)
            walk(c);
    };
    walk(n);
    // Tree order need not be drawn order, hence the sort. Only x is compared, so buttons stacked
    // at the same x come out in no fixed order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    return out;
}

// Presses one segment of a segmented control, counted in the control's reading order.
std::vector<Message> click_segment(testing::SheetHarness& h, std::string_view id, std::size_t position,
                                   bool rtl) {
    const auto segments = buttons_in(node(h, id));
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the early return keeps the index below in range. The empty result then fails the
    // caller's comparison as well.
    EXPECT_LT(position, segments.size()) << id;
    if (position >= segments.size())
        return {};
    // Turns a reading position into a drawn one. With three segments in Urdu, position 0 is drawn
    // index 2, at the right, and position 2 is drawn index 0; in English the two are equal.
    const std::size_t drawn = rtl ? segments.size() - 1 - position : position;
    h.clear_log();
    h.click(testing::centre_of(segments[drawn]));
    return h.messages();
}

TEST(PreferencesSheet, EveryControlOfThisScriptSendsItsMessage) {
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        const bool rtl = language == UiLanguage::Urdu;
        SCOPED_TRACE(rtl);
        core::Script script = testing::script_of({{BlockKind::SceneHeading, "INT. DHABA - NIGHT"}});
        // The Lock numbers row is shown only while scene numbers are on, and it is pressed below.
        script.settings.scene_numbers = true;
        auto h = testing::show_sheet(prefs_app(language, 0, script), preferences_sheet);
        h->render();
        struct Segment {
            std::string_view id;
            std::size_t position;
            Message message;
        };
        // Positions count in reading order, so one table serves both languages. The tab press
        // stands last because the other controls belong to tab 0 and could not be found once
        // another tab shows.
        const std::vector<Segment> segments{
            {"prefs-paper", 1, Message::SetPaper{core::Paper::A4}},
            {"prefs-paper", 0, Message::SetPaper{core::Paper::UsLetter}},
            {"prefs-script-language", 1, Message::SetScriptLanguage{core::Language::Urdu}},
            {"prefs-script-language", 2, Message::SetScriptLanguage{core::Language::Bilingual}},
            {"prefs-numerals", 1, Message::SetNumerals{core::Numerals::Urdu}},
            {"prefs-tabs", 2, Message::SetPreferencesTab{2}},
        };
        for (const Segment& s : segments)
            EXPECT_EQ(click_segment(*h, s.id, s.position, rtl), std::vector<Message>{s.message})
                << s.id << " " << s.position;
        // Back on this tab, whatever the tab message did.
        h->state().overlays.preferences_tab = 0;
        // The tab was set directly in the state and not by a message, so one is sent before nodes
        // are looked up again.
        h->send(Message::ModifiersChanged{});
        struct Press {
            std::string_view id;
            Message message;
        };
        // The expected values are the opposite of the starting ones: scene numbers were switched
        // on above, so that press sends false, while the locks and the marking start off and send
        // true.
        const std::vector<Press> presses{
            {"prefs-title-page", Message::EditTitlePage{}},
            {"prefs-lock-numbers", Message::SetSceneNumbersLocked{true}},
            {"prefs-lock-pages", Message::SetPagesLocked{true}},
            {"prefs-mark-changes", Message::MarkChanges{true}},
            // Last: turning scene numbers off takes the Lock numbers row away.
            {"prefs-scene-numbers", Message::SetSceneNumbers{false}},
        };
        for (const Press& p : presses) {
            // Looked up afresh for each press, since an earlier press may have moved the rows. A
            // control that holds no button is pressed at its own centre instead.
            const auto buttons = buttons_in(node(*h, p.id));
            h->clear_log();
            if (!buttons.empty())
                h->click(testing::centre_of(buttons.back()));
            else
                h->click(testing::centre_of(node(*h, p.id).bounds));
            EXPECT_EQ(h->messages(), std::vector<Message>{p.message}) << p.id;
        }
        testing::save_palette_shots(*h, std::string("preferences-script-") + (rtl ? "ur" : "en"));
    }
}

TEST(PreferencesSheet, EveryControlOfPreferencesSendsItsMessage) {
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        const bool rtl = language == UiLanguage::Urdu;
        SCOPED_TRACE(rtl);
        App app = prefs_app(language, 1);
        // Dark and 500 differ from the values pressed below, so the first press on each of those
        // two controls asks for a real change.
        app.prefs.appearance = Appearance::Dark;
        app.prefs.daily_goal = 500;
        app.prefs.urdu_keys = true;
        auto h = testing::show_sheet(std::move(app), preferences_sheet);
        h->render();
        struct Segment {
            std::string_view id;
            std::size_t position;
            Message message;
        };
        // The interface press picks the language not on show: position 1, Urdu, from English and
        // position 0, English, from Urdu. Any earlier in the list, it would leave rtl out of step
        // with the screen, and later positions would be counted from the wrong end.
        const std::vector<Segment> segments{
            {"prefs-appearance", 0, Message::SetAppearance{Appearance::System}},
            {"prefs-appearance", 3, Message::SetAppearance{Appearance::Sepia}},
            {"prefs-daily-goal", 0, Message::SetDailyGoal{0}},
            {"prefs-daily-goal", 3, Message::SetDailyGoal{1000}},
            {"prefs-urdu-layout", 1, Message::SetUrduLayout{UrduLayout::InPage}},
            // Last: it turns the sheet to the other reading direction.
            {"prefs-interface", rtl ? 0u : 1u, Message::SetUiLanguage{rtl ? UiLanguage::English : UiLanguage::Urdu}},
        };
        for (const Segment& s : segments)
            EXPECT_EQ(click_segment(*h, s.id, s.position, rtl), std::vector<Message>{s.message})
                << s.id << " " << s.position;
        // Back in this test's language, whatever the interface segment did.
        h->state().prefs.ui_language = language;
        h->send(Message::ModifiersChanged{});
        struct Press {
            std::string_view id;
            Message message;
        };
        // Only the night page message carries the value to set; the other three carry none, so
        // they read the same whatever the state was.
        const std::vector<Press> presses{
            {"prefs-night-page", Message::SetNightPage{true}},
            {"prefs-typewriter", Message::ToggleTypewriter{}},
            {"prefs-urdu-keys", Message::ToggleUrduKeys{}},
            {"prefs-shortcuts", Message::ShowShortcuts{}},
        };
        for (const Press& p : presses) {
            const auto buttons = buttons_in(node(*h, p.id));
            h->clear_log();
            h->click(testing::centre_of(buttons.empty() ? node(*h, p.id).bounds : buttons.back()));
            EXPECT_EQ(h->messages(), std::vector<Message>{p.message}) << p.id;
        }
        // The shortcuts button has no label, only its key.
        EXPECT_TRUE(node(*h, "prefs-shortcuts").find_text("Ctrl /"));
        testing::save_palette_shots(*h, std::string("preferences-prefs-") + (rtl ? "ur" : "en"));
    }
}

// Builds the two locks from block contents alone and reads them back through the messages that the
// rows send.
TEST(PreferencesSheet, LockRowsShowTheScriptNotAStoredFlag) {
    core::Script script = testing::script_of({{BlockKind::SceneHeading, "INT. A - DAY"},
                                              {BlockKind::Action, "Words."}});
    // Scene numbers off: Scene numbers, then Lock pages.
    {
        // A fresh harness in its own scope, drawn before the script is changed, so that both forms
        // of the tab are seen.
        auto h = testing::show_sheet(prefs_app(UiLanguage::English, 0, script), preferences_sheet);
        h->render();
        EXPECT_FALSE(has_id(*h, "prefs-lock-numbers"));
        EXPECT_TRUE(has_id(*h, "prefs-lock-pages"));
    }
    // On: Lock numbers sits between them; a page lock in the blocks turns Lock pages on, so
    // pressing it asks to unlock.
    script.settings.scene_numbers = true;
    // No lock setting is written: the page lock sits on the second block and the scene number on
    // the first. Both rows must work out their state from these.
    script.blocks[1].page_lock = core::PageLock{"2", false};
    script.blocks[0].scene_number = "1";
    auto h = testing::show_sheet(prefs_app(UiLanguage::English, 0, script), preferences_sheet);
    h->render();
    const float numbers = node(*h, "prefs-scene-numbers").bounds.y;
    const float lock_numbers = node(*h, "prefs-lock-numbers").bounds.y;
    const float lock_pages = node(*h, "prefs-lock-pages").bounds.y;
    EXPECT_LT(numbers, lock_numbers);
    EXPECT_LT(lock_numbers, lock_pages);
    // Each press asks for false, which shows that the row was drawn as on. The second goes to the
    // same harness, so the number lock must still read as on after the request to unlock the
    // pages.
    EXPECT_EQ(testing::click_id(*h, "prefs-lock-pages"), std::vector<Message>{Message::SetPagesLocked{false}});
    EXPECT_EQ(testing::click_id(*h, "prefs-lock-numbers"),
              std::vector<Message>{Message::SetSceneNumbersLocked{false}});
}

TEST(PreferencesSheet, RevisionRowNamesTheColoursAndClearNeedsMarks) {
    core::Script script = testing::script_of({{BlockKind::SceneHeading, "INT. A - DAY"},
                                              {BlockKind::Action, "Words."}});
    {
        // With the script's default settings no revision has been started, and the row is left out
        // entirely.
        auto h = testing::show_sheet(prefs_app(UiLanguage::English, 0, script), preferences_sheet);
        h->render();
        EXPECT_FALSE(has_id(*h, prefs_revision_row_id));
    }
    struct Case {
        std::uint8_t level;
        bool marked;
        UiLanguage language;
    };
    // The cases cover a revision without marks, two ordinary levels with marks, one in each
    // language, and 255, the largest level a uint8_t can hold.
    for (const Case c : {Case{1, false, UiLanguage::English}, Case{3, true, UiLanguage::English},
                         Case{255, true, UiLanguage::English}, Case{2, true, UiLanguage::Urdu}}) {
        SCOPED_TRACE(int(c.level));
        const bool rtl = c.language == UiLanguage::Urdu;
        core::Script s = script;
        s.settings.revision = c.level;
        s.settings.mark_revisions = true;
        // Setting the level in the settings marks nothing by itself; a block has to carry it
        // before there is something to clear.
        if (c.marked)
            s.blocks[1].revision = c.level;
        auto h = testing::show_sheet(prefs_app(c.language, 0, s), preferences_sheet);
        h->render();
        ASSERT_TRUE(has_id(*h, prefs_revision_row_id));
        const core::RevisionColour current = core::revision_colour(c.level);
        // Level 3 is followed by 4, but 255 has no successor that fits in a uint8_t, so the row is
        // expected to name the same colour as both current and next.
        const core::RevisionColour next = core::revision_colour(c.level == 255 ? 255 : c.level + 1);
        const ui::DumpNode row = node(*h, prefs_revision_row_id);
        // The colour names come from the same function the settings level indexes, so only the
        // wording around them is fixed here. In Urdu the colour comes first in both phrases.
        const std::string current_name = rtl ? std::string(current.urdu) + " ترمیم"
                                             : std::string(current.english) + " revision";
        const std::string start = rtl ? std::string(next.urdu) + " شروع کریں"
                                      : "Start " + std::string(next.english);
        std::vector<std::string> texts;
        // Gathers plain and rich text at any depth, so the check does not depend on how the row
        // nests its labels.
        std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& d) {
            if (d.kind == "text" || d.kind == "rich_text")
                texts.push_back(d.text);
            for (const auto& k : d.children)
                walk(k);
        };
        walk(row);
        // A substring match, so a label may carry more than the wanted phrase.
        auto shows = [&](const std::string& want) {
            return std::any_of(texts.begin(), texts.end(),
                               [&](const std::string& t) { return t.find(want) != std::string::npos; });
        };
        EXPECT_TRUE(shows(current_name)) << current_name;
        EXPECT_TRUE(shows(start)) << start;
        // Expected for each case, 255 included: the button still sends its message when the level
        // can go no higher.
        EXPECT_EQ(testing::click_id(*h, "prefs-next-revision"),
                  std::vector<Message>{Message::StartNextRevision{}});
        // The button is present without marks too, as its bounds are read below, but pressing it
        // then sends nothing. It is pressed after the next revision button, so the marks must
        // still be there at that point.
        const auto cleared = testing::click_id(*h, "prefs-clear-marks");
        if (c.marked) {
            EXPECT_EQ(cleared, std::vector<Message>{Message::ClearRevisionMarks{}});
        } else {
            EXPECT_TRUE(cleared.empty());
        }
        // Mirrored in Urdu: the swatch and name at the right, the buttons at the left.
        const float next_x = node(*h, "prefs-next-revision").bounds.x;
        const float clear_x = node(*h, "prefs-clear-marks").bounds.x;
        if (rtl) {
            EXPECT_LT(clear_x, next_x);
        } else {
            EXPECT_GT(clear_x, next_x);
        }
        if (c.level == 3)
            testing::save_palette_shots(*h, "preferences-revisions-en");
        if (rtl)
            testing::save_palette_shots(*h, "preferences-revisions-ur");
    }
}

// Checks the sheet's place in a 1360 wide window and which tab body is drawn, with and without
// focus mode.
TEST(PreferencesSheet, TabsPlacementAndFocusMode) {
    struct Case {
        UiLanguage language;
        std::uint8_t tab;
        bool focus;
    };
    // Tabs 2 and 7 both have to show the about tab: any number other than 0 or 1 ends up there, so
    // an out-of-range value still draws a body.
    for (const Case c : {Case{UiLanguage::English, 0, false}, Case{UiLanguage::Urdu, 1, false},
                         Case{UiLanguage::English, 7, true}, Case{UiLanguage::Urdu, 2, true}}) {
        const bool rtl = c.language == UiLanguage::Urdu;
        SCOPED_TRACE(int(c.tab));
        App app = prefs_app(c.language, c.tab);
        app.main.focus_mode = c.focus;
        auto h = testing::show_sheet(std::move(app), preferences_sheet);
        h->render();
        const ui::DumpNode sheet = node(*h, preferences_sheet_id);
        EXPECT_NEAR(sheet.bounds.width, 420, 0.5);
        // Focus mode lets the sheet start 36 higher, at 16 instead of 52.
        EXPECT_NEAR(sheet.bounds.y, c.focus ? 16 : 52, 0.5);
        // The sheet hangs at the end side with a margin of 12: its left edge is at 12 in Urdu, its
        // right edge at 1348 in English.
        if (rtl) {
            EXPECT_NEAR(sheet.bounds.x, 12, 0.5);
        } else {
            EXPECT_NEAR(sheet.bounds.x + sheet.bounds.width, 1360 - 12, 0.5);
        }
        // Each body is tested for being absent as well as present, so two bodies drawn at once
        // would fail.
        EXPECT_EQ(has_id(*h, "prefs-group-page"), c.tab == 0);
        EXPECT_EQ(has_id(*h, "prefs-group-look"), c.tab == 1);
        EXPECT_EQ(has_id(*h, about_tab_id), c.tab != 0 && c.tab != 1);
        // Rows mirror: the label at the start side, the control at the end side.
        if (c.tab == 1) {
            const ui::DumpNode group = node(*h, "prefs-group-look");
            const ui::DumpNode control = node(*h, "prefs-night-page");
            const float centre = group.bounds.x + group.bounds.width / 2;
            if (rtl) {
                EXPECT_LT(control.bounds.x, centre);
            } else {
                EXPECT_GT(control.bounds.x, centre);
            }
        }
    }
}

// In a window of the least size the tabs hold more than the sheet has room for (Nastaliq rows
// are taller): the rows keep their own heights, one below the other, and the sheet scrolls to
// the last of them, which then shows whole inside it.
TEST(PreferencesSheet, AtTheLeastWindowSizeRowsStayApartAndTheLastScrollsIntoView) {
    struct Case {
        UiLanguage language;
        std::uint8_t tab;
        std::vector<std::string_view> rows; // top to bottom
    };
    const std::vector<std::string_view> preferences{
        "prefs-appearance", "prefs-interface", "prefs-night-page", "prefs-daily-goal",
        "prefs-typewriter", "prefs-urdu-keys", "prefs-urdu-layout", "prefs-shortcuts"};
    for (const Case& c : {Case{UiLanguage::Urdu, 1, preferences},
                          Case{UiLanguage::English, 1, preferences}}) {
        SCOPED_TRACE(c.language == UiLanguage::Urdu ? "Urdu" : "English");
        auto h = testing::show_sheet(prefs_app(c.language, c.tab), preferences_sheet, {880, 560});
        h->render();
        for (std::size_t i = 1; i < c.rows.size(); ++i) {
            const ui::Rectangle above = node(*h, c.rows[i - 1]).bounds;
            const ui::Rectangle below = node(*h, c.rows[i]).bounds;
            // Each row must start no higher than the end of the one above, give or take half a
            // pixel. Rows squeezed to fit the sheet would overlap and fail here.
            EXPECT_GE(below.y + 0.5f, above.y + above.height) << c.rows[i - 1] << " / " << c.rows[i];
        }
        const ui::Rectangle sheet = node(*h, preferences_sheet_id).bounds;
        EXPECT_LE(sheet.y + sheet.height, 560 + 0.5f) << "the sheet stays inside the window";
        // The wheel acts on what lies under the cursor, so it is placed on the first row, which is
        // in view before any scrolling.
        h->move_cursor(testing::centre_of(node(*h, c.rows.front()).bounds));
        // Forty lines is meant to overshoot, so that the content stops at its end whatever the row
        // heights are.
        h->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, 0, -40});
        h->render();
        // Rows are dumped where they stand in the scrolled content; the body says how far it is
        // scrolled ("offset x,y").
        const ui::DumpNode body = node(*h, "prefs-body");
        const ui::Rectangle view = body.bounds;
        // Takes the number after the comma: "offset 0,120" gives 120. Without a comma the search
        // result wraps to 0 and stof reads the text from its start, throwing if no number stands
        // there.
        const float scrolled = std::stof(body.text.substr(body.text.find(',') + 1));
        const ui::Rectangle last = node(*h, c.rows.back()).bounds;
        EXPECT_LE(view.y + view.height, sheet.y + sheet.height + 0.5f) << "inside the sheet";
        // The dumped y ignores scrolling, so the offset is taken off first. A row at 700, 40 high
        // and scrolled by 200 is drawn from 500 to 540, and the view must reach down to at least
        // 539.
        EXPECT_LE(last.y - scrolled + last.height, view.y + view.height + 1)
            << "scrolled into view";
        // With the bottom edge checked above, the top edge here shows that the whole row is in
        // view and has not been scrolled past.
        EXPECT_GE(last.y - scrolled, view.y - 0.5f) << "scrolled into view";
        testing::save_palette_shots(*h, std::string("preferences-least-") +
                                            (c.language == UiLanguage::Urdu ? "ur" : "en"));
    }
}

} // namespace
} // namespace darv::app::overlays
