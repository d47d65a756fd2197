/*
 * Pins down the text that a script is turned into for hashing, and the hash taken from it. The
 * expected texts are written out in full because a change of one character changes the hash.
 * Hashes are stored with snapshots and compared by add_snapshot, so a changed spelling would make
 * unchanged content look new.
 */
#include "support/store_fixtures.h"

#include <darv/store/content_hash.h>

#include <gtest/gtest.h>

namespace darv::store {
namespace {

core::Script one_block(std::string text) {
    core::Script script;
    core::Block block;
    block.text = std::move(text);
    script.blocks.push_back(block);
    return script;
}

TEST(ContentHash, MatchesTheKnownValueOfAnEmptyScript) {
    const core::Script empty;
    const std::string text = version_content_text(empty);
    // The text is title page, blocks, settings and profiles, joined with nothing between them.
    // Comparing it before the hash lets a failure show which part differs.
    EXPECT_EQ(text, "TitlePage { fields: [] }[]ScriptSettings { language: English, numerals: "
                    "Western, paper: UsLetter, scene_numbers: false, auto_continued: true, "
                    "revision: 0, mark_revisions: false }[]");
    EXPECT_EQ(text.size(), 180u);
    EXPECT_EQ(version_content_hash(empty), 0x4d21a0520dc13e4full);
}

TEST(ContentHash, SpellsOutEveryBlockField) {
    core::Script script;
    core::Block block;
    block.kind = core::BlockKind::Dialogue;
    block.text = "Hi";
    // The flags stand for bold, italic and underline in that order, as the expected text spells
    // out.
    block.marks = {{{0, 2}, {true, false, true}}};
    block.tag = core::TagColour::Rose;
    block.revision = 2;
    block.page_lock = core::PageLock{"3A", true};
    block.comments = {{"q", "c", "a", "2026-01-01", true}};
    script.blocks.push_back(block);
    // A second block left at its defaults pins the None forms, the empty lists and the separator
    // between blocks.
    script.blocks.push_back(core::Block{});
    script.title.fields = {{"Title", "X", {}}};
    script.profiles = {{"AMNA", "n"}};
    EXPECT_EQ(
        version_content_text(script),
        "TitlePage { fields: [TitleField { key: \"Title\", value: \"X\", marks: [] }] }"
        "[Block { kind: Dialogue, text: \"Hi\", marks: [Mark { range: 0..2, emphasis: Emphasis { "
        "bold: true, italic: false, underline: true } }], dual: false, page_break_before: false, "
        "note: \"\", tag: Some(Rose), revision: Some(2), scene_number: None, page_lock: "
        "Some(PageLock { label: \"3A\", continued: true }), comments: [Comment { quote: \"q\", "
        "text: \"c\", author: \"a\", day: \"2026-01-01\", resolved: true }], alternates: [], "
        "alternate_at: 0 }, "
        "Block { kind: Action, text: \"\", marks: [], dual: false, page_break_before: false, "
        "note: \"\", tag: None, revision: None, scene_number: None, page_lock: None, comments: "
        "[], alternates: [], alternate_at: 0 }]"
        "ScriptSettings { language: English, numerals: Western, paper: UsLetter, scene_numbers: "
        "false, auto_continued: true, revision: 0, mark_revisions: false }"
        "[Profile { name: \"AMNA\", note: \"n\" }]");
}

TEST(ContentHash, EscapesTexts) {
    struct Case {
        const char* name;
        std::string text;
        std::string written;
    };
    // The NUL case passes its length because a plain C string would end at the NUL and leave that
    // character untested. In the raw literals the backslashes are part of the expected output.
    const Case cases[] = {
        {"quote, backslash, line feed", "a\"b\\c\nd", R"("a\"b\\c\nd")"},
        {"tab, return, NUL", std::string("\t\r\0", 3), R"("\t\r\0")"},
        {"single quote", "it's", R"("it's")"},
        {"Urdu letters", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
         "\"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\""},
        {"diacritic and ZWNJ", "\xD8\xA8\xD9\x8E\xE2\x80\x8C", R"("ب\u{64e}\u{200c}")"},
        {"bell", "\x07", R"("\u{7}")"},
        {"no-break space", "\xC2\xA0", R"("\u{a0}")"},
        {"space", " ", R"(" ")"},
        {"line separator", "\xE2\x80\xA8", R"("\u{2028}")"},
        {"private use", "\xEE\x80\x80", R"("\u{e000}")"},
        {"emoji", "\xF0\x9F\x8E\xAC", "\"\xF0\x9F\x8E\xAC\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = version_content_text(one_block(c.text));
        // The leading "text: " and the closing comma tie the match to the whole quoted value, so
        // extra characters at either end fail.
        EXPECT_NE(text.find("text: " + c.written + ","), std::string::npos) << text;
    }
}

// The writing log may change without making a new version, while a profile note does count as
// content. The indexes used below need a fixture with at least two profiles and five blocks.
TEST(ContentHash, CoversContentButNotTheWritingLog) {
    const auto script = testing::full_script();
    auto other_log = script;
    other_log.writing.clear();
    EXPECT_EQ(version_content_hash(other_log), version_content_hash(script));

    auto other_profile = script;
    other_profile.profiles[1].note = "changed";
    EXPECT_NE(version_content_hash(other_profile), version_content_hash(script));

    auto other_alternate = script;
    // Only the number of the chosen alternate changes here, not the block's text, and the hash
    // must still differ.
    other_alternate.blocks[4].alternate_at = 2;
    EXPECT_NE(version_content_hash(other_alternate), version_content_hash(script));
}

// Empty input gives the FNV-1a starting value. A sum of 0 is replaced by 1, which keeps computed
// hashes apart from 0, the default of the hash columns.
TEST(ContentHash, NeverGivesZero) {
    EXPECT_EQ(content_fnv1a(""), 0xcbf29ce484222325ull);
    // FNV-1a 64 of these eight bytes is 0.
    const unsigned char zero_bytes[] = {0xd5, 0x6b, 0xb9, 0x53, 0x42, 0x87, 0x08, 0x36};
    EXPECT_EQ(content_fnv1a({reinterpret_cast<const char*>(zero_bytes), sizeof zero_bytes}), 1u);
}

} // namespace
} // namespace darv::store
