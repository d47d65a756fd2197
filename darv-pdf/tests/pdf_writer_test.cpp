/*
 * Exports small scripts through write_pdf and checks the bytes with poppler's tools: pdfinfo for
 * metadata, pdffonts and pdftotext for fonts and text, and single rendered pixels for shading and
 * the watermark. Tests that expect a file build a script, paginate it, write it and open the bytes
 * as a PdfFile. Tests that expect an error hand over an empty or altered paginated script and call
 * write_pdf directly, since write would record the error as a failure. Poppler counts pages from
 * 1, while highlights and the pages vector count from 0.
 */
#include "support/fixtures.h"

#include <darv/layout/display.h>
#include <darv/layout/locate.h>
#include <darv/pdf/pdf_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace darv::pdf {
namespace {

using core::BlockKind;
using testing::block;
using testing::PdfFile;

core::Script english(core::Paper paper = core::Paper::UsLetter) {
    core::Script script = testing::script_of(
        {
            block(BlockKind::SceneHeading, "INT. KITCHEN - NIGHT"),
            block(BlockKind::Action, "Rain against the window."),
            block(BlockKind::Character, "ALI"),
            block(BlockKind::Dialogue, "It never boils while you watch it."),
            block(BlockKind::Action, "He waits."),
            block(BlockKind::Action, "Morning comes."),
        },
        paper);
    script.blocks[4].page_break_before = false;
    // The forced break gives the script its second page. Without it these short blocks fit on one,
    // and the tests that look at page 3 would find nothing there.
    script.blocks[5].page_break_before = true;
    script.title.fields = {{"Title", "Kettle", {}}, {"Author", "Sana Mir", {}}};
    return script;
}

// A failed export is recorded but does not stop the test: the caller gets an empty vector, and its
// later checks then fail on an empty file.
std::vector<std::uint8_t> write(const layout::PaginatedScript& pages, const PdfInput& input,
                                const layout::TextLayout* watermark = nullptr) {
    auto bytes = write_pdf(pages, input, watermark);
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message());
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

TEST(PdfWriter, PagesSizesAndMetadata) {
    struct Case {
        core::Paper paper;
        std::string size;
    };
    for (const auto& c : {Case{core::Paper::UsLetter, "612 x 792 pts (letter)"},
                          Case{core::Paper::A4, "595 x 842 pts (A4)"}}) {
        SCOPED_TRACE(c.size);
        core::Script script = english(c.paper);
        layout::PaginatedScript pages = testing::paginate(script);
        PdfFile file(write(pages, pdf_export_inputs(script, pages, std::nullopt)));
        EXPECT_EQ(file.info("Pages"), std::to_string(pages.pages.size()));
        EXPECT_EQ(pages.pages.size(), 3u); // title page, then two script pages
        EXPECT_EQ(file.info("Page size"), c.size);
        EXPECT_EQ(file.info("Creator"), "Darv");
        EXPECT_EQ(file.info("Title"), "Kettle");
        EXPECT_EQ(file.info("Author"), "Sana Mir");
    }
}

TEST(PdfWriter, EmptyMetadataIsLeftOut) {
    core::Script script = english();
    layout::PaginatedScript pages = testing::paginate(script);
    PdfInput input;
    input.title = "";
    input.author = "";
    PdfFile file(write(pages, input));
    EXPECT_EQ(file.info("Title"), "");
    EXPECT_EQ(file.info("Author"), "");
    EXPECT_EQ(file.info("Creator"), "Darv");
}

TEST(PdfWriter, EnglishTextIsEmbeddedSubsetTrueType) {
    core::Script script = english();
    layout::PaginatedScript pages = testing::paginate(script);
    PdfFile file(write(pages, {}));
    std::string fonts = file.run("pdffonts", "");
    EXPECT_NE(fonts.find("CourierPrime"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("Type 3"), std::string::npos) << fonts;
    // pdffonts prints yes or no in its emb, sub and uni columns, so this search also demands a
    // ToUnicode map for each font.
    EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts; // every font embedded and subset

    // Page 1 is the title page, so the scene is read from page 2. The "-" suffix makes pdftotext
    // write to standard output, where run picks it up.
    std::string page = file.run("pdftotext", "-f 2 -l 2 -layout", "-");
    EXPECT_NE(page.find("INT. KITCHEN - NIGHT"), std::string::npos) << page;
    EXPECT_NE(page.find("It never boils while you watch it."), std::string::npos) << page;
    EXPECT_EQ(page.find("\u200E"), std::string::npos); // the direction mark is not text
}

TEST(PdfWriter, HighlightUnderTextAndWatermarkAtCentre) {
    core::Script script = english();
    layout::PaginatedScript pages = testing::paginate(script);
    PdfInput input = pdf_export_inputs(script, pages, "ALI");
    // This has to be an ASSERT, because front() below is undefined on an empty list.
    ASSERT_FALSE(input.highlights.empty());
    // An odd number of equal letters with equal spaces on both sides puts a letter, not a gap, at
    // the middle of the line.
    auto watermark = layout::layout_plain_text(testing::typesetter(), " IIIII ");
    ASSERT_TRUE(watermark && *watermark);
    PdfFile file(write(pages, input, watermark->get()));

    const layout::Highlight& h = input.highlights.front();
    // Inside the 2-point margin left of the text: shading alone.
    auto shade = file.pixel(int(h.page) + 1, int(std::floor(h.x0)) + 1, int((h.y0 + h.y1) / 2));
    EXPECT_EQ(shade, (std::array<int, 3>{255, 236, 140}));

    // The watermark's middle "I" crosses the page centre at about 10 % black.
    auto centre = file.pixel(3, 306, 396);
    for (int channel : centre) {
        EXPECT_GT(channel, 210);
        EXPECT_LT(channel, 245);
    }
    EXPECT_EQ(file.pixel(3, 20, 20), (std::array<int, 3>{255, 255, 255}));
}

TEST(PdfWriter, BadHighlightsAndEmptyWatermarkAreSkipped) {
    core::Script script = english();
    layout::PaginatedScript pages = testing::paginate(script);
    PdfInput input;
    float nan = std::nanf("");
    // In turn: a page that does not exist, a rectangle whose right edge (20) lies left of its left
    // edge (30), a coordinate that is not a number, and two valid rectangles that overlap from 50
    // to 60.
    input.highlights = {{99, 10, 10, 20, 20},
                        {0, 30, 30, 20, 40},
                        {0, nan, 1, 2, 3},
                        {1, 10, 10, 60, 60},
                        {1, 50, 50, 100, 100}};
    layout::TextLayout blank; // no lines, no width
    PdfFile file(write(pages, input, &blank));
    // (25, 35) lies inside the reversed rectangle, so swapping its edges instead of skipping it
    // would shade this pixel.
    EXPECT_EQ(file.pixel(1, 25, 35), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(file.pixel(2, 55, 55), (std::array<int, 3>{255, 236, 140})); // overlap: one shade
    EXPECT_EQ(file.pixel(3, 306, 396), (std::array<int, 3>{255, 255, 255}));
}

TEST(PdfWriter, NoPagesIsASerializeError) {
    layout::PaginatedScript pages; // nothing laid out
    auto result = write_pdf(pages, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, PdfErrorKind::Serialize);
    EXPECT_EQ(result.error().message(), "PDF serialization failed: the script has no pages");
}

TEST(PdfWriter, InvalidPageSizeFailsBeforeAnyPage) {
    layout::PaginatedScript pages = testing::paginate(english());
    // Only the width is spoiled. The height stays at US Letter's 792, which is why the expected
    // error carries 0 and 792.
    pages.page_width = 0;
    auto result = write_pdf(pages, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), PdfError::page_size(0, 792));
    EXPECT_TRUE(result.error().message().ends_with("0x792"));
}

TEST(PdfWriter, UnloadableFontFailsTheWholeExport) {
    layout::PaginatedScript pages = testing::paginate(english());
    auto broken = std::make_shared<layout::FontFace>(
        std::uint64_t(1) << 62, "/nonexistent/NoSuchFont.ttf", 0, "Nothing", "Nothing");
    // The layout is copied, changed and set back, so the original object keeps its fonts. Each run
    // gets the broken face, so the layout has no usable font left to draw with.
    auto layout = std::make_shared<layout::TextLayout>(*pages.layouts[0]);
    for (auto& line : layout->lines)
        for (auto& run : line.runs)
            run.font = broken;
    pages.layouts.set(0, layout);
    auto result = write_pdf(pages, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), PdfError::font());
}

TEST(PdfWriter, ItemWithAMissingLayoutIsABrokenInvariant) {
    layout::PaginatedScript pages = testing::paginate(english());
    pages.pages[1].items.push_back(layout::PlacedItem{.layout = 1000});
    // In a debug build the statement must end the process. With NDEBUG it runs normally, and the
    // inner check then demands that the export succeeds despite the bad index.
    EXPECT_DEBUG_DEATH(EXPECT_TRUE(write_pdf(pages, {}).has_value()), "");
}

} // namespace
} // namespace darv::pdf
