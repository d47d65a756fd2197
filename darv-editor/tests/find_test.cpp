/*
 * Covers searching the script, replacing matches and renaming a character. find_matches yields
 * byte ranges within blocks, and replace_all turns such a list into a single undo entry, passing
 * over ranges that do not fit the present text. rename_character changes cues, speeches and
 * actions together and also looks after the profile's name. The smaller tests pin down the word
 * boundary and letter case rules.
 */
#include "darv/editor/editor.h"
#include "darv/editor/find.h"
#include "support/marked_text.h"

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

using testing::script_from_marked;

TEST(FindMatches, Table) {
    struct Case {
        std::string_view name, script, query;
        // In the braces the first flag asks for whole words, the second for matching case, and the
        // third value limits the kinds of block searched.
        FindOptions options;
        // A match is the block, its first byte and the byte after its last. Offsets belong to the
        // original text: "xİy" gives {0, 1, 3}, as the İ is two bytes there, though its lower-case
        // form takes three.
        std::vector<FindMatch> expected;
    };
    const Case cases[] = {
        {"empty query", "A: abc", "", {}, {}},
        {"query longer than every text", "A: ab", "abc", {}, {}},
        {"never overlapping", "A: aaaa", "aa", {}, {{0, 0, 2}, {0, 2, 4}}},
        {"case ignored", "A: Ali ALI", "ali", {}, {{0, 0, 3}, {0, 4, 7}}},
        {"match case", "A: Ali ALI", "ALI", {false, true}, {{0, 4, 7}}},
        {"whole words", "A: Ali, alina", "Ali", {true, false}, {{0, 0, 3}}},
        {"Urdu name before a letter is not whole",
         "A: علیم علی",
         "علی",
         {true, false},
         {{0, 9, 15}}},
        {"Urdu name before a diacritic is not whole", "A: علیٌ", "علی", {true, false}, {}},
        {"no case folding of sharp s", "A: straße", "STRASSE", {}, {}},
        {"dotted capital I by its expansion", "A: xİy", "i\xCC\x87", {}, {{0, 1, 3}}},
        {"match inside non-ASCII text", "A: é café", "CAFÉ", {}, {{0, 3, 8}}},
        {"dialogue filter",
         "C: BOB\nP: (bob)\nL: bob\nT: BOB",
         "bob",
         {false, false, KindFilter::Dialogue},
         {{1, 1, 4}, {2, 0, 3}}},
        {"names filter", "C: BOB\nD: bob", "bob", {false, false, KindFilter::Names}, {{0, 0, 3}}},
        {"transitions only under All", "T: CUT", "cut", {false, false, KindFilter::Action}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_matches(script_from_marked(c.script), c.query, c.options), c.expected);
    }
}

// With match case off a match may not start or end inside the expansion of one character:
// "i" must not match the first half of "İ" (i + U+0307), let alone as an empty range.
TEST(FindMatches, NeverStartsOrEndsInsideALowerCaseExpansion) {
    core::Script script = script_from_marked("A: İstanbul");
    EXPECT_TRUE(find_matches(script, "i", {}).empty());
    EXPECT_TRUE(find_matches(script, "\xCC\x87stan", {}).empty());
    std::vector<FindMatch> whole = find_matches(script, "i\xCC\x87stan", {});
    ASSERT_EQ(whole.size(), 1u);
    // The İ takes two bytes and "stan" four, so the match ends at 6.
    EXPECT_EQ(whole[0], (FindMatch{0, 0, 6}));

    Editor editor(std::move(script));
    editor.replace_all(find_matches(editor.script(), "i", {}), "X");
    EXPECT_EQ(editor.script().blocks[0].text, "İstanbul");
    // With no match found, replacing must not even count as a change.
    EXPECT_EQ(editor.change_count(), 0u);
}

TEST(WholeWordAt, MissingNeighboursCountAsNonWord) {
    EXPECT_TRUE(whole_word_at("abc", 0, 3, true));
    EXPECT_FALSE(whole_word_at("abc", 0, 2, true));
    // With the last argument false, neighbours are not looked at, so the same range that failed
    // above passes.
    EXPECT_TRUE(whole_word_at("abc", 0, 2, false));
    // A digit counts as part of a word, so the a in "a1" does not stand alone.
    EXPECT_FALSE(whole_word_at("a1", 0, 1, true));
}

TEST(AdaptCase, FollowsTheMatchedPattern) {
    struct Case {
        std::string_view matched, replacement, expected;
    };
    // A capital followed by small letters gives the same shape, which lowers the D of McDonald. A
    // single capital is read as that shape, not as all capitals, so J gives Sam. Letters without
    // case leave the replacement as given, and the apostrophe in JOHN'S does not keep it from
    // being all capitals.
    const Case cases[] = {
        {"John", "McDonald", "Mcdonald"},
        {"JOHN", "McDonald", "MCDONALD"},
        {"john", "McDonald", "mcdonald"},
        {"J", "sam", "Sam"},
        {"علی", "Sam", "Sam"},
        {"JOHN'S", "sam", "SAM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matched);
        EXPECT_EQ(adapt_case(c.matched, c.replacement), c.expected);
    }
}

TEST(SelectRange, ClampsToTheDocument) {
    Editor editor(script_from_marked("A: long text\nA: ab"));
    editor.type_text("x");
    // Block 9 becomes the last block, 1, and the end is then cut from 40 to the 2 bytes of "ab".
    editor.select_range({9, 1, 40});
    EXPECT_EQ(editor.selection(), (Selection{{1, 1}, {1, 2}}));
    EXPECT_FALSE(editor.history().open);
    // The count of 1 is the typed x; selecting closes the open entry but adds no change.
    EXPECT_EQ(editor.change_count(), 1u);
}

TEST(ReplaceAll, IsOneStepAndKeepsTheCaretInItsBlock) {
    Editor editor(script_from_marked("A: a\nA: b\nA: c\nA: cat cat\nA: d\nA: e\nA: f\nA: the cat"));
    editor.set_caret(3, 7, SelectMode::Move);
    std::vector<FindMatch> matches = find_matches(editor.script(), "cat", {});
    ASSERT_EQ(matches.size(), 3u);
    editor.replace_all(matches, "x");
    const auto& blocks = editor.script().blocks;
    EXPECT_EQ(blocks[3].text, "x x");
    EXPECT_EQ(blocks[7].text, "the x");
    // The caret stood at byte 7, the end of "cat cat", and ends up at 3, the end of "x x".
    EXPECT_EQ(editor.selection().caret, (TextPos{3, 3}));
    EXPECT_EQ(editor.history().undo.size(), 1u);
    // The one entry spans from the first changed block to the last, 3 to 7, and so holds the three
    // untouched blocks between them.
    EXPECT_EQ(editor.history().undo.back().removed.size(), 5u);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.script().blocks[3].text, "cat cat");

    std::uint64_t count = editor.change_count();
    editor.replace_all({}, "x");
    editor.replace_all({{20, 0, 1}}, "x");
    EXPECT_EQ(editor.change_count(), count);
}

TEST(ReplaceAll, PassesOverMatchesThatNoLongerFit) {
    Editor editor(script_from_marked("A: añb"));
    // The ñ takes bytes 1 and 2 of four. The first range starts inside it, the second ends past
    // the text and the third ends before it starts; only the last one, the a, is replaced.
    editor.replace_all({{0, 2, 3}, {0, 3, 9}, {0, 3, 1}, {0, 0, 1}}, "Z");
    EXPECT_EQ(editor.script().blocks[0].text, "Zñb");
}

TEST(RenameCharacter, Table) {
    Editor editor(script_from_marked("C: JOHN\nD: Hi, john.\nC: JOHN (V.O.)\nA: John waves.\n"
                                     "A: Johnny stays.\nC: JOHN SMITH\nA: John Smith nods."));
    editor.set_caret(0, 0, SelectMode::Move);
    // The spaces around the name are trimmed. The five are the two JOHN cues, the speech and two
    // actions; the JOHN SMITH cue is another character's and stays, while the John in the action
    // text is replaced.
    EXPECT_EQ(editor.rename_character(" John ", "Sam"), 5u);
    std::vector<std::string> texts;
    for (const auto& block : editor.script().blocks) {
        texts.push_back(block.text);
    }
    std::vector<std::string> expected = {
        "SAM",           "Hi, sam.",   "SAM (V.O.)",     "Sam waves.",
        "Johnny stays.", "JOHN SMITH", "Sam Smith nods."};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(editor.history().undo.size(), 1u);
}

TEST(RenameCharacter, RefusalsAndProfiles) {
    core::Script script = script_from_marked("C: ALI\nD: Ali here.");
    script.profiles.push_back({"Ali", "lead"});
    Editor editor(std::move(script));
    EXPECT_EQ(editor.rename_character("  ", "Sam"), 0u);
    // The names are compared after trimming, so this is a rename to the same name and is refused.
    EXPECT_EQ(editor.rename_character(" Ali ", "Ali"), 0u);
    EXPECT_EQ(editor.rename_character("Zed", "Sam"), 0u);
    EXPECT_EQ(editor.change_count(), 0u);

    EXPECT_EQ(editor.rename_character("Ali", "Ali Khan"), 2u);
    EXPECT_EQ(editor.script().blocks[0].text, "ALI KHAN");
    // The cue is written in capitals, while in the speech the new name follows the case of the
    // matched "Ali": first letter capital, the rest small. The profile takes the name exactly as
    // given.
    EXPECT_EQ(editor.script().blocks[1].text, "Ali khan here.");
    EXPECT_EQ(editor.script().profiles[0].name, "Ali Khan");
    // Undo restores the blocks, not the profile's name.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.script().profiles[0].name, "Ali Khan");

    core::Script both = script_from_marked("C: ALI");
    both.profiles = {{"Ali", "a"}, {"Sam", "s"}};
    Editor other(std::move(both));
    EXPECT_EQ(other.rename_character("Ali", "Sam"), 1u);
    // Sam already has a profile, so Ali's keeps its name and the two do not end up alike.
    EXPECT_EQ(other.script().profiles[0].name, "Ali");

    Editor same_case(script_from_marked("D: john"));
    // Names that differ only in case are not refused. The match is replaced and counted, but its
    // small letters carry over to the replacement, so the text reads as before.
    EXPECT_EQ(same_case.rename_character("john", "John"), 1u);
    EXPECT_EQ(same_case.script().blocks[0].text, "john");
    EXPECT_EQ(same_case.change_count(), 1u);
}

} // namespace
} // namespace darv::editor
