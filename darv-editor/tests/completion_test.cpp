/*
 * Checks what the editor offers to complete at the caret and the byte offset from which the offer
 * would replace the text. Scripts are written as marked text, one block to a line behind a kind
 * letter, and turned into an Editor. The table goes through offer_at_end, which asks once plainly
 * and twice more with lists a caller may keep, and compares the answers. The last tests call the
 * two offset helpers directly on plain strings.
 */
#include "darv/editor/completion.h"
#include "darv/editor/editor.h"
#include "support/marked_text.h"

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

using Strings = std::vector<std::string>;

// The offer for the caret at the end of the last block of the marked script.
std::optional<CompletionList> offer_at_end(std::string_view marked) {
    Editor editor(testing::script_from_marked(marked));
    // The script needs at least one block: with none, size() - 1 would wrap round to a huge index.
    std::size_t last = editor.script().blocks.size() - 1;
    const std::size_t caret = editor.script().blocks[last].text.size();
    std::optional<CompletionList> walked = complete_suggestions(editor, last, caret);
    // Given the headings a caller keeps, the offer is the same without the walk.
    std::vector<std::size_t> headings;
    for (std::size_t i = 0; i < editor.script().blocks.size(); ++i)
        if (editor.script().blocks[i].kind == core::BlockKind::SceneHeading)
            headings.push_back(i);
    // And given the ranked names of the cues a caller keeps.
    std::vector<std::size_t> cues;
    for (std::size_t i = 0; i < editor.script().blocks.size(); ++i)
        if (editor.script().blocks[i].kind == core::BlockKind::Character)
            cues.push_back(i);
    // The kept list holds the cue being typed as well. The ranking learns its index from last and
    // must give the same names as when it looks for the cues itself.
    const std::vector<std::string> names = ranked_character_names(editor.script(), last, &cues);
    EXPECT_EQ(names, ranked_character_names(editor.script(), last));
    // One call gets only the headings and the other only the names, whatever the kind of the last
    // block: a list that does not concern that block must leave its offer alone.
    for (std::optional<CompletionList> indexed :
         {complete_suggestions(editor, last, caret, {}, &headings),
          complete_suggestions(editor, last, caret, {}, nullptr, &names)}) {
        EXPECT_EQ(indexed.has_value(), walked.has_value());
        if (indexed && walked) {
            EXPECT_EQ(indexed->suggestions, walked->suggestions);
            EXPECT_EQ(indexed->start, walked->start);
            EXPECT_EQ(indexed->end, walked->end);
        }
    }
    return walked;
}

TEST(Completion, Table) {
    struct Case {
        std::string_view name, script;
        Strings suggestions;
        std::size_t start = 0;
    };
    // Starts are byte offsets. In "INT. HOUSE - D" the time begins at 5 + 5 + 3 = 13, so the place
    // stays and only the D is completed. In the Urdu row seven letters and the full stop at two
    // bytes each, and a space, give 17.
    const Case cases[] = {
        {"prefixes for int", "H: int", {"INT. ", "INT./EXT. "}, 0},
        {"a prefix form alone is not recognised", "H: INT", {"INT. ", "INT./EXT. "}, 0},
        {"nothing after a recognised prefix", "H: INT.", {}, 0},
        {"nothing after a prefix and space", "H: INT. ", {}, 0},
        {"INTERIOR is no prefix", "H: INTERIOR", {}, 0},
        {"Urdu prefixes only", "H: اند", {"اندرونی۔ ", "اندرونی/بیرونی۔ "}, 0},
        {"built-in times at the separator",
         "H: INT. HOUSE - ",
         {"DAY", "NIGHT", "MORNING", "EVENING", "AFTERNOON", "DAWN"},
         13},
        {"gathered times first",
         "H: EXT. GARDEN - DUSK (FLASHBACK)\nH: INT. HOUSE - D",
         {"DUSK (FLASHBACK)", "DAY", "DAWN", "DUSK"},
         13},
        {"what is typed is not offered", "H: INT. HOUSE - DAY", {}, 0},
        {"places with the separator", "H: INT. KITCHEN - NIGHT\nH: EXT. KI", {"KITCHEN - "}, 5},
        {"a place without a time", "H: INT. HALL - \nH: EXT. H", {"HALL - "}, 5},
        {"Rtl headings gather only from Rtl ones",
         "H: INT. KITCHEN - NIGHT\nH: اندرونی۔ باغ - شام\nH: اندرونی۔ ب",
         {"باغ - "},
         17},
        {"ranked names",
         "C: JACK\nC: JANE\nC: JACK\nC: JOHN (V.O.)\nC: JACK\nC: J",
         {"JACK", "JANE", "JOHN"},
         0},
        {"the typed name itself is not offered", "C: JOHNNY\nC: JOHN\nC: JOHN", {"JOHNNY"}, 0},
        {"transitions", "T: f", {"FADE OUT.", "FADE IN:", "FADE TO BLACK."}, 0},
        {"other kinds offer nothing", "A: INT", {}, 0},
        {"a blank block offers nothing", "H:    ", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CompletionList> offer = offer_at_end(c.script);
        // An empty list in a row means no offer at all, not an offer without entries, so the row's
        // start is not compared.
        if (c.suggestions.empty()) {
            EXPECT_FALSE(offer);
            continue;
        }
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->suggestions, c.suggestions);
        EXPECT_EQ(offer->start, c.start);
    }
}

TEST(Completion, OnlyAtTheEndOfTheText) {
    Editor editor(testing::script_from_marked("H: int"));
    EXPECT_FALSE(complete_suggestions(editor, 0, 1));
    // The script has one block, so index 3 is past the last one and gives no offer.
    EXPECT_FALSE(complete_suggestions(editor, 3, 0));
    EXPECT_TRUE(complete_suggestions(editor, 0, 3));
}

TEST(Completion, AtMostSixNames) {
    std::string script;
    // Eight names, BA to BH, fit the typed B and are used once each, so BG and BH are cut off.
    for (char c = 'A'; c <= 'H'; ++c) {
        script += std::string("C: B") + c + "\n";
    }
    script += "C: B";
    std::optional<CompletionList> offer = offer_at_end(script);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->suggestions, (Strings{"BA", "BB", "BC", "BD", "BE", "BF"}));
}

// A character whose upper-case form is longer must not shift the prefix offset: the prefix is
// found in the text itself with ASCII-only folding.
TEST(HeadingPrefixEnd, OffsetsAreOffsetsOfTheOriginalText) {
    EXPECT_EQ(heading_prefix_end("int. ß"), 5u);
    // Both dots and the space belong to the prefix: 3 letters, 2 dots and 1 space end at 6.
    EXPECT_EQ(heading_prefix_end("Int.. x"), 6u);
    EXPECT_EQ(heading_prefix_end("اندرونی۔ گھر"), 17u);
    EXPECT_FALSE(heading_prefix_end("ınt. house")); // dotless i is not "I"
    EXPECT_FALSE(heading_prefix_end("INTERIOR"));
    EXPECT_FALSE(heading_prefix_end("EXT"));
}

TEST(SeparatorEnd, TakesTheEarlierSeparator) {
    // The en dash takes three bytes, so its separator runs from byte 1 to 6, and the hyphen after
    // B is not reached.
    EXPECT_EQ(separator_end("A – B - C", 0), 6u);
    EXPECT_EQ(separator_end("A - B", 0), 4u);
    // The search begins on the hyphen itself, past the space at byte 1 that opens the separator,
    // so nothing is found.
    EXPECT_EQ(separator_end("A - B", 2), std::nullopt);
    EXPECT_EQ(separator_end("A", 9), std::nullopt);
}

} // namespace
} // namespace darv::editor
