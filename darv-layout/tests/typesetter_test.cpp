#include "support/fonts.h"

#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace darv::layout {
namespace {

using testing::make_typesetter;

TEST(Typesetter, CourierPrimeFitsSixtyCharactersInAnActionLine) {
    Typesetter ts = make_typesetter();
    auto sixty = ts.layout_block_text(std::string(60, 'x'), {}, false, 432, TextAlign::Start);
    ASSERT_EQ(sixty->lines.size(), 1u);
    EXPECT_FLOAT_EQ(sixty->lines[0].width, 60 * 7.1953125f);
    auto sixty_one = ts.layout_block_text(std::string(61, 'x'), {}, false, 432, TextAlign::Start);
    ASSERT_EQ(sixty_one->lines.size(), 2u);
    // The break is inside the word and inserts no hyphen: 60 characters stay on line 0.
    EXPECT_EQ(sixty_one->lines[0].end - sixty_one->lines[0].start, 3u + 60u);
    EXPECT_EQ(sixty_one->lines[0].runs[0].font->family(), "Courier Prime");
}

} // namespace
} // namespace darv::layout
