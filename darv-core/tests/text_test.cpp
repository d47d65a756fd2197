/*
 * Checks the Unicode text layer on UTF-8 strings: grapheme and word boundaries, case mapping and
 * comparison, character properties, trimming, decoding and validation. Offsets and lengths are in
 * bytes, so the expected numbers follow from how many bytes each character takes. Most tests run a
 * table of named cases, with SCOPED_TRACE telling which row failed. Malformed input appears
 * throughout, because these functions must give a defined result for it too.
 */
#include "darv/core/script.h"
#include "darv/core/text.h"

#include <gtest/gtest.h>

namespace darv::core {
namespace {

using Offsets = std::vector<std::size_t>;

TEST(Text, GraphemeBoundariesAreUtf8Offsets) {
    struct Case {
        std::string_view name, text;
        Offsets boundaries;
    };
    // A cluster's width is the sum of its parts. The family is four emoji of 4 bytes and three
    // joiners of 3, 25 bytes in all, so after the "a" it runs from 1 to 26. The flag is two 4-byte
    // regional indicators, and each Urdu letter with a vowel mark takes 2 + 2 bytes.
    const Case cases[] = {
        {"empty", "", {0}},
        {"ascii", "ab", {0, 1, 2}},
        {"family emoji", "a👨‍👩‍👧‍👦b", {0, 1, 26, 27}},
        {"flag", "🇵🇰!", {0, 8, 9}},
        {"skin tone", "👍🏽.", {0, 8, 9}},
        {"combining accent", "e\u0301x", {0, 3, 4}},
        {"Urdu with harakat", "کَرْ مُلک ہے۔", {0, 4, 8, 9, 13, 15, 17, 18, 20, 22, 24}},
        {"CR LF is one", "a\r\nb", {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grapheme_boundaries(c.text), c.boundaries);
    }
    std::string_view family = "a👨‍👩‍👧‍👦b";
    EXPECT_EQ(next_grapheme_boundary(family, 1), 26u);
    // An offset inside a cluster moves to that cluster's end, and the end of the text stays where
    // it is.
    EXPECT_EQ(next_grapheme_boundary(family, 5), 26u);
    EXPECT_EQ(next_grapheme_boundary(family, 27), 27u);
    EXPECT_EQ(previous_grapheme_boundary(family, 26), 1u);
    EXPECT_EQ(previous_grapheme_boundary(family, 10), 1u);
    EXPECT_EQ(previous_grapheme_boundary(family, 0), 0u);
    // An offset past the end acts like the end, 27, whose previous boundary is 26.
    EXPECT_EQ(previous_grapheme_boundary(family, 99), 26u);
}

TEST(Text, WordSegmentsCoverTheText) {
    std::string_view text = "He said یہ (no. 42) don't.";
    std::vector<WordSegment> segments = word_segments(text);
    std::vector<std::string_view> words;
    std::size_t covered = 0;
    for (const WordSegment& s : segments) {
        // Each segment must start where the last one ended. Together with the final check against
        // the text's size, this proves that spaces and punctuation are covered without gaps or
        // overlaps.
        EXPECT_EQ(s.start, covered);
        covered = s.end;
        // Numbers pass is_word() as well, which is why "42" is among the expected words although
        // its kind is Number.
        if (s.is_word()) {
            words.push_back(text.substr(s.start, s.end - s.start));
        }
        if (text.substr(s.start, s.end - s.start) == "42") {
            EXPECT_EQ(s.kind, WordSegmentKind::Number);
        }
    }
    EXPECT_EQ(covered, text.size());
    EXPECT_EQ(words, (std::vector<std::string_view>{"He", "said", "یہ", "no", "42", "don't"}));
    // Empty text still has the boundary 0, but no segment, since a segment needs two boundaries.
    EXPECT_EQ(word_boundaries(""), Offsets{0});
    EXPECT_TRUE(word_segments("").empty());
}

TEST(Text, CaseMappingIsFullAndRootLocale) {
    EXPECT_EQ(to_upper("straße"), "STRASSE");
    // The root locale maps both i and dotless ı to plain I; Turkish rules would give İ for the
    // first.
    EXPECT_EQ(to_upper("istanbul ı"), "ISTANBUL I");
    EXPECT_EQ(to_upper("ﬁ ﬆ ſ"), "FI ST S");
    EXPECT_EQ(to_upper("یہ"), "یہ");
    // İ lowers to two code points, i and a combining dot above, so the result can be longer than
    // the input.
    EXPECT_EQ(to_lower("Iİ"), "ii\u0307");
    EXPECT_EQ(to_upper(""), "");
    // Invalid bytes survive case mapping somehow without a crash.
    EXPECT_FALSE(to_upper("a\xff").empty());
}

// The three ways of ignoring case, each used where it fits.
TEST(Text, ThreeCaseComparisons) {
    struct Case {
        std::string_view a, b;
        bool ascii, upper, lower_per_char;
    };
    // Upper-casing turns ß into SS and both ς and σ into Σ, so it matches pairs that the other two
    // miss. Lowering one character at a time cannot make one ß equal two letters, and the ASCII
    // comparison does not fold É to é.
    const Case cases[] = {
        {"Bob", "BOB", true, true, true},
        {"straße", "STRASSE", false, true, false},
        {"élan", "ÉLAN", false, true, true},
        {"ΣΑΣ", "σας", false, true, false}, // final sigma lowers to σ one character at a time
        {"ΣΑΣ", "σασ", false, true, true},
        {"ab", "abc", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(ascii_eq_ignore_case(c.a, c.b), c.ascii);
        EXPECT_EQ(upper_eq(c.a, c.b), c.upper);
        EXPECT_EQ(lower_per_char_eq(c.a, c.b), c.lower_per_char);
    }
    EXPECT_EQ(lower_char(U'İ'), "i\u0307");
    EXPECT_EQ(to_lower_per_char("ΣΑΣ Ab"), "σασ ab");
}

TEST(Text, PropertiesAndTrimming) {
    EXPECT_TRUE(is_white_space(U'\u00a0'));
    EXPECT_TRUE(is_white_space(U'\u3000'));
    EXPECT_TRUE(is_white_space(U'\u0085'));
    // The zero width space lacks the White_Space property despite its name, so trimming on that
    // property would leave it in place.
    EXPECT_FALSE(is_white_space(U'\u200b'));
    EXPECT_TRUE(is_alphabetic(U'ک'));
    EXPECT_FALSE(is_alphabetic(U'۱'));
    EXPECT_TRUE(is_numeric(U'۱'));
    EXPECT_TRUE(is_punctuation(U'۔'));
    EXPECT_TRUE(is_mark(U'\u064E'));
    EXPECT_EQ(trim_white_space("\u3000 a b \n\u00a0"), "a b");
    EXPECT_EQ(trim_white_space_start("  a "), "a ");
    EXPECT_EQ(trim_white_space_end("  a \t"), "  a");
    // A byte that is not valid UTF-8 is not white space: trimming stops at it and keeps it.
    EXPECT_EQ(trim_white_space(" \xff "), "\xff");
}

TEST(Text, DecodingNeverReadsPastTheEnd) {
    struct Case {
        std::string_view name, text;
        char32_t code_point;
        std::size_t length;
    };
    // The length tells a caller how far to step, so it is at least 1 even for broken input. In the
    // overlong case only C0 is consumed, as that byte can never begin a sequence.
    const Case cases[] = {
        {"ascii", "a", U'a', 1},
        {"two bytes", "é", U'é', 2},
        {"four bytes", "👍", U'👍', 4},
        {"truncated", "\xe2\x82", 0xFFFD, 2}, // one U+FFFD for the whole broken prefix
        {"stray continuation", "\x80", 0xFFFD, 1},
        {"overlong", "\xc0\xaf", 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedChar d = decode_utf8(c.text, 0);
        EXPECT_EQ(d.code_point, c.code_point);
        EXPECT_EQ(d.length, c.length);
    }
    // Decoding backwards from 3 finds the é that occupies bytes 1 and 2.
    EXPECT_EQ(decode_utf8_before("aé", 3), (DecodedChar{U'é', 2}));
    EXPECT_EQ(decode_utf8_before("a\x80", 2), (DecodedChar{0xFFFD, 1}));
    EXPECT_TRUE(is_char_boundary("aé", 1));
    EXPECT_FALSE(is_char_boundary("aé", 2));
    EXPECT_TRUE(is_char_boundary("aé", 3));
    // The end of the text, 3, is a boundary, but an offset beyond it is not. The floor and ceiling
    // functions below bring such an offset back to 3.
    EXPECT_FALSE(is_char_boundary("aé", 4));
    EXPECT_EQ(floor_char_boundary("aé", 2), 1u);
    EXPECT_EQ(floor_char_boundary("aé", 9), 3u);
    EXPECT_EQ(ceil_char_boundary("aé", 2), 3u);
    EXPECT_EQ(ceil_char_boundary("aé", 1), 1u);
    EXPECT_EQ(ceil_char_boundary("a𝄞b", 3), 5u);
    EXPECT_EQ(ceil_char_boundary("aé", 9), 3u);
}

TEST(Text, ValidatesUtf8Strictly) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("abc \xD8\xB5 \xE2\x80\x8C \xF0\x9F\x8E\xAC"));
    // In order: a lone continuation byte, two overlong slashes, the surrogate U+D800, U+110000, a
    // five-byte form and a truncated sequence.
    for (const char* bad : {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xF8\x88\x80\x80\x80", "\xE2\x80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(is_valid_utf8(bad));
    }
}

TEST(Text, InvalidUtf8BecomesOneReplacementPerByte) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string_view name, text;
        std::string valid;
    };
    // Unlike decode_utf8, which reports E2 82 as one U+FFFD of length 2, this repair writes a
    // replacement for each bad byte, so the same prefix gives two.
    const Case cases[] = {
        {"well-formed text is kept", "aé👍ے", "aé👍ے"},
        {"a byte order mark of the wrong width",
         "\xFF\xFE"
         "INT.",
         r + r + "INT."},
        {"truncated sequence", "ok \xE2\x82", "ok " + r + r},
        {"overlong slash", "\xC0\xAF", r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"stray continuation between letters", "a\x80z", "a" + r + "z"},
        {"a replacement character itself stays", r, r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(valid_utf8(c.text), c.valid);
        // Text is valid exactly when the repair leaves it unchanged.
        EXPECT_EQ(is_valid_utf8(c.text), c.valid == c.text);
        EXPECT_TRUE(is_valid_utf8(c.valid));
    }
    EXPECT_EQ(utf8_sequence_length("\xF0\x9F\x91\x8D", 0), 4u);
    // Zero means that no complete sequence starts here: the fourth byte is missing.
    EXPECT_EQ(utf8_sequence_length("\xF0\x9F\x91", 0), 0u);
}

} // namespace
} // namespace darv::core
