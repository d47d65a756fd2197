/*
 * Checks SharedArray by driving it and a std::vector through the same 3000 pseudo-random steps.
 * Each step either changes both, builds a second array from pieces of the first, or sets aside a
 * copy paired with the vector's contents at that moment. Size, last element and one random element
 * are compared after each step, and the full contents, with the copies, at the end. The seed is
 * fixed, so a failing step number can be reproduced.
 */
#include <darv/layout/shared_array.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace darv::layout {
namespace {

std::vector<int> values_of(const SharedArray<int>& a) {
    return std::vector<int>(a.begin(), a.end());
}

// Random replacements, appends and copies, each checked against a plain vector doing the same;
// every copy taken on the way must still hold what it held.
TEST(SharedArray, BehavesAsAVectorWhileCopiesKeepTheirValues) {
    std::mt19937 random(5);
    SharedArray<int> array;
    std::vector<int> model;
    std::vector<std::pair<SharedArray<int>, std::vector<int>>> copies;
    int next = 0;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::size_t n = model.size();
        switch (random() % 6) {
        case 0:
        case 1: {
            const std::size_t first = random() % (n + 1);
            // The start may equal n, which makes this an insertion at the end, and the removed
            // count stays within what is left: with n = 10 and first = 8 it is 0, 1 or 2. Removing
            // nothing and inserting nothing both occur.
            const std::size_t removed = random() % (std::min<std::size_t>(n - first, 600) + 1);
            std::vector<int> values(random() % 600);
            for (int& v : values) {
                // Values come from a rising counter, so an element that lands in the wrong place
                // differs from the one expected there.
                v = next++;
            }
            array.replace(first, removed, values);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(first),
                        model.begin() + static_cast<std::ptrdiff_t>(first + removed));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(first), values.begin(),
                         values.end());
            break;
        }
        case 2:
            if (n > 0) {
                const std::size_t at = random() % n;
                array.set(at, next);
                model[at] = next++;
            }
            break;
        case 3:
            array.push_back(next);
            model.push_back(next++);
            break;
        case 4: {
            SharedArray<int> built;
            const std::size_t first = random() % (n + 1);
            const std::size_t end = first + random() % (n - first + 1);
            // Splits the array at a random point and rejoins it around -1, which the counter never
            // yields. Either range may be empty.
            built.append(array, 0, first);
            built.push_back(-1);
            built.append(array, first, end);
            std::vector<int> expected(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(first));
            expected.push_back(-1);
            expected.insert(expected.end(), model.begin() + static_cast<std::ptrdiff_t>(first),
                            model.begin() + static_cast<std::ptrdiff_t>(end));
            ASSERT_EQ(values_of(built), expected);
            ASSERT_EQ(built.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(built[i], expected[i]) << "index " << i;
            }
            break;
        }
        default:
            // Up to 20 copies stay alive until the end, while later steps go on changing the array
            // they were taken from.
            if (copies.size() < 20) {
                copies.emplace_back(array, model);
            }
            break;
        }
        ASSERT_EQ(array.size(), model.size());
        if (!model.empty()) {
            const std::size_t at = random() % model.size();
            ASSERT_EQ(array[at], model[at]);
            ASSERT_EQ(array.back(), model.back());
        }
    }
    EXPECT_EQ(values_of(array), model);
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(array[i], model[i]) << "index " << i;
    }
    for (const auto& [copy, held] : copies) {
        EXPECT_EQ(values_of(copy), held);
    }
    EXPECT_EQ(array, SharedArray<int>(model));
}

} // namespace
} // namespace darv::layout
