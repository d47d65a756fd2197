#include "support/fixtures.h"
#include "support/text_layer.h"

#include <darv/layout/display.h>
#include <darv/pdf/page_runs.h>
#include <darv/pdf/pdf_writer.h>

#include <gtest/gtest.h>

#include <sstream>

namespace darv::pdf {
namespace {

using core::BlockKind;
using testing::block;
using testing::PdfFile;

// About forty-five pages of English scenes with Urdu speeches, in bold, italic and underlined runs,
// with text that changes from scene to scene so that later pages draw glyphs earlier ones did
// not (a run written on its own thread then meets glyphs the document drew first elsewhere).
core::Script bilingual_script() {
    const std::string_view urdu[] = {
        "یہ گھر بھی ہماری طرح بوڑھا ہو گیا ہے۔",
        "اتنی بارش تو پچھلے ۱۲ سال میں نہیں ہوئی۔",
        "بجلی بھی گئی ہوئی ہے۔ موم بتی کہاں رکھی ہے؟",
        "ٹھیک ہے، کل صبح ڈاکٹر کے پاس چلیں گے۔",
    };
    const std::string_view english[] = {
        "The kettle screams. Nobody moves to take it off the flame.",
        "Rain hammers the tin roof; a shutter bangs twice, then quits.",
        "Quick zephyrs blow, vexing daft Jim: 42 jugs & $7 of wax?",
        "A fox jumps over the lazy dog (again), 1983 - \"maybe\".",
    };
    std::vector<core::Block> blocks;
    for (int scene = 0; scene < 140; ++scene) {
        blocks.push_back(block(BlockKind::SceneHeading,
                               "INT. HOUSE " + std::to_string(scene) + " - NIGHT"));
        core::Block action = block(BlockKind::Action, std::string(english[scene % 4]) + " " +
                                                          std::string(english[(scene + 1) % 4]));
        action.marks.push_back({{0, 10}, {.bold = true}});
        action.marks.push_back({{12, 20}, {.italic = true, .underline = scene % 3 == 0}});
        blocks.push_back(std::move(action));
        blocks.push_back(block(BlockKind::Character, scene % 2 ? "ALI" : "NASREEN"));
        blocks.push_back(block(BlockKind::Dialogue, std::string(urdu[scene % 4]) + " " +
                                                        std::string(urdu[(scene + 3) % 4])));
        blocks.push_back(block(BlockKind::Character, "ALI"));
        blocks.push_back(block(BlockKind::Dialogue, std::string(english[(scene + 2) % 4])));
    }
    return testing::script_of(std::move(blocks));
}

std::vector<std::uint8_t> written(const Result<std::vector<std::uint8_t>, PdfError>& bytes) {
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message());
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// pdffonts' table without its object-number column: the same fonts, subsets and encodings.
std::string font_table(const PdfFile& file) {
    std::istringstream lines(file.run("pdffonts", ""));
    std::string table;
    for (std::string line; std::getline(lines, line);)
        table += line.substr(0, line.size() > 12 ? line.size() - 12 : 0) + "\n";
    return table;
}

// Written on one thread and on several, the document is the same: its pages, their text layer,
// the embedded fonts (each once, with the same subsets) and every page as drawn.
TEST(PdfPageRuns, ManyWorkersWriteTheDocumentOneWorkerWrites) {
    core::Script script = bilingual_script();
    layout::PaginatedScript pages = testing::paginate(script);
    ASSERT_GE(pages.pages.size(), 40u);
    PdfInput input = pdf_export_inputs(script, pages, "ALI");
    ASSERT_FALSE(input.highlights.empty());
    auto watermark = layout::layout_plain_text(testing::typesetter(), "مسودہ DRAFT");
    ASSERT_TRUE(watermark && *watermark);

    const std::vector<std::uint8_t> serial = written(write_pdf(pages, input, watermark->get(), 1));
    PdfFile one(serial);
    const auto expected = testing::read_text_layer(serial);
    ASSERT_EQ(expected.size(), pages.pages.size());
    for (unsigned workers : {3u, 8u}) {
        SCOPED_TRACE(workers);
        const std::vector<std::uint8_t> bytes =
            written(write_pdf(pages, input, watermark->get(), workers));
        PdfFile many(bytes);
        EXPECT_EQ(many.info("Pages"), std::to_string(pages.pages.size()));
        EXPECT_EQ(many.info("Title"), one.info("Title"));
        EXPECT_EQ(many.info("Creator"), "Darv");

        const std::string fonts = font_table(one);
        EXPECT_EQ(font_table(many), fonts);
        EXPECT_NE(fonts.find("Gulzar"), std::string::npos) << fonts;
        EXPECT_NE(fonts.find("CourierPrime-Bold"), std::string::npos) << fonts;

        const auto layer = testing::read_text_layer(bytes);
        ASSERT_EQ(layer.size(), expected.size());
        for (std::size_t p = 0; p < layer.size(); ++p) {
            EXPECT_EQ(layer[p].text, expected[p].text) << "page " << p + 1;
            EXPECT_EQ(layer[p].replacements, expected[p].replacements) << "page " << p + 1;
        }
        EXPECT_EQ(many.run("pdftotext", "-layout", "-"), one.run("pdftotext", "-layout", "-"));
        // Every page drawn at 36 dpi, all pages one after another.
        const std::string drawn = one.run("pdftoppm", "-r 36 -gray");
        ASSERT_GT(drawn.size(), pages.pages.size() * 306 * 396);
        EXPECT_TRUE(many.run("pdftoppm", "-r 36 -gray") == drawn);
    }
}

// A short script is written on the calling thread alone: the same bytes whatever the workers.
TEST(PdfPageRuns, ShortScriptsAreWrittenInOnePiece) {
    core::Script script = testing::script_of({block(BlockKind::SceneHeading, "INT. HALL - DAY"),
                                              block(BlockKind::Action, "Nobody comes.")});
    layout::PaginatedScript pages = testing::paginate(script);
    PdfInput input = pdf_export_inputs(script, pages, std::nullopt);
    auto one = written(write_pdf(pages, input, nullptr, 1));
    auto many = written(write_pdf(pages, input, nullptr, 8));
    // Only the creation date may differ.
    EXPECT_EQ(many.size(), one.size());
}

TEST(PdfPageRuns, WhatTheJoinCannotReadIsAnError) {
    core::Script script = bilingual_script();
    layout::PaginatedScript pages = testing::paginate(script);
    auto whole =
        written(write_pdf(pages, pdf_export_inputs(script, pages, std::nullopt), nullptr, 1));
    ASSERT_FALSE(whole.empty());
    auto cut = whole;
    cut.resize(whole.size() / 2);
    const std::string text(whole.begin(), whole.end());
    auto moved_table = whole;
    const std::size_t start = text.rfind("startxref");
    moved_table[start + 10] = '9';

    struct Case {
        std::string_view name;
        std::vector<PdfBytes> parts;
    };
    const Case cases[] = {
        {"no parts", {}},
        {"not a PDF", {PdfBytes{'n', 'o', 'p', 'e'}}},
        {"cut in half", {whole, cut}},
        {"a cross-reference offset that points elsewhere", {moved_table}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(join_page_runs(c.parts).has_value());
    }
}

} // namespace
} // namespace darv::pdf
