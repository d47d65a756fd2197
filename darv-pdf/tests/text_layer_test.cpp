#include "support/fixtures.h"
#include "support/text_layer.h"

#include <darv/formats/fountain.h>
#include <darv/layout/display.h>
#include <darv/pdf/pdf_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace darv::pdf {
namespace {

using core::BlockKind;
using testing::block;

std::vector<std::uint8_t> export_pdf(const core::Script& script,
                                     const layout::TextLayout* watermark = nullptr,
                                     TextLayer layer = TextLayer::Needed,
                                     unsigned workers = all_processors) {
    layout::PaginatedScript pages = testing::paginate(script);
    auto bytes = write_pdf(pages, pdf_export_inputs(script, pages, std::nullopt), watermark,
                           workers, layer);
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message());
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

core::Script urdu_script(std::string_view fountain) {
    core::Script script = formats::read_fountain(fountain);
    script.settings.language = core::Language::Urdu;
    return script;
}

std::string corpus_sample() {
    std::ifstream in(std::filesystem::path(DARV_CORPUS_DIR) / "urdu" / "barish-ki-raat.fountain",
                     std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool has_arabic_letter(std::string_view text) {
    // Arabic-script letters are the two-byte sequences D8..DB in UTF-8.
    for (char c : text)
        if (auto b = static_cast<unsigned char>(c); b >= 0xD8 && b <= 0xDB)
            return true;
    return false;
}

// What the writer typed in Urdu: every line of the title page and of the blocks, and every
// distinct word of them, without the punctuation at its ends.
struct Typed {
    std::vector<std::string> lines;
    std::set<std::string> words;
};

Typed typed_urdu(const core::Script& script) {
    std::vector<std::string> texts;
    for (const core::TitleField& field : script.title.fields)
        texts.push_back(field.value);
    for (const core::Block& b : script.blocks)
        texts.push_back(b.text);
    Typed typed;
    for (const std::string& text : texts) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            line = testing::collapse_spaces(line);
            if (!has_arabic_letter(line))
                continue;
            typed.lines.push_back(line);
            std::istringstream words(line);
            for (std::string word; words >> word;) {
                for (std::string_view mark : {"۔", "،", "؟", "!", ":", "(", ")", "»", "«", ",", "."}) {
                    while (word.starts_with(mark))
                        word.erase(0, mark.size());
                    while (word.ends_with(mark))
                        word.erase(word.size() - mark.size());
                }
                if (has_arabic_letter(word))
                    typed.words.insert(word);
            }
        }
    }
    return typed;
}

bool has_program(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The text a reader gives, without the direction marks and embeddings it carries, its white
// space made single spaces.
std::string without_marks(std::string text) {
    for (std::string_view mark : {"\u200E", "\u200F", "\u202A", "\u202B", "\u202C", "\u202D",
                                  "\u202E"})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.erase(at, mark.size());
    std::replace(text.begin(), text.end(), '\f', ' ');
    return testing::collapse_spaces(text);
}

enum class Reader { Poppler, PdfJs };

std::string reader_name(const ::testing::TestParamInfo<Reader>& info) {
    return info.param == Reader::Poppler ? "Poppler" : "PdfJs";
}

class PdfReaders : public ::testing::TestWithParam<Reader> {
protected:
    void SetUp() override {
        if (GetParam() == Reader::Poppler && !has_program("pdftotext"))
            GTEST_SKIP() << "pdftotext is not installed";
        if (GetParam() == Reader::PdfJs &&
            (!has_program("node") ||
             !std::filesystem::exists(std::filesystem::path(DARV_PDFJS_PREFIX) / "node_modules" /
                                      "pdfjs-dist")))
            GTEST_SKIP() << "node or pdfjs-dist is not installed (scripts/setup.sh installs them)";
    }

    // The document's text as the reader gives it to a copy or a search.
    std::string read(const std::vector<std::uint8_t>& pdf) const {
        testing::PdfFile file(pdf);
        if (GetParam() == Reader::Poppler)
            return without_marks(file.run("pdftotext", "", "-"));
        return without_marks(
            file.run("node", "'" DARV_PDFJS_SCRIPT "' '" DARV_PDFJS_PREFIX "'"));
    }

    // Every word and every line the writer typed in Urdu is found whole.
    void expect_as_typed(const std::vector<std::uint8_t>& pdf, const Typed& typed) const {
        const std::string text = read(pdf);
        ASSERT_FALSE(text.empty());
        std::vector<std::string> missing;
        for (const std::string& word : typed.words)
            if (text.find(word) == std::string::npos)
                missing.push_back(word);
        EXPECT_TRUE(missing.empty()) << missing.size() << " of " << typed.words.size()
                                     << " words missing, the first: " << missing.front()
                                     << "\nin: " << text;
        for (const std::string& line : typed.lines)
            EXPECT_NE(text.find(line), std::string::npos) << line << "\nin: " << text;
    }
};

INSTANTIATE_TEST_SUITE_P(BothReaders, PdfReaders,
                         ::testing::Values(Reader::Poppler, Reader::PdfJs), reader_name);

// The corpus sample: 98 distinct Urdu words, Urdu lines with digits, commas, brackets and
// dashes, an English scene, and a page where English outnumbers Urdu.
TEST_P(PdfReaders, FindEveryUrduWordAndLineOfTheSample) {
    const core::Script script = urdu_script(corpus_sample());
    const Typed typed = typed_urdu(script);
    ASSERT_GE(typed.words.size(), 95u);
    ASSERT_GE(typed.lines.size(), 29u);
    expect_as_typed(export_pdf(script), typed);
}

// Three episodes of a serial, each exported on its own under the watermark they share.
TEST_P(PdfReaders, FindEveryUrduWordAndLineOfASerial) {
    const std::string_view episodes[] = {
        "Title: پہلی قسط\n\nاندرونی۔ دفتر – دن\n\nفائلیں میز پر بکھری ہیں۔ گھڑی میں ۹ بجے ہیں۔\n\n"
        "@سلیم\n(فون پر)\nجی ہاں، میں ۱۵ منٹ میں پہنچ رہا ہوں۔\n\n@زینب\nآج پھر دیر؟ باس "
        "ناراض ہوں گے!\n\nSaleem grabs his coat and runs.\n",
        "Title: دوسری قسط\n\nبیرونی۔ بازار – شام\n\nرش ہے۔ ایک ٹھیلے والا آواز لگا رہا ہے: "
        "«تازہ آم، ۲۰۰ روپے کلو!»\n\n@زینب\nیہ Mango Express کب سے ہے؟\n\n@ٹھیلے والا\n"
        "پچھلے ۳ سال سے، باجی۔\n\n> کٹ ٹو:\n",
        "Title: تیسری قسط\n\nاندرونی۔ گھر، باورچی خانہ – رات\n\nچولہے پر ہانڈی چڑھی ہے۔\n\n"
        "@سلیم\nاماں، کھانا کب ملے گا؟ بہت بھوک لگی ہے۔\n\n@اماں\nصبر کرو، بیٹا۔ بس "
        "(تھوڑی دیر) اور۔\n\nINT. KITCHEN - CONTINUOUS\n\nThe pressure cooker whistles twice.\n",
    };
    auto watermark = layout::layout_plain_text(testing::typesetter(), "مسودہ");
    ASSERT_TRUE(watermark && *watermark);
    for (std::string_view fountain : episodes) {
        const core::Script episode = urdu_script(fountain);
        SCOPED_TRACE(episode.blocks.front().text);
        expect_as_typed(export_pdf(episode, watermark->get()), typed_urdu(episode));
    }
}

// A script long enough to be written in runs of pages on several threads and joined.
TEST_P(PdfReaders, FindEveryLineOfAScriptWrittenInRuns) {
    std::string fountain = corpus_sample();
    for (int copy = 0; copy < 8; ++copy)
        fountain += "\n\n" + corpus_sample().substr(corpus_sample().find("اندرونی"));
    const core::Script script = urdu_script(fountain);
    ASSERT_GE(testing::paginate(script).pages.size(), 16u);
    expect_as_typed(export_pdf(script, nullptr, TextLayer::Needed, 3), typed_urdu(script));
}

// A line mixing scripts reads in the order it was typed, each word in its own direction and
// the spaces where the writer put them, in a right-to-left paragraph and a left-to-right one.
TEST_P(PdfReaders, MixedLinesReadAsTyped) {
    struct Case {
        std::string_view name;
        BlockKind kind;
        std::string text;
    };
    const Case cases[] = {
        {"urdu action", BlockKind::Action, "جب Lahore میں ۱۲ بجے"},
        {"urdu speech", BlockKind::Dialogue, "بارش کی رات، Rain، اور ۳۵ سال"},
        {"urdu brackets", BlockKind::Parenthetical, "(آہستہ سے، Ali کو)"},
        {"english speech", BlockKind::Dialogue, "Tell Ali: بارش کی رات"},
        {"english action", BlockKind::Action, "He said سلام to me at 12."},
        {"english heading", BlockKind::SceneHeading, "INT. HOUSE - DAY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script script = testing::script_of({block(c.kind, c.text)});
        script.settings.language = core::Language::Urdu;
        EXPECT_EQ(read(export_pdf(script)), c.text);
    }
}

// A script without right-to-left text is written as before: no layer, the glyphs carrying
// their own text.
TEST_P(PdfReaders, EnglishScriptsReadAsBefore) {
    const core::Script script = testing::script_of({
        block(BlockKind::SceneHeading, "INT. DINER - NIGHT"),
        block(BlockKind::Action, "Rain streaks the window. A waitress pours coffee."),
        block(BlockKind::Character, "MAYA"),
        block(BlockKind::Parenthetical, "(quietly)"),
        block(BlockKind::Dialogue, "You came back."),
    });
    const std::vector<std::uint8_t> pdf = export_pdf(script);
    EXPECT_EQ(read(pdf), read(export_pdf(script, nullptr, TextLayer::Omit)));
    EXPECT_EQ(read(pdf), "INT. DINER - NIGHT Rain streaks the window. A waitress pours coffee. "
                         "MAYA (quietly) You came back.");
    const std::string bytes(pdf.begin(), pdf.end());
    EXPECT_EQ(bytes.find("/DarvText"), std::string::npos);
}

// The layer keeps the file a valid PDF, and no more than half again as large.
TEST(PdfTextLayer, KeepsTheFileValidAndSmall) {
    const core::Script script = urdu_script(corpus_sample());
    const std::vector<std::uint8_t> layered = export_pdf(script);
    const std::vector<std::uint8_t> plain = export_pdf(script, nullptr, TextLayer::Omit);
    EXPECT_LE(double(layered.size()), 1.5 * double(plain.size()))
        << layered.size() << " bytes with the layer, " << plain.size() << " without";
    if (!has_program("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    testing::PdfFile file(layered);
    const std::string check = file.run("qpdf", "--check");
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos)
        << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
}

// Outside the layer every glyph stands for a space, so that no reader takes the Nastaliq
// glyphs' own text along with the layer's; nothing reads as U+FFFD.
TEST(PdfTextLayer, GlyphsStandForSpaces) {
    const core::Script script =
        testing::script_of({block(BlockKind::Action, "بارش کی آواز۔ Rain.")});
    const std::vector<std::uint8_t> pdf = export_pdf(script);
    int replacements = 0;
    std::string text;
    for (const testing::TextLayerPage& page : testing::read_text_layer(pdf)) {
        text += page.text;
        replacements += page.replacements;
    }
    EXPECT_EQ(replacements, 0);
    // The layer holds each line left to right as it stands; the glyphs' text is spaces only.
    EXPECT_EQ(testing::collapse_spaces(text), "\u200F.\u200FRain ۔زاوآ یک شراب");
}

} // namespace
} // namespace darv::pdf
