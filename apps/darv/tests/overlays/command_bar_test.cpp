/*
 * Checks how the command bar turns typed text into ranked rows, and a chosen row into a message.
 * Filtering returns the entries together with an order of indexes into them, so a row on screen is
 * reached through order first and entries second. The bar's whole state is an optional query and a
 * selected position: an engaged query, even an empty one, means open, and no query means closed.
 * The first tests call the scoring, listing and page-number functions directly; the later ones
 * send messages to an App and look at its state and at the widget operations it asks for.
 */
#include "overlays/command_bar.h"
#include "overlays/command_bar_view.h"

#include "app/message.h"
#include "input/support/app_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darv::app::overlays {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;

// Block 0 is the opening action; scene i then has its heading at block 1 + 2i and its action at 2
// + 2i. The headings are in lower case so that a test can see the list raise them.
core::Script scenes(std::size_t n) {
    core::Script script = script_of({{BlockKind::Action, "Opening."}});
    for (std::size_t i = 0; i < n; ++i) {
        script.blocks.push_back(core::make_block(BlockKind::SceneHeading, "int. room " + std::to_string(i) + " - day"));
        script.blocks.push_back(core::make_block(BlockKind::Action, "Zara waits."));
    }
    return script;
}

std::vector<std::string> titles(const CommandResults& r, std::size_t count) {
    std::vector<std::string> out;
    // Goes through order, so the titles come out ranked; it stops early when there are fewer
    // results than asked for.
    for (std::size_t i = 0; i < count && i < r.order.size(); ++i) out.push_back(r.entries[r.order[i]].title);
    return out;
}

// Needs an open bar with at least one result: it dereferences the query and indexes order without
// a check.
std::string selected_title(const App& app) {
    const auto r = filter_commands(app, *app.overlays.command_query);
    return r.entries[r.order[std::size_t(app.overlays.command_selected)]].title;
}

TEST(CommandScore, GreedySubsequenceScores) {
    struct Case { std::string_view candidate, query; bool matched; std::int32_t score; };
    // The scores fit one scheme: 10 for a matched character, 10 more at the start of a word, 15
    // more right after the previous match, and minus the characters skipped, at most 10. So "save"
    // gives 20 + 3 × 25 = 95. In the third row the s is 17 characters in, which costs the full 10
    // and gives 85.
    const Case cases[] = {
        {"save", "save", true, 95},
        {"save version", "save", true, 95},
        {"export pdf print save share", "save", true, 85 - 0}, // gap counted at most 10
        {"anything", "", true, 0},
        {"save", "s v", true, 20 + 10 - 1},
        {"save", "x", false, 0},
        {"ab-cd", "c", true, 10 + 10 - 3}, // after a non-alphanumeric character
        {"منظر", "ظر", true, 10 - 2 + 25},
    };
    for (const auto& c : cases) {
        const auto s = fuzzy_score(c.candidate, c.query);
        EXPECT_EQ(s.matched, c.matched) << c.candidate << " / " << c.query;
        // The score of a miss is left open; callers should look at matched first.
        if (c.matched) {
            EXPECT_EQ(s.score, c.score) << c.candidate << " / " << c.query;
        }
    }
}

TEST(CommandList, EmptyQueryListsTheFixedRowsThenTheRestThenTheScenesInUpperCase) {
    const App app = app_with(scenes(2));
    // Blanks alone count as an empty query, so nothing is filtered out and order is as long as
    // entries.
    const auto r = filter_commands(app, "   ");
    ASSERT_EQ(r.order.size(), r.entries.size());
    EXPECT_EQ(r.entries[0].title, "Save");
    EXPECT_EQ(r.entries[0].shortcut, "S");
    // Positions are pinned: a command added or removed above these rows shifts the numbers here
    // and in the Urdu test.
    EXPECT_EQ(r.entries[42].title, "Use Urdu numerals ۱۲۳");
    EXPECT_EQ(r.entries[43].title, "About Darv");
    EXPECT_EQ(r.entries[r.entries.size() - 2].title, "INT. ROOM 0 - DAY");
    EXPECT_EQ(r.entries.back().title, "INT. ROOM 1 - DAY");
    // The caret is in an Action block: the element rows are the other eight kinds.
    std::vector<std::string> elements;
    for (const auto& e : r.entries)
        if (e.title.rfind("Element: ", 0) == 0) elements.push_back(e.title);
    ASSERT_EQ(elements.size(), 8u);
    EXPECT_EQ(elements[0], "Element: Scene Heading");
}

TEST(CommandList, RankingKeepsListOrderOnTiesAndMatchesKeywords) {
    const App app = app_with(scenes(1));
    // "Save" and "Save version" both score 95, so list order decides between them. "Export PDF"
    // has no s in its title and gets in through its keywords.
    EXPECT_EQ(titles(filter_commands(app, "save"), 3),
              (std::vector<std::string>{"Save", "Save version", "Export PDF"}));
    EXPECT_TRUE(filter_commands(app, "qqqzzz").order.empty());
    EXPECT_EQ(titles(filter_commands(app, "ROOM 0"), 1), (std::vector<std::string>{"INT. ROOM 0 - DAY"}));
}

TEST(CommandList, UrduInterfaceTitles) {
    App app = app_with(scenes(1));
    app.prefs.ui_language = UiLanguage::Urdu;
    const auto list = command_list(app);
    EXPECT_EQ(list[0].title, "محفوظ کریں");
    EXPECT_EQ(list[27].title, "۲۵ منٹ کا لکھنے کا سپرنٹ شروع کریں");
    EXPECT_EQ(list[39].title, "انٹرفیس انگریزی میں | English");
    // Commands that switch a setting name the action they take, not the state they leave.
    std::size_t numerals = 0;
    for (const CommandEntry& entry : list)
        if (entry.title.find("ہندسے") != std::string::npos) {
            ++numerals;
            EXPECT_TRUE(entry.title.ends_with("استعمال کریں")) << entry.title;
        }
    // Without this count, a changed word in the title would let the loop pass with nothing
    // checked.
    EXPECT_EQ(numerals, 1u);
}

TEST(CommandPageQuery, ReadsPageNumbersInEveryScript) {
    struct Case { std::string_view query; std::optional<std::uint32_t> page; };
    // Zero is read as a number here; whether such a page exists is decided later. 4294967295 is
    // the largest 32-bit value and is accepted, a longer number gives no page, and so does a
    // letter after the digits.
    const Case cases[] = {
        {"12", 12u}, {"p12", 12u}, {" p. 12 ", 12u}, {"ص ۱۲", 12u}, {"١٢", 12u}, {"P 0", 0u},
        {"p", std::nullopt}, {"99999999999", std::nullopt}, {"4294967295", 4294967295u},
        {"12a", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(page_query_number(c.query), c.page) << c.query;
}

TEST(CommandPageQuery, OffersAPageRowFirstOnlyWhenThePageExists) {
    const App app = app_with(scenes(40));
    // Forty scenes are there to fill more than one page; the rest means nothing unless page 2
    // exists.
    ASSERT_GE(app.pages.paginated.pages.size(), 2u);
    const auto r = filter_commands(app, "p. 2");
    ASSERT_FALSE(r.order.empty());
    EXPECT_EQ(r.entries[r.order[0]].title, "Go to page 2");
    EXPECT_EQ(command_message(app, r.entries[r.order[0]].command), Message(Message::GoToPage{2}));
    // Two different refusals: "p0" and "9999" are numbers with no such page, while "p" and
    // "99999999999" give no number at all.
    for (const auto* q : {"p0", "p", "99999999999", "9999"}) {
        const auto none = filter_commands(app, q);
        for (const auto i : none.order) EXPECT_NE(none.entries[i].command.kind, CommandKind::GoToPage) << q;
    }
}

TEST(CommandBar, OpeningClosingAndTyping) {
    App app = app_with(scenes(1));
    // Left open on purpose, to show that opening the bar closes the sheet.
    app.overlays.preferences_open = true;
    const Task t = app.update(Message::ToggleCommandBar{});
    // An empty string, not an empty optional: the bar is open with nothing typed.
    ASSERT_EQ(app.overlays.command_query, std::string());
    EXPECT_FALSE(app.overlays.preferences_open);
    ASSERT_EQ(t.widget_operations().size(), 1u);
    EXPECT_EQ(t.widget_operations()[0], ui::WidgetOperation::focus("command-input"));
    // Moves the highlight off row 0 first, otherwise the reset by typing could not be seen.
    app.update(Message::MoveCommandSelection{2});
    app.update(Message::CommandQueryChanged{"sav"});
    EXPECT_EQ(app.overlays.command_selected, 0) << "typing resets the highlight";
    EXPECT_EQ(app.overlays.command_query, "sav");
    app.update(Message::ToggleCommandBar{});
    EXPECT_FALSE(app.overlays.command_query);
    app.update(Message::CommandQueryChanged{"lost"});
    EXPECT_FALSE(app.overlays.command_query) << "a closed bar drops typed text";
}

TEST(CommandBar, SelectionWrapsWithinTheRowsShownAndScrollsToThem) {
    App app = app_with(scenes(100));
    app.update(Message::ToggleCommandBar{});
    // The list must be longer than the rows shown, or wrapping at either limit would look the
    // same.
    ASSERT_GT(filter_commands(app, "").order.size(), command_rows_shown);
    Task t = app.update(Message::MoveCommandSelection{-1});
    EXPECT_EQ(app.overlays.command_selected, std::int32_t(command_rows_shown - 1))
        << "up from the first row lands on the last row shown, not the last match";
    ASSERT_EQ(t.widget_operations().size(), 1u);
    // The offset puts the bottom of the row at the bottom of the list: a row ending at 2000 in a
    // list 400 high scrolls to 1600.
    EXPECT_EQ(t.widget_operations()[0],
              ui::WidgetOperation::scroll_to(
                  "command-results",
                  {std::nullopt, command_row_bottom(filter_commands(app, ""), "", command_rows_shown - 1) -
                                     command_list_height}));
    t = app.update(Message::MoveCommandSelection{1});
    EXPECT_EQ(app.overlays.command_selected, 0);
    EXPECT_EQ(t.widget_operations()[0], ui::WidgetOperation::scroll_to("command-results", {std::nullopt, 0.0f}));

    app.update(Message::CommandQueryChanged{"save"});
    app.update(Message::MoveCommandSelection{-1});
    const auto shown = filter_commands(app, "save").order.size();
    // Here the matches are fewer than the rows shown, so the selection wraps at the last match
    // instead.
    ASSERT_LT(shown, command_rows_shown);
    EXPECT_EQ(app.overlays.command_selected, std::int32_t(shown - 1));
    app.update(Message::CommandQueryChanged{"qqqzzz"});
    app.update(Message::MoveCommandSelection{1});
    EXPECT_EQ(app.overlays.command_selected, 0) << "no results: nothing moves";
}

TEST(CommandBar, RunningARowClosesTheBarAndHandlesItsMessage) {
    App app = app_with(scenes(3));
    app.update(Message::ToggleCommandBar{});
    app.update(Message::CommandQueryChanged{"typewriter"});
    // Has to be read before the run, which clears the query that selected_title dereferences.
    ASSERT_EQ(selected_title(app), "Turn on typewriter scrolling");
    app.update(Message::RunCommandAt{});
    EXPECT_FALSE(app.overlays.command_query);

    app.update(Message::ToggleCommandBar{});
    app.update(Message::CommandQueryChanged{"qqqzzz"});
    app.update(Message::RunCommandAt{0});
    EXPECT_TRUE(app.overlays.command_query) << "an index past the results leaves the bar open";
    app.update(Message::CommandQueryChanged{""});
    // Rows count from 0, so the number of rows shown is itself the first index refused.
    app.update(Message::RunCommandAt{command_rows_shown});
    EXPECT_TRUE(app.overlays.command_query) << "a row beyond those shown cannot run";

    app.update(Message::RunCommandAt{15}); // "Keyboard shortcuts"
    EXPECT_FALSE(app.overlays.command_query);
}

TEST(CommandMessage, StateDependentCommands) {
    App app = app_with(scenes(2));
    // The caret sits in the opening Action, before any heading.
    EXPECT_FALSE(command_message(app, Command{CommandKind::OmitScene, NoArgument{}}));
    EXPECT_FALSE(command_message(app, Command{CommandKind::SceneColour, ByteArgument{2}}));
    // Block 4 is the action of the second scene, whose heading is block 3. Omitting names the
    // scene by its index, 1, while the colour goes to the heading's block, 3.
    app.editor.set_caret(4, 0, editor::SelectMode::Move);
    EXPECT_EQ(command_message(app, Command{CommandKind::OmitScene, NoArgument{}}), Message(Message::OmitScene{1}));
    EXPECT_EQ(command_message(app, Command{CommandKind::SceneColour, ByteArgument{2}}),
              Message(Message::SetSceneTag{3, 2}));
    app.prefs.recent_files = {"/tmp/a.darv", "/tmp/b.darv"};
    // The doubled slash still names the first recent file, so the open document must be recognised
    // by path and not by comparing strings.
    app.document.document_path = "/tmp//a.darv";
    std::vector<std::string> recent;
    for (const auto& e : command_list(app))
        if (e.command.kind == CommandKind::OpenRecent) recent.push_back(e.title);
    EXPECT_EQ(recent, (std::vector<std::string>{"Open recent: b.darv"})) << "the open document is left out";
    // The two recent files are at positions 0 and 1, so 2 yields no message.
    EXPECT_FALSE(command_message(app, Command{CommandKind::OpenRecent, PositionArgument{2}}));
    // A sprint command without minutes stops the sprint.
    EXPECT_EQ(command_message(app, Command{CommandKind::Sprint, MinutesArgument{}}), Message(Message::StopSprint{}));
    // The Command sign becomes Ctrl and moves to the front, whatever its place in the source
    // string.
    EXPECT_EQ(shortcut_label("⌥⇧⌘S"), "Ctrl Alt Shift S");
}

} // namespace
} // namespace darv::app::overlays
