/*
 * Checks how the reading direction of a text is found from its characters, how a block falls back
 * to a default when its text decides nothing, and how numbers are written in Urdu digits.
 */
#include "darv/core/lang.h"
#include "darv/core/script.h"

#include <gtest/gtest.h>

namespace darv::core {
namespace {

// Characters inside an isolate are skipped by depth. In the nested case two openers raise the
// depth to 2, "a" and "b" are passed over as the closers bring it back to 0, and the Urdu after
// them decides. A closer with nothing open is ignored, and an opener without a closer hides the
// rest.
TEST(TextDirection, FirstStrongCharacterOutsideIsolates) {
    struct Case {
        std::string_view name, text;
        Direction direction;
    };
    const Case cases[] = {
        {"empty", "", Direction::Neutral},
        {"digits and punctuation", "12 - 34.", Direction::Neutral},
        {"Urdu digits are not strong", "۱۲۳", Direction::Neutral},
        {"Arabic-Indic digits are not strong", "١٢٣", Direction::Neutral},
        {"digits then Urdu", "12 شام", Direction::Rtl},
        {"English first", "Good سلام", Direction::Ltr},
        {"line feed stops the walk", "\nسلام", Direction::Neutral},
        {"paragraph separator stops it", "\u2029abc", Direction::Neutral},
        {"tab does not", "\tسلام", Direction::Rtl},
        {"isolated Urdu skipped", "\u2067سلام\u2069 hello", Direction::Ltr},
        {"nested isolates", "\u2066\u2067a\u2069b\u2069 سلام", Direction::Rtl},
        {"unclosed isolate", "\u2068hello", Direction::Neutral},
        {"stray closer", "\u2069سلام", Direction::Rtl},
        {"embedding has no effect", "\u202Bhello", Direction::Ltr},
        {"Hebrew", "שלום", Direction::Rtl},
        {"right-to-left mark", "\u200F123", Direction::Rtl},
        {"invalid UTF-8 is neutral", "\xff\xfe 12", Direction::Neutral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_direction(c.text), c.direction);
    }
}

// The default, given as a language or directly as a bool, matters just for text without a
// direction. Bilingual falls back to left-to-right, as English does.
TEST(TextDirection, BlockDirectionFallsBackToTheDefault) {
    Block empty = make_block(BlockKind::Action, "");
    EXPECT_TRUE(empty.is_rtl(Language::Urdu));
    EXPECT_FALSE(empty.is_rtl(Language::Bilingual));
    EXPECT_FALSE(empty.is_rtl(Language::English));
    EXPECT_TRUE(empty.is_rtl(true));
    EXPECT_FALSE(empty.is_rtl(false));

    Block english = make_block(BlockKind::Action, "Hello");
    EXPECT_FALSE(english.is_rtl(Language::Urdu));
    Block urdu = make_block(BlockKind::Action, "سلام");
    EXPECT_TRUE(urdu.is_rtl(Language::English));
    EXPECT_TRUE(urdu.is_rtl(false));
}

TEST(Digits, UrduDigitsOnRequest) {
    EXPECT_EQ(number_text(0u, true), "۰");
    EXPECT_EQ(number_text(4'294'967'295u, false), "4294967295");
    // Converting -1 wraps to the largest 64-bit value, which must not be narrowed to 32 bits.
    EXPECT_EQ(number_text(std::uint64_t(-1), false), "18446744073709551615");
    EXPECT_EQ(number_text(1907u, true), "۱۹۰۷");
    // Either argument order gives the same text.
    EXPECT_EQ(number_text(true, 42u), "۴۲");
    EXPECT_EQ(number_text(42u, true), "۴۲");
    EXPECT_EQ(localized_digits(true, "Scene 12A, p. 3"), "Scene ۱۲A, p. ۳");
    EXPECT_EQ(localized_digits(false, "Scene 12A"), "Scene 12A");
    // Only ASCII digits are replaced; digits already in Urdu or Arabic-Indic form stay as they
    // are.
    EXPECT_EQ(localized_digits(true, "۱ and ١"), "۱ and ١");
    EXPECT_EQ(urdu_digits("0123456789"), "۰۱۲۳۴۵۶۷۸۹");
}

} // namespace
} // namespace darv::core
