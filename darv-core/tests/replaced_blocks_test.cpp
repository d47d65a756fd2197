#include "darv/core/replaced_blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace darv::core {
namespace {

// Blocks as numbers: each edit puts fresh numbers in place of the replaced ones, so a block
// that kept its number is the same block.
struct Blocks {
    std::vector<int> items;
    int next = 1000;

    void apply(const ReplacedBlocks& c) {
        const auto at = items.begin() + static_cast<std::ptrdiff_t>(c.first);
        items.erase(at, at + static_cast<std::ptrdiff_t>(c.removed));
        std::vector<int> fresh;
        for (std::size_t i = 0; i < c.inserted; ++i) {
            fresh.push_back(next++);
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(c.first), fresh.begin(),
                     fresh.end());
    }
};

// `change` takes `before` to `after`: the same length difference, and the blocks outside it
// the same on both sides.
void expect_describes(const ReplacedBlocks& change, const std::vector<int>& before,
                      const std::vector<int>& after) {
    ASSERT_LE(change.first + change.removed, before.size());
    ASSERT_LE(change.first + change.inserted, after.size());
    ASSERT_EQ(before.size() - change.removed, after.size() - change.inserted);
    for (std::size_t i = 0; i < change.first; ++i) {
        EXPECT_EQ(before[i], after[i]) << "block " << i;
    }
    const std::size_t tail = before.size() - change.first - change.removed;
    for (std::size_t k = 1; k <= tail; ++k) {
        EXPECT_EQ(before[before.size() - k], after[after.size() - k]) << k << " from the end";
    }
}

TEST(ReplacedBlocks, MergedEditsDescribeTheWholeDifference) {
    struct Case {
        const char* name;
        ReplacedBlocks earlier, later, merged;
    };
    const Case cases[] = {
        {"two letters in one block", {5, 1, 1}, {5, 1, 1}, {5, 1, 1}},
        {"Enter, then a letter in the new block", {5, 1, 2}, {6, 1, 1}, {5, 1, 2}},
        {"Enter, then Backspace joins again", {5, 1, 2}, {5, 2, 1}, {5, 1, 1}},
        {"edits far apart", {2, 1, 1}, {10, 1, 1}, {2, 9, 9}},
        {"a later deletion above an insertion", {10, 0, 3}, {2, 1, 0}, {2, 8, 10}},
        {"a paste then its undo", {4, 1, 6}, {4, 6, 1}, {4, 1, 1}},
        {"nothing, then a letter", {0, 0, 0}, {3, 1, 1}, {3, 1, 1}},
        {"a letter, then nothing", {3, 1, 1}, {0, 0, 0}, {3, 1, 1}},
        {"the last block deleted, then a letter at the top", {9, 1, 0}, {0, 1, 1}, {0, 10, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(merge_replaced(c.earlier, c.later), c.merged);
    }
}

// Random edits on a list of blocks, merged one by one: the merged change always takes the first
// list to the last.
TEST(ReplacedBlocks, MergingRandomEditsKeepsEveryUntouchedBlock) {
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        Blocks blocks;
        for (int i = 0; i < 30; ++i) {
            blocks.items.push_back(i);
        }
        const std::vector<int> first = blocks.items;
        ReplacedBlocks merged;
        for (int step = 0; step < 1 + round % 6; ++step) {
            const std::size_t n = blocks.items.size();
            ReplacedBlocks c;
            c.first = random() % (n + 1);
            c.removed = n - c.first == 0 ? 0 : random() % std::min<std::size_t>(n - c.first, 4);
            c.inserted = random() % 4;
            blocks.apply(c);
            merged = merge_replaced(merged, c);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expect_describes(merged, first, blocks.items);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace darv::core
