#include <darv/core/text.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>

#include <gtest/gtest.h>

#include <string>

namespace darv::formats {
namespace {

// Whatever bytes a file holds, the script read from it holds well-formed UTF-8: invalid bytes
// become U+FFFD, as they do when typed.
TEST(Readers, InvalidBytesBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    // A UTF-16 byte order mark in front of UTF-8 text, and a stray byte in a cue.
    const core::Script fountain = read_fountain("\xFF\xFE"
                                                "INT. HOUSE - DAY\n\nNAD\xC3M\nHi.\n");
    ASSERT_FALSE(fountain.blocks.empty());
    for (const core::Block& block : fountain.blocks)
        EXPECT_TRUE(core::is_valid_utf8(block.text)) << block.text;
    bool found = false;
    for (const core::Block& block : fountain.blocks)
        found = found || block.text.find("NAD" + r + "M") != std::string::npos;
    EXPECT_TRUE(found);

    const auto fdx = read_fdx("<FinalDraft><Content><Paragraph Type=\"Action\"><Text>a\xFF"
                              "b</Text></Paragraph></Content></FinalDraft>");
    ASSERT_TRUE(fdx.has_value()) << fdx.error().text();
    EXPECT_EQ(fdx->blocks[0].text, "a" + r + "b");
}

} // namespace
} // namespace darv::formats
