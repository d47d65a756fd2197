#include "support/scripts.h"

#include <darv/formats/fdx.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace darv::formats {
namespace {

using core::Block;
using core::BlockKind;
using testing::block;
using testing::bold;
using ::testing::HasSubstr;
using testing::italic;
using ::testing::Not;

constexpr std::string_view declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
    "<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"5\">\n";

core::Script script_of(std::vector<Block> blocks) {
    core::Script script;
    script.blocks = std::move(blocks);
    return script;
}

std::string paragraph(const Block& b, std::size_t indent = 4) {
    std::string out;
    write_fdx_paragraph(out, b, indent);
    return out;
}

TEST(FdxWriter, WritesAnEmptyScriptAsContentAndItsPageSize) {
    EXPECT_EQ(write_fdx({}), std::string(declaration) +
                                 "  <Content>\n  </Content>\n  <PageLayout>\n"
                                 "    <PageSize Height=\"11.00\" Width=\"8.50\"/>\n"
                                 "  </PageLayout>\n</FinalDraft>\n");
    core::Script a4;
    a4.settings.paper = core::Paper::A4;
    EXPECT_NE(write_fdx(a4).find("<PageSize Height=\"11.69\" Width=\"8.27\"/>"),
              std::string::npos);
}

TEST(FdxWriter, WritesParagraphAttributesInOrder) {
    Block centred = block(BlockKind::Centered, "THE END");
    centred.page_break_before = true;
    EXPECT_EQ(paragraph(centred), "    <Paragraph Type=\"Action\" Alignment=\"Center\" "
                                  "StartsNewPage=\"Yes\"><Text>THE END</Text></Paragraph>\n");
    Block heading = block(BlockKind::SceneHeading, "INT. A - DAY");
    heading.scene_number = "12A";
    EXPECT_EQ(paragraph(heading), "    <Paragraph Type=\"Scene Heading\" Number=\"12A\">"
                                  "<Text>INT. A - DAY</Text></Paragraph>\n");
    Block action = block(BlockKind::Action, "");
    action.scene_number = "3"; // only headings carry a number
    action.revision = 2;
    EXPECT_EQ(paragraph(action), "    <Paragraph Type=\"Action\"><Text RevisionID=\"2\"></Text>"
                                 "</Paragraph>\n");
    EXPECT_EQ(paragraph(block(BlockKind::Lyric, "la"), 8),
              "        <Paragraph Type=\"Lyrics\"><Text>la</Text></Paragraph>\n");
}

TEST(FdxWriter, CutsTextIntoStyleRuns) {
    std::string out;
    write_fdx_text_runs(out, "Some text!!", {bold(0, 5), italic(3, 8)}, 4);
    EXPECT_EQ(out, "<Text RevisionID=\"4\" Style=\"Bold\">Som</Text>"
                   "<Text RevisionID=\"4\" Style=\"Bold+Italic\">e </Text>"
                   "<Text RevisionID=\"4\" Style=\"Italic\">tex</Text>"
                   "<Text RevisionID=\"4\">t!!</Text>");
}

TEST(FdxWriter, EscapesAndDropsWhatXmlCannotHold) {
    std::string out;
    push_xml_escaped(out, "a\rb\tc<d&e\"f'g\nh\x01i\uFFFEj\uFFFFk\xED\xA0\x80l\xFF"
                          "m\uFFFDn");
    EXPECT_EQ(out, "ab\tc&lt;d&amp;e&quot;f'g\nhijklm\uFFFDn");
}

TEST(FdxWriter, WritesDocumentsItsReaderAccepts) {
    // Characters XML 1.0 refuses would make the reader refuse the whole document.
    core::Script script = script_of({block(BlockKind::Action, "a\uFFFEb\uFFFF\x0B\xED\xB0\x80"
                                                              "c")});
    script.title.fields = {{"Title", "T\x01", {}}};
    script.blocks[0].scene_number = "\x02";
    const auto back = read_fdx(write_fdx(script));
    ASSERT_TRUE(back.has_value()) << back.error().text();
    EXPECT_EQ(back->blocks[0].text, "abc");
    EXPECT_EQ(back->title.fields[0].value, "T");
}

TEST(FdxWriter, WritesDualDialoguePairs) {
    Block second = block(BlockKind::Character, "B");
    second.dual = true;
    const std::string text = write_fdx(script_of({
        block(BlockKind::Character, "A"),
        block(BlockKind::Dialogue, "One."),
        second,
        block(BlockKind::Parenthetical, "(x)"),
        block(BlockKind::Dialogue, "Two."),
        block(BlockKind::Action, "After."),
    }));
    EXPECT_THAT(text,
                HasSubstr("    <Paragraph>\n      <DualDialogue>\n"
                          "        <Paragraph Type=\"Character\"><Text>A</Text></Paragraph>\n"));
    EXPECT_THAT(text, HasSubstr("        <Paragraph Type=\"Dialogue\"><Text>Two.</Text>"
                                "</Paragraph>\n      </DualDialogue>\n    </Paragraph>\n"
                                "    <Paragraph Type=\"Action\"><Text>After.</Text>"));

    const std::string lone = write_fdx(script_of({block(BlockKind::Action, "x"), second}));
    EXPECT_THAT(lone, Not(HasSubstr("DualDialogue")));
}

TEST(FdxWriter, WritesRevisionSets) {
    core::Script script = script_of({block(BlockKind::Action, "x")});
    script.blocks[0].revision = 3;
    EXPECT_THAT(
        write_fdx(script),
        HasSubstr("  <Revisions ActiveSet=\"1\" RevisionMode=\"No\" Location=\"7.75\">\n"
                  "    <Revision ID=\"1\" Name=\"Blue Rev.\" Mark=\"*\" Color=\"#6FA8DC\"/>\n"
                  "    <Revision ID=\"2\" Name=\"Pink Rev.\" Mark=\"*\" Color=\"#E89AB8\"/>\n"
                  "    <Revision ID=\"3\" Name=\"Yellow Rev.\" Mark=\"*\" "
                  "Color=\"#E8C84A\"/>\n  </Revisions>\n"));
    core::Script active = script_of({});
    active.settings.revision = 2;
    active.settings.mark_revisions = true;
    const std::string text = write_fdx(active);
    EXPECT_THAT(text, HasSubstr("ActiveSet=\"2\" RevisionMode=\"Yes\""));
    EXPECT_THAT(text, HasSubstr("ID=\"2\""));
    EXPECT_THAT(text, Not(HasSubstr("ID=\"3\"")));
}

TEST(FdxWriter, WritesTitlePageFields) {
    core::Script script;
    script.title.fields.push_back({"title", "My *Film*", {bold(3, 9)}});
    script.title.fields.push_back({"CONTACT", "1 Road\n555", {}});
    script.title.fields.push_back({"Notes", "", {}});
    const std::string text = write_fdx(script);
    EXPECT_THAT(text,
                HasSubstr("  <TitlePage>\n    <Content>\n"
                          "      <Paragraph Type=\"Action\" Alignment=\"Center\"><Text>My </Text>"
                          "<Text Style=\"Bold\">*Film*</Text></Paragraph>\n"
                          "      <Paragraph Type=\"Action\"><Text></Text></Paragraph>\n"
                          "      <Paragraph Type=\"Action\"><Text>1 Road</Text></Paragraph>\n"
                          "      <Paragraph Type=\"Action\"><Text>555</Text></Paragraph>\n"
                          "      <Paragraph Type=\"Action\"><Text></Text></Paragraph>\n"
                          "      <Paragraph Type=\"Action\"><Text></Text></Paragraph>\n"
                          "      <Paragraph Type=\"Action\"><Text></Text></Paragraph>\n"
                          "    </Content>\n  </TitlePage>\n</FinalDraft>\n"));
}

TEST(MarksInRange, CutsAndShifts) {
    EXPECT_EQ(marks_in_range({bold(0, 4), italic(6, 9), bold(10, 12)}, 3, 8),
              (std::vector{bold(0, 1), italic(3, 5)}));
}

} // namespace
} // namespace darv::formats
