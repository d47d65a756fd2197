/*
 * Checks what is worked out from a script's blocks without being stored in them: the name key of a
 * character cue, scene labels around locked numbers, the flags for a speaker who continues, and
 * word counts. Scripts are built in memory, by hand or by the helpers, and results are compared
 * with literal lists. The labels and flags depend on the order of the blocks, since each result
 * follows from what came before it.
 */
#include "darv/core/scene_labels.h"
#include "darv/core/script.h"
#include "support/builders.h"

#include <gtest/gtest.h>

namespace darv::core {
namespace {

using namespace testing;

// The cue is cut at the first parenthesis and trimmed, then one unbroken run of carets is taken
// off its end. "BOB^^" thus gives "BOB", but "BOB^ ^" keeps the caret before the space. White
// space includes U+00A0 and U+3000, and letter case is kept. A cue that opens with a parenthesis
// has an empty key.
TEST(CharacterKey, TakesTheNameBeforeExtensionsAndDualMarks) {
    struct Case {
        std::string_view cue, key;
    };
    const Case cases[] = {
        {"BOB (V.O.)", "BOB"},  {"BOB ^", "BOB"},   {"BOB", "BOB"},
        {"   bob^", "bob"},     {"BOB^ ^", "BOB^"}, {"BOB^^", "BOB"},
        {"(O.S.) BOB", ""},     {"", ""},           {"\u00a0ANA\u3000(CONT'D)", "ANA"},
        {"علی (وی او)", "علی"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        EXPECT_EQ(character_key(c.cue), c.key);
    }
}

// The cue is first reduced to its key, then compared in upper case, and the first matching profile
// wins. "(beat)" has an empty key and so finds the profile with the empty name.
TEST(Script, ProfileForComparesUpperCasedKeys) {
    Script s;
    s.profiles = {{"Bob", "first"}, {"BOB", "second"}, {"straße", "street"}, {"", "nameless"}};
    EXPECT_EQ(s.profile_for("BOB (V.O.)")->note, "first");
    EXPECT_EQ(s.profile_for("bob")->note, "first");
    EXPECT_EQ(s.profile_for("STRASSE")->note, "street");
    EXPECT_EQ(s.profile_for("(beat)")->note, "nameless");
    EXPECT_EQ(s.profile_for("ALICE"), std::nullopt);
}

// A last letter from A to Y moves on by one, while Z stays and gets an A after it, so "7Z" leads
// to "7ZA". A label ending in a digit or a small letter, or an empty one, gets an A appended.
TEST(SceneLabels, NextLabelBumpsCapitalLetters) {
    struct Case {
        std::string_view label, next;
    };
    const Case cases[] = {{"7", "7A"},   {"7A", "7B"},    {"7Y", "7Z"},
                          {"7Z", "7ZA"}, {"12a", "12aA"}, {"", "A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(next_scene_label(c.label), c.next);
    }
    // Letters count from 1 with no zero digit, like spreadsheet columns: 702 is 26 * 26 + 26,
    // "ZZ", and 703 starts three letters.
    EXPECT_EQ(scene_letters(1), "A");
    EXPECT_EQ(scene_letters(26), "Z");
    EXPECT_EQ(scene_letters(27), "AA");
    EXPECT_EQ(scene_letters(28), "AB");
    EXPECT_EQ(scene_letters(702), "ZZ");
    EXPECT_EQ(scene_letters(703), "AAA");
}

// Headings with optional locked numbers; "-" stands for no lock.
Script headings(const std::vector<std::optional<std::string>>& locks) {
    Script s;
    for (const auto& lock : locks) {
        s.blocks.push_back(make_block(H, "INT. ROOM - DAY"));
        s.blocks.back().scene_number = lock;
        // The action block between headings shows that labels are given to headings, not to
        // blocks.
        s.blocks.push_back(make_block(A, "Something happens."));
    }
    return s;
}

// Without locks, headings are numbered from 1. With locks, those before the first one put letters
// in front of it, and later ones each take the label after the previous one: with locks 5 and 6
// the order is A5, B5, 5, 5A, 5B, 6, 6A. A lock that repeats the one before gets the next label
// instead, so "3", "3" becomes "3", "3A".
TEST(SceneLabels, LockedLabelsAreKeptAndOthersFollow) {
    using Locks = std::vector<std::optional<std::string>>;
    using Labels = std::vector<std::string>;
    const auto none = std::nullopt;
    struct Case {
        std::string_view name;
        Locks locks;
        Labels labels;
    };
    const Case cases[] = {
        {"no headings", {}, {}},
        {"no locks", {none, none, none}, {"1", "2", "3"}},
        {"mixed",
         {none, none, "5", none, none, "6", none},
         {"A5", "B5", "5", "5A", "5B", "6", "6A"}},
        {"repeated lock", {none, "3", "3"}, {"A3", "3", "3A"}},
        {"after a lettered lock", {"5A", none}, {"5A", "5B"}},
        {"after 5Z", {"5Z", none}, {"5Z", "5ZA"}},
        // An empty lock is no lock: it neither renumbers the script nor labels its heading.
        {"only an empty lock", {""}, {"1"}},
        {"empty locks only", {none, "", none}, {"1", "2", "3"}},
        {"empty lock beside a real one", {"", "4", ""}, {"A4", "4", "4A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scene_labels(headings(c.locks)), c.labels);
    }
}

TEST(SceneLabels, LettersBeforeTheFirstLockGoPastZ) {
    std::vector<std::optional<std::string>> locks(27, std::nullopt);
    locks.push_back("1");
    std::vector<std::string> labels = scene_labels(headings(locks));
    ASSERT_EQ(labels.size(), 28u);
    EXPECT_EQ(labels[0], "A1");
    EXPECT_EQ(labels[25], "Z1");
    // The 27th heading before the lock takes the 27th letter group, AA, placed in front of the
    // number.
    EXPECT_EQ(labels[26], "AA1");
    EXPECT_EQ(labels[27], "1");
}

// There is one flag for each block, and it can be true just on a cue. Action and dialogue between
// two cues of the same speaker keep the run going; a heading, a shot or another speaker breaks it.
// A transition clears the flag for the next cue, but that cue starts a new run, so the one after
// it is flagged. A cue that already carries a typed (CONT'D) is not flagged again.
TEST(ContinuedFlags, SameSpeakerAfterAnInterruption) {
    struct Case {
        std::string_view name;
        Script script;
        std::vector<bool> flags;
    };
    Script dual = script_of({{C, "BOB"}, {D, "Hi."}, {C, "BOB"}, {D, "Hi."}});
    // Block 2 is the second cue, which would be flagged if it were not dual.
    dual.blocks[2].dual = true;
    Script off = script_of({{C, "BOB"}, {D, "Hi."}, {A, "x"}, {C, "BOB"}});
    // The same sequence with the setting on would flag the last cue.
    off.settings.auto_continued = false;
    const Case cases[] = {
        {"action keeps the run",
         script_of({{C, "BOB"}, {D, "Hi."}, {A, "He sits."}, {C, "bob"}, {D, "Yes."}}),
         {false, false, false, true, false}},
        {"transition stops it for one cue",
         script_of({{C, "BOB"}, {D, "Hi."}, {T, "CUT TO:"}, {C, "BOB"}, {D, "x"}, {C, "BOB"}}),
         {false, false, false, false, false, true}},
        {"shot stops it", script_of({{C, "BOB"}, {S, "ANGLE"}, {C, "BOB"}}), {false, false, false}},
        {"scene heading ends it",
         script_of({{C, "BOB"}, {H, "INT. A"}, {C, "BOB"}}),
         {false, false, false}},
        {"typed extension",
         script_of({{C, "BOB"}, {D, "x"}, {C, "BOB (CONT'D)"}}),
         {false, false, false}},
        {"dual cue", dual, {false, false, false, false}},
        {"other speaker between",
         script_of({{C, "BOB"}, {C, "ANA"}, {C, "BOB"}}),
         {false, false, false}},
        {"only ASCII case is ignored",
         script_of({{C, "ÉLAN"}, {D, "x"}, {C, "élan"}}),
         {false, false, false}},
        {"setting off", off, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(continued_flags(c.script), c.flags);
    }
}

// A word is a run of characters without Unicode White_Space, so apostrophes and hyphens do not
// split one, while no-break and ideographic spaces do.
TEST(WordCount, CountsRunsOfNonWhiteSpace) {
    Script s = script_of({{A, "two  words"}, {D, " single\n"}});
    EXPECT_EQ(script_word_count(s), 3u);
    struct Case {
        std::string_view text;
        std::uint64_t words;
    };
    const Case cases[] = {
        {"", 0},
        {"     ", 0},
        {"a\u00a0b\u2003c\u3000d", 4},
        {"don't-stop now.", 2},
        {"یہ ایک جملہ ہے۔", 4},
        {"\u200bzero-width\u200bspace", 1}, // U+200B is not White_Space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(word_count(c.text), c.words);
    }
    // Notes, alternates and title fields are filled in here to show that the count stays at 3.
    Script with_extras = s;
    with_extras.blocks[0].note = "not counted";
    with_extras.blocks[0].alternates.push_back({"nor this", {}});
    with_extras.title.fields.push_back({"title", "nor the title", {}});
    EXPECT_EQ(script_word_count(with_extras), 3u);
}

} // namespace
} // namespace darv::core
