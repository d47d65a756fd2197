#include "documents/word_file.h"

#include <darv/formats/fountain.h>
#include <darv/layout/fonts.h>
#include <darv/layout/locate.h>
#include <darv/layout/typesetter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

core::Script corpus_script(std::string_view relative, core::Language language) {
    core::Script script =
        formats::read_fountain(read_text(fs::path(DARV_CORPUS_DIR) / std::string(relative)));
    script.settings.language = language;
    return script;
}

layout::PaginatedScript pages_of(const core::Script& script) {
    layout::Typesetter typesetter(layout::setup_fonts(fs::path(DARV_FONTS_DIR)),
                                  layout::default_font_settings());
    return layout::paginate(typesetter, script);
}

// Big Fish with every page locked, and then a page and more of action added on page 12: the
// pages after the lock on 12 are "12A" and "12B" until the locked page 13.
core::Script locked_big_fish() {
    core::Script script = corpus_script("fountain/big-fish.fountain", core::Language::English);
    const layout::PaginatedScript pages = pages_of(script);
    for (const layout::PageLabelEntry& page : layout::page_labels(pages))
        if (!script.blocks[page.block].page_lock)
            script.blocks[page.block].page_lock = core::PageLock{page.label, page.continues};
    std::size_t at = 0;
    while (at < script.blocks.size() &&
           !(script.blocks[at].page_lock && script.blocks[at].page_lock->label == "13"))
        ++at;
    std::string added;
    for (int line = 0; line < 70; ++line)
        added += "The wind keeps on at the shutters, and nobody sleeps.\n";
    added.pop_back();
    script.blocks.insert(script.blocks.begin() + std::ptrdiff_t(at),
                         core::make_block(core::BlockKind::Action, added));
    return script;
}

bool has_program(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// The page-number line of one page of a PDF, as pdftotext lays it out: a line holding only a
// number, with or without its point; empty when the page shows none.
std::string page_number_of(const fs::path& pdf, unsigned page) {
    const fs::path text = pdf.parent_path() / ("page" + std::to_string(page) + ".txt");
    const std::string command = "pdftotext -layout -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf.string() + "' '" +
                                text.string() + "'";
    if (std::system(command.c_str()) != 0)
        return "(pdftotext failed)";
    // pdftotext wraps right-to-left lines in embedding marks (U+202A to U+202E).
    std::string content = read_text(text);
    for (std::size_t at = content.find("\xE2\x80"); at != std::string::npos;
         at = content.find("\xE2\x80", at)) {
        const auto third = static_cast<unsigned char>(at + 2 < content.size() ? content[at + 2] : 0);
        if (third >= 0xAA && third <= 0xAE)
            content.erase(at, 3);
        else
            at += 3;
    }
    std::smatch match;
    static const std::regex number(R"((^|\n)\s*([0-9]+[A-Z]*\.?)\s*(\n|$))");
    return std::regex_search(content, match, number) ? match[2].str() : std::string();
}

// Where the page number of one page starts across the page, in points; negative without one.
double page_number_x(const fs::path& pdf, unsigned page) {
    const fs::path boxes = pdf.parent_path() / "boxes.html";
    const std::string command = "pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf.string() + "' '" +
                                boxes.string() + "'";
    if (std::system(command.c_str()) != 0)
        return -1;
    const std::string content = read_text(boxes);
    std::smatch match;
    static const std::regex number(R"re(<word xMin="([0-9.]+)"[^>]*>[0-9]+\.</word>)re");
    return std::regex_search(content, match, number) ? std::stod(match[1].str()) : -1;
}

// The starts the Word file is cut at come from the pages themselves: one per numbered page
// after the first, a cut speech with its "(MORE)" and repeated cue, a cut block at the start
// of one of its lines.
TEST(WordFile, TakesItsPageStartsFromThePages) {
    const core::Script script = corpus_script("fountain/big-fish.fountain", core::Language::English);
    const layout::PaginatedScript pages = pages_of(script);
    const auto starts = documents::docx_page_starts(script, pages);
    ASSERT_EQ(starts.size() + 2, pages.pages.size()); // the title page and page 1 have none
    bool cut_speech = false;
    bool cut_block = false;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const formats::DocxPageStart& start = starts[i];
        SCOPED_TRACE(i);
        ASSERT_LT(start.block, script.blocks.size());
        if (i > 0) {
            EXPECT_GE(start.block, starts[i - 1].block);
        }
        if (!start.continued_cue.empty()) {
            cut_speech = true;
            EXPECT_EQ(start.more, "(MORE)");
            EXPECT_THAT(start.continued_cue, HasSubstr("(CONT'D)"));
        }
        if (start.offset > 0) {
            cut_block = true;
            const std::string& text = script.blocks[start.block].text;
            ASSERT_LT(start.offset, text.size());
            const char before = text[start.offset - 1];
            EXPECT_TRUE(before == ' ' || before == '\n' || before == '-') << text;
        }
    }
    EXPECT_TRUE(cut_speech);
    EXPECT_TRUE(cut_block);
}

// What a writer who hands on a Word file sees: LibreOffice sets it in the carried faces with the
// very pages of the program, page count and page numbers alike. Without the faces embedded,
// Big Fish came out in a proportional face on 135 pages; at Word's automatic line height it
// was 141.
TEST(WordFile, LibreOfficePaginatesItLikeThePages) {
    // scripts/setup.sh installs both; the test skips only outside that set-up.
    if (!has_program("soffice") || !has_program("pdfinfo") || !has_program("pdftotext"))
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed (scripts/setup.sh)";
    const fs::path dir = fs::temp_directory_path() / ("darv-word-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct Case {
        std::string_view name;
        std::string_view file; // empty for the locked Big Fish
        core::Language language;
    } cases[] = {
        {"big-fish", "fountain/big-fish.fountain", core::Language::English},
        {"barish-ki-raat", "urdu/barish-ki-raat.fountain", core::Language::Urdu},
        {"big-fish-locked", "", core::Language::English},
    };
    // Both files go through one start of LibreOffice: a start with a new profile costs more than
    // the conversions themselves.
    std::string convert = "soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                          " --headless --convert-to pdf --outdir '" + dir.string() + "'";
    std::vector<core::Script> scripts;
    for (const Case& c : cases) {
        const core::Script& script = scripts.emplace_back(
            c.file.empty() ? locked_big_fish() : corpus_script(c.file, c.language));
        const std::vector<std::uint8_t> bytes = documents::word_file_bytes(script);
        const fs::path docx = dir / (std::string(c.name) + ".docx");
        std::ofstream(docx, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        convert += " '" + docx.string() + "'";
    }
    convert += " >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const core::Script& script = scripts[i];
        SCOPED_TRACE(c.name);
        const layout::PaginatedScript pages = pages_of(script);
        const fs::path pdf = dir / (std::string(c.name) + ".pdf");
        const fs::path info = dir / "info.txt";
        ASSERT_EQ(std::system(("pdfinfo '" + pdf.string() + "' > '" + info.string() + "'").c_str()),
                  0);
        std::smatch match;
        const std::string info_text = read_text(info);
        ASSERT_TRUE(std::regex_search(info_text, match, std::regex(R"(Pages:\s+([0-9]+))")));
        EXPECT_EQ(std::stoul(match[1].str()), pages.pages.size());

        // The first script page shows no number, the next one "2.", the last the pages' last.
        const bool titled = !script.title.fields.empty();
        const unsigned first = titled ? 2 : 1;
        EXPECT_EQ(page_number_of(pdf, first), "");
        EXPECT_EQ(page_number_of(pdf, first + 1), "2.");
        EXPECT_EQ(page_number_of(pdf, static_cast<unsigned>(pages.pages.size())),
                  pages.pages.back().label_text() + ".");
        // Every page whose label the count does not give, and the page after it, shows what
        // the pages show.
        bool lettered = false;
        for (std::size_t p = 1; p < pages.pages.size(); ++p) {
            const std::string label = pages.pages[p].label_text();
            const std::string before = pages.pages[p - 1].label_text();
            if (label == std::to_string(pages.pages[p].number) &&
                before == std::to_string(pages.pages[p - 1].number))
                continue;
            lettered = lettered || label.find_first_not_of("0123456789") != std::string::npos;
            EXPECT_EQ(page_number_of(pdf, static_cast<unsigned>(p + 1)), label + ".")
                << "page " << p + 1;
        }
        EXPECT_EQ(lettered, c.file.empty());
        if (titled) {
            EXPECT_EQ(page_number_of(pdf, 1), "");
        }
        // At the right margin, or for Urdu at the left one, as on the pages.
        const double x = page_number_x(pdf, first + 1);
        if (c.language == core::Language::Urdu) {
            EXPECT_LT(x, 144);
        } else {
            EXPECT_GT(x, 612 - 144);
        }
    }
    // The screenplay faces come from the file itself where the system lacks them.
    if (has_program("pdffonts")) {
        const fs::path fonts = dir / "fonts.txt";
        ASSERT_EQ(std::system(("pdffonts '" + (dir / "big-fish.pdf").string() + "' > '" +
                               fonts.string() + "'")
                                  .c_str()),
                  0);
        EXPECT_THAT(read_text(fonts), HasSubstr("CourierPrime-Regular"));
    }
    std::error_code error;
    fs::remove_all(dir, error);
}

} // namespace
} // namespace darv::app::testing
