/*
 * Pins down the Fountain text that write_fountain and emphasis_markup give for scripts built in
 * memory, and feeds much of that text back through read_fountain or parse_emphasis. Small builders
 * make the blocks, the writer turns the script into text, and the text is compared byte for byte,
 * read back, or both. The dump of a script shows kinds, flags, text and notes but not marks, so
 * tests that care about emphasis compare marks or whole scripts as well. The last two tests leave
 * the written form open and ask just that the script survives.
 */
#include "support/scripts.h"

#include <darv/formats/fountain.h>

#include <gtest/gtest.h>

namespace darv::formats {
namespace {

using core::Block;
using core::BlockKind;
using testing::block;
using testing::bold;
using testing::dump;
using testing::italic;
using testing::underline;

// The title page stays empty, so the first block opens the text. Several expected guards depend on
// that, such as the "!" before "Later: the sun sets.", which would otherwise read as a title key.
core::Script script_of(std::vector<Block> blocks) {
    core::Script script;
    script.blocks = std::move(blocks);
    return script;
}

// Changes its own copy and hands it back, so a block can be wrapped in place inside a braced list.
Block with_break(Block b) {
    b.page_break_before = true;
    return b;
}

Block dual(Block b) {
    b.dual = true;
    return b;
}

// A value of several lines goes below its key, indented by four spaces, while a value of one line
// stays beside it. The blank line after the fields ends the title page. Mark ranges are half-open:
// bold(0, 7) covers "written" and leaves out the space after it.
TEST(FountainWriter, WritesTitlePage) {
    core::Script script;
    script.title.fields.push_back({"Title", "Big\nFish", {}});
    script.title.fields.push_back({"Credit", "written by", {bold(0, 7)}});
    script.blocks.push_back(block(BlockKind::Action, "Go."));
    EXPECT_EQ(write_fountain(script), "Title:\n    Big\n    Fish\nCredit: **written** by\n\nGo.\n");
}

// Each case is a script of a single block, which is therefore both first and last. That decides
// some markers: "ZARA" gets "@" because no speech follows, and "CUT TO:" gets ">" because it opens
// the script. With a speech after the cue, or blocks before the transition, both are written bare.
TEST(FountainWriter, WritesEachKindWithTheMarkersItNeeds) {
    struct Case {
        std::string_view name;
        Block block;
        std::string_view line;
    };
    // The label is kept apart from the heading's text; the writer adds it after the text between
    // "#" signs.
    Block numbered = block(BlockKind::SceneHeading, "INT. TEA STALL - NIGHT");
    numbered.scene_number = "12A";
    const Case cases[] = {
        {"heading", block(BlockKind::SceneHeading, "INT. TEA STALL - NIGHT"),
         "INT. TEA STALL - NIGHT"},
        {"Urdu heading", block(BlockKind::SceneHeading, "اندرونی۔ گھر - دن"), "اندرونی۔ گھر - دن"},
        {"heading without prefix", block(BlockKind::SceneHeading, "THE ROOF"), ".THE ROOF"},
        {"locked label", numbered, "INT. TEA STALL - NIGHT #12A#"},
        {"cue without a speech after it", dual(block(BlockKind::Character, "ZARA")), "@ZARA ^"},
        {"Urdu cue", block(BlockKind::Character, "احمد"), "@احمد"},
        {"mixed-case cue", block(BlockKind::Character, "Ahmed"), "@Ahmed"},
        {"cue beginning with #", block(BlockKind::Character, "#1 FAN"), "@#1 FAN"},
        {"action like a heading", block(BlockKind::Action, "INT. TEA STALL - NIGHT"),
         "!INT. TEA STALL - NIGHT"},
        {"action like a cue", block(BlockKind::Action, "AHMED (30s)"), "!AHMED (30s)"},
        {"action with =", block(BlockKind::Action, "= not a synopsis"), "!= not a synopsis"},
        {"action with [", block(BlockKind::Action, "[x]"), "![x]"},
        {"brackets that would open a note", block(BlockKind::Action, "a [[b]]"), "a [****[b]]"},
        {"plain action", block(BlockKind::Action, "He waits."), "He waits."},
        {"TO: transition opening the script", block(BlockKind::Transition, "CUT TO:"), "> CUT TO:"},
        {"other transition", block(BlockKind::Transition, "FADE OUT."), "> FADE OUT."},
        {"TO: transition with a marker", block(BlockKind::Transition, "!CUT TO:"), "> !CUT TO:"},
        {"centred", block(BlockKind::Centered, "THE END"), "> THE END <"},
        {"lyric of two lines", block(BlockKind::Lyric, "La\nLo"), "~La\n~Lo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected lines leave out the line feed that ends the written text.
        EXPECT_EQ(write_fountain(script_of({c.block})), std::string(c.line) + "\n");
    }
}

TEST(FountainWriter, SeparatesBlocksAndSpeeches) {
    const core::Script script = script_of({
        block(BlockKind::SceneHeading, "INT. HOUSE - DAY"),
        block(BlockKind::Character, "AHMED"),
        block(BlockKind::Parenthetical, "(quietly)"),
        block(BlockKind::Dialogue, "Sit."),
        block(BlockKind::Action, "He sits."),
    });
    // The parenthetical and dialogue follow their cue without a blank line, since a blank line
    // would end the speech. The cue needs no "@" here because a speech comes after it.
    EXPECT_EQ(write_fountain(script), "INT. HOUSE - DAY\n\nAHMED\n(quietly)\nSit.\n\nHe sits.\n");
}

TEST(FountainWriter, WritesPageBreaksSoThatTheReaderKeepsTheKind) {
    const core::Script script = script_of({
        with_break(block(BlockKind::Action, "Opening.")),
        with_break(block(BlockKind::SceneHeading, "INT. HOUSE - DAY")),
        with_break(block(BlockKind::Character, "AHMED")),
        block(BlockKind::Dialogue, "Hello."),
        with_break(block(BlockKind::Transition, "CUT TO:")),
        with_break(block(BlockKind::Centered, "END")),
    });
    const std::string text = write_fountain(script);
    // A heading, cue or transition gets a blank line after "===" as well, because the reader knows
    // it by the blank line above it. The forced ">" line and the plain action do without one. At
    // the start of the text no blank line comes before "===".
    EXPECT_EQ(text, "===\nOpening.\n"
                    "\n===\n\nINT. HOUSE - DAY\n"
                    "\n===\n\nAHMED\nHello.\n"
                    "\n===\n\nCUT TO:\n"
                    "\n===\n> END <\n");
    // In a dump, "=" after the kind's letter stands for a page break before the block.
    EXPECT_EQ(dump(read_fountain(text)), "A=: Opening.\nH=: INT. HOUSE - DAY\nC=: AHMED\n"
                                         "D: Hello.\nT=: CUT TO:\nZ=: END\n");
}

TEST(FountainWriter, KeepsSpeechLinesThatLookLikeSections) {
    const core::Script script = script_of({
        block(BlockKind::Character, "#1 FAN"),
        block(BlockKind::Dialogue, "#1 fan\n= equals\n===\n[[aside]]\n~not sung\n(not aside)"),
        block(BlockKind::Character, "BOB"),
        block(BlockKind::Parenthetical, "#hashtag"),
        block(BlockKind::Character, "ANN"),
        block(BlockKind::Dialogue, "bold\n#bold"),
    });
    core::Script bolded = script;
    // Block 5 is Ann's dialogue, and 10 is the length of "bold\n#bold", so the stretch runs across
    // the line feed at offset 4.
    bolded.blocks[5].marks = {bold(0, 10)};
    const core::Script back = read_fountain(write_fountain(bolded));
    // The parenthetical without brackets comes back as dialogue, as every such one does.
    EXPECT_EQ(dump(back), "C: #1 FAN\nD: #1 fan|= equals|===|[[aside]]|~not sung|(not aside)\n"
                          "C: BOB\nD: #hashtag\nC: ANN\nD: bold|#bold\n");
    // The guard cuts the bold stretch at the line start; only the line feed loses its bold.
    EXPECT_EQ(back.blocks.back().marks, (std::vector{bold(0, 4), bold(5, 10)}));
}

TEST(FountainWriter, WritesNotesAfterTheirBlock) {
    Block heading = block(BlockKind::SceneHeading, "INT. A - DAY");
    // The middle line holds just white space and is dropped. The last line ends in "]", which
    // would run into the closing "]]", so the writer puts a space between them and the reader
    // takes it off again.
    heading.note = "first\n  \n[second]";
    const std::string text = write_fountain(script_of({heading}));
    EXPECT_EQ(text, "INT. A - DAY\n\n[[first]]\n\n[[[second] ]]\n");
    EXPECT_EQ(read_fountain(text).blocks[0].note, "first\n[second]");
}

TEST(EmphasisMarkup, WritesFlatRunsAndEscapes) {
    EXPECT_EQ(emphasis_markup("a*b_c", {}), "a\\*b\\_c");
    EXPECT_EQ(emphasis_markup("say hello now", {bold(4, 9)}), "say **hello** now");
    // Only the italic changes at offsets 2 and 4, so single stars are written there while the bold
    // stays open from 0 to 6.
    EXPECT_EQ(emphasis_markup("abcdef", {bold(0, 6), italic(2, 4)}), "**ab*cd*ef**");
    // When stretches share both ends, the underline marker goes outside the stars.
    EXPECT_EQ(emphasis_markup("ab", {bold(0, 2), underline(0, 2)}), "_**ab**_");
    EXPECT_EQ(emphasis_markup("", {bold(0, 2)}), "");
}

TEST(EmphasisMarkup, PutsMarkersOnlyWhereAStretchBeginsOrEnds) {
    // Closing and reopening italic around the bold word would write "****", two bold markers.
    const std::vector<core::Mark> marks = {italic(0, 14), bold(4, 8)};
    EXPECT_EQ(emphasis_markup("the bold word.", marks), "*the **bold** word.*");
    const EmphasisParse back = parse_emphasis("*the **bold** word.*");
    EXPECT_EQ(back.text, "the bold word.");
    // The order of the marks counts in this comparison: they come back with the bold one first,
    // although the italic one was given first.
    EXPECT_EQ(back.marks, (std::vector{bold(4, 8), italic(0, 14)}));
    // Italic opens at 0, underline and bold at 1, and all three end at 2. Bold closes first, then
    // italic, then underline, so the stars meet as "***" and the markers do not nest strictly.
    EXPECT_EQ(emphasis_markup("ab", {italic(0, 2), bold(1, 2), underline(1, 2)}), "*a_**b***_");
}

TEST(EmphasisMarkup, KeepsMarkersAwayFromWhiteSpace) {
    // A marker next to white space does not pair, so the white space at the ends of a stretch
    // stays outside its markers.
    struct MarkupCase {
        std::string_view name, text;
        std::vector<core::Mark> marks;
        std::string_view markup;
    };
    // Offsets count bytes, so in "and/éor" the two-byte é fills 4 and 5. The marker moves past it
    // to 6, and é is written without its bold.
    const MarkupCase cases[] = {
        {"trailing space", "say it now", {bold(0, 4)}, "**say** it now"},
        {"leading space", "say it now", {italic(3, 6)}, "say *it* now"},
        {"only white space", "a   b", {underline(1, 4)}, "a   b"},
        {"overlap ending at a space", "one two", {bold(0, 4), italic(4, 7)}, "**one** *two*"},
        {"across a line", "wet\nrain", {italic(0, 8)}, "*wet\nrain*"},
        // A star after a slash would open a boneyard, a marker after a backslash be escaped.
        {"after a slash", "and/éor", {bold(4, 8)}, "and/é**or**"},
        {"ending in a backslash", "a\\ b", {italic(0, 2)}, "*a*\\ b"},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string markup = emphasis_markup(c.text, c.marks);
        EXPECT_EQ(markup, c.markup);
        // Just the text is compared, because marks may shrink on the way: bold(0, 4) over "say "
        // is written around "say" alone.
        EXPECT_EQ(parse_emphasis(markup).text, c.text);
    }
}

// An action's first line is forced with "!". A later line that would be misread gets "****", an
// empty bold pair that adds no text but keeps the line from beginning with its marker. A blank
// line is written as "!" in the guarded action and as two spaces in a speech, where a truly empty
// line would end it. The line feed before U+FEFF keeps that character from standing at the start
// of the text, where it would pass for a byte order mark.
TEST(FountainWriter, GuardsEveryLineTheReaderWouldMisread) {
    struct GuardCase {
        std::string_view name;
        std::vector<Block> blocks;
        std::string_view text;
    };
    const GuardCase cases[] = {
        {"capitalised first line of an action",
         {block(BlockKind::Action, "THE DOOR BURSTS OPEN.\nA man runs in.")},
         "!THE DOOR BURSTS OPEN.\nA man runs in.\n"},
        {"sentence-case action after capitals",
         {block(BlockKind::Action, "A man runs in.\nTHE DOOR BURSTS OPEN.")},
         "A man runs in.\nTHE DOOR BURSTS OPEN.\n"},
        {"indented capitals",
         {block(BlockKind::Action, "  BOOM\nIt falls.")},
         "!****  BOOM\nIt falls.\n"},
        {"later lines of an action",
         {block(BlockKind::Action, "He waits.\n# one\n= two\n.three\n===\n  @four\n\n!five")},
         "He waits.\n****# one\n****= two\n****.three\n****===\n****  @four\n!\n****!five\n"},
        {"first action that reads as a key",
         {block(BlockKind::Action, "Later: the sun sets.")},
         "!Later: the sun sets.\n"},
        {"first cue that reads as a key",
         {block(BlockKind::Character, "BOB:"), block(BlockKind::Dialogue, "Hi.")},
         "@BOB:\nHi.\n"},
        {"first speech that reads as a key",
         {block(BlockKind::Dialogue, "Note: later.")},
         "!Note: later.\n"},
        {"empty action", {block(BlockKind::Action, "")}, "!\n"},
        {"first text beginning with U+FEFF", {block(BlockKind::Action, "\xEF\xBB\xBFx")},
         "\n\xEF\xBB\xBFx\n"},
        {"blank line in a speech",
         {block(BlockKind::Character, "BOB"), block(BlockKind::Dialogue, "One.\n\nTwo.")},
         "BOB\nOne.\n  \nTwo.\n"},
        {"lyric after a speech",
         {block(BlockKind::Character, "BOB"), block(BlockKind::Dialogue, "Hi."),
          block(BlockKind::Lyric, "La\nLo")},
         "BOB\nHi.\n~La\n~Lo\n"},
        {"centred lines", {block(BlockKind::Centered, "A\nB")}, "> A <\n> B <\n"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = write_fountain(script_of(c.blocks));
        EXPECT_EQ(text, c.text);
    }
}

// A heading goes bare when its written line begins with a prefix the reader knows. Emphasis from
// the first letter puts a star before "INT.", so even that heading needs the forcing dot. An empty
// heading is still written as ".", or it would leave nothing to read back.
TEST(FountainWriter, ForcesEveryHeadingTheReaderWouldNotRecognise) {
    struct HeadingCase {
        std::string_view text;
        std::vector<core::Mark> marks;
        std::string_view line;
    };
    const HeadingCase cases[] = {
        {"INT. HOUSE - DAY", {}, "INT. HOUSE - DAY"},
        {"ABOUT THE CAT", {bold(0, 13)}, ".**ABOUT THE CAT**"},
        {"INT. HOUSE - DAY", {italic(0, 16)}, ".*INT. HOUSE - DAY*"},
        {"\"THE ROOF\"", {}, ".\"THE ROOF\""},
        {"(FLASHBACK)", {}, ".(FLASHBACK)"},
        // A dot before a dot or white space forces nothing; the empty pair comes between.
        {"...LATER", {}, ".****...LATER"},
        {"  INT. YARD", {}, ".****  INT. YARD"},
        {"", {}, "."},
    };
    for (const HeadingCase& c : cases) {
        // Two cases share the same text and differ in their marks, so the expected line names the
        // case.
        SCOPED_TRACE(c.line);
        core::Block heading = block(BlockKind::SceneHeading, std::string(c.text));
        heading.marks = c.marks;
        const core::Script script = script_of({heading, block(BlockKind::Action, "Text.")});
        const std::string text = write_fountain(script);
        // Just the first line is compared; the action after the heading is there for the
        // read-back.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.line);
        EXPECT_EQ(read_fountain(text), script);
    }
}

TEST(FountainWriter, WritesSpeechLinesInBracketsByTheirKind) {
    // A parenthetical reads back as one whatever its emphasis; a dialogue line in brackets
    // stays dialogue, emphasis or not.
    struct SpeechCase {
        std::string_view name;
        core::Block line;
        std::string_view written;
    };
    const auto marked = [](BlockKind kind, std::string text, std::vector<core::Mark> marks) {
        core::Block b = block(kind, std::move(text));
        b.marks = std::move(marks);
        return b;
    };
    // In the last case the six stars are the guard "****" followed by the opening "**" of the
    // bold. Without the guard, bold brackets would read as a parenthetical, as the emphasised
    // parenthetical above shows.
    const SpeechCase cases[] = {
        {"parenthetical", block(BlockKind::Parenthetical, "(quietly)"), "(quietly)"},
        {"emphasised parenthetical", marked(BlockKind::Parenthetical, "(quietly)", {italic(0, 9)}),
         "*(quietly)*"},
        {"parenthetical with an emphasised word",
         marked(BlockKind::Parenthetical, "(very quietly)", {underline(1, 5)}), "(_very_ quietly)"},
        {"dialogue in brackets", block(BlockKind::Dialogue, "(3)"), "****(3)"},
        {"emphasised dialogue in brackets", marked(BlockKind::Dialogue, "(3)", {bold(0, 3)}),
         "******(3)**"},
    };
    for (const SpeechCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cue puts the tested line inside a speech, where brackets at both ends decide its
        // kind.
        const core::Script script = script_of({block(BlockKind::Character, "BOB"), c.line});
        const std::string text = write_fountain(script);
        EXPECT_EQ(text, "BOB\n" + std::string(c.written) + "\n");
        EXPECT_EQ(read_fountain(text), script);
    }
}

TEST(FountainWriter, KeepsNotesOfEveryBlockAndClosingBrackets) {
    core::Script script = script_of(
        {block(BlockKind::SceneHeading, "INT. A - DAY"), block(BlockKind::Action, "Text."),
         block(BlockKind::Character, "BOB"), block(BlockKind::Dialogue, "Hi.")});
    // A heading's note is written line by line, each as a paragraph of its own. The middle line
    // has a "]]" with no "[[" and goes out as a synopsis, which can hold the pair unchanged.
    script.blocks[0].note = "see [[this]] page\nends ]] here\nlast]";
    script.blocks[1].note = "one\ntwo ]] three /* four";
    script.blocks[3].note = "softer";
    const std::string text = write_fountain(script);
    EXPECT_EQ(text, "INT. A - DAY\n\n[[see [[this] ] page]]\n\n= ends ]] here\n\n[[last] ]]\n\n"
                    "Text. [[one\ntwo ] ] three / * four]]\n\nBOB\nHi. [[softer]]\n");
    // The result is not compared with the script, since split pairs stay split: "]]" in the
    // action's note comes back as "] ]".
    const core::Script back = read_fountain(text);
    EXPECT_EQ(dump(back), "H: INT. A - DAY [[see [[this] ] page|ends ]] here|last]]]\n"
                          "A: Text. [[one|two ] ] three / * four]]\nC: BOB\nD: Hi. [[softer]]\n");
}

TEST(FountainWriter, WritesTitleValuesThatReadBackWhole) {
    core::Script script;
    // The value has four lines, the second and the last of them empty. Each empty one is written
    // as an indented "****", because a blank line would end the title page.
    script.title.fields.push_back({"Notes", "one\n\ntwo\n", {bold(0, 8)}});
    script.title.fields.push_back({"Contact", "", {}});
    script.blocks.push_back(block(BlockKind::Action, "Go."));
    const std::string text = write_fountain(script);
    EXPECT_EQ(text, "Notes:\n    **one**\n    ****\n    **two**\n    ****\nContact: \n\nGo.\n");
    const core::Script back = read_fountain(text);
    EXPECT_EQ(dump(back), "Notes=one||two|\nContact=\nA: Go.\n");
    // Each line carries its own markers, so bold(0, 8) comes back as two marks, without the line
    // feeds at 3 and 4.
    EXPECT_EQ(back.title.fields[0].marks, (std::vector{bold(0, 3), bold(5, 8)}));

    // A lone field with nothing in it still opens a title page.
    core::Script lone;
    lone.title.fields.push_back({"Title", "", {}});
    EXPECT_EQ(read_fountain(write_fountain(lone)).title, lone.title);
}

// Unlike a heading's note, the note of a cue or speech sits on the block's last line and may
// itself run over several lines. On the cue it must not hide that a speech follows, so "BOB" still
// needs no "@".
TEST(FountainWriter, KeepsNotesOfEveryBlockInsideItsLastLine) {
    Block cue = block(BlockKind::Character, "BOB");
    cue.note = "loud";
    Block speech = block(BlockKind::Dialogue, "One.\nTwo.");
    speech.note = "first\n[second]";
    // The closing action shows that the speech's note ends where it should and takes in nothing
    // after it.
    const core::Script script = script_of({cue, speech, block(BlockKind::Action, "Done.")});
    const std::string text = write_fountain(script);
    EXPECT_EQ(text, "BOB [[loud]]\nOne.\nTwo. [[first\n[second] ]]\n\nDone.\n");
    EXPECT_EQ(read_fountain(text), script);
}

TEST(FountainRoundTrip, KeepsWhatTheWriterCarries) {
    core::Script script;
    script.title.fields.push_back({"Title", "Night *Train*", {bold(0, 5)}});
    Block heading = block(BlockKind::SceneHeading, "EXT. STATION - NIGHT");
    heading.scene_number = "4B";
    heading.note = "rain all night";
    // The underscores and stars here are text, not markup, and must come back as such. The italic
    // covers "_falls_" with its underscores; the bold ends at 21, between the two stars after
    // "us".
    Block emphasised = block(BlockKind::Action, "Rain _falls_ on **us**.");
    emphasised.marks = {italic(5, 12), bold(13, 21)};
    script.blocks = {
        heading,
        emphasised,
        block(BlockKind::Character, "BOB (cont'd)"),
        block(BlockKind::Parenthetical, "(beat)"),
        block(BlockKind::Dialogue, "One.\nTwo."),
        dual(block(BlockKind::Character, "MARY")),
        block(BlockKind::Dialogue, "Three."),
        block(BlockKind::Transition, "SMASH CUT TO:"),
        block(BlockKind::Centered, "THE END"),
        block(BlockKind::Lyric, "la la"),
        with_break(block(BlockKind::SceneHeading, "INT. CAR - DAY")),
    };
    EXPECT_EQ(read_fountain(write_fountain(script)), script);
}

TEST(FountainRoundTrip, KeepsTextThatLooksLikeMarkup) {
    // No title page, so the first block could be taken for a title key.
    Block action = block(BlockKind::Action,
                         "THE DOOR BURSTS OPEN.\n# not a section\n= nor a synopsis\n.nor a heading"
                         "\n===\n[[nor a note]]\n  @indented\n\n~ends the paragraph? no");
    // The marks cover "THE DOOR" and "BURSTS OPEN", leaving out the space between them and the
    // full stop.
    action.marks = {bold(0, 8), italic(9, 20)};
    Block bracket = block(BlockKind::Action, "THE DOOR (which is red) swings open.\nA cat.");
    // The italic starts at "DOOR", crosses the line feed at 36 and ends inside "cat", after its
    // first letter.
    bracket.marks = {italic(4, 40)};
    Block speech = block(BlockKind::Dialogue, "One *star*.\n\n#two\n~three\n(four)\n");
    // The bold begins at 18, on the "~" that opens a line, so the guard for that line and the bold
    // marker meet at one place.
    speech.marks = {underline(0, 3), bold(18, 22)};
    Block noted = block(BlockKind::Action, "");
    noted.note = "an empty line with a note";
    Block title = block(BlockKind::Transition, "FADE TO:");
    // The italic covers the whole transition, so its "TO:" is followed by a closing marker.
    title.marks = {italic(0, 8)};
    // The order matters: "CUT TO:" comes first, where it could pass for a title key, and a
    // dialogue follows a lyric inside one speech. The empty action and the empty lyric must
    // survive as blocks.
    const core::Script script = script_of({
        block(BlockKind::Transition, "CUT TO:"),
        action,
        block(BlockKind::Character, "JOSÉ"),
        speech,
        block(BlockKind::Lyric, "Sing"),
        block(BlockKind::Dialogue, "Spoken."),
        block(BlockKind::Centered, "THE\n\nEND"),
        bracket,
        noted,
        title,
        block(BlockKind::Lyric, ""),
    });
    const std::string text = write_fountain(script);
    const core::Script back = read_fountain(text);
    // The dumps come first because they give a readable difference; the full comparison after them
    // also covers the marks.
    EXPECT_EQ(dump(back), dump(script)) << text;
    EXPECT_EQ(back, script);
}

} // namespace
} // namespace darv::formats
