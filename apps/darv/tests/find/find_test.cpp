/*
 * Checks searching and replacing by sending messages to a whole App and reading its find state,
 * editor and stored episodes. Showing the bar starts a search, a change of query or options
 * refreshes the matches, and stepping moves both the current match and the editor's selection.
 * With the scope set to the serial, stepping can open another episode, and replacing also rewrites
 * the stored images of episodes that are not open. Matches are given as a block and byte offsets,
 * and episodes by position from zero.
 */
#include "find/find.h"

#include "app/message.h"
#include "serial/digests.h"
#include "serial/serial_state.h"
#include "serial/support/serial_fixture.h"

#include <darv/store/script_image.h>

#include <gtest/gtest.h>

namespace darv::app::find {
namespace {

using core::BlockKind;
using testing::episode_script;
using testing::notice_text;
using testing::script_of;
using testing::serial_app;

// The bar must be shown first, since a query sent while it is closed is dropped.
void find(App& app, std::string query) {
    app.update(Message::ShowFind{false});
    app.update(Message::FindQueryChanged{std::move(query)});
}

// Reads the second block of an episode that is not open, from its stored image. The image must be
// present; one that does not decode gives an empty text.
std::string stored_action(const store::Episode& episode) {
    auto script = store::episode_script_from_image(*episode.image);
    return script ? script->blocks.at(1).text : "";
}

TEST(Find, WholeWordsSkipLongerWordsAndUrduMarks) {
    App app = testing::app_with(script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                                           {BlockKind::Action, "A cat. concatenate cat"},
                                           {BlockKind::Dialogue, "وہ کتاب کتابً لایا"}}));
    find(app, "cat");
    // The three are the word at 2, the part inside "concatenate" at 10 and the word at 19.
    EXPECT_EQ(app.find.matches.size(), 3u);
    // The first flag is whole words, the second match case. The options stay in force when the
    // query changes below.
    app.update(Message::SetFindOptions{editor::FindOptions{true, false, editor::KindFilter::All}});
    ASSERT_EQ(app.find.matches.size(), 2u);
    EXPECT_EQ(app.find.matches[1], (editor::FindMatch{1, 19, 22}));
    app.update(Message::FindQueryChanged{"کتاب"});
    ASSERT_EQ(app.find.matches.size(), 1u) << "a word followed by a mark goes on";
    // Offsets are bytes: two letters of two bytes and a space put the match at 5.
    EXPECT_EQ(app.find.matches[0].start, std::string("وہ ").size());
}

TEST(Find, OpeningTakesAShortOneLineSelectionAndResetsOnReopen) {
    App app = testing::app_with(script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                                           {BlockKind::Action, "Zara pours tea. Tea again."}}));
    // Bytes 11 to 14 are the lower-case "tea", which becomes the query. Match case is off, so
    // "Tea" at 16 is the second match.
    app.editor.set_selection(1, 11, 1, 14);
    Task opened = app.update(Message::ShowFind{true});
    EXPECT_EQ(app.find.query, "tea");
    EXPECT_TRUE(app.find.replace_open);
    EXPECT_TRUE(app.find.focused);
    EXPECT_EQ(app.find.matches.size(), 2u);
    EXPECT_EQ(app.find.current, 0u);
    // Opening for replacing must put the focus in the replace input. Other widget operations may
    // come with it, so the loop looks through them all.
    bool focuses_replace = false;
    for (const auto& op : opened.widget_operations())
        focuses_replace |= op.id == "replace-input";
    EXPECT_TRUE(focuses_replace);

    // Options and scope are changed before closing so that the checks after reopening show a real
    // reset.
    app.update(Message::SetFindOptions{editor::FindOptions{true, true, editor::KindFilter::Action}});
    app.update(Message::SetFindScope{true});
    app.update(Message::CloseFind{});
    EXPECT_FALSE(app.find.open);
    app.editor.set_selection(0, 0, 1, 3); // two blocks: not taken
    app.update(Message::ShowFind{false});
    EXPECT_TRUE(app.find.query.empty());
    EXPECT_EQ(app.find.options, editor::FindOptions{});
    EXPECT_FALSE(app.find.every_episode);
    EXPECT_FALSE(app.find.replace_open);
}

// Query, replacement, step and replace all are each sent to a closed bar, and neither the find
// state nor the script may change.
TEST(Find, MessagesWhileClosedAreDropped) {
    App app = testing::app_with(episode_script("INT. HOUSE - DAY", "Tea."));
    app.update(Message::FindQueryChanged{"tea"});
    app.update(Message::ReplaceTextChanged{"chai"});
    app.update(Message::FindNext{1});
    app.update(Message::ReplaceAll{});
    EXPECT_FALSE(app.find.open);
    EXPECT_TRUE(app.find.query.empty());
    EXPECT_EQ(app.editor.script().blocks[1].text, "Tea.");
}

TEST(Find, SteppingWrapsAndStartsFromTheCaret) {
    App app = testing::app_with(episode_script("INT. HOUSE - DAY", "tea tea tea"));
    // Byte 11 is the end of the text, after the matches at 0, 4 and 8, so the search from the
    // caret wraps to the first.
    app.editor.set_caret(1, 11, editor::SelectMode::Move);
    find(app, "tea");
    EXPECT_EQ(app.find.current, 0u) << "after the last match the first is current";
    app.update(Message::FindNext{-1});
    EXPECT_EQ(app.find.current, 2u);
    app.update(Message::FindNext{1});
    EXPECT_EQ(app.find.current, 0u);
    // Cleared by hand to reach the state with matches but no current one, where even a step back
    // selects the first.
    app.find.current.reset();
    app.update(Message::FindNext{-1});
    EXPECT_EQ(app.find.current, 0u) << "no current match: −1 selects the first";
    EXPECT_EQ(app.editor.selection().start(), (editor::TextPos{1, 0}));

    // An empty query leaves the bar open with nothing current, and replacing all then must not
    // touch the script.
    app.update(Message::FindQueryChanged{""});
    EXPECT_TRUE(app.find.open);
    EXPECT_FALSE(app.find.current);
    app.update(Message::ReplaceAll{});
    EXPECT_EQ(app.editor.script().blocks[1].text, "tea tea tea");
}

// The episodes hold 2, 0, 3 and 1 matches, 6 in all; the expected numbers below come from these.
std::vector<core::Script> tea_serial() {
    return {episode_script("INT. HOUSE - DAY", "tea and tea"),
            episode_script("INT. ROOF - DAY", "no match here"),
            episode_script("INT. STALL - DAY", "tea tea tea"),
            episode_script("INT. CAR - DAY", "one tea")};
}

TEST(Find, SteppingAcrossEpisodesOpensTheNextOneWithMatches) {
    App app = serial_app(tea_serial(), 0);
    find(app, "tea");
    app.update(Message::SetFindScope{true});
    // Only other episodes with matches are listed: the open one at 0 and the one without a match
    // at 1 are left out.
    EXPECT_EQ(app.find.episode_counts,
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 3}, {3, 1}}));
    // The first step goes to the second match of the open episode; the next one runs off its end
    // and opens another.
    app.update(Message::FindNext{1});
    app.update(Message::FindNext{1});
    EXPECT_EQ(serial::open_position(app), 2u) << "the episode without matches is passed over";
    EXPECT_EQ(app.find.current, 0u);
    EXPECT_EQ(app.editor.selection().start(), (editor::TextPos{1, 0}));
    EXPECT_TRUE(app.find.open);

    app.update(Message::FindNext{-1});
    EXPECT_EQ(serial::open_position(app), 0u);
    EXPECT_EQ(app.find.current, 1u) << "backwards lands on the last match";
    app.update(Message::FindNext{-1});
    EXPECT_EQ(app.find.current, 0u);
    // From the first match of the first episode a step back wraps to the last episode.
    app.update(Message::FindNext{-1});
    EXPECT_EQ(serial::open_position(app), 3u) << "stepping is cyclic";

    App alone = serial_app({episode_script("INT. A - DAY", "tea tea"),
                            episode_script("INT. B - DAY", "nothing")},
                           0);
    find(alone, "tea");
    alone.update(Message::SetFindScope{true});
    // Two matches and two steps lead back to the first match, still in the same episode.
    alone.update(Message::FindNext{1});
    alone.update(Message::FindNext{1});
    EXPECT_EQ(serial::open_position(alone), 0u);
    EXPECT_EQ(alone.find.current, 0u) << "with no other episode matching it wraps in place";
}

TEST(Find, ReplaceAllAcrossTheSerialAndItsUndo) {
    App app = serial_app(tea_serial(), 0);
    const std::uint64_t before_total = serial::serial_word_total(app);
    const auto total32 = static_cast<std::uint32_t>(before_total);
    core::Script script = app.editor.script();
    // Today already has 5 words written, from the total less 5 up to the total, so later progress
    // can be told from this base.
    script.writing = {core::WritingDay{serial::today_text(), {}, total32 - 5, total32}};
    // Done before the search, so that the matches come from the script this editor holds.
    app.editor = editor::Editor(script);
    find(app, "tea");
    app.update(Message::SetFindScope{true});
    app.update(Message::ReplaceTextChanged{"green tea"});
    // Kept to show that undo restores the stored episode to the same digest.
    const auto old_digest = app.document.episode_digests.at(2);
    app.update(Message::ReplaceAll{});
    EXPECT_EQ(notice_text(app),
              "Replaced 6 times in 3 episodes. Ctrl Z undoes it in every episode while this one "
              "stays open.");
    EXPECT_EQ(app.editor.script().blocks[1].text, "green tea and green tea");
    // Position 0 is open, so `after[1]` is position 2 and `after[0]` is the episode without a
    // match.
    EXPECT_EQ(stored_action(app.document.serial->after[1]), "green tea green tea green tea");
    EXPECT_EQ(stored_action(app.document.serial->after[0]), "no match here");
    // Each replacement turns one word into two, so 6 of them add 6 words.
    EXPECT_EQ(serial::serial_word_total(app), before_total + 6);
    serial::record_writing_progress(app);
    const auto& day = app.editor.script().writing.at(0);
    // The total grew by 6, but only the 2 replacements in the open episode count as writing: 5 + 2
    // = 7.
    EXPECT_EQ(day.finish - day.start, 5u + 2u) << "only the open episode's words are written";

    // One undo takes back the open episode and the stored ones together, and one redo brings them
    // back together.
    app.update(Message::Undo{});
    EXPECT_EQ(app.editor.script().blocks[1].text, "tea and tea");
    EXPECT_EQ(stored_action(app.document.serial->after[1]), "tea tea tea");
    EXPECT_EQ(*app.document.episode_digests.at(2), *old_digest);
    EXPECT_EQ(serial::serial_word_total(app), before_total);
    app.update(Message::Redo{});
    EXPECT_EQ(stored_action(app.document.serial->after[2]), "one green tea");

    // Leaving the episode and coming back ends the shared undo, as the notice says: the stored
    // episodes now keep their replaced text.
    app.update(Message::GoToEpisode{1});
    app.update(Message::GoToEpisode{0});
    app.update(Message::Undo{});
    EXPECT_EQ(stored_action(app.document.serial->after[2]), "one green tea");
}

// The number of episodes counts those changed, so an open episode without a match is not in it.
// When only the open one changes, the notice is the short form with no word about episodes.
TEST(Find, ReplaceAllNoticeNamesOnlyTheEpisodesThatChanged) {
    App others = serial_app({episode_script("INT. A - DAY", "nothing"),
                             episode_script("INT. B - DAY", "tea tea")},
                            0);
    find(others, "tea");
    others.update(Message::SetFindScope{true});
    others.update(Message::ReplaceAll{});
    EXPECT_EQ(notice_text(others),
              "Replaced 2 times in 1 episode. Ctrl Z undoes it in every episode while this one "
              "stays open.");

    App open_only = serial_app({episode_script("INT. A - DAY", "tea"),
                                episode_script("INT. B - DAY", "nothing")},
                               0);
    find(open_only, "tea");
    open_only.update(Message::SetFindScope{true});
    open_only.update(Message::ReplaceAll{});
    EXPECT_EQ(notice_text(open_only), "Replaced 1");
}

TEST(Find, ReplaceCurrentMovesToTheNextMatch) {
    App app = testing::app_with(episode_script("INT. HOUSE - DAY", "tea and tea"));
    find(app, "tea");
    app.update(Message::ReplaceTextChanged{"chai"});
    app.update(Message::ReplaceCurrent{});
    EXPECT_EQ(app.editor.script().blocks[1].text, "chai and tea");
    // The replaced match is gone from the list, so the one left has index 0. It starts at 9, not
    // 8, because "chai" is a byte longer than "tea".
    ASSERT_EQ(app.find.matches.size(), 1u);
    EXPECT_EQ(app.find.current, 0u);
    EXPECT_EQ(app.editor.selection().start(), (editor::TextPos{1, 9}));
}

} // namespace
} // namespace darv::app::find
