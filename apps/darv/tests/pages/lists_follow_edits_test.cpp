// The lists the view reads on every frame are kept from one edit to the next rather than
// collected again from the whole script: the scene headings and their rail rows, the scene
// labels, the page locks, the headings' places in the column and the editor's word counts, cast
// and places. After every kind of edit, near the start, in the middle and near the end of a long
// script, each must equal what a whole collection gives.

#include "app/script_index.h"
#include "pages/page_images.h"
#include "pages/support/page_fixture.h"
#include "pages/view_inputs.h"

#include <darv/core/scene_labels.h>
#include <darv/core/stats.h>
#include <darv/editor/completion.h>
#include <darv/editor/editor.h>
#include <darv/editor/history.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app::pages {
namespace {

using testing::shared_typesetter;

core::Block block_of(core::BlockKind kind, std::string text) {
    return core::make_block(kind, std::move(text));
}

// Scenes of different lengths that run on from page to page, every fifth with an Urdu place
// (its rail row is taller), a few with a note, a comment or an alternate.
core::Script long_script(std::size_t scenes) {
    // A scene has a heading, one to four actions, a cue and a speech, so 4 to 7 blocks. The notes,
    // comments, alternates and Urdu places come round at different intervals, which mixes them in
    // changing combinations.
    core::Script script;
    for (std::size_t i = 0; i < scenes; ++i) {
        core::Block heading = block_of(core::BlockKind::SceneHeading,
                                       i % 5 == 4 ? "اندرونی۔ چائے خانہ - رات"
                                                  : "INT. TEA STALL " + std::to_string(i) + " - DAY");
        if (i % 7 == 3)
            heading.note = "Rain all night.";
        script.blocks.push_back(heading);
        for (std::size_t k = 0; k < 1 + i % 4; ++k) {
            core::Block action = block_of(core::BlockKind::Action,
                                          "Steam rises from the kettle while the street wakes up "
                                          "and Zara counts the cups she has left.");
            if ((i + k) % 9 == 0)
                action.comments.push_back(core::Comment{});
            script.blocks.push_back(action);
        }
        // One cue in three is BILAL and the rest ZARA, so the two names have clearly different
        // counts to rank: 30 and 60 in a script of 90 scenes.
        script.blocks.push_back(block_of(core::BlockKind::Character, i % 3 ? "ZARA" : "BILAL"));
        core::Block line = block_of(core::BlockKind::Dialogue, "One more tea, and then we open.");
        if (i % 11 == 5)
            line.alternates.push_back(core::Alternate{});
        script.blocks.push_back(line);
    }
    return script;
}

// Finds the nearest block of this kind at or after from, else the nearest before it, so an edit
// near the end still has a target. The script must hold at least one block. A result of 0 can also
// mean that there is none of the kind.
std::size_t next_of_kind(const editor::Editor& editor, std::size_t from, core::BlockKind kind) {
    const auto& blocks = editor.script().blocks;
    for (std::size_t i = std::min(from, blocks.size() - 1); i < blocks.size(); ++i)
        if (blocks[i].kind == kind)
            return i;
    // The index is lowered in the condition, so the loop visits block 0 and stops without the
    // unsigned number wrapping round. In the script of 90 scenes, a heading sought from block 490
    // is found here, at 488.
    for (std::size_t i = std::min(from, blocks.size() - 1) + 1; i-- > 0;)
        if (blocks[i].kind == kind)
            return i;
    return 0;
}

// Swaps a block for a changed copy as an edit of the editor's own, so fields such as a scene
// number or a page lock go through the same record of changes as text does. The range end is
// exclusive.
void replace_one(editor::Editor& editor, std::size_t b, core::Block block) {
    editor.replace_blocks(b, b + 1, {std::move(block)}, b, 0, editor::EditKind::Other);
}

// A named edit. It gets a block index to work near and picks its own target there, because the
// edits before it have moved the blocks.
struct Edit {
    std::string_view name;
    std::function<void(editor::Editor&, std::size_t)> apply;
};

// The order of the rows matters: they run one after another on the same editor, so each starts
// from the script that the rows above left. Rows for undo and redo need the earlier ones as their
// history.
const std::vector<Edit>& edits() {
    using core::BlockKind;
    static const std::vector<Edit> table = {
        {"a letter typed at the end of an action",
         [](editor::Editor& e, std::size_t at) {
             const std::size_t b = next_of_kind(e, at, BlockKind::Action);
             // The caret goes to the end first, so the letter lengthens the last word and the word
             // count should stay as it was.
             e.set_caret(b, e.script().blocks[b].text.size(), editor::SelectMode::Move);
             e.insert_str("s", editor::EditKind::Typing);
         }},
        {"Enter inside an action",
         [](editor::Editor& e, std::size_t at) {
             // Offset 10 falls inside a word: "Steam rises" is split into "Steam rise" and "s",
             // which changes the number of words as well as of blocks.
             e.set_caret(next_of_kind(e, at, BlockKind::Action), 10, editor::SelectMode::Move);
             e.enter();
         }},
        {"a word more in a speech",
         [](editor::Editor& e, std::size_t at) {
             const std::size_t b = next_of_kind(e, at, BlockKind::Dialogue);
             e.set_caret(b, e.script().blocks[b].text.size(), editor::SelectMode::Move);
             // The leading space makes this a word of its own, not a longer last word.
             e.insert_str(" please", editor::EditKind::Typing);
         }},
        {"a cue renamed",
         [](editor::Editor& e, std::size_t at) {
             const std::size_t b = next_of_kind(e, at, BlockKind::Character);
             // The number of cues stays the same while their names change, so a list checked by
             // its length alone would go stale.
             e.replace_in_block(b, 0, e.script().blocks[b].text.size(), "NADIA");
         }},
        {"Backspace at the start of an action joins it to the block before",
         [](editor::Editor& e, std::size_t at) {
             e.set_caret(next_of_kind(e, at, BlockKind::Action), 0, editor::SelectMode::Move);
             e.delete_backward();
         }},
        {"a block removed",
         [](editor::Editor& e, std::size_t at) {
             const std::size_t b = next_of_kind(e, at, BlockKind::Action);
             // An empty replacement removes the block, and the index of each block after it drops
             // by one; kept lists have to shift the entries past the edit too.
             e.replace_blocks(b, b + 1, {}, b, 0, editor::EditKind::Structure);
         }},
        {"a scene heading added",
         [](editor::Editor& e, std::size_t at) {
             // An empty range at one index inserts without removing. The new heading lands exactly
             // at this index, so the heading rows that follow find it first.
             e.replace_blocks(at, at,
                              {block_of(BlockKind::SceneHeading, "EXT. ROOF - NIGHT"),
                               block_of(BlockKind::Action, "Wind.")},
                              at, 0, editor::EditKind::Structure);
         }},
        {"a heading renamed to an Urdu place",
         [](editor::Editor& e, std::size_t at) {
             const std::size_t b = next_of_kind(e, at, BlockKind::SceneHeading);
             // The heading keeps its index but needs a taller rail row, so the row heights must
             // change while the list of headings does not.
             e.replace_in_block(b, 0, e.script().blocks[b].text.size(), "بیرونی۔ چھت - رات");
         }},
        {"a heading's words taken away, then a new blank heading",
         [](editor::Editor& e, std::size_t at) {
             const std::size_t b = next_of_kind(e, at, BlockKind::SceneHeading);
             // A single space rather than no text, so that both kinds of blank heading, one of
             // spaces and one truly empty, are met in the same step.
             e.replace_in_block(b, 0, e.script().blocks[b].text.size(), " ");
             e.replace_blocks(b + 1, b + 1, {block_of(BlockKind::SceneHeading, "")}, b + 1, 0,
                              editor::EditKind::Structure);
         }},
        {"a blank heading given its words",
         [](editor::Editor& e, std::size_t at) {
             // The search lands on the heading blanked in the row above. It gets words again while
             // the empty one after it stays blank.
             const std::size_t b = next_of_kind(e, at, BlockKind::SceneHeading);
             e.replace_in_block(b, 0, e.script().blocks[b].text.size(), "INT. WELL - DAY");
         }},
        {"an action turned into a scene heading",
         [](editor::Editor& e, std::size_t at) {
             e.set_caret(next_of_kind(e, at, BlockKind::Action), 0, editor::SelectMode::Move);
             // A change of kind adds a heading without adding a block.
             e.set_kind(BlockKind::SceneHeading);
         }},
        {"a scene heading removed",
         [](editor::Editor& e, std::size_t at) {
             const std::size_t b = next_of_kind(e, at, BlockKind::SceneHeading);
             e.replace_blocks(b, b + 1, {}, b, 0, editor::EditKind::Structure);
         }},
        {"a scene number locked, then a heading added after it",
         [](editor::Editor& e, std::size_t at) {
             const std::size_t b = next_of_kind(e, at, BlockKind::SceneHeading);
             // Working on a copy keeps the heading's text and other fields; only its number is
             // set.
             core::Block heading = e.script().blocks[b];
             heading.scene_number = "12";
             replace_one(e, b, heading);
             e.replace_blocks(b + 1, b + 1, {block_of(BlockKind::SceneHeading, "EXT. LANE - DAY")},
                              b + 1, 0, editor::EditKind::Structure);
         }},
        {"a page locked",
         [](editor::Editor& e, std::size_t at) {
             const std::size_t b = next_of_kind(e, at, BlockKind::Action);
             core::Block action = e.script().blocks[b];
             // No word changes here, so the lists have to notice the block because it was
             // replaced.
             action.page_lock = core::PageLock{"30", false};
             replace_one(e, b, action);
         }},
        {"several blocks pasted", [](editor::Editor& e, std::size_t at) {
             e.set_caret(next_of_kind(e, at, BlockKind::Action), 5, editor::SelectMode::Move);
             // One call brings in a heading, a cue and a speech between two halves of an action,
             // so several lists change together.
             e.insert_multiline("one\n\nINT. SHOP - DAY\n\nZARA\nHello.\n\ntwo");
         }},
        {"undo", [](editor::Editor& e, std::size_t) { e.undo(); }},
        {"undo again", [](editor::Editor& e, std::size_t) { e.undo(); }},
        {"redo", [](editor::Editor& e, std::size_t) { e.redo(); }},
    };
    return table;
}

// Two sets of results are kept side by side: lists that follow the editor, and lists collected
// afresh from the script as it now stands. Edits pile up without a reset between them, so a fault
// in following one edit can also show in a later step.
TEST(ListsFollowEdits, EveryListEqualsAWholeCollectionAfterEachEdit) {
    const core::Script script = long_script(90);
    const std::size_t n = script.blocks.size();
    // With 90 scenes there are 493 blocks, so the edits fall near 1, 246 and 490. Each place
    // starts again with a new editor, view and index.
    for (std::size_t at : {std::size_t{1}, n / 2, n - 3}) {
        SCOPED_TRACE("edits at block " + std::to_string(at));
        editor::Editor editor(script);
        PageViewState view = testing::view_of(script);
        rebuild_scene_positions(view, editor.script());
        ScriptIndex index;
        index.follow(editor);
        // A cue's ranked names, asked after every edit as the completion asks them.
        ScriptIndex by_cue;
        by_cue.follow(editor);
        (void)by_cue.ranked_names(editor.script(), next_of_kind(editor, at, core::BlockKind::Character));
        // Read once before the edits, as the first frame does.
        (void)editor.word_count();
        (void)editor.character_stats();
        (void)editor.places();
        // Marks the change up to which the view is laid out. It must move on after each layout, or
        // the next step would take in old edits again and the test would no longer show that one
        // edit's range is enough.
        std::uint64_t laid_at = editor.change_count();
        for (const Edit& edit : edits()) {
            SCOPED_TRACE(edit.name);
            edit.apply(editor, at);
            const core::Script& now = editor.script();

            // The index follows first, because the layout below is handed its headings.
            index.follow(editor);
            const ScriptIndex whole = ScriptIndex::collect(now);
            EXPECT_EQ(index.headings, whole.headings);
            EXPECT_EQ(index.row_heights, whole.row_heights);
            EXPECT_EQ(index.labels, whole.labels);
            EXPECT_EQ(index.page_locks, whole.page_locks);
            EXPECT_EQ(index.locked_numbers, whole.locked_numbers);
            EXPECT_EQ(index.blank_headings, whole.blank_headings);
            EXPECT_EQ(index.cues, whole.cues);
            EXPECT_EQ(index.cue_names, whole.cue_names);
            EXPECT_EQ(index.cue_counts, whole.cue_counts);
            by_cue.follow(editor);
            // Looked up again at each step, since the edits move the cues.
            const std::size_t cue = next_of_kind(editor, at, core::BlockKind::Character);
            EXPECT_EQ(by_cue.ranked_names(now, cue), editor::ranked_character_names(now, cue));

            const auto replaced = editor.blocks_replaced_since(laid_at);
            // No value would mean that the editor cannot say which blocks changed. For these
            // edits, undo and redo included, it must be able to.
            ASSERT_TRUE(replaced);
            relayout_document(view, shared_typesetter(), now, replaced, &index.headings);
            laid_at = editor.change_count();
            // Copied before the rebuild, which writes to the same field; comparing without the
            // copy would set the list against itself. The next edit then starts from the rebuilt
            // positions.
            const std::vector<float> followed = view.scene_positions;
            rebuild_scene_positions(view, now);
            EXPECT_EQ(followed, view.scene_positions);

            // The editor's own counts were read before the first edit, so from then on they are
            // kept values being brought up to date, not first counts.
            EXPECT_EQ(editor.word_count(), core::script_word_count(now));
            EXPECT_EQ(*editor.character_stats(), core::collect_characters(now));
            EXPECT_EQ(*editor.places(), core::collect_places(now));
        }
    }
}

// Typing a cue asks for the names of every other cue at each letter; they are counted once and
// kept while only that cue changes, and counted again when another cue does.
TEST(ListsFollowEdits, TheRankedNamesOfACueBeingTypedEqualAWholeCount) {
    editor::Editor editor(long_script(30));
    ScriptIndex index;
    index.follow(editor);
    // Asks for the block the caret is in, as typing would, and compares with a count of the whole
    // script. The index follows before it is asked.
    const auto check = [&](std::string_view step) {
        SCOPED_TRACE(step);
        index.follow(editor);
        const core::Script& now = editor.script();
        const std::size_t caret = editor.selection().caret.block;
        EXPECT_EQ(index.ranked_names(now, caret), editor::ranked_character_names(now, caret));
    };
    // Enter at the end of a speech makes the new block that becomes the cue, so no existing cue is
    // touched yet.
    const std::size_t dialogue = next_of_kind(editor, 40, core::BlockKind::Dialogue);
    editor.set_caret(dialogue, editor.script().blocks[dialogue].text.size(),
                     editor::SelectMode::Move);
    editor.enter();
    editor.set_kind(core::BlockKind::Character);
    check("a new empty cue");
    // The letters build up the start of BILAL, a name the script already has.
    for (std::string_view letter : {"B", "I", "L"}) {
        editor.insert_str(letter, editor::EditKind::Typing);
        check(letter);
    }
    // Three deletions for the three letters leave the cue empty again.
    editor.delete_backward();
    editor.delete_backward();
    editor.delete_backward();
    check("its name taken away again");
    editor.insert_str("ZARA", editor::EditKind::Typing);
    check("the name of the most cues");
    // Another cue changes: the names are counted again.
    const std::size_t other = next_of_kind(editor, 2, core::BlockKind::Character);
    for (int i = 0; i < 3; ++i) {
        // The searches start at blocks 3, 9 and 15 and find three different cues, at 7, 13 and 20,
        // above the one being typed. The first two go from ZARA to BILAL, which moves counts from
        // one name to the other.
        const std::size_t b = next_of_kind(editor, other + 1 + std::size_t(i) * 6, core::BlockKind::Character);
        editor.replace_in_block(b, 0, editor.script().blocks[b].text.size(), "BILAL");
    }
    const std::size_t caret = editor.selection().caret.block;
    editor.set_caret(caret, editor.script().blocks[caret].text.size(), editor::SelectMode::Move);
    check("three cues renamed elsewhere");
    // The names are still asked for when the caret's block is no longer a cue.
    editor.set_kind(core::BlockKind::Action);
    check("the cue turned into an action");
    editor.undo();
    check("undone");
}

// A change the editor cannot name (another script in the same editor's place, new settings)
// is collected whole.
TEST(ListsFollowEdits, AnotherEditorOrNewSettingsAreCollectedWhole) {
    editor::Editor first(long_script(6));
    ScriptIndex index;
    index.follow(first);
    editor::Editor second(long_script(9));
    // The same index moves to a different editor, so nothing kept from the six scenes of the first
    // may survive.
    index.follow(second);
    EXPECT_EQ(index.headings, ScriptIndex::collect(second.script()).headings);
    core::ScriptSettings settings = second.script().settings;
    // Flipped rather than set, so the settings surely differ from before.
    settings.scene_numbers = !settings.scene_numbers;
    second.set_settings(settings);
    // A block is removed as well before the index follows again, so it meets both changes in one
    // step. The whole index is compared after it.
    second.replace_blocks(0, 1, {}, 0, 0, editor::EditKind::Structure);
    index.follow(second);
    EXPECT_EQ(index, ScriptIndex::collect(second.script()));
}

// Margin markers are looked for only among the blocks on the pages around the view; the result
// is that of looking at every block.
TEST(ListsFollowEdits, MarkersAreThoseOfEveryMarkedBlock) {
    const core::Script script = long_script(90);
    editor::Editor editor(script);
    PageViewState view = testing::view_of(script);
    const PageGeometry g = page_geometry(view);
    // The first page, a view starting halfway down a pitch, and the last page, so that both ends
    // of the script and a view across pages are covered.
    for (float page : {0.0f, 7.5f, float(view.paginated.pages.size()) - 1}) {
        SCOPED_TRACE(page);
        // Set before the inputs and the marked pages are taken, as both depend on where the view
        // is.
        view.scroll_y = page * g.pitch;
        const PagesViewInput in = page_view_input(view, editor, CaretConditions{}, {}, false);
        const MarkedPages near = marked_pages(view);
        // The reference lists come from walking the whole script in block order, so the comparison
        // also checks the order of the markers.
        std::vector<std::size_t> notes, comments, alternates;
        for (std::size_t i = 0; i < script.blocks.size(); ++i) {
            if (!is_block_marked(view, near, i))
                continue;
            const core::Block& b = script.blocks[i];
            if (!b.note.empty())
                notes.push_back(i);
            if (!b.comments.empty())
                comments.push_back(i);
            if (!b.alternates.empty())
                alternates.push_back(i);
        }
        std::vector<std::size_t> got_notes, got_comments, got_alternates;
        for (const MarginMarker& m : in.notes)
            got_notes.push_back(m.block);
        for (const MarginMarker& m : in.comments)
            got_comments.push_back(m.block);
        for (const AlternatesMarker& m : in.alternates)
            got_alternates.push_back(m.marker.block);
        // Without this, two sets of empty lists would agree and prove nothing. Alternates are left
        // out, being the rarest: one scene in eleven has them.
        EXPECT_FALSE(notes.empty() && comments.empty());
        EXPECT_EQ(got_notes, notes);
        EXPECT_EQ(got_comments, comments);
        EXPECT_EQ(got_alternates, alternates);
    }
}

} // namespace
} // namespace darv::app::pages
