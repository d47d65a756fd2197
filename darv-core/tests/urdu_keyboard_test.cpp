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

} // namespace
} // namespace darv::core
