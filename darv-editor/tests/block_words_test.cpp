#include "darv/editor/block_signature.h"
#include "darv/editor/block_words.h"
#include "darv/editor/editor.h"
#include "support/key_steps.h"

#include <darv/core/scene_labels.h>
#include <darv/core/stats.h>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace darv::editor {
namespace {

using testing::Session;

// The editor's word count and cast list after each step equal a count of the whole script from
// scratch, whichever blocks the step changed, added or removed: the kept counts of unchanged
// blocks must never stand in for a block that changed.
TEST(BlockWords, CountsFollowEveryKindOfEdit) {
    struct Case {
        std::string_view name, before;
        std::vector<std::string_view> steps;
    };
    const Case cases[] = {
        {"letters and spaces typed inside a speech", "C: ANN\nD: one two|\nA: three",
         {"s", " ", "x", "{BS}", "{BS}"}},
        {"Enter splits a block, Backspace joins it again", "C: ANN\nD: one |two\nA: three",
         {"{Enter}", "{BS}", "{Enter}", "{Enter}"}},
        {"a space overtyped by a letter, the text as long as before", "C: ANN\nD: one^ |two",
         {"x"}},
        {"a paste of several blocks", "A: a|b\nC: BO\nD: yes", {"{Paste:a b\nc d e\nf}"}},
        {"a selection over three blocks replaced", "H: ab^c\nA: mid\nD: x|yz", {"Q"}},
        {"undo and redo", "C: ANN\nD: one|",
         {" two", "{Wait:2000}", " three", "{Undo}", "{Undo}", "{Redo}"}},
        {"a block removed among copies of its own text", "A: one\nA: |one\nA: one",
         {"{BS}", "{Enter}", "{Caret:0.0}", "{Del}"}},
        {"a speaker renamed: the words move to another character",
         "C: ANN\nD: one two\nC: BO|\nD: three", {"{BS}", "{BS}", "ANN"}},
        {"an action turned into a cue and back", "C: ANN\nD: one\nA: |BO\nD: two",
         {"{Tab}", "{S-Tab}"}},
        {"a scene heading renamed, then moved down by a new block above it",
         "H: INT. HOUSE|\nA: x\nH: EXT. ROAD\nH: INT. HOUSE", {" - DAY", "{Caret:0.0}", "{Enter}"}},
        {"a scene heading removed", "H: INT. HOUSE\nH: |EXT. ROAD", {"{BS}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.before);
        // Counted once before the edits, as the window does at its first frame.
        EXPECT_EQ(s.editor.word_count(), core::script_word_count(s.editor.script()));
        for (std::string_view step : c.steps) {
            SCOPED_TRACE(step);
            s.play(step);
            EXPECT_EQ(s.editor.word_count(), core::script_word_count(s.editor.script()));
            EXPECT_EQ(*s.editor.character_stats(), core::collect_characters(s.editor.script()));
            EXPECT_EQ(*s.editor.places(), core::collect_places(s.editor.script()));
        }
    }
}

// A change that leaves the cues, the words of the speeches and the scene headings as they were
// keeps the lists themselves, so that the rail's rows built from them stand.
TEST(BlockWords, ListsStandThroughChangesThatLeaveThemAlone) {
    Session s("H: INT. HOUSE - DAY\nA: Rain|\nC: ANN\nD: one tw");
    const CharacterList cast = s.editor.character_stats();
    const PlaceList places = s.editor.places();
    s.play("ing on the roof");
    EXPECT_EQ(s.editor.character_stats().get(), cast.get()) << "typing in an action";
    EXPECT_EQ(s.editor.places().get(), places.get());
    s.play("{Caret:3.6}");
    s.play("o");
    EXPECT_EQ(s.editor.character_stats().get(), cast.get()) << "a letter inside a word of a speech";
    s.play(" three");
    EXPECT_NE(s.editor.character_stats().get(), cast.get()) << "a word more in a speech";
    EXPECT_EQ(s.editor.character_stats()->front().words, 3u);
    EXPECT_EQ(s.editor.places().get(), places.get());
    s.play("{Caret:0.16}");
    s.play("BREAK");
    EXPECT_EQ(s.editor.places().get(), places.get()) << "typing in a heading's time of day";
    s.play("{Caret:0.10}");
    s.play("S");
    ASSERT_NE(s.editor.places().get(), places.get()) << "typing in the place itself";
    EXPECT_EQ(s.editor.places()->front().name, "HOUSES");
}

// Counted from a script with nothing in common with the last one (another document opened in
// the same editor), every block is counted afresh.
TEST(BlockWords, AnotherScriptIsCountedAfresh) {
    BlockWords words;
    core::Script first, second;
    first.blocks = {core::make_block(core::BlockKind::Action, "one two"),
                    core::make_block(core::BlockKind::Action, "three")};
    second.blocks = {core::make_block(core::BlockKind::Action, "four five six")};
    EXPECT_EQ(words.update(first), (std::vector<std::uint64_t>{2, 1}));
    EXPECT_EQ(words.total(), 3u);
    EXPECT_EQ(words.update(second), (std::vector<std::uint64_t>{3}));
    EXPECT_EQ(words.total(), 3u);
    EXPECT_EQ(words.update(core::Script{}), (std::vector<std::uint64_t>{}));
    EXPECT_EQ(words.total(), 0u);
}

} // namespace
} // namespace darv::editor
