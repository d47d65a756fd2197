/*
 * Checks the script model itself: blocks and their alternate versions, names and bytes of
 * enumerations, revision colours, daily word totals, title fields, locks and default settings.
 * Blocks are changed directly through their fields and then read through the methods under test.
 * Conversions are run in both directions where a value must survive the trip.
 */
#include "darv/core/script.h"
#include "support/builders.h"

#include <gtest/gtest.h>

namespace darv::core {
namespace {

using testing::mark;

Alternate alt(std::string text) {
    return {std::move(text), {}};
}

// alternate_at is the place of the current text among the alternates, so with two alternates the
// values 0, 1 and 2 put it first, in the middle and last. A larger value, such as 99, is treated
// as the end.
TEST(Block, VersionsInsertsCurrentTextAtAlternateAt) {
    Block b = make_block(BlockKind::Dialogue, "cur");
    b.alternates = {alt("a"), alt("b")};
    struct Case {
        std::uint64_t at;
        std::vector<std::string> texts;
    };
    for (const Case& c : {Case{0, {"cur", "a", "b"}}, Case{1, {"a", "cur", "b"}},
                          Case{2, {"a", "b", "cur"}}, Case{99, {"a", "b", "cur"}}}) {
        SCOPED_TRACE(c.at);
        b.alternate_at = c.at;
        std::vector<std::string> texts;
        for (const TextVersion& v : b.versions()) {
            texts.push_back(v.text);
        }
        EXPECT_EQ(texts, c.texts);
    }
}

// The index counts versions, the current text included, and wraps: with three versions, 5 % 3 is
// 2, which picks "two". The old text takes its own place among the alternates, so the order of
// versions stays the same. Note, tag and comments belong to the block and do not change.
TEST(Block, TakeAlternateWrapsAndKeepsNumbering) {
    Block b = make_block(BlockKind::Action, "one", {mark(0, 3, true)});
    b.note = "n";
    b.tag = TagColour::Green;
    b.comments = {Comment{"", "c", "", "2024-01-01", false}};
    b.alternates = {alt("zero"), alt("two")};
    b.alternate_at = 1;
    Block taken = b.take_alternate(5);
    EXPECT_EQ(taken.text, "two");
    // Marks belong to a version, so the bold of "one" leaves with it.
    EXPECT_TRUE(taken.marks.empty());
    EXPECT_EQ(taken.alternate_at, 2u);
    EXPECT_EQ(taken.note, "n");
    EXPECT_EQ(taken.tag, TagColour::Green);
    EXPECT_EQ(taken.comments, b.comments);
    EXPECT_EQ(taken.versions(), b.versions());
    // Taking version 1 again restores the whole block, marks included, so switching loses nothing.
    EXPECT_EQ(taken.take_alternate(1), b);

    Block lone = make_block(BlockKind::Action, "only");
    // With no alternates, any index wraps to the current text.
    EXPECT_EQ(lone.take_alternate(7), lone);
}

// Text, marks, kind, the dual flag and a forced page break decide equality. Note, tag, revision,
// scene number, page lock, comments and alternates do not.
TEST(Block, SameContentIgnoresEverythingButTheText) {
    Block base = make_block(BlockKind::Dialogue, "Hello", {mark(0, 5, true, false, true)});
    Block other = base;
    other.note = "note";
    other.tag = TagColour::Rose;
    other.revision = 3;
    other.scene_number = "4";
    other.page_lock = PageLock{"12A", true};
    other.comments.push_back({});
    other.alternates.push_back(alt("x"));
    other.alternate_at = 1;
    EXPECT_TRUE(base.same_content(other));

    // Applies one change to a fresh copy of base, so each check below depends on a single field.
    auto differs = [&](auto change) {
        Block b = base;
        change(b);
        return !base.same_content(b);
    };
    EXPECT_TRUE(differs([](Block& b) { b.marks[0].emphasis.underline = false; }));
    // Marks are compared as a list, so even an empty mark without flags makes a difference.
    EXPECT_TRUE(differs([](Block& b) { b.marks.push_back(mark(0, 0, false)); }));
    EXPECT_TRUE(differs([](Block& b) { b.kind = BlockKind::Action; }));
    EXPECT_TRUE(differs([](Block& b) { b.dual = true; }));
    EXPECT_TRUE(differs([](Block& b) { b.page_break_before = true; }));
    EXPECT_TRUE(differs([](Block& b) { b.text += "!"; }));

    // The new marks replace the old ones instead of joining them.
    Block replaced = base.with_marks({mark(1, 2, false, true)});
    EXPECT_EQ(replaced.marks, std::vector<Mark>{mark(1, 2, false, true)});
    EXPECT_EQ(replaced.text, base.text);
}

// Several names lead to one colour, and matching is exact: a capital letter or a trailing space
// gives nullopt.
TEST(TagColour, ParsesStoredAndOlderNamesExactly) {
    struct Case {
        std::string_view text;
        std::optional<TagColour> tag;
    };
    const Case cases[] = {
        {"rose", TagColour::Rose},        {"pink", TagColour::Rose},
        {"rani", TagColour::Rose},        {"orange", TagColour::Orange},
        {"yellow", TagColour::Orange},    {"saffron", TagColour::Orange},
        {"goldenrod", TagColour::Orange}, {"green", TagColour::Green},
        {"blue", TagColour::Blue},        {"peacock", TagColour::Blue},
        {"violet", TagColour::Violet},    {"Rose", std::nullopt},
        {"purple", std::nullopt},         {"", std::nullopt},
        {"rose ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_tag_colour(c.text), c.tag);
    }
    // Bytes 0 to 4 are valid, so dereferencing is allowed here. The name given for each colour
    // must parse back to the same colour.
    for (std::uint8_t v = 0; v < 5; ++v) {
        TagColour tag = *tag_colour_from_byte(v);
        EXPECT_EQ(parse_tag_colour(tag_colour_name(tag)), tag);
    }
    EXPECT_EQ(tag_colour_from_byte(5), std::nullopt);
}

TEST(BlockKind, StoredNamesAndBytesRoundTrip) {
    EXPECT_EQ(block_kind_name(BlockKind::SceneHeading), "scene_heading");
    EXPECT_EQ(block_kind_name(BlockKind::Lyric), "lyric");
    for (std::uint8_t v = 0; v < 9; ++v) {
        BlockKind kind = *block_kind_from_byte(v);
        // The byte is the enumerator's own value, so changing that value changes the byte it
        // stands for.
        EXPECT_EQ(std::uint8_t(kind), v);
        EXPECT_EQ(parse_block_kind(block_kind_name(kind)), kind);
    }
    EXPECT_EQ(block_kind_from_byte(9), std::nullopt);
    EXPECT_EQ(parse_block_kind("Action"), std::nullopt);
}

// Level 0 shares the first row with level 1; from there the row is (level - 1) % 8. Level 9
// returns to Blue, and 255 gives 254 % 8 = 6, the seventh row, Salmon.
TEST(RevisionColour, LevelsCycleThroughEightRows) {
    struct Case {
        std::uint8_t level;
        std::string_view english;
        std::string label;
    };
    const Case cases[] = {
        {0, "Blue", "BLUE REVISION"},       {1, "Blue", "BLUE REVISION"},
        {2, "Pink", "PINK REVISION"},       {4, "Green", "GREEN REVISION"},
        {8, "Cherry", "CHERRY REVISION"},   {9, "Blue", "BLUE REVISION"},
        {255, "Salmon", "SALMON REVISION"},
    };
    for (const Case& c : cases) {
        // Widened to int because a std::uint8_t would be printed as a character in the trace.
        SCOPED_TRACE(int(c.level));
        EXPECT_EQ(revision_colour(c.level).english, c.english);
        EXPECT_EQ(revision_label(c.level, false), c.label);
    }
    EXPECT_EQ(revision_colour(3).rgb, (std::array<std::uint8_t, 3>{0xE8, 0xC8, 0x4A}));
    EXPECT_EQ(revision_label(2, true), "گلابی ترمیم");
}

// The total is the larger of the finishing count and the start plus the words of the hours. Here
// 1000 + 200 + 50 = 1250 beats a finish of 1100, but not one of 1400, so words deleted later in
// the day do not lower it.
TEST(WritingDay, WordsIsTheHighWaterMark) {
    WritingDay day;
    day.start = 1000;
    day.hours[9] = 200;
    day.hours[10] = 50;
    day.finish = 1100;
    EXPECT_EQ(day.words(), 1250u);
    day.finish = 1400;
    EXPECT_EQ(day.words(), 1400u);

    WritingDay full;
    full.start = 4'000'000'000u;
    full.hours.fill(4'000'000'000u);
    // The sum is far beyond 32 bits and must stop at the largest value instead of wrapping to a
    // small one.
    EXPECT_EQ(full.words(), 4'294'967'295u);
}

// The first field whose name matches wins, so "TITLE" is found before "title". Names are not
// trimmed, and "draft " is therefore not found as "draft".
TEST(Script, TitleLookupsIgnoreAsciiCaseOnly) {
    Script s;
    s.title.fields = {{"Author", "Ann", {}},
                      {"TITLE", "First", {}},
                      {"title", "Second", {}},
                      {"draft ", "x", {}}};
    EXPECT_EQ(s.title_text(), "First");
    EXPECT_EQ(s.title_value("author"), "Ann");
    EXPECT_EQ(s.title_value("draft"), std::nullopt);
    ASSERT_NE(s.title.field("AUTHOR"), nullptr);
    // field() points into the script's own list, so a value written through it is seen by the next
    // lookup.
    s.title.field("AUTHOR")->value = "Bea";
    EXPECT_EQ(s.title_value("Author"), "Bea");

    Script spaced;
    spaced.title.fields = {{"title ", "x", {}}};
    EXPECT_EQ(spaced.title_text(), std::nullopt);

    EXPECT_TRUE(ascii_eq_ignore_case("Int.", "iNT."));
    EXPECT_FALSE(ascii_eq_ignore_case("ab", "abc"));
    // Only A to Z are folded, so accented letters must match exactly.
    EXPECT_FALSE(ascii_eq_ignore_case("É", "é"));
}

TEST(Script, LocksOnBlocks) {
    Script s = testing::script_of({{testing::H, "INT. A"}, {testing::A, "x"}});
    EXPECT_FALSE(s.has_page_locks());
    EXPECT_FALSE(s.has_locked_scene_numbers());
    auto indexed = s.indexed_blocks();
    ASSERT_EQ(indexed.size(), 2u);
    EXPECT_EQ(indexed[1].index, 1u);
    // The entry points at the script's own block, not at a copy, so it holds just while the block
    // list is not reallocated.
    EXPECT_EQ(indexed[1].block, &s.blocks[1]);

    s.blocks[1].page_lock = PageLock{"3", false};
    EXPECT_TRUE(s.has_page_locks());

    // A locked number on a non-heading block does not count, and neither does an empty one.
    s.blocks[1].scene_number = "7";
    // Scene numbers count on headings alone, though the page lock set above counts on an action
    // block.
    EXPECT_FALSE(s.has_locked_scene_numbers());
    s.blocks[0].scene_number = "";
    EXPECT_FALSE(s.has_locked_scene_numbers());
    s.blocks[0].scene_number = "7";
    EXPECT_TRUE(s.has_locked_scene_numbers());
}

TEST(ScriptSettings, DefaultsAndPaperSizes) {
    ScriptSettings settings;
    EXPECT_EQ(settings.language, Language::English);
    EXPECT_EQ(settings.numerals, Numerals::Western);
    EXPECT_EQ(settings.paper, Paper::UsLetter);
    EXPECT_TRUE(settings.auto_continued);
    EXPECT_FALSE(settings.scene_numbers);
    EXPECT_FALSE(settings.mark_revisions);
    EXPECT_EQ(settings.revision, 0);
    // Sizes are in points, 72 to the inch: 8.5 by 11 inches gives 612 by 792. A4 is rounded to
    // whole points.
    EXPECT_EQ(paper_size(Paper::UsLetter), (PaperSize{612, 792}));
    EXPECT_EQ(paper_size(Paper::A4), (PaperSize{595, 842}));
}

} // namespace
} // namespace darv::core
