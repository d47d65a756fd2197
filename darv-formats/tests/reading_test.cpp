#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/reading.h>

#include <gtest/gtest.h>

namespace darv::formats {
namespace {

using L = ReadLoss;

TEST(TextDecoding, Utf8IsKeptWindows1252IsDecodedAndTheRestMended) {
    struct Case {
        std::string_view name, bytes, text;
        TextSource source;
    };
    const Case cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFJos\xC3\xA9", "\xEF\xBB\xBFJos\xC3\xA9",
         TextSource::Utf8},
        {"Latin-1 accents", "Caf\xE9 na\xEFve", "Café naïve", TextSource::Windows1252},
        {"Windows quotes, dash and euro", "\x93Hi\x94 \x96 \x80" "5", "“Hi” – €5",
         TextSource::Windows1252},
        {"a byte Windows-1252 leaves undefined", "a\x81\xE9", "a\xEF\xBF\xBD\xEF\xBF\xBD",
         TextSource::Mended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText decoded = decode_text_file(std::string(c.bytes));
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.source, c.source);
    }
}

TEST(BinaryContent, KnownSignaturesAndNulBytesAreNotText) {
    struct Case {
        std::string_view bytes;
        std::optional<std::string_view> kind;
    };
    const Case cases[] = {
        {"%PDF-1.5\n", "PDF"},
        {"\xFF\xD8\xFF\xE0", "JPEG image"},
        {"PK\x03\x04", "ZIP archive (a Word or OpenDocument file)"},
        {std::string_view("SQLite format 3\0", 16), "SQLite database (a Darv document)"},
        {std::string_view("MZ\x90\0\x03\0", 6), "program"},
        {"MZUNGU walks in.", std::nullopt},
        {std::string_view("INT. A\0B", 8), "binary data"},
        {"INT. HOUSE - DAY\n\n%PDF is a word here.\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes.substr(0, 8)));
        EXPECT_EQ(binary_content(c.bytes), c.kind);
    }
}

TEST(FountainLosses, SectionsSynopsesAndBoneyardsButNotPageBreaks) {
    EXPECT_EQ(fountain_losses("INT. A - DAY\n\n===\n\nB.\n\nINT. B - NIGHT #12A#\n"),
              std::vector<L>{});
    EXPECT_EQ(fountain_losses("  ## Act\n\n= sum\n/* gone */\n"),
              (std::vector<L>{L::Sections, L::Synopses, L::Boneyard}));
    // The writer's own output loses nothing when read again.
    core::Script script = read_fountain("INT. A - DAY #4A#\n\nShe waits. [[a note]]\n\n===\n\n"
                                        "EXT. B - NIGHT\n\n= synopsis\n");
    EXPECT_EQ(fountain_losses(write_fountain(script)), std::vector<L>{});
}

TEST(FdxFacts, WhatFinalDraftKeepsBesideTheScriptIsNamed) {
    const std::string file = R"(<?xml version="1.0"?>
<FinalDraft DocumentType="Script" Version="5">
  <Content>
    <Paragraph Type="Scene Heading" Number="1"><SceneProperties Title="x"/><Text>INT. A - DAY</Text></Paragraph>
    <Paragraph><DualDialogue><Paragraph Type="Character"><Text>A</Text></Paragraph></DualDialogue></Paragraph>
  </Content>
  <SmartType/>
  <PageLayout><PageSize Height="11.69" Width="8.26"/></PageLayout>
</FinalDraft>)";
    auto script = read_fdx(file);
    ASSERT_TRUE(script) << script.error().text();
    EXPECT_EQ(script->settings.paper, core::Paper::A4);
    const FdxFacts facts = fdx_facts(file, *script);
    EXPECT_EQ(facts.losses,
              (std::vector<L>{L::SceneProperties, L::SceneNumbers, L::OtherSettings}));
    EXPECT_EQ(facts.paper, core::Paper::A4);
}

TEST(FdxFacts, TheWritersOwnFilesLoseNothingAndKeepTheirPaper) {
    core::Script script = read_fountain("INT. A - DAY\n\nShe waits.\n");
    script.blocks[0].scene_number = "7B";
    script.blocks[1].revision = 3;
    script.settings.revision = 3;
    for (const core::Paper paper : {core::Paper::A4, core::Paper::UsLetter}) {
        script.settings.paper = paper;
        const std::string written = write_fdx(script);
        auto back = read_fdx(written);
        ASSERT_TRUE(back) << back.error().text();
        EXPECT_EQ(back->settings.paper, paper);
        const FdxFacts facts = fdx_facts(written, *back);
        EXPECT_EQ(facts.losses, std::vector<L>{});
        EXPECT_EQ(facts.paper, paper);
    }
}

TEST(PaperOfPageSize, LetterA4AndNeither) {
    EXPECT_EQ(paper_of_page_size(8.5, 11), core::Paper::UsLetter);
    EXPECT_EQ(paper_of_page_size(8.26, 11.69), core::Paper::A4);
    EXPECT_EQ(paper_of_page_size(11.69, 8.27), core::Paper::A4);
    EXPECT_EQ(paper_of_page_size(5.5, 8.5), std::nullopt);
    EXPECT_EQ(paper_of_page_size(-1, 11), std::nullopt);
}

} // namespace
} // namespace darv::formats
