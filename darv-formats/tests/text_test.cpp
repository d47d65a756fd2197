/*
 * Pins down the plain-text writer by comparing its output with exact strings, spaces and line
 * feeds included. Scripts are built in memory, and the expected indents are worked out from a
 * 60-column line. The last test checks the word wrapping and column counting functions directly.
 */
#include "support/scripts.h"

#include <darv/formats/text.h>

#include <gtest/gtest.h>

namespace darv::formats {
namespace {

using core::Block;
using core::BlockKind;
using testing::block;

core::Script script_of(std::vector<Block> blocks) {
    core::Script script;
    script.blocks = std::move(blocks);
    return script;
}

std::string spaces(std::size_t n) {
    return std::string(n, ' ');
}
// Ends the title page. It carries its own line feed, so expected strings add only what comes after
// it.
const std::string rule = std::string(60, '=') + "\n";

TEST(PlainText, EmptyScriptIsOneLineFeed) {
    EXPECT_EQ(write_plain_text({}), "\n");
}

TEST(PlainText, WritesTitlePage) {
    core::Script night;
    night.title.fields = {{"title", "Night", {}}};
    night.blocks = {block(BlockKind::Action, "Dark.")};
    // Centring rounds down: "Night" has 5 columns, and (60 - 5) / 2 gives 27 spaces.
    EXPECT_EQ(write_plain_text(night), spaces(27) + "Night\n\n\n" + rule + "\nDark.\n");

    core::Script contact;
    contact.title.fields = {{"Contact", " a@b.c \n 555 ", {}}};
    // The contact is set at the left margin with each of its lines trimmed, and no title is needed
    // for it to appear.
    EXPECT_EQ(write_plain_text(contact), "\na@b.c\n555\n\n\n" + rule);

    core::Script both;
    // Given out of order on purpose: the output puts title, author and notes in fixed places. The
    // line feed ending the title keeps an empty second line, which is centred too and so becomes
    // 30 spaces.
    both.title.fields = {{"Notes", "n", {}}, {"Author", "Me", {}}, {"Title", "T\n", {}}};
    EXPECT_EQ(write_plain_text(both),
              spaces(29) + "T\n" + spaces(30) + "\n\n" + spaces(29) + "Me\n\n\n\nn\n\n\n" + rule);

    core::Script long_title;
    // 30 + 1 + 35 is 66 columns, too wide for 60, so the title breaks at the space and each line
    // is centred by itself: indents 15 and 12.
    long_title.title.fields = {{"Title", std::string(30, 'a') + " " + std::string(35, 'b'), {}}};
    EXPECT_EQ(write_plain_text(long_title), spaces(15) + std::string(30, 'a') + "\n" + spaces(12) +
                                                std::string(35, 'b') + "\n\n\n" + rule);
}

TEST(PlainText, LaysOutEachKind) {
    struct Case {
        std::string_view name;
        Block block;
        std::string text;
    };
    // Transitions end at column 60: "CUT TO:" has 7 columns and gets 53 spaces, while the Urdu
    // word has two letters and a vowel sign of no width and gets 58. The first dialogue line holds
    // 34 columns, and " gg" would make it 37, past the limit of 35.
    const Case cases[] = {
        {"heading upper-cased", block(BlockKind::SceneHeading, "int. house - day"),
         "INT. HOUSE - DAY\n"},
        {"long cue unbroken", block(BlockKind::Character, std::string(40, 'X')),
         spaces(22) + std::string(40, 'X') + "\n"},
        {"dialogue wraps at 35",
         block(BlockKind::Dialogue, "aaaaa bbbbb ccccc ddddd eeeee ffff gg"),
         spaces(10) + "aaaaa bbbbb ccccc ddddd eeeee ffff\n" + spaces(10) + "gg\n"},
        {"transition to the right", block(BlockKind::Transition, "cut to:"),
         spaces(53) + "CUT TO:\n"},
        {"centred", block(BlockKind::Centered, "THE END"), spaces(26) + "THE END\n"},
        {"empty dialogue line", block(BlockKind::Dialogue, "a\n\nb"),
         spaces(10) + "a\n" + spaces(10) + "\n" + spaces(10) + "b\n"},
        {"parenthetical", block(BlockKind::Parenthetical, "(beat)"), spaces(16) + "(beat)\n"},
        {"harakat take no column", block(BlockKind::Transition, "بَس"), spaces(58) + "بَس\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write_plain_text(script_of({c.block})), c.text);
    }
}

TEST(PlainText, SeparatesBlocksAndSkipsBlankOnes) {
    Block broken = block(BlockKind::Action, "Later.");
    broken.page_break_before = true;
    // The blank action leaves no trace, so the cue follows the heading after a single empty line.
    // A heading gets two empty lines before it, dialogue none after its cue, and the page break
    // three.
    const core::Script script = script_of({
        block(BlockKind::Action, "One."),
        block(BlockKind::SceneHeading, "EXT. A - DAY"),
        block(BlockKind::Action, "   "),
        block(BlockKind::Character, "BOB"),
        block(BlockKind::Dialogue, "Hi."),
        broken,
    });
    EXPECT_EQ(write_plain_text(script), "One.\n\n\nEXT. A - DAY\n\n" + spaces(22) + "BOB\n" +
                                            spaces(10) + "Hi.\n\n\n\nLater.\n");
}

TEST(PlainText, MarksRevisedLinesInTheMargin) {
    Block revised = block(BlockKind::Action, std::string(20, 'a'));
    revised.revision = 1;
    Block wide = block(BlockKind::Action, std::string(63, 'b'));
    wide.revision = 2;
    // The asterisk goes after column 62: 20 letters need 42 spaces. A line of 63 is already past
    // that and gets it directly after the text. The revision number does not alter the mark.
    EXPECT_EQ(write_plain_text(script_of({revised, wide})),
              std::string(20, 'a') + spaces(42) + "*\n\n" + std::string(63, 'b') + "*\n");
}

TEST(PlainText, AddsContinuations) {
    // The second cue differs in case and has a trailing space, yet counts as the same speaker, and
    // the action between the speeches does not prevent the continuation.
    core::Script script = script_of({
        block(BlockKind::Character, "BOB"),
        block(BlockKind::Dialogue, "One."),
        block(BlockKind::Action, "He waits."),
        block(BlockKind::Character, "bob "),
        block(BlockKind::Dialogue, "Two."),
    });
    EXPECT_NE(write_plain_text(script).find(spaces(22) + "BOB (CONT'D)\n"), std::string::npos);

    script.settings.language = core::Language::Urdu;
    // Both cues change together, because a continuation needs the same name twice.
    script.blocks[0].text = "۱";
    script.blocks[3].text = "۱";
    EXPECT_NE(write_plain_text(script).find(spaces(22) + "۱ (جاری)\n"), std::string::npos);
}

TEST(WrapToWidth, WrapsGreedilyByWords) {
    // Even empty text yields one line, never an empty list.
    EXPECT_EQ(wrap_to_width("", 10), std::vector<std::string>{""});
    EXPECT_EQ(wrap_to_width("  a   b  ", 10), std::vector<std::string>{"a b"});
    // "aaaa bbbb" is exactly 9 columns, so the limit is inclusive.
    EXPECT_EQ(wrap_to_width("aaaa bbbb cc", 9), (std::vector<std::string>{"aaaa bbbb", "cc"}));
    // A word wider than the limit is left whole on its own line.
    EXPECT_EQ(wrap_to_width("abcdefghijk x", 5), (std::vector<std::string>{"abcdefghijk", "x"}));
    // The direction mark and the vowel sign take no column, leaving the two letters.
    EXPECT_EQ(text_columns("a\u200Fبِ"), 2u);
}

} // namespace
} // namespace darv::formats
