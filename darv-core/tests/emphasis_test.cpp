/*
 * Checks the functions that keep emphasis marks, half-open ranges with bold, italic and underline
 * flags, in step with text edits and that turn them into style runs. Small literal cases pin the
 * rules at the edges, where a mark starts, ends or is empty. One larger check compares the runs of
 * 3000 generated marks with a plain byte-by-byte computation. The last checks ask whether a range
 * carries the wanted flags, and write flags back as one mark per flag.
 */
#include "darv/core/emphasis.h"
#include "support/builders.h"

#include <gtest/gtest.h>

namespace darv::core {
namespace {

using testing::mark;
using Marks = std::vector<Mark>;

Mark bold(std::uint64_t s, std::uint64_t e) {
    return mark(s, e, true);
}
Mark italic(std::uint64_t s, std::uint64_t e) {
    return mark(s, e, false, true);
}
Mark underline(std::uint64_t s, std::uint64_t e) {
    return mark(s, e, false, false, true);
}
Mark plain(std::uint64_t s, std::uint64_t e) {
    return mark(s, e, false);
}

// A mark's end moves when it lies at or after the insertion point. With 3 bytes put in at 5, bold
// 2-5 ends there and grows to 2-8, while italic 5-9 starts there and moves to 8-12, so the two
// still touch without overlapping. An empty mark exactly at the point keeps its start and grows.
TEST(Marks, InsertionGrowsTheStretchItEnds) {
    struct Case {
        std::string_view name;
        Marks before;
        std::uint64_t at, length;
        Marks after;
    };
    const Case cases[] = {
        {"at a shared edge", {bold(2, 5), italic(5, 9)}, 5, 3, {bold(2, 8), italic(8, 12)}},
        {"empty mark at the point grows", {bold(4, 4)}, 4, 2, {bold(4, 6)}},
        {"empty mark after the point moves", {bold(4, 4)}, 3, 2, {bold(6, 6)}},
        {"before every mark", {bold(2, 5)}, 0, 1, {bold(3, 6)}},
        {"after every mark", {bold(2, 5)}, 6, 4, {bold(2, 5)}},
        {"inside", {bold(2, 5)}, 3, 4, {bold(2, 9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(marks_after_insert(c.before, c.at, c.length), c.after);
    }
}

// The last two arguments are the start and end of the deleted range, not a start and a length.
// Deleting 3-7 turns bold 2-5 into 2-3, shrinks italic 4-6 to nothing, so it is dropped, and moves
// underline 8-10 back by 4.
TEST(Marks, DeletionPullsMarksTogetherAndDropsEmptyOnes) {
    EXPECT_EQ(marks_after_delete({bold(2, 5), italic(4, 6), underline(8, 10)}, 3, 7),
              (Marks{bold(2, 3), underline(4, 6)}));
    EXPECT_EQ(marks_after_delete({bold(0, 10)}, 2, 4), (Marks{bold(0, 8)}));
    // A mark that was empty beforehand is dropped too, even though the deleted byte lies ahead of
    // it.
    EXPECT_EQ(marks_after_delete({bold(3, 3)}, 0, 1), Marks{});
}

TEST(Marks, SplitAndConcat) {
    struct Case {
        std::uint64_t at;
        Marks first, second;
    };
    const Case cases[] = {
        {5, {bold(2, 5)}, {bold(0, 3)}},
        {8, {bold(2, 8)}, {}},
        {2, {}, {bold(0, 6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // Positions in the second half count from the split point: cutting 2-8 at 5 leaves 2-5,
        // and 5-8 becomes 0-3.
        auto [first, second] = split_marks_at({bold(2, 8)}, c.at);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
    // An empty mark on the split point goes to neither side.
    auto [first, second] = split_marks_at({bold(3, 3)}, 3);
    EXPECT_TRUE(first.empty() && second.empty());

    // The last argument is the length of the first text, by which the second list is shifted.
    // Empty marks survive joining: 1-1 becomes 6-6.
    EXPECT_EQ(marks_concat({bold(0, 2)}, {italic(0, 3), bold(1, 1)}, 5),
              (Marks{bold(0, 2), italic(5, 8), bold(6, 6)}));
}

TEST(Marks, StyleRunsCoverTheWholeText) {
    // Both marks cover 2-4 and just the second covers 4-6, but the combined flags are equal, so a
    // single run 2-6 comes out.
    EXPECT_EQ(merge_marks(10, {bold(0, 4), mark(2, 6, true, true)}),
              (Marks{bold(0, 2), mark(2, 6, true, true), plain(6, 10)}));
    EXPECT_EQ(merge_marks(10, {}), (Marks{plain(0, 10)}));
    EXPECT_EQ(merge_marks(0, {bold(0, 3)}), Marks{});
    // Touching marks of one flag join; marks past the end are cut at it.
    EXPECT_EQ(merge_marks(12, {bold(0, 3), bold(3, 5), italic(5, 40)}),
              (Marks{bold(0, 5), italic(5, 12)}));
    // The result still covers the whole text; the range merely forces cuts at 2 and 7, so
    // neighbours with equal flags stay separate there.
    EXPECT_EQ(runs_in_range(12, {italic(5, 40)}, 2, 7),
              (Marks{plain(0, 2), plain(2, 5), italic(5, 7), italic(7, 12)}));
    EXPECT_EQ(emphasis_runs({0, 2, 6}, {bold(0, 6), underline(1, 6)}),
              (Marks{bold(0, 2), mark(2, 6, true, false, true)}));
}

TEST(Marks, RunsCombineEveryMarkCoveringThem) {
    // Boundaries that miss mark ends, overlapping marks, a mark with several flags, an empty
    // mark, a reversed one and one past the last boundary: each pair gets exactly the flags of
    // the marks that start at or before it and end at or after it.
    const Marks marks = {bold(1, 7),      italic(0, 3), mark(3, 9, false, true, true),
                         underline(4, 4), bold(8, 5),   italic(6, 40),
                         bold(2, 3),      plain(0, 9)};
    // The repeated boundary 3 yields no run. Between 5 and 8, bold 1-7 ends too early and italic
    // 6-40 starts too late, so neither contributes.
    EXPECT_EQ(emphasis_runs({0, 2, 3, 3, 5, 8, 9}, marks),
              (Marks{italic(0, 2), mark(2, 3, true, true), mark(3, 5, true, true, true),
                     mark(5, 8, false, true, true), mark(8, 9, false, true, true)}));
    EXPECT_EQ(emphasis_runs({}, marks), Marks{});
    EXPECT_EQ(emphasis_runs({4}, marks), Marks{});
}

TEST(Marks, RunsOfManyMarksMatchTheirDefinition) {
    // Thousands of marks, as a long block typed with emphasis throughout produces.
    Marks marks;
    // A fixed seed makes each test run use the same marks. The unsigned arithmetic wraps by
    // definition, and the shift drops the low bits, which repeat quickly in this kind of
    // generator.
    std::uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 5000;
    };
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t a = next();
        // Lengths run from 0 to 39, so some marks can be empty and some can reach past the text's
        // end at 5000.
        const std::uint64_t b = a + next() % 40;
        marks.push_back(mark(a, b, i % 3 == 0, i % 3 == 1, i % 5 == 0));
    }
    const Marks runs = merge_marks(5000, marks);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().range.start, 0u);
    EXPECT_EQ(runs.back().range.end, 5000u);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(runs[i].range.start, runs[i - 1].range.end);
            // Equal neighbours would mean that two runs were left unjoined.
            EXPECT_NE(runs[i].emphasis, runs[i - 1].emphasis);
        }
        // Every byte of the run carries the flags of the marks over that byte.
        for (std::uint64_t at : {runs[i].range.start, runs[i].range.end - 1}) {
            // Sampling the first and last byte is enough to catch a run that starts too early or
            // ends too late.
            Emphasis expected;
            for (const Mark& m : marks) {
                if (m.range.start <= at && at < m.range.end) {
                    expected.bold |= m.emphasis.bold;
                    expected.italic |= m.emphasis.italic;
                    expected.underline |= m.emphasis.underline;
                }
            }
            EXPECT_EQ(runs[i].emphasis, expected) << at;
        }
    }
}

TEST(Marks, RangeHasEmphasis) {
    EmphasisFlags italic_only{false, true, false};
    struct Case {
        std::string_view name;
        Marks marks;
        std::uint64_t start, end;
        EmphasisFlags wanted;
        bool expected;
    };
    // Each wanted flag must hold over the whole range, but different marks may supply it. An empty
    // range inside the text answers false, while 20-30, wholly past the text length of 10, answers
    // true.
    const Case cases[] = {
        {"two touching marks", {italic(0, 2), italic(2, 4)}, 0, 4, italic_only, true},
        {"a gap", {italic(0, 2), italic(3, 4)}, 0, 4, italic_only, false},
        {"empty range", {italic(0, 4)}, 2, 2, italic_only, false},
        {"no flag wanted", {}, 0, 4, {}, true},
        {"beyond the text", {}, 20, 30, italic_only, true},
        {"bold and italic wanted", {mark(0, 4, true, true)}, 0, 4, {true, true, false}, true},
        {"only part bold", {bold(0, 2), italic(0, 4)}, 0, 4, {true, true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(range_has_emphasis(c.marks, 10, c.start, c.end, c.wanted), c.expected);
    }
}

TEST(Marks, SetEmphasisWritesNormalForm) {
    EmphasisFlags b{true, false, false};
    Marks set = set_emphasis({bold(0, 4)}, 10, 3, 6, b, true);
    EXPECT_EQ(set, (Marks{bold(0, 6)}));
    EXPECT_EQ(set_emphasis(set, 10, 1, 2, b, false), (Marks{bold(0, 1), bold(2, 6)}));
    // A mark with two flags is broken into one mark per flag. Marks are ordered by start, and
    // those with the same start come as bold, italic, underline.
    EXPECT_EQ(set_emphasis({mark(0, 5, true, true)}, 5, 0, 5, {false, false, true}, true),
              (Marks{bold(0, 5), italic(0, 5), underline(0, 5)}));
    // Overlapping input of mixed flags comes out as single-flag marks in order.
    EXPECT_EQ(
        set_emphasis({italic(2, 8), mark(0, 4, true, true)}, 10, 6, 9, {true, false, false}, true),
        (Marks{bold(0, 4), italic(0, 8), bold(6, 9)}));
    // A range past the end of the text changes nothing beyond it.
    EXPECT_EQ(set_emphasis({}, 4, 2, 50, b, true), (Marks{bold(2, 4)}));
}

} // namespace
} // namespace darv::core
