/*
 * Checks the comparison of two versions of a text, by blocks and by words. Small block lists are
 * compared with change lists written by hand, and a pair large enough to pass the table limit is
 * compared with two slow reference matchers defined here. One matcher ignores order and predicts
 * the flags of the new blocks; the other keeps order and predicts the change list. The word tests
 * look at the runs each side is split into, which keep that side's own spacing.
 */
#include "darv/core/diff.h"
#include "support/builders.h"

#include <gtest/gtest.h>

#include <random>

namespace darv::core {
namespace {

using namespace testing;
using Changes = std::vector<BlockChange>;
using Flags = std::vector<bool>;

// In these helpers the old index comes before the new one; a removed block has only an old index
// and an added block only a new one.
BlockChange same(std::size_t a, std::size_t b) {
    return BlockChange::same(a, b);
}
BlockChange changed(std::size_t a, std::size_t b) {
    return BlockChange::changed(a, b);
}
BlockChange removed(std::size_t a) {
    return BlockChange::removed(a);
}
BlockChange added(std::size_t b) {
    return BlockChange::added(b);
}

// There is one flag per new block, true where it has no equal partner, and removed counts the old
// blocks without one. A rewrite shows in both: A, B, C to A, B2, C sets the middle flag and
// removes 1. Only blocks of the same kind pair up as changed; with another kind the result is one
// added and one removed block.
TEST(Diff, BlockDifferences) {
    struct Case {
        std::string_view name;
        std::vector<Block> old_blocks, new_blocks;
        Changes changes;
        Flags flags;
        std::size_t removed;
    };
    const Case cases[] = {
        {"identical",
         blocks_of({{H, "H"}, {A, "a"}}),
         blocks_of({{H, "H"}, {A, "a"}}),
         {same(0, 0), same(1, 1)},
         {false, false},
         0},
        {"both empty", {}, {}, {}, {}, 0},
        {"all new", {}, blocks_of({{H, "H"}, {A, "a"}}), {added(0), added(1)}, {true, true}, 0},
        {"all cut", blocks_of({{H, "H"}, {A, "a"}}), {}, {removed(0), removed(1)}, {}, 2},
        {"rewritten line",
         blocks_of({{A, "A"}, {A, "B"}, {A, "C"}}),
         blocks_of({{A, "A"}, {A, "B2"}, {A, "C"}}),
         {same(0, 0), changed(1, 1), same(2, 2)},
         {false, true, false},
         1},
        {"inserted dialogue",
         blocks_of({{H, "H"}, {A, "P"}}),
         blocks_of({{H, "H"}, {D, "D"}, {A, "P"}}),
         {same(0, 0), added(1), same(1, 2)},
         {false, true, false},
         0},
        {"kind changed",
         blocks_of({{A, "A"}, {A, "B"}, {A, "C"}}),
         blocks_of({{A, "A"}, {D, "B"}, {A, "C"}}),
         {same(0, 0), added(1), removed(1), same(2, 2)},
         {false, true, false},
         1},
        {"moved to the start",
         blocks_of({{A, "1"}, {A, "2"}, {A, "3"}}),
         blocks_of({{A, "3"}, {A, "1"}, {A, "2"}}),
         {added(0), same(0, 1), same(1, 2), removed(2)},
         {true, false, false},
         1},
        {"cut before a rewrite",
         blocks_of({{H, "H"}, {A, "x"}, {D, "y"}, {A, "z"}}),
         blocks_of({{H, "H"}, {D, "y2"}, {A, "z"}}),
         {same(0, 0), removed(1), changed(2, 1), same(3, 2)},
         {false, true, false},
         2},
        {"repeated blocks",
         blocks_of({{A, "x"}, {A, "x"}}),
         blocks_of({{A, "x"}, {A, "x"}, {A, "x"}}),
         {same(0, 0), same(1, 1), added(2)},
         {false, false, true},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diff_blocks(c.old_blocks, c.new_blocks), c.changes);
        ChangedBlocks flags = changed_block_flags(c.old_blocks, c.new_blocks);
        EXPECT_EQ(flags.flags, c.flags);
        EXPECT_EQ(flags.removed, c.removed);
    }
}

// Note, tag and revision leave a block the same, but formatting marks make it changed even when
// the text is identical.
TEST(Diff, OnlyContentCounts) {
    std::vector<Block> old_blocks = blocks_of({{A, "same"}, {A, "marked"}});
    std::vector<Block> new_blocks = old_blocks;
    new_blocks[0].note = "note";
    new_blocks[0].tag = TagColour::Blue;
    new_blocks[0].revision = 2;
    new_blocks[1].marks = {mark(0, 3, false, false, true)};
    EXPECT_EQ(diff_blocks(old_blocks, new_blocks), (Changes{same(0, 0), changed(1, 1)}));
}

// The matchings the fallbacks define, written the plain way: every pair is compared.
std::vector<std::optional<std::size_t>> greedy_reference(const std::vector<Block>& old_mid,
                                                         const std::vector<Block>& new_mid) {
    // Each old block may serve one new block only. Old x against new x, x matches 0 and then none,
    // so the second copy counts as new.
    std::vector<bool> used(old_mid.size(), false);
    std::vector<std::optional<std::size_t>> match(new_mid.size());
    for (std::size_t j = 0; j < new_mid.size(); ++j) {
        for (std::size_t i = 0; i < old_mid.size(); ++i) {
            if (!used[i] && old_mid[i].same_content(new_mid[j])) {
                used[i] = true;
                match[j] = i;
                break;
            }
        }
    }
    return match;
}

Changes in_order_reference(const std::vector<Block>& old_blocks,
                           const std::vector<Block>& new_blocks) {
    // No common prefix or suffix in the fixture, so the middle is the whole list.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    // The search starts after the previous match, so matches never cross. Old 1, 2, 3 against new
    // 3, 1, 2 pairs just the 3: the cursor is then past the end, and 1 and 2 find nothing.
    std::size_t cursor = 0;
    for (std::size_t j = 0; j < new_blocks.size(); ++j) {
        for (std::size_t i = cursor; i < old_blocks.size(); ++i) {
            if (old_blocks[i].same_content(new_blocks[j])) {
                pairs.emplace_back(i, j);
                cursor = i + 1;
                break;
            }
        }
    }
    // An end marker one past both lists sends the blocks after the last real match through the
    // same gap handling as the others.
    pairs.emplace_back(old_blocks.size(), new_blocks.size());
    Changes out;
    // These are the first old and new positions not yet written out; each round handles the gap
    // between them and the next pair.
    std::size_t oc = 0;
    std::size_t nc = 0;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        auto [pa, pb] = pairs[p];
        for (std::size_t b = nc; b < pb; ++b) {
            std::optional<std::size_t> a;
            // Within a gap, a new block takes the first remaining old block of its kind, whatever
            // the text.
            for (std::size_t i = oc; i < pa; ++i) {
                if (old_blocks[i].kind == new_blocks[b].kind) {
                    a = i;
                    break;
                }
            }
            if (a) {
                // Old blocks passed over come out as removed before the change, which keeps the
                // old indices rising. They can no longer pair with a later new block.
                for (std::size_t i = oc; i < *a; ++i) {
                    out.push_back(removed(i));
                }
                out.push_back(changed(*a, b));
                oc = *a + 1;
            } else {
                out.push_back(added(b));
            }
        }
        // Old blocks left in the gap follow its new ones, so a change of kind gives added, then
        // removed.
        for (std::size_t i = oc; i < pa; ++i) {
            out.push_back(removed(i));
        }
        // The end marker stands for no block and must not be written as same.
        if (p + 1 < pairs.size()) {
            out.push_back(same(pa, pb));
            oc = pa + 1;
            nc = pb + 1;
        }
    }
    return out;
}

// Above the table limit the hashed fallbacks must give exactly the plain pairwise result,
// including with repeated blocks and blocks equal in text but not in marks.
TEST(Diff, FallbackAboveTheTableLimitMatchesThePlainDefinition) {
    // The seed is fixed and the standard defines this generator's output, so a failure can be
    // repeated.
    std::mt19937 random(7);
    const BlockKind kinds[] = {A, C, D, P};
    auto random_blocks = [&](std::size_t n, std::string_view first) {
        std::vector<Block> out;
        // Different first blocks rule out a common prefix, which in_order_reference relies on.
        out.push_back(make_block(H, std::string(first)));
        for (std::size_t i = 1; i < n; ++i) {
            // There are 4 * 300 = 1200 combinations of kind and text for some 2000 blocks, so
            // repeats are certain. About one block in five also gets a mark, which makes equal
            // text with unequal content likely.
            Block b = make_block(kinds[random() % 4], "line " + std::to_string(random() % 300));
            if (random() % 5 == 0) {
                b.marks = {mark(0, 2, true)};
            }
            out.push_back(std::move(b));
        }
        return out;
    };
    std::vector<Block> old_blocks = random_blocks(2100, "old start");
    std::vector<Block> new_blocks = random_blocks(2050, "new start");
    // Different last texts rule out a common suffix in the same way.
    new_blocks.back().text = "a different end";
    old_blocks.back().text = "the old end";
    // The product, 2100 * 2050 = 4,305,000, must exceed the limit, or the test would pass without
    // reaching the fallbacks.
    ASSERT_GT(std::uint64_t(old_blocks.size()) * new_blocks.size(), block_table_limit);

    ChangedBlocks flags = changed_block_flags(old_blocks, new_blocks);
    std::vector<std::optional<std::size_t>> match = greedy_reference(old_blocks, new_blocks);
    std::size_t matched = 0;
    for (std::size_t j = 0; j < new_blocks.size(); ++j) {
        EXPECT_EQ(flags.flags[j], !match[j].has_value()) << j;
        matched += match[j].has_value();
    }
    EXPECT_EQ(flags.removed, old_blocks.size() - matched);
    // Without enough real matches the two sides could agree merely by reporting nearly everything
    // as new.
    EXPECT_GT(matched, 1000u);

    EXPECT_EQ(diff_blocks(old_blocks, new_blocks), in_order_reference(old_blocks, new_blocks));
}

TEST(Diff, WordDifference) {
    // A word carries the white space after it, so the runs hold the trailing space of "the " and
    // "cat ".
    WordDiff d = diff_words("the cat sat", "the dog sat");
    using K = WordRun::Kind;
    EXPECT_EQ(d.old_runs,
              (std::vector<WordRun>{{K::Same, "the "}, {K::Removed, "cat "}, {K::Same, "sat"}}));
    EXPECT_EQ(d.new_runs,
              (std::vector<WordRun>{{K::Same, "the "}, {K::Added, "dog "}, {K::Same, "sat"}}));

    struct Case {
        std::string_view old_text, new_text;
        std::vector<WordRun> old_runs, new_runs;
    };
    // Neighbouring words with the same outcome join into one run, as "x y " shows, and leading
    // white space is a piece of its own.
    const Case cases[] = {
        {"", "", {}, {}},
        {"", "new words", {}, {{K::Added, "new words"}}},
        {"old", "", {{K::Removed, "old"}}, {}},
        // A word followed by white space equals the same word at the end.
        {"end", "end  ", {{K::Same, "end"}}, {{K::Same, "end  "}}},
        {"  lead in",
         "lead in",
         {{K::Removed, "  "}, {K::Same, "lead in"}},
         {{K::Same, "lead in"}}},
        {"a b c",
         "a x y c",
         {{K::Same, "a "}, {K::Removed, "b "}, {K::Same, "c"}},
         {{K::Same, "a "}, {K::Added, "x y "}, {K::Same, "c"}}},
        {"یہ گھر ہے",
         "یہ باغ ہے",
         {{K::Same, "یہ "}, {K::Removed, "گھر "}, {K::Same, "ہے"}},
         {{K::Same, "یہ "}, {K::Added, "باغ "}, {K::Same, "ہے"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old_text);
        WordDiff w = diff_words(c.old_text, c.new_text);
        EXPECT_EQ(w.old_runs, c.old_runs);
        EXPECT_EQ(w.new_runs, c.new_runs);
    }
}

TEST(Diff, LongParagraphsCompareWhole) {
    std::string old_text;
    std::string new_text;
    // Every seventh word differs, 86 of 600, which leaves 514 equal. Even so, each side is
    // expected back as one single run.
    for (int i = 0; i < 600; ++i) {
        old_text += "word" + std::to_string(i) + " ";
        new_text += "word" + std::to_string(i % 7 == 0 ? i + 1000 : i) + " ";
    }
    WordDiff d = diff_words(old_text, new_text);
    EXPECT_EQ(d.old_runs, (std::vector<WordRun>{{WordRun::Kind::Removed, old_text}}));
    EXPECT_EQ(d.new_runs, (std::vector<WordRun>{{WordRun::Kind::Added, new_text}}));

    // Each side's runs give back its text.
    WordDiff small = diff_words(old_text.substr(0, 900), new_text.substr(0, 900));
    std::string joined;
    for (const WordRun& r : small.new_runs) {
        joined += r.text;
    }
    // The cut at 900 bytes need not fall between words; the runs must still join to exactly the
    // bytes given, spaces included.
    EXPECT_EQ(joined, new_text.substr(0, 900));
}

} // namespace
} // namespace darv::core
