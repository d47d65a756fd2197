/*
 * Renders exported PDFs with pdftoppm and counts differing pixels, to show that the text layer
 * leaves the printed page alone. One test compares a fixed one-page script with a stored picture,
 * the other compares a sample script exported with and without the layer. In both, export_pdf
 * makes the bytes, print turns them into one picture per page through PNG files beside the
 * temporary PDF, and differing_pixels compares picture with picture. Both skip themselves where
 * pdftoppm is not installed.
 */
#include "support/fixtures.h"

#include <darv/formats/fountain.h>
#include <darv/layout/display.h>
#include <darv/pdf/pdf_writer.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace darv::pdf {
namespace {

using core::BlockKind;
using testing::block;

// A page of Urdu, English and mixed lines with one character's lines shaded and a watermark:
// everything the writer puts on a page.
core::Script fixed_script() {
    core::Script script = testing::script_of({
        block(BlockKind::SceneHeading, "اندرونی۔ پرانا گھر، بیٹھک – رات"),
        block(BlockKind::Action, "بارش کی آواز۔ ایک پرانا پنکھا آہستہ آہستہ گھوم رہا ہے۔ میز پر چائے "
                                 "کی دو پیالیاں رکھی ہیں۔"),
        block(BlockKind::Character, "نسرین"),
        block(BlockKind::Parenthetical, "(کھڑکی سے باہر دیکھتے ہوئے)"),
        block(BlockKind::Dialogue, "اتنی بارش تو پچھلے ۱۲ سال میں نہیں ہوئی۔"),
        block(BlockKind::Action, "جب Lahore میں ۱۲ بجے، شکریہ بھائی جان۔ اللہ آپ کو خوش رکھے۔"),
        block(BlockKind::Character, "IMRAN"),
        block(BlockKind::Dialogue, "Two more rides and I go home. Just two."),
        block(BlockKind::Action, "He said سلام to me at 12."),
        block(BlockKind::Transition, "کٹ ٹو:"),
    });
    script.settings.language = core::Language::Urdu;
    return script;
}

// A failed export is recorded in the test and gives an empty vector. print then finds no picture
// to load and returns no pages, so the callers' page-count assertions stop them before they index
// anything.
std::vector<std::uint8_t> export_pdf(const core::Script& script, std::optional<std::string> character,
                                     TextLayer layer = TextLayer::Needed) {
    layout::PaginatedScript pages = testing::paginate(script);
    auto watermark = layout::layout_plain_text(testing::typesetter(), "مسودہ DRAFT");
    EXPECT_TRUE(watermark && *watermark);
    auto bytes = write_pdf(pages, pdf_export_inputs(script, pages, character),
                           watermark ? watermark->get() : nullptr, all_processors, layer);
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message());
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

struct Picture {
    int width = 0;
    int height = 0;
    // Rows from top to bottom without padding, so there are width * height entries.
    std::vector<std::uint32_t> pixels;
};

std::optional<Picture> read_png(const std::filesystem::path& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // Cairo returns a surface object even when loading fails and reports the failure through its
    // status. That object has to be destroyed as well.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_surface_flush(surface);
    Picture picture{cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface), {}};
    // The stride counts bytes and can be larger than four times the width. Copying row by row
    // leaves the padding out, so its contents can't show up as differing pixels.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
    // The pixels have been copied by now; the data pointer is invalid once the surface is gone.
    cairo_surface_destroy(surface);
    return picture;
}

// The pages as poppler prints them at 100 dpi, one picture a page.
std::vector<Picture> print(const std::vector<std::uint8_t>& pdf) {
    testing::PdfFile file(pdf);
    // The pictures go into the PDF's own temporary directory, which is removed with `file` when
    // this function returns. They must therefore be loaded into memory here.
    const std::filesystem::path prefix = file.path().parent_path() / "page";
    file.run("pdftoppm", "-r 100 -png", "'" + prefix.string() + "'");
    std::vector<Picture> pages;
    // The page count is not asked for: the first number without a loadable picture ends the loop.
    for (int n = 1;; ++n) {
        auto page = read_png(prefix.string() + "-" + std::to_string(n) + ".png");
        if (!page)
            break;
        pages.push_back(std::move(*page));
    }
    return pages;
}

// How many pixels differ between two pictures of one size.
std::size_t differing_pixels(const Picture& a, const Picture& b) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return differing;
}

bool has_pdftoppm() {
    // The shell's `command -v` exits with 0 only if it finds the tool.
    return std::system("command -v pdftoppm >/dev/null 2>&1") == 0;
}

// The page as it printed before the text layer came in, kept as poppler printed it then.
TEST(PdfPrint, PagePrintsAsBefore) {
    if (!has_pdftoppm())
        GTEST_SKIP() << "pdftoppm is not installed";
    const std::vector<Picture> pages = print(export_pdf(fixed_script(), "نسرین"));
    auto before = read_png(std::filesystem::path(DARV_PDF_TEST_DATA_DIR) / "printed-page.png");
    ASSERT_TRUE(before);
    // These are ASSERTs because the lines after them index pages[0] and compare pixel by pixel,
    // which needs a page and equal sizes.
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].width, before->width);
    ASSERT_EQ(pages[0].height, before->height);
    EXPECT_EQ(differing_pixels(pages[0], *before), 0u);
}

// Every page of the corpus sample prints as it does without the layer.
TEST(PdfPrint, SamplePrintsAsWithoutTheLayer) {
    if (!has_pdftoppm())
        GTEST_SKIP() << "pdftoppm is not installed";
    std::ifstream in(std::filesystem::path(DARV_CORPUS_DIR) / "urdu" / "barish-ki-raat.fountain",
                     std::ios::binary);
    core::Script script = formats::read_fountain(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    script.settings.language = core::Language::Urdu;
    // Both exports use the same script and character and differ only in the layer argument, so a
    // differing pixel comes from the layer.
    const std::vector<Picture> layered = print(export_pdf(script, "کامران"));
    const std::vector<Picture> plain = print(export_pdf(script, "کامران", TextLayer::Omit));
    ASSERT_EQ(layered.size(), plain.size());
    // Two empty lists would also have equal sizes; the minimum keeps the test from passing when
    // nothing was printed.
    ASSERT_GE(layered.size(), 3u);
    for (std::size_t p = 0; p < layered.size(); ++p)
        EXPECT_EQ(differing_pixels(layered[p], plain[p]), 0u) << "page " << p + 1;
}

} // namespace
} // namespace darv::pdf
