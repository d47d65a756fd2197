#include "darv/core/script.h"

#include <gtest/gtest.h>

namespace darv::core {
namespace {

Alternate alt(std::string text) {
    return {std::move(text), {}};
}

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

TEST(Block, TakeAlternateWrapsAndKeepsNumbering) {
    Block b = make_block(BlockKind::Action, "one");
    b.note = "n";
    b.alternates = {alt("zero"), alt("two")};
    b.alternate_at = 1;
    Block taken = b.take_alternate(5);
    EXPECT_EQ(taken.text, "two");
    EXPECT_EQ(taken.alternate_at, 2u);
    EXPECT_EQ(taken.note, "n");
    EXPECT_EQ(taken.versions(), b.versions());
    EXPECT_EQ(taken.take_alternate(1), b);

    Block lone = make_block(BlockKind::Action, "only");
    EXPECT_EQ(lone.take_alternate(7), lone);
}

} // namespace
} // namespace darv::core
