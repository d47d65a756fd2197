/*
 * Builds a small script, paginates it and checks what `pdf_export_inputs` takes from it: title and
 * author from the title page, and highlights for one character's speeches.
 */
#include "support/fixtures.h"

#include <darv/pdf/pdf_input.h>

#include <gtest/gtest.h>

namespace darv::pdf {
namespace {

using core::BlockKind;
using testing::block;

// The cues vary on purpose: one has an extension, one is in mixed case with a caret, and ALIA
// begins with ALI, so matching by prefix would shade too much. Block 9 is dialogue after an
// action, with no cue of its own.
core::Script speeches() {
    return testing::script_of({
        block(BlockKind::SceneHeading, "INT. ROOM - DAY"), // 0
        block(BlockKind::Character, "ALI (V.O.)"),         // 1
        block(BlockKind::Parenthetical, "(softly)"),       // 2
        block(BlockKind::Dialogue, "Hello."),              // 3
        block(BlockKind::Character, "ZARA"),               // 4
        block(BlockKind::Dialogue, "Hi."),                 // 5
        block(BlockKind::Character, "Ali ^"),              // 6
        block(BlockKind::Lyric, "La la."),                 // 7
        block(BlockKind::Action, "He leaves."),            // 8
        block(BlockKind::Dialogue, "Stray line."),         // 9
        block(BlockKind::Character, "ALIA"),               // 10
        block(BlockKind::Dialogue, "Not him."),            // 11
    });
}

TEST(PdfInput, TitleAndAuthorComeFromTheTitlePage) {
    core::Script script = speeches();
    // Keys match whatever their case, and of two titles the first wins.
    script.title.fields = {{"TITLE", "Rain", {}}, {"AUTHOR", " Sana ", {}}, {"title", "Later", {}}};
    layout::PaginatedScript pages = testing::paginate(script);
    PdfInput input = pdf_export_inputs(script, pages, std::nullopt);
    EXPECT_EQ(input.title, "Rain");
    EXPECT_EQ(input.author, " Sana "); // copied unchanged
    EXPECT_TRUE(input.highlights.empty());

    // An empty title is still a title, while a missing author gives no value.
    script.title.fields = {{"Title", "", {}}};
    input = pdf_export_inputs(script, testing::paginate(script), std::nullopt);
    EXPECT_EQ(input.title, "");
    EXPECT_EQ(input.author, std::nullopt);
}

TEST(PdfInput, HighlightsShadeTheCharactersLines) {
    core::Script script = speeches();
    layout::PaginatedScript pages = testing::paginate(script);
    // "ali" in lower case finds "ALI (V.O.)" and "Ali ^" with their speeches: one line in each
    // of the five blocks, and nothing of ZARA's or ALIA's.
    PdfInput input = pdf_export_inputs(script, pages, "ali");
    // These are blocks 1, 2, 3, 6 and 7.
    EXPECT_EQ(input.highlights.size(), 5u);
    EXPECT_TRUE(pdf_export_inputs(script, pages, "nobody").highlights.empty());
}

} // namespace
} // namespace darv::pdf
