/*
 * Small Fountain texts go through read_fountain, and the script that comes back is flattened by
 * dump() into one string, so a single comparison covers block kinds, text, notes, labels and title
 * fields at once. The tables move from line rules through spellings found in other programs' files
 * to notes, synopses and the title page. Where a flattened string would hide detail, such as mark
 * offsets or default fields, tests look at the script itself. The last four tests call the helper
 * parsers directly, so a failure there points to one rule rather than to the whole reader.
 */
#include "support/scripts.h"

#include <darv/formats/fountain.h>

#include <gtest/gtest.h>

namespace darv::formats {
namespace {

using core::BlockKind;
using testing::bold;
using testing::dump;
using testing::italic;
using testing::underline;

// The views own nothing. They can be kept because each row is built from string literals, which
// outlive the loops; a row made from a temporary std::string would dangle.
struct Case {
    std::string_view name;
    std::string_view text;
    // The letter before the colon is the block kind, with "=" added for a page break before it and
    // "^" for dual dialogue. "|" stands for a line break inside a block, "[[a|b]]" lists its
    // notes, "{12A}" is a scene label, and "Key=value" is a title field.
    std::string_view blocks; // as printed by dump()
};

// Neighbouring lines decide as much as the line itself. A heading needs a blank line or the edge
// of the text on both sides, so "INT. TEA STALL - NIGHT" directly above "We wait." turns into a
// cue. In reverse, AHMED with nothing below it is action, not a cue.
TEST(FountainReader, ReadsElementsByTheirRules) {
    const Case cases[] = {
        {"empty", "", ""},
        {"heading between blanks", "\nINT. TEA STALL - NIGHT\n\n", "H: INT. TEA STALL - NIGHT\n"},
        {"lower-case heading", "int. tea stall - night\n", "H: int. tea stall - night\n"},
        {"heading then line is a cue", "INT. TEA STALL - NIGHT\nWe wait.\n",
         "C: INT. TEA STALL - NIGHT\nD: We wait.\n"},
        {"forced Urdu heading", ".اندرونی۔ چائے کا ڈھابہ - رات",
         "H: اندرونی۔ چائے کا ڈھابہ - رات\n"},
        {"double dot is not forced", "..and so on", "A: ..and so on\n"},
        {"lone dot", ".", "H: \n"},
        {"heading after page break line", "===\nINT. HOUSE - DAY\n\nText.",
         "A=: INT. HOUSE - DAY\nA: Text.\n"},
        {"page break, blank, heading", "===\n\nINT. HOUSE - DAY\n", "H=: INT. HOUSE - DAY\n"},
        {"cue and dialogue", "\nAHMED\nWe're closing.\n", "C: AHMED\nD: We're closing.\n"},
        {"lone name is action", "\nAHMED\n\n", "A: AHMED\n"},
        {"dual cue", "ZARA ^\nHi.", "C^: ZARA\nD: Hi.\n"},
        {"forced Urdu cue", "@احمد\nسلام", "C: احمد\nD: سلام\n"},
        {"Urdu name without @ is action", "احمد\nسلام", "A: احمد|سلام\n"},
        {"lower-case extension keeps the cue", "BOB (cont'd)\nStill here.",
         "C: BOB (cont'd)\nD: Still here.\n"},
        {"extension in sentence case", "MARY (on the radio)\nHello?",
         "C: MARY (on the radio)\nD: Hello?\n"},
        {"lower-case name is no cue", "Bob (V.O.)\nHello?", "A: Bob (V.O.)|Hello?\n"},
        {"parenthetical and joined dialogue", "BOB\n(breathless)\nOne.\nTwo.\n(not closed\n",
         "C: BOB\nP: (breathless)\nD: One.|Two.|(not closed\n"},
        {"markers in speech are dialogue", "BOB\n!Hey\n@you\n", "C: BOB\nD: !Hey|@you\n"},
        {"section and synopsis in speech", "BOB\nOne.\n# Act\n= gist\nTwo.",
         "C: BOB\nD: One.|Two.\n"},
        {"transition", "\nCUT TO:\n\n", "T: CUT TO:\n"},
        {"lower-case transition is action", "\ncut to:\n\n", "A: cut to:\n"},
        {"forced transition", "> FADE OUT.", "T: FADE OUT.\n"},
        {"centred", ">  THE END  <", "Z: THE END\n"},
        {"empty centred and transition", "><\n\n>", "Z: \nT: \n"},
        {"action lines join", "One line.\n  Indented.\n", "A: One line.|  Indented.\n"},
        {"forced action", "!INT. HOUSE - DAY", "A: INT. HOUSE - DAY\n"},
        {"lyrics stay apart", "~La la\n~Lo lo", "L: La la\nL: Lo lo\n"},
        {"notes on headings", "\nINT. A - DAY\n\n[[first]]\n[[ second ]]\n",
         "H: INT. A - DAY [[first|second]]\n"},
        {"synopsis and page break", "==\n\n===\n\nText.", "A=: Text.\n"},
        {"scene label", ".INT. HOUSE #12A#", "H: INT. HOUSE {12A}\n"},
        {"label with a space stays", "\nINT. HOUSE #12 A#\n\n", "H: INT. HOUSE #12 A#\n"},
        {"boneyard inside a line", "Be/* hidden */fore.", "A: Before.\n"},
        {"unclosed boneyard", "Kept.\n/* rest\n\nINT. X - DAY", "A: Kept.\n"},
        {"three-character boneyard", "a/*/b", "A: ab\n"},
        {"CR LF", "\r\nAHMED\r\nHi.\r\n", "C: AHMED\nD: Hi.\n"},
        {"CR alone ends a line", "\rAHMED\rHi.\r", "C: AHMED\nD: Hi.\n"},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message for this pass of the loop only. With EXPECT
        // below, one bad row does not stop the others.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dump(read_fountain(c.text)), c.blocks);
    }
}

TEST(FountainReader, ReadsFountainAsOtherToolsWriteIt) {
    // A line of exactly two spaces keeps a speech open and becomes an empty line in it: "One.",
    // two spaces, "Two." gives "One.||Two.", while three spaces end the speech. A line holding
    // nothing but a note vanishes from the text, yet with other words on it the line stays, as in
    // "Text.| more". A dot forces a heading only when neither a space nor another dot follows it.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBFINT. HOUSE - DAY\n\nText.",
         "H: INT. HOUSE - DAY\nA: Text.\n"},
        {"two spaces keep a speech going", "BOB\nOne.\n  \nTwo.\n(beat)\n  \nThree.",
         "C: BOB\nD: One.||Two.\nP: (beat)\nD: |Three.\n"},
        {"three spaces end it", "BOB\nOne.\n   \nTwo.", "C: BOB\nD: One.\nA: Two.\n"},
        {"accented and Cyrillic cues", "JOSÉ\nHola.\n\nЗОЯ\nПривет.",
         "C: JOSÉ\nD: Hola.\nC: ЗОЯ\nD: Привет.\n"},
        {"lyrics under a cue", "BOB\n~La la\n~Lo lo\nSpoken.",
         "C: BOB\nL: La la\nL: Lo lo\nD: Spoken.\n"},
        {"note inside a line", "He waits. [[check the timing]]\nStill.",
         "A: He waits.|Still. [[check the timing]]\n"},
        {"note inside a heading", "\nINT. A - DAY [[night shoot]]\n\n",
         "H: INT. A - DAY [[night shoot]]\n"},
        {"note over lines",
         "Text.\n[[A note\n  \nover lines]]\nMore.\n\nINT. B - DAY\n\n[[one\ntwo]]",
         "A: Text.|More. [[A note|over lines]]\nH: INT. B - DAY [[one|two]]\n"},
        {"two notes with text between", "Text.\n[[a]] more [[b]]", "A: Text.| more [[a|b]]\n"},
        {"unclosed note before a blank line is text", "[[open\n\nText.", "A: [[open\nA: Text.\n"},
        {"note under a heading", "\nINT. HOUSE - DAY\n[[rain]]\n\n",
         "H: INT. HOUSE - DAY [[rain]]\n"},
        {"ellipsis is no forced heading", ". . . and waits.\n\n.2ND FLOOR\n\n...later",
         "A: . . . and waits.\nH: 2ND FLOOR\nA: ...later\n"},
        {"forced heading in emphasis or quotes", ".**ABOUT THE CAT**\n\n.\"THE ROOF\"",
         "H: ABOUT THE CAT\nH: \"THE ROOF\"\n"},
        {"emphasised parenthetical", "BOB\n*(quietly)*\n_(beat)_ Yes.\n****(3)",
         "C: BOB\nP: (quietly)\nD: (beat) Yes.|(3)\n"},
        {"centred lines in a row", "> A <\n> B <\n\n> C <", "Z: A|B\nZ: C\n"},
        {"bracket inside a sentence", "THE DOOR (which is red) swings open.\nA man enters.",
         "A: THE DOOR (which is red) swings open.|A man enters.\n"},
        {"extension with dual mark", "BOB (on the phone) ^\nYes.",
         "C^: BOB (on the phone)\nD: Yes.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dump(read_fountain(c.text)), c.blocks);
    }
}

TEST(FountainReader, KeepsNotesAndSynopsesWithTheirBlocks) {
    // A note goes to the block before it, or to the first block when none has been read yet. A
    // synopsis looks further back, to the latest heading: "= Later." comes after the action
    // "Text." but lands on INT. HOUSE, behind "They meet.". A section line yields no block, though
    // a note written on it survives on the block before.
    const Case cases[] = {
        {"note after an action", "Action.\n\n[[kept]]", "A: Action. [[kept]]\n"},
        {"note under a capitalised line", "\nBANG!\n[[loud]]\n\n", "A: BANG! [[loud]]\n"},
        {"note inside a speech", "BOB\nHi.\n[[softer]]\nThere.",
         "C: BOB\nD: Hi.|There. [[softer]]\n"},
        {"note before the first block", "[[draft two]]\n\nINT. A - DAY\n\nText. [[x]]",
         "H: INT. A - DAY [[draft two]]\nA: Text. [[x]]\n"},
        {"note on a section line", "Text.\n\n# Act [[cut?]]\n", "A: Text. [[cut?]]\n"},
        {"synopsis under a heading", "\nINT. HOUSE - DAY\n= They meet.\n\nText.\n\n= Later.",
         "H: INT. HOUSE - DAY [[They meet.|Later.]]\nA: Text.\n"},
        {"synopsis with a note", "\nINT. A - DAY\n\n[[rain]]\n== Gist",
         "H: INT. A - DAY [[rain|Gist]]\n"},
        // An act's synopsis sums up no scene.
        {"synopsis after a section", "\nINT. A - DAY\n\n# Act two\n\n= The fall.\n\nText.",
         "H: INT. A - DAY\nA: Text.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dump(read_fountain(c.text)), c.blocks);
    }
}

// A first line such as "CUT TO:" has the shape of a title key with an empty value. It counts as a
// title page only if a value or another key follows before the blank line.
TEST(FountainReader, ReadsALoneFirstKeyLineAsScript) {
    // "FADE IN:" comes out as action, not as a transition, once it is turned down as a title key.
    // "Title:" above "Author: Me" is kept with an empty value, because the second key settles the
    // matter.
    const Case cases[] = {
        {"transition", "CUT TO:\n\nINT. HOUSE - DAY\n\n", "T: CUT TO:\nH: INT. HOUSE - DAY\n"},
        {"fade in", "FADE IN:\n\nText.", "A: FADE IN:\nA: Text.\n"},
        {"key with a value", "Later: the sun sets.\n\nText.", "Later=the sun sets.\nA: Text.\n"},
        {"key with value lines", "Title:\n    Big Fish\n\n", "Title=Big Fish\n"},
        {"empty key then another key", "Title:\nAuthor: Me\n\n", "Title=\nAuthor=Me\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dump(read_fountain(c.text)), c.blocks);
    }
}

TEST(FountainReader, ReadsTitlePage) {
    // The title page runs to the first blank line, so without one even "plain" joins the value of
    // Author. A line that is no valid key continues the value above it, but as the very first line
    // it makes the text all body: compare the two Draft-Date rows.
    const Case cases[] = {
        {"credit line", "Credit: Written by\n\nINT. X - DAY\n\n",
         "Credit=Written by\nH: INT. X - DAY\n"},
        {"no blank line: all title page", "Title: A\nAuthor: B\n  more\nplain",
         "Title=A\nAuthor=B|more|plain\n"},
        {"hyphen key is no title", "Draft-Date: 1\n", "A: Draft-Date: 1\n"},
        {"hyphen line continues a value", "Title: A\nDraft-Date: 1\n\n", "Title=A|Draft-Date: 1\n"},
        {"empty value and indented lines", "Notes:\n\tone\n\ttwo\n\nText.",
         "Notes=one|two\nA: Text.\n"},
        {"indented first line is no key", " Title: A\n", "A:  Title: A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dump(read_fountain(c.text)), c.blocks);
    }
}

TEST(FountainReader, TitleValuesCarryEmphasis) {
    const core::Script script = read_fountain("Title: **Big** _Fish_\n\n");
    // Stops the test here if the count is wrong, since the lines below index the first field.
    ASSERT_EQ(script.title.fields.size(), 1u);
    EXPECT_EQ(script.title.fields[0].value, "Big Fish");
    // Offsets count in the value after the markers are gone, with the end exclusive: in "Big
    // Fish", 0 to 3 is "Big" and 4 to 8 is "Fish".
    EXPECT_EQ(script.title.fields[0].marks, (std::vector{bold(0, 3), underline(4, 8)}));
}

TEST(FountainReader, KeepsDefaultSettingsAndEmptyFields) {
    // No forcing dot here: the Urdu heading is recognised from its own words, between blank lines.
    const core::Script script = read_fountain("\nاندرونی۔ گھر - دن\n\n");
    EXPECT_EQ(script.settings, core::ScriptSettings{});
    ASSERT_EQ(script.blocks.size(), 1u);
    EXPECT_EQ(script.blocks[0].kind, BlockKind::SceneHeading);
    EXPECT_FALSE(script.blocks[0].tag);
    EXPECT_FALSE(script.blocks[0].revision);
}

TEST(FountainReader, EmphasisSpansTheLinesOfOneBlock) {
    const core::Script script = read_fountain("*wet\nrain* falls");
    ASSERT_EQ(script.blocks.size(), 1u);
    EXPECT_EQ(script.blocks[0].text, "wet\nrain falls");
    // The line break counts as one character, so "wet", the break and "rain" make 8. Pairing each
    // line separately would leave both stars as text.
    EXPECT_EQ(script.blocks[0].marks, std::vector{italic(0, 8)});
}

TEST(ParseEmphasis, PairsMarkersPerKind) {
    struct EmphasisCase {
        std::string_view name, text, plain;
        // Compared in order as well as by content. The rows list marks in the order they close, so
        // "**_CHAI_**" has underline before bold.
        std::vector<core::Mark> marks;
    };
    // In "_a *b_ c*" each kind pairs by itself: underline covers "a b" (0 to 3) and italic "b c"
    // (2 to 5), overlapping without nesting. In "*a *b*" the second star takes over as opener, the
    // first stays as text and still takes up offset 0, so "b" sits at 3 to 4. An empty pair such
    // as "****" disappears and leaves no mark.
    const EmphasisCase cases[] = {
        {"italic", "*soaked*", "soaked", {italic(0, 6)}},
        {"bold", "**double**", "double", {bold(0, 6)}},
        {"bold underline", "**_CHAI_**", "CHAI", {underline(0, 4), bold(0, 4)}},
        {"lone star", "a * b", "a * b", {}},
        {"four stars", "****", "", {}},
        {"escapes", "\\*not\\* \\_this\\_", "*not* _this_", {}},
        {"other backslash", "a\\b", "a\\b", {}},
        {"bold italic", "***both***", "both", {bold(0, 4), italic(0, 4)}},
        {"odd marker stays", "*a* *b", "a *b", {italic(0, 1)}},
        {"pairs regardless of nesting", "_a *b_ c*", "a b c", {underline(0, 3), italic(2, 5)}},
        // A marker pairs only where it touches its text.
        {"markers before numbers", "*69 and then *23", "*69 and then *23", {}},
        {"closer after a space", "**bold **", "**bold **", {}},
        {"lone markers between spaces", "* not * but *this*", "* not * but this", {italic(12, 16)}},
        {"a later opener replaces one that never closed", "*a *b*", "*a b", {italic(3, 4)}},
        {"markers across lines", "*wet\nrain*", "wet\nrain", {italic(0, 8)}},
        {"empty pair inside a stretch", "**a [****[b**", "a [[b", {bold(0, 3), bold(3, 5)}},
    };
    for (const EmphasisCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EmphasisParse parsed = parse_emphasis(c.text);
        EXPECT_EQ(parsed.text, c.plain);
        EXPECT_EQ(parsed.marks, c.marks);
    }
}

TEST(SplitSceneNumber, SplitsOnlyValidLabels) {
    EXPECT_EQ(split_scene_number("INT. HOUSE #12A#"), (SceneNumberSplit{"INT. HOUSE", "12A"}));
    // Dots and hyphens may be part of a label, and a space after the closing "#" does not spoil
    // it.
    EXPECT_EQ(split_scene_number("INT. HOUSE #1.2-b# "), (SceneNumberSplit{"INT. HOUSE", "1.2-b"}));
    EXPECT_EQ(split_scene_number("مشهد #١#"), (SceneNumberSplit{"مشهد", "١"}));
    EXPECT_EQ(split_scene_number("INT. HOUSE #12 A#").label, std::nullopt);
    EXPECT_EQ(split_scene_number("INT. HOUSE ##").label, std::nullopt);
    // One "#" cannot serve as both the opening and the closing sign.
    EXPECT_EQ(split_scene_number("#").label, std::nullopt);
    // Without a label the heading comes back whole.
    EXPECT_EQ(split_scene_number("INT. HOUSE").heading, "INT. HOUSE");
}

TEST(ParseTitleLine, SplitsKeyAndValue) {
    // The value keeps the space after the colon, unlike the field read_fountain gives, while the
    // next check shows a space before the colon dropped from the key.
    EXPECT_EQ(parse_title_line("Draft date: 1 May"), (TitleLineParts{"Draft date", " 1 May"}));
    EXPECT_EQ(parse_title_line("Title_2 :x"), (TitleLineParts{"Title_2", "x"}));
    EXPECT_FALSE(parse_title_line(":x"));
    EXPECT_FALSE(parse_title_line("\tTitle: x"));
    EXPECT_FALSE(parse_title_line("No colon"));
    // Keys in Urdu script are refused, so such a first line is not taken for a title field.
    EXPECT_FALSE(parse_title_line("عنوان: x"));
}

// The answer rests on the line alone. Whether text follows is a separate condition: AHMED passes
// here but is action in a script when nothing stands below it.
TEST(IsCharacterName, NeedsCapitalsBeforeTheExtension) {
    struct NameCase {
        std::string_view text;
        bool is_name;
    };
    // Only the part before a closing bracket must be in capitals, so "(cont'd)" does no harm, but
    // "(beat)" has no name left in front. At least one letter is needed, which rules out "123".
    const NameCase cases[] = {
        {"AHMED (30s)", true},
        {"BOB (cont'd)", true},
        {"BOB (on the phone) ^", true},
        {"DR. NO", true},
        {"JOSÉ", true},
        {"ZOË (V.O.)", true},
        {"ИВАН", true},
        {"Ahmed", false},
        {"Иван", false},
        {"ÉMILE dit", false},
        {"احمد", false}, // a script without case needs "@"
        {"(beat)", false},
        {"123", false},
        // A bracket that does not close the line is part of a sentence.
        {"THE DOOR (which is red) swings open.", false},
        {"BOB (cont'd) waves", false},
    };
    // The streamed text names the failing row, as there is no trace in this loop.
    for (const NameCase& c : cases)
        EXPECT_EQ(is_character_name(c.text), c.is_name) << c.text;
}

} // namespace
} // namespace darv::formats
