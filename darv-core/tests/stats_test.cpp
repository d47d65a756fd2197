/*
 * Checks what the script statistics gather from hand-built scripts: characters with their cues and
 * words, one character's speeches, scene cards and places. Each test lists its blocks in order,
 * and the block numbers it expects are positions in that list counted from 0. Inserting or
 * removing a block therefore shifts the later numbers.
 */
#include "darv/core/stats.h"
#include "support/builders.h"

#include <gtest/gtest.h>

namespace darv::core {
namespace {

using namespace testing;

TEST(Characters, OneEntryPerUpperCasedKey) {
    Script s = script_of({
        {H, "INT. ROOM - DAY"},
        {C, "BOB"},
        {P, "(quietly, very quietly)"},
        {D, "one two three four"},
        {L, "la la"},
        {C, "Bob"},
        {D, "x"},
        {A, "He leaves."},
        {D, "counted for nobody"},
        {C, "BOB (V.O.)"},
        {C, "(beat)"},
        {D, "nobody again"},
        {C, "straße"},
        {D, "a b c d e f g h"},
        {C, "STRASSE"},
    });
    std::vector<CharacterStat> stats = collect_characters(s);
    ASSERT_EQ(stats.size(), 2u);
    // Dialogue and lyrics count, the parenthetical does not: 4 + 2 + 1 = 7 words. The action at 7
    // ends Bob's speech, so block 8 counts for no one, and a cue of only "(beat)" names nobody.
    EXPECT_EQ(stats[0], (CharacterStat{"BOB", {1, 5, 9}, 3, 7}));
    // Both spellings share one entry under the first one written. Its 8 words beat BOB's 7, but 2
    // cues rank below 3.
    EXPECT_EQ(stats[1], (CharacterStat{"straße", {12, 14}, 2, 8}));
}

TEST(Characters, TiesGoByWordsThenFirstAppearance) {
    Script s = script_of({
        {C, "ANA"},
        {D, "one"},
        {C, "BEN"},
        {D, "one two"},
        {C, "CAL"},
        {D, "uno"},
    });
    std::vector<std::string> names;
    for (const CharacterStat& c : collect_characters(s)) {
        names.push_back(c.name);
    }
    // Each has one cue, so BEN leads with two words; ANA and CAL tie again and keep script order.
    EXPECT_EQ(names, (std::vector<std::string>{"BEN", "ANA", "CAL"}));
    EXPECT_TRUE(collect_characters(Script{}).empty());
}

TEST(Characters, SpeechesOfOneCharacter) {
    Script s = script_of({
        {C, "BOB"},
        {P, "(sad)"},
        {D, "Hi."},
        {C, "ANA"},
        {D, "Hey."},
        {C, "bob"},
        {L, "Tra la."},
        {A, "Rain."},
        {D, "stray"},
    });
    EXPECT_EQ(character_block_indices(s, "Bob"), (std::vector<std::size_t>{0, 1, 2, 5, 6}));
    EXPECT_EQ(character_block_indices(s, "NOBODY"), std::vector<std::size_t>{});
    std::vector<Speech> speeches = character_speeches(s, "BOB");
    ASSERT_EQ(speeches.size(), 2u);
    EXPECT_EQ(speeches[0], (Speech{0, {{P, "(sad)"}, {D, "Hi."}}}));
    // The action at 7 closes the speech, which leaves the stray dialogue out.
    EXPECT_EQ(speeches[1], (Speech{5, {{L, "Tra la."}}}));
}

TEST(SceneCards, FirstNonBlankActionAndCharacters) {
    Script s = script_of({
        {A, "Before any scene."},
        {C, "ZED"},
        {H, "INT. ROOM - DAY"},
        {A, "   "},
        {C, "BOB"},
        {A, "  LATER.  "},
        {A, "Second action."},
        {C, "bob (O.S.)"},
        {C, "(beat)"},
        {C, "ANA"},
        {H, "EXT. PARK"},
    });
    std::vector<SceneCard> cards = scene_cards(s);
    ASSERT_EQ(cards.size(), 2u);
    // The blank action at 3 is passed over, and ZED, cued before the first heading, is on no card.
    EXPECT_EQ(cards[0], (SceneCard{2, "LATER.", {"BOB", "ANA"}}));
    EXPECT_EQ(cards[1], (SceneCard{10, "", {}}));
}

TEST(Places, GroupedByUpperCasedPlace) {
    Script s = script_of({
        {H, "INT. PARK"},
        {H, "INT. HOUSE - DAY"},
        {H, "ext. house - night"},
        {H, "NO PREFIX"},
        {H, "INT. - NIGHT"},
        {A, "INT. HOUSE"},
        {H, "EXT. HOUSE"},
    });
    std::vector<PlaceStat> places = collect_places(s);
    ASSERT_EQ(places.size(), 2u);
    // Blocks 3 and 4 name no place after a prefix, and block 5 is not a heading.
    EXPECT_EQ(places[0], (PlaceStat{"HOUSE", {1, 2, 6}}));
    EXPECT_EQ(places[1], (PlaceStat{"PARK", {0}}));
}

} // namespace
} // namespace darv::core
