#include "support/scripts.h"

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
        std::size_t undefined_bytes = 0;
    };
    const Case cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFJos\xC3\xA9", "\xEF\xBB\xBFJos\xC3\xA9",
         TextSource::Utf8},
        {"Latin-1 accents", "Caf\xE9 na\xEFve", "Café naïve", TextSource::Windows1252},
        {"Windows quotes, dash and euro",
         "\x93Hi\x94 \x96 \x80"
         "5",
         "“Hi” – €5", TextSource::Windows1252},
        // One of the five undefined bytes costs that byte alone, not every accent of the file.
        {"a byte Windows-1252 leaves undefined", "a\x81\xE9", "a\xEF\xBF\xBD\xC3\xA9",
         TextSource::Windows1252, 1},
        {"all five undefined bytes", "\x81\x8D\x8F\x90\x9D Caf\xE9 \x93x\x94",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD Café “x”",
         TextSource::Windows1252, 5},
        // UTF-8 with a damaged byte is still UTF-8: its accents are not read as Windows-1252.
        {"UTF-8 with one broken byte", "Caf\xC3\xA9 \xFF na\xC3\xAFve", "Café \xEF\xBF\xBD naïve",
         TextSource::Mended},
        {"a replacement character is well-formed", "\xEF\xBF\xBD\xEF\xBF\xBD \xE9t\xE9",
         "\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBDt\xEF\xBF\xBD", TextSource::Mended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText decoded = decode_text_file(std::string(c.bytes));
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.source, c.source);
        EXPECT_EQ(decoded.undefined_bytes, c.undefined_bytes);
    }
}

TEST(FountainFile, NamesTheEncodingAndTheBytesItCouldNotRead) {
    struct Case {
        std::string_view name, bytes, first_block;
        std::vector<L> losses;
    };
    const Case cases[] = {
        {"UTF-8", "Caf\xC3\xA9.", "A: Café.\n", {}},
        {"Windows-1252", "Caf\xE9.", "A: Café.\n", {L::Encoding}},
        {"Windows-1252 with an undefined byte",
         "Caf\xE9\x9D.",
         "A: Café\xEF\xBF\xBD.\n",
         {L::Encoding, L::UnreadableBytes}},
        {"damaged UTF-8", "Caf\xC3\xA9\xC3.", "A: Café\xEF\xBF\xBD.\n", {L::UnreadableBytes}},
        {"Windows-1252 with a section",
         "# Act\n\nCaf\xE9.",
         "A: Café.\n",
         {L::Sections, L::Encoding}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FountainFile file = read_fountain_file(std::string(c.bytes));
        EXPECT_EQ(testing::dump(file.script), c.first_block);
        EXPECT_EQ(file.losses, c.losses);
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

TEST(FountainLosses, NamesWhatTheScriptHasNoPlaceFor) {
    struct Case {
        std::string_view name, text;
        std::vector<L> losses;
    };
    const Case cases[] = {
        {"page breaks and labels", "INT. A - DAY\n\n===\n\nB.\n\nINT. B - NIGHT #12A#\n", {}},
        {"section, act synopsis, boneyard",
         "  ## Act\n\n= sum\n/* gone */\n",
         {L::Sections, L::Synopses, L::Boneyard}},
        {"a scene's synopsis is kept", "\nINT. A - DAY\n\n= They meet.\n", {}},
        {"a synopsis after a section is the act's",
         "\nINT. A - DAY\n\n# Two\n= The fall.",
         {L::Sections, L::Synopses}},
        {"synopsis before any scene", "= Prologue.\n\nText.", {L::Synopses}},
        {"empty section, synopsis and boneyard", "#\n\n==\n\nText. /* */", {}},
        {"notes after any block are kept", "Text.\n\n[[a]]\n\nBOB\nHi.\n[[b]]", {}},
        {"a note before the first block is kept", "[[draft]]\n\nText.", {}},
        {"notes with no block at all", "[[only a note]]\n\n[[and another]]", {L::Notes}},
        {"boneyard left open", "Text.\n/* the rest", {L::Boneyard}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fountain_losses(c.text), c.losses);
    }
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
