/*
 * Pins down the exact text written for a script, since both the order of attributes and the layout
 * count. The tests start from single paragraphs, text runs and escaping, go on to whole documents
 * with dual dialogue, revisions and title pages, and then send scripts through the writer and the
 * reader together. Small builders fill in only the fields a test is about. Where a document has
 * more in it than the test asks about, only the part in question is matched.
 */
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

// Settings and title page stay at their defaults, so the document differs from an empty one only
// through its blocks.
core::Script script_of(std::vector<Block> blocks) {
    core::Script script;
    script.blocks = std::move(blocks);
    return script;
}

// Four spaces is the depth of a paragraph directly in Content; one inside a dual dialogue stands
// at eight.
std::string paragraph(const Block& b, std::size_t indent = 4) {
    std::string out;
    write_fdx_paragraph(out, b, indent);
    return out;
}

TEST(FdxWriter, WritesAnEmptyScriptAsContentAndItsPageSize) {
    // A script without title fields or revisions gets no TitlePage and no Revisions element, as
    // the whole text is compared. The default page is 8.50 wide and 11.00 high.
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
    // A centred block has no type of its own in the file: it is an Action with an alignment. The
    // order Type, Alignment, StartsNewPage is part of what is compared.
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
    // A paragraph without words still gets its Text element, because the revision is an attribute
    // of the run and would have nowhere to stand otherwise.
    action.revision = 2;
    EXPECT_EQ(paragraph(action), "    <Paragraph Type=\"Action\"><Text RevisionID=\"2\"></Text>"
                                 "</Paragraph>\n");
    // Final Draft has no lyrics element: sung lines are dialogue there.
    EXPECT_EQ(paragraph(block(BlockKind::Lyric, "la"), 8),
              "        <Paragraph Type=\"Dialogue\"><Text>la</Text></Paragraph>\n");
}

TEST(FdxWriter, CutsTextIntoStyleRuns) {
    std::string out;
    // The marks overlap, but runs in the file cannot, so the text is cut wherever a mark begins or
    // ends: at 3, 5 and 8. The piece from 3 to 5 carries both styles, and what follows 8 has no
    // Style attribute at all. The revision is repeated on all the runs.
    write_fdx_text_runs(out, "Some text!!", {bold(0, 5), italic(3, 8)}, 4);
    EXPECT_EQ(out, "<Text RevisionID=\"4\" Style=\"Bold\">Som</Text>"
                   "<Text RevisionID=\"4\" Style=\"Bold+Italic\">e </Text>"
                   "<Text RevisionID=\"4\" Style=\"Italic\">tex</Text>"
                   "<Text RevisionID=\"4\">t!!</Text>");
}

TEST(FdxWriter, EscapesAndDropsWhatXmlCannotHold) {
    std::string out;
    // Tab and newline pass, while the carriage return is dropped, as an XML parser would turn it
    // into a newline. The apostrophe needs no escape because attributes are written in double
    // quotes. ED A0 80 is a surrogate in UTF-8 form and FF is no UTF-8 at all, so both go. U+FFFD
    // itself is an ordinary character and stays.
    push_xml_escaped(out, "a\rb\tc<d&e\"f'g\nh\x01i\uFFFEj\uFFFFk\xED\xA0\x80l\xFF"
                          "m\uFFFDn");
    EXPECT_EQ(out, "ab\tc&lt;d&amp;e&quot;f'g\nhijklm\uFFFDn");
}

// The last "c" of the block's text stands in a literal of its own because "\x80c" would be read as
// one longer escape.
TEST(FdxWriter, WritesDocumentsItsReaderAccepts) {
    // Characters XML 1.0 refuses would make the reader refuse the whole document.
    core::Script script = script_of({block(BlockKind::Action, "a\uFFFEb\uFFFF\x0B\xED\xB0\x80"
                                                              "c")});
    script.title.fields = {{"Title", "T\x01", {}}};
    script.blocks[0].scene_number = "\x02";
    const auto back = read_fdx(write_fdx(script));
    ASSERT_TRUE(back.has_value()) << back.error().text();
    // The forbidden characters are left out and not replaced by U+FFFD, which is what the reader
    // does with bad references.
    EXPECT_EQ(back->blocks[0].text, "abc");
    EXPECT_EQ(back->title.fields[0].value, "T");
}

TEST(FdxWriter, WritesDualDialoguePairs) {
    // The flag sits on the second speaker only. The writer has to reach back to the first
    // speaker's blocks and put them inside the same wrapper.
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
    // The wrapping paragraph carries no type, and the first speaker, who has no flag, is already
    // inside it.
    EXPECT_THAT(text,
                HasSubstr("    <Paragraph>\n      <DualDialogue>\n"
                          "        <Paragraph Type=\"Character\"><Text>A</Text></Paragraph>\n"));
    // The pair takes in all of the second speaker's lines and is closed before the action, which
    // is back at four spaces.
    EXPECT_THAT(text, HasSubstr("        <Paragraph Type=\"Dialogue\"><Text>Two.</Text>"
                                "</Paragraph>\n      </DualDialogue>\n    </Paragraph>\n"
                                "    <Paragraph Type=\"Action\"><Text>After.</Text>"));

    // With no speaker before it there is nothing to pair with, so the flagged block must be
    // written as an ordinary one.
    const std::string lone = write_fdx(script_of({block(BlockKind::Action, "x"), second}));
    EXPECT_THAT(lone, Not(HasSubstr("DualDialogue")));
}

TEST(FdxWriter, WritesRevisionSets) {
    core::Script script = script_of({block(BlockKind::Action, "x")});
    // The script's own settings name no revision here. The block's level alone brings in the list,
    // which runs from 1 up to 3, while the active set is written as 1 and the mode stays off.
    script.blocks[0].revision = 3;
    EXPECT_THAT(
        write_fdx(script),
        HasSubstr("  <Revisions ActiveSet=\"1\" RevisionMode=\"No\" Location=\"7.75\">\n"
                  "    <Revision ID=\"1\" Name=\"Blue Rev.\" Mark=\"*\" Color=\"#6F6FA8A8DCDC\"/>\n"
                  "    <Revision ID=\"2\" Name=\"Pink Rev.\" Mark=\"*\" Color=\"#E8E89A9AB8B8\"/>\n"
                  "    <Revision ID=\"3\" Name=\"Yellow Rev.\" Mark=\"*\" "
                  "Color=\"#E8E8C8C84A4A\"/>\n  </Revisions>\n"));
    // The other way round: no block is revised, and the active set alone makes the list run up to
    // 2.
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
    // Keys are matched whatever their case. The asterisks are plain characters of the title,
    // inside the bold range from 3 to 9, and are written as they are.
    script.title.fields.push_back({"title", "My *Film*", {bold(3, 9)}});
    script.title.fields.push_back({"CONTACT", "1 Road\n555", {}});
    script.title.fields.push_back({"Draft date", "May", {}});
    script.title.fields.push_back({"Notes", "", {}});
    const std::string text = write_fdx(script);
    // Title-page paragraphs carry no element type, only their alignment and the page's indents.
    const auto line = [](std::string_view alignment, std::string_view runs) {
        return "      <Paragraph Alignment=\"" + std::string(alignment) +
               "\" FirstIndent=\"0.00\" Leading=\"Regular\" LeftIndent=\"1.00\" "
               "RightIndent=\"7.50\" SpaceBefore=\"0\" Spacing=\"1\" StartsNewPage=\"No\">" +
               std::string(runs) + "</Paragraph>\n";
    };
    const std::string empty = line("Left", "<Text></Text>");
    // The paragraphs follow the page's order and not the order of the fields. No key is written,
    // so a reader has to tell the fields apart by wording, place and alignment. The blank
    // paragraphs are therefore part of the form, and the match runs to the end of the document so
    // that one too many would fail.
    EXPECT_THAT(text,
                HasSubstr("  <TitlePage>\n    <Content>\n" +
                          line("Center", "<Text>My </Text><Text Style=\"Bold\">*Film*</Text>") +
                          empty + line("Left", "<Text>1 Road</Text>") +
                          line("Left", "<Text>555</Text>") + empty +
                          line("Right", "<Text>May</Text>") + empty + empty + empty +
                          "    </Content>\n  </TitlePage>\n</FinalDraft>\n"));
}

TEST(FdxWriter, WritesNotesAndSceneColours) {
    Block heading = block(BlockKind::SceneHeading, "INT. A - DAY");
    heading.note = "Zara finds it.\n\nA & B";
    heading.tag = core::TagColour::Green;
    Block action = block(BlockKind::Action, "Rain.");
    action.note = "Check the rig.";
    Block coloured = block(BlockKind::SceneHeading, "EXT. B - NIGHT");
    coloured.tag = core::TagColour::Blue;
    // A heading's note is its scene's Summary, while the action's below becomes a ScriptNote; both
    // come before the paragraph's own Text. Each line of a note is a paragraph, and the blank line
    // becomes an empty one, without which the gap would be lost on reading.
    EXPECT_EQ(paragraph(heading),
              "    <Paragraph Type=\"Scene Heading\"><SceneProperties Color=\"#7D7DB3B38C8C\">"
              "<Summary><Paragraph><Text>Zara finds it.</Text></Paragraph><Paragraph><Text>"
              "</Text></Paragraph><Paragraph><Text>A &amp; B</Text></Paragraph></Summary>"
              "</SceneProperties><Text>INT. A - DAY</Text></Paragraph>\n");
    EXPECT_EQ(paragraph(action), "    <Paragraph Type=\"Action\"><ScriptNote><Paragraph><Text>"
                                 "Check the rig.</Text></Paragraph></ScriptNote><Text>Rain.</Text>"
                                 "</Paragraph>\n");
    // With a colour and no note the properties element has no content and closes itself.
    EXPECT_EQ(paragraph(coloured), "    <Paragraph Type=\"Scene Heading\"><SceneProperties "
                                   "Color=\"#6F6FA8A8C9C9\"/><Text>EXT. B - NIGHT</Text>"
                                   "</Paragraph>\n");
}

// What a writer keeps in Darv comes back from the file Darv wrote, and a Final Draft title page
// comes back with every line in its place: read, written and read again, the fields are the
// same and the second file is the first.
TEST(FdxWriter, KeepsNotesColoursAndTitlePagePlacesThroughAFile) {
    core::Script script = script_of(
        {block(BlockKind::SceneHeading, "INT. A - DAY"), block(BlockKind::Action, "Rain."),
         block(BlockKind::Character, "ZARA"), block(BlockKind::Dialogue, "Hi.")});
    // Notes on a heading, an action and a dialogue cover both places a note is written to, and the
    // blank line checks that an empty line comes back.
    script.blocks[0].note = "Zara finds the letter.\n\nShe keeps it.";
    script.blocks[1].note = "Check the rain.";
    script.blocks[3].note = "Softer?";
    // All the colours named here go through the file, so two that were written alike, or one the
    // reader did not know, would show as a changed block.
    for (const core::TagColour tag :
         {core::TagColour::Rose, core::TagColour::Orange, core::TagColour::Green,
          core::TagColour::Blue, core::TagColour::Violet}) {
        script.blocks[0].tag = tag;
        const auto back = read_fdx(write_fdx(script));
        ASSERT_TRUE(back.has_value()) << back.error().text();
        // Whole blocks are compared, so notes and tags have to come back without disturbing the
        // text or the kinds.
        EXPECT_EQ(back->blocks, script.blocks);
    }

    // This title page has no indents and its lines are not spaced the way the writer spaces them,
    // so the reader has to work from wording, order and alignment.
    const std::string final_draft =
        R"(<FinalDraft><Content><Paragraph Type="Action"><Text>x</Text></Paragraph></Content><TitlePage><Content>
<Paragraph Alignment="Center"><Text>BIG</Text></Paragraph>
<Paragraph Alignment="Center"><Text>FISH</Text></Paragraph>
<Paragraph Alignment="Center"><Text></Text></Paragraph>
<Paragraph Alignment="Center"><Text>written by</Text></Paragraph>
<Paragraph Alignment="Center"><Text>John August</Text></Paragraph>
<Paragraph Alignment="Center"><Text></Text></Paragraph>
<Paragraph Alignment="Center"><Text>Based on the novel by Daniel Wallace</Text></Paragraph>
<Paragraph Alignment="Left"><Text></Text></Paragraph>
<Paragraph Alignment="Right"><Text>Revised draft</Text></Paragraph>
<Paragraph Alignment="Left"><Text></Text></Paragraph>
<Paragraph Alignment="Left"><Text>Agency</Text></Paragraph>
<Paragraph Alignment="Left"><Text>555 0100</Text></Paragraph>
</Content></TitlePage></FinalDraft>)";
    const auto first = read_fdx(final_draft);
    ASSERT_TRUE(first.has_value()) << first.error().text();
    // The two centred lines before the first blank one are a single title, and the two left lines
    // at the end a single contact, each joined by a line break that the dump shows as "|".
    EXPECT_EQ(testing::dump(*first), "Title=BIG|FISH\nCredit=written by\nAuthor=John August\n"
                                     "Source=Based on the novel by Daniel Wallace\n"
                                     "Draft date=Revised draft\nContact=Agency|555 0100\nA: x\n");
    const std::string written = write_fdx(*first);
    EXPECT_THAT(written, HasSubstr("<Paragraph Alignment=\"Center\" FirstIndent=\"0.00\" "
                                   "Leading=\"Regular\" LeftIndent=\"1.00\" RightIndent=\"7.50\" "
                                   "SpaceBefore=\"0\" Spacing=\"1\" StartsNewPage=\"No\"><Text>"
                                   "Based on the novel by Daniel Wallace</Text>"));
    EXPECT_THAT(written, HasSubstr("<Paragraph Alignment=\"Right\" FirstIndent=\"0.00\" "
                                   "Leading=\"Regular\" LeftIndent=\"1.00\" RightIndent=\"7.50\" "
                                   "SpaceBefore=\"0\" Spacing=\"1\" StartsNewPage=\"No\"><Text>"
                                   "Revised draft</Text>"));
    const auto second = read_fdx(written);
    ASSERT_TRUE(second.has_value()) << second.error().text();
    EXPECT_EQ(second->title, first->title);
    // The file is compared with what the writer made and not with the text above, which lacks the
    // indents. Once written, a document must come out the same on later saves.
    EXPECT_EQ(write_fdx(*second), written);
}

TEST(MarksInRange, CutsAndShifts) {
    // Offsets are counted anew from the start of the range, 3. Bold 0 to 4 is cut to 3 to 4 and
    // becomes 0 to 1; italic 6 to 9 is cut to 6 to 8 and becomes 3 to 5; the last mark begins
    // after 8 and is dropped.
    EXPECT_EQ(marks_in_range({bold(0, 4), italic(6, 9), bold(10, 12)}, 3, 8),
              (std::vector{bold(0, 1), italic(3, 5)}));
}

} // namespace
} // namespace darv::formats
