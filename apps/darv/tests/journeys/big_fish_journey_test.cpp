// A writer opens a feature script written elsewhere (Big Fish, from Fountain), renames a character, moves a scene on the board, takes each back, and exports the
// script in every format; the Fountain and Final Draft files open again as the same script.

#include "journeys/support/exports.h"
#include "journeys/support/journey.h"

#include <darv/core/text.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace darv::app::journeys {
namespace {

using core::BlockKind;

std::size_t cues_named(const core::Script& script, std::string_view name) {
    return std::size_t(std::count_if(script.blocks.begin(), script.blocks.end(), [&](const core::Block& b) {
        return b.kind == BlockKind::Character && b.text.starts_with(name) &&
               (b.text.size() == name.size() || b.text[name.size()] == ' ');
    }));
}

std::vector<std::string> headings(const core::Script& script) {
    std::vector<std::string> out;
    for (const core::Block& b : script.blocks)
        if (b.kind == BlockKind::SceneHeading)
            out.push_back(b.text);
    return out;
}

// What a script reopened from an export must have kept: each block's kind and text.
std::vector<std::pair<BlockKind, std::string>> kinds_and_texts(const core::Script& script) {
    std::vector<std::pair<BlockKind, std::string>> out;
    for (const core::Block& b : script.blocks)
        out.emplace_back(b.kind, b.text);
    return out;
}

// The index of the character row on the rail that names this character.
std::optional<std::size_t> rail_character_row(Journey& j, std::string_view name) {
    const ui::DumpNode tree = j.frame();
    for (std::size_t i = 0; i < 400; ++i) {
        const ui::DumpNode* row = tree.find_id("rail-character-" + std::to_string(i));
        if (!row)
            return std::nullopt;
        std::vector<const ui::DumpNode*> stack{row};
        while (!stack.empty()) {
            const ui::DumpNode* n = stack.back();
            stack.pop_back();
            if (n->text == name)
                return i;
            for (const ui::DumpNode& c : n->children)
                stack.push_back(&c);
        }
    }
    return std::nullopt;
}

TEST(BigFishJourney, RenameMoveUndoAndExportEveryFormat) {
    const auto source = corpus_file("fountain/big-fish.fountain");
    Journey j;
    const auto path = j.documents() / "big-fish.fountain";
    write_file(path, read_file(source));
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where() << ": " << j.notice().value_or("");
    const core::Script original = j.script();
    ASSERT_GT(original.blocks.size(), 500u);

    // 1. Rename a character from the rail, then take it back.
    j.click("rail-tab-characters");
    const auto row = rail_character_row(j, "WILL");
    ASSERT_TRUE(row) << j.where() << "\n" << j.screen_texts();
    const std::string row_id = "rail-character-" + std::to_string(*row);
    j.hover(row_id);
    j.click("rail-character-rename-" + std::to_string(*row));
    ASSERT_TRUE(j.app().overlays.rename) << j.where();
    j.type("BILL");
    j.press("Enter");
    EXPECT_EQ(cues_named(j.script(), "WILL"), 0u) << j.where();
    EXPECT_EQ(cues_named(j.script(), "BILL"), cues_named(original, "WILL")) << j.where();
    j.press("Ctrl+Z");
    EXPECT_EQ(kinds_and_texts(j.script()), kinds_and_texts(original)) << j.where();

    // 2. Move the first scene after the third on the board, then take it back.
    j.press("Ctrl+Shift+B");
    ASSERT_NE(j.app().main.main_mode, BoardMode::Pages) << j.where();
    const auto before = headings(j.script());
    j.drag("card-0", "card-3");
    const auto after = headings(j.script());
    EXPECT_NE(after, before) << j.where();
    EXPECT_EQ(after.size(), before.size());
    j.snapshot("big-fish-board");
    j.press("Ctrl+Z");
    EXPECT_EQ(headings(j.script()), before) << j.where();
    j.press("Escape");
    EXPECT_EQ(kinds_and_texts(j.script()), kinds_and_texts(original)) << j.where();

    // 3. Export in every format. The PDF, Word and text files hold every word of the script in
    // its order, as poppler, Word and a text editor read them (the Fountain and Final Draft
    // files are opened again below).
    enum class Reader { Opened, Pdf, Word, Text };
    struct Export {
        documents::ExportFormat format;
        const char* name;
        std::string_view starts_with;
        Reader reader;
    };
    const Export exports[] = {
        {documents::ExportFormat::Pdf, "big-fish.pdf", "%PDF", Reader::Pdf},
        {documents::ExportFormat::Word, "big-fish.docx", "PK", Reader::Word},
        {documents::ExportFormat::FinalDraft, "big-fish.fdx", "<?xml", Reader::Opened},
        {documents::ExportFormat::Fountain, "big-fish-export.fountain", "", Reader::Opened},
        {documents::ExportFormat::PlainText, "big-fish.txt", "", Reader::Text}};
    const std::vector<std::string> words = script_words(original);
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        const auto out = j.documents() / e.name;
        j.press("Ctrl+E");
        ASSERT_TRUE(j.app().overlays.export_panel_open) << j.where();
        j.click("export-format-" + std::to_string(int(e.format)));
        EXPECT_EQ(j.app().overlays.export_format, e.format) << j.where();
        j.dialogs().path_answers.push_back(std::optional<std::filesystem::path>(out));
        j.click("export-run");
        const std::string bytes = read_file(out);
        ASSERT_GT(bytes.size(), 1000u) << j.where() << ": " << j.notice().value_or("no notice");
        EXPECT_TRUE(bytes.starts_with(e.starts_with)) << bytes.substr(0, 16);
        std::optional<std::string> text;
        if (e.reader == Reader::Pdf) {
            text = pdf_text(out, PdfReading::Lines);
        } else if (e.reader == Reader::Word) {
            text = word_text(out);
        } else if (e.reader == Reader::Text) {
            text = bytes;
        }
        if (e.reader == Reader::Word) {
            EXPECT_TRUE(text) << "no word/document.xml read from " << out;
        }
        if (text) {
            EXPECT_EQ(missing_in_order(words, words_of(*text)), "") << e.name;
        }
        if (j.app().overlays.export_panel_open)
            j.press("Escape");
    }
    // The open document is still the Fountain file the writer opened, untouched.
    EXPECT_EQ(read_file(path), read_file(source));
    EXPECT_EQ(kinds_and_texts(j.script()), kinds_and_texts(original));

    // 4. The Fountain and Final Draft exports open again as the same script.
    for (const char* name : {"big-fish-export.fountain", "big-fish.fdx"}) {
        SCOPED_TRACE(name);
        j.restart({(j.documents() / name).string()});
        ASSERT_EQ(j.app().document.document_path, j.documents() / name) << j.where();
        EXPECT_EQ(kinds_and_texts(j.script()), kinds_and_texts(original)) << j.where();
    }
}

std::size_t blocks_holding(const core::Script& script, std::string_view word) {
    const std::string folded = core::to_lower(std::string(word));
    return std::size_t(std::count_if(script.blocks.begin(), script.blocks.end(), [&](const core::Block& b) {
        return core::to_lower(b.text).find(folded) != std::string::npos;
    }));
}

// Find and replace a name everywhere from the find bar, by keys and clicks, then take it back.
TEST(BigFishJourney, ReplaceANameEverywhereAndUndo) {
    const auto source = corpus_file("fountain/big-fish.fountain");
    Journey j;
    const auto path = j.documents() / "big-fish.fountain";
    write_file(path, read_file(source));
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where();
    const core::Script original = j.script();
    const std::size_t holding = blocks_holding(original, "Edward");
    ASSERT_GT(holding, 50u);

    j.press("Ctrl+H");
    ASSERT_TRUE(j.app().find.open) << j.where();
    j.click("find-input");
    j.type("Edward");
    j.click("replace-input");
    j.type("Edmund");
    j.snapshot("big-fish-replace");
    j.click("find-replace-all");
    EXPECT_EQ(blocks_holding(j.script(), "Edward"), 0u) << j.where() << ": "
                                                        << j.notice().value_or("no notice");
    EXPECT_GE(blocks_holding(j.script(), "Edmund"), holding) << j.where();
    EXPECT_EQ(j.script().blocks.size(), original.blocks.size());

    // One undo takes the whole replacement back.
    j.press("Escape");
    j.press("Ctrl+Z");
    EXPECT_EQ(kinds_and_texts(j.script()), kinds_and_texts(original)) << j.where();
}

} // namespace
} // namespace darv::app::journeys
