#include "support/fixtures.h"
#include "support/text_layer.h"

#include <darv/formats/fountain.h>
#include <darv/pdf/pdf_writer.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace darv::pdf {
namespace {

using core::BlockKind;
using testing::block;

std::vector<std::uint8_t> export_pdf(const core::Script& script) {
    layout::PaginatedScript pages = testing::paginate(script);
    auto bytes = write_pdf(pages, pdf_export_inputs(script, pages, std::nullopt));
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message());
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

core::Script urdu_sample() {
    std::ifstream in(std::filesystem::path(DARV_CORPUS_DIR) / "urdu" / "barish-ki-raat.fountain",
                     std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    core::Script script = formats::read_fountain(text);
    script.settings.language = core::Language::Urdu;
    return script;
}

// Every page's text layer, one after another, white space made single spaces.
std::string whole_text_layer(const std::vector<std::uint8_t>& pdf, int* replacements = nullptr) {
    std::string all;
    for (const testing::TextLayerPage& page : testing::read_text_layer(pdf)) {
        all += page.text + "\n";
        if (replacements)
            *replacements += page.replacements;
    }
    return testing::collapse_spaces(all);
}

// What a producer searches for and quotes from the exported sample must stand in the PDF's own
// text layer (actual text and ToUnicode, in content order) exactly as the writer typed it.
TEST(PdfTextLayer, UrduSampleReadsAsTyped) {
    const std::vector<std::uint8_t> pdf = export_pdf(urdu_sample());
    int replacements = 0;
    const std::string text = whole_text_layer(pdf, &replacements);
    ASSERT_FALSE(text.empty());
    const std::string_view expected[] = {
        "بارش کی رات", // the title
        "بیٹھک",
        "اندرونی۔ پرانا گھر، بیٹھک – رات",
        "نسرین",
        "اتنی بارش تو پچھلے ۱۲ سال میں نہیں ہوئی۔",
        "بجلی بھی گئی ہوئی ہے۔ موم بتی کہاں رکھی ہے؟",
        "یہ گھر بھی ہماری طرح بوڑھا ہو گیا ہے۔",
        "کوئی ہے؟ ذرا دھکا لگا دو!",
        "کامران، چھتری تو لے جاؤ!",
        "شکریہ بھائی جان۔ اللہ آپ کو خوش رکھے۔",
        "Two more rides and I go home. Just two.",
        "ختم شد",
    };
    for (std::string_view line : expected)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin: " << text;
    // Every glyph outside a span with actual text has its own letters.
    EXPECT_EQ(replacements, 0);
}

// A right-to-left line holding English and digits reads first word to last, each word in its
// own direction, in a heading, an action and a speech alike; English stays as it reads.
TEST(PdfTextLayer, MixedLinesReadInTextOrder) {
    struct Case {
        std::string_view name;
        BlockKind kind;
        std::string text;
    };
    const Case cases[] = {
        {"urdu action", BlockKind::Action, "جب Lahore میں ۱۲ بجے"},
        {"urdu speech", BlockKind::Dialogue, "بارش کی رات، Rain، اور ۳۵ سال"},
        {"english action", BlockKind::Action, "He said سلام to me at 12."},
        {"heading", BlockKind::SceneHeading, "INT. HOUSE - DAY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script script = testing::script_of({block(c.kind, c.text)});
        script.settings.language = core::Language::Urdu;
        const std::string text = whole_text_layer(export_pdf(script));
        EXPECT_EQ(text, c.text);
    }
}

} // namespace
} // namespace darv::pdf

namespace darv::pdf {
namespace {

bool has_program(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The text a reader gives, without the direction embeddings poppler wraps right-to-left
// lines in.
std::string without_embeddings(std::string text) {
    for (std::string_view mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E"})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.erase(at, mark.size());
    return text;
}

// Poppler (Evince, Okular) orders and splits glyphs by their positions, which Nastaliq's
// cascades defeat for many words; what it must still find are the names a producer searches
// for, which drawn run by run it lost to split letters.
TEST(PdfReaders, PopplerFindsTheSamplesNamesAndHeading) {
    if (!has_program("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    testing::PdfFile file(export_pdf(urdu_sample()));
    const std::string text = without_embeddings(file.run("pdftotext", "", "-"));
    for (std::string_view word : {"کامران", "عمران", "بیٹھک", "نامعلوم", "Two more rides"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\nin: " << text;
}

// pdf.js (the browsers' viewer) reads glyphs through the fonts' ToUnicode tables alone, which
// cannot name Nastaliq's partial glyphs; the English of a mixed script must come through whole.
TEST(PdfReaders, PdfJsReadsTheEnglishOfTheSample) {
    const std::filesystem::path prefix(DARV_PDFJS_PREFIX);
    if (!has_program("node") || !std::filesystem::exists(prefix / "node_modules" / "pdfjs-dist"))
        GTEST_SKIP() << "node or pdfjs-dist is not installed (scripts/setup.sh installs them)";
    testing::PdfFile file(export_pdf(urdu_sample()));
    const std::string text = file.run(
        "node", "'" DARV_PDFJS_SCRIPT "' '" + prefix.string() + "'");
    for (std::string_view line : {"Two more rides and I go home.", "INT. RICKSHAW - CONTINUOUS",
                                  "2026-12-15"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin: " << text;
}

} // namespace
} // namespace darv::pdf
