/*
 * Checks the two phonetic Urdu layouts, which turn typed Latin keys into Urdu text. Single keys go
 * through urdu_key, which gives nothing for an unmapped key, and whole strings through
 * urdu_key_text, which keeps such characters as typed. The last test searches both layouts
 * backwards, from letter to key, so that remapping a key cannot silently make a letter impossible
 * to type.
 */
#include "darv/core/urdu_keyboard.h"

#include <gtest/gtest.h>

namespace darv::core {
namespace {

TEST(UrduKeyboard, PhoneticLayouts) {
    struct Case {
        std::string_view name;
        UrduLayout layout;
        std::string_view typed, expected;
    };
    // The layouts disagree on purpose in places: h and H are swapped between them, and only InPage
    // turns 5 into an Urdu digit. Expected strings are in typing order, whatever direction an
    // editor displays them in.
    const Case cases[] = {
        {"CRULP word", UrduLayout::Crulp, "salam", "سالام"},
        {"CRULP h", UrduLayout::Crulp, "hH", "\u062D\u06BE"},
        {"InPage h", UrduLayout::InPage, "hH", "\u06BE\u062D"},
        {"CRULP digits stay", UrduLayout::Crulp, "5", "5"},
        {"InPage digits", UrduLayout::InPage, "5", "\u06F5"},
        {"punctuation", UrduLayout::Crulp, ",.;?", "\u060C\u06D4\u061B\u061F"},
        {"unmapped CRULP keys", UrduLayout::Crulp, "BFLMQ\"~_", "BFLMQ\"~_"},
        {"InPage extra keys", UrduLayout::InPage, "\"$&*+<>_~",
         "\u0640\u0621\u0654\u064C\u0622\u0650\u064E\u0651\u064B"},
        {"InPage capitals", UrduLayout::InPage, "AEWY", "\u0653\uFDF7\uFDFA\u0601"},
        {"space, line feed and Urdu stay", UrduLayout::Crulp, "a b\nسا", "ا ب\nسا"},
        {"keys below comma stay", UrduLayout::Crulp, "!+", "!+"},
        {"invalid UTF-8 kept as typed", UrduLayout::Crulp, "a\xffz", "ا\xffز"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(urdu_key_text(c.layout, c.typed), c.expected);
    }
    EXPECT_EQ(urdu_key(UrduLayout::Crulp, U'u'), U'\u0621');
    EXPECT_EQ(urdu_key(UrduLayout::InPage, U'u'), U'\u0626');
    EXPECT_EQ(urdu_key(UrduLayout::Crulp, U'{'), std::nullopt);
    EXPECT_EQ(urdu_key(UrduLayout::Crulp, U'é'), std::nullopt);
}

// Every letter of the Urdu alphabet, with the hamza forms, comes from some key of each layout,
// so that a writer with only the built-in keyboard can type any word («جاؤں», «گئے»).
TEST(UrduKeyboard, EveryLetterOfTheAlphabetHasAKey) {
    // Code points are written as escapes because several letters look alike, such as U+06C1 and
    // U+06BE, or U+06CC and U+06D2.
    const std::u32string alphabet =
        U"\u0627\u0622\u0628\u067E\u062A\u0679\u062B\u062C\u0686\u062D\u062E\u062F"
        U"\u0688\u0630\u0631\u0691\u0632\u0698\u0633\u0634\u0635\u0636\u0637\u0638"
        U"\u0639\u063A\u0641\u0642\u06A9\u06AF\u0644\u0645\u0646\u06BA\u0648\u06C1"
        U"\u06BE\u0621\u06CC\u06D2\u0624\u0626\u06C3";
    for (UrduLayout layout : {UrduLayout::Crulp, UrduLayout::InPage}) {
        for (char32_t letter : alphabet) {
            bool found = false;
            // Tries the printable ASCII keys and stops at the first match. An unmapped key yields
            // an empty optional, which never equals a letter.
            for (char32_t key = U' '; key <= U'~' && !found; ++key)
                found = urdu_key(layout, key) == letter;
            EXPECT_TRUE(found) << "layout " << int(layout) << " has no key for U+" << std::hex
                               << std::uint32_t(letter);
        }
    }
    // Both layouts put ؤ on the backtick and ں on N, so the same keys spell the word in either.
    EXPECT_EQ(urdu_key_text(UrduLayout::Crulp, "ja`N"), "\u062C\u0627\u0624\u06BA");
    EXPECT_EQ(urdu_key_text(UrduLayout::InPage, "ja`N"), "\u062C\u0627\u0624\u06BA");
}

} // namespace
} // namespace darv::core
