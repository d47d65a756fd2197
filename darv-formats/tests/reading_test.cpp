/*
 * Checks that turning a Fountain or Final Draft file into a script either keeps a piece of content
 * or names it as a loss. The tests work upwards: bytes to text, then text to script, then the list
 * of losses, then a round trip through the writers. Most are tables of small inputs, run row by
 * row under a trace that identifies the failing row. Loss lists are compared as vectors, so the
 * order in which the losses are reported is part of what is checked. For Final Draft the same file
 * text goes first to read_fdx and then, with the resulting script, to fdx_facts, which also
 * reports the paper size.
 */
#include "support/scripts.h"

#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/reading.h>

#include <gtest/gtest.h>

namespace darv::formats {
namespace {

using L = ReadLoss;

// Input that is well-formed UTF-8 comes back unchanged, byte-order mark included. Otherwise the
// other bytes decide: with no well-formed multi-byte sequence, as in "Caf\xE9 na\xEFve", the text
// is taken as Windows-1252. One good sequence beside the bad byte makes it damaged UTF-8, and each
// bad byte in these rows becomes U+FFFD. Even a stored replacement character counts as such a
// sequence, which is why both \xE9 bytes of the last row turn into U+FFFD and not into é.
TEST(TextDecoding, Utf8IsKeptWindows1252IsDecodedAndTheRestMended) {
    struct Case {
        std::string_view name, bytes, text;
        TextSource source;
        // Rows that leave this out still assert something: that no byte was counted as undefined.
        std::size_t undefined_bytes = 0;
    };
    // The euro row splits its literal between "\x80" and "5" because a hex escape takes in as many
    // hex digits as follow it; joined, they would be read as the single escape \x805. Any new row
    // with a digit or a letter from A to F right after an escape needs the same split.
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
        // The count belongs to Windows-1252 decoding. The mended rows expect zero here although
        // their text holds replacement characters, so the number of U+FFFD in the result can't
        // stand in for it.
        EXPECT_EQ(decoded.undefined_bytes, c.undefined_bytes);
    }
}

// Carries the decoding result through to the loss list. Reading as Windows-1252 is itself a loss,
// Encoding, even when each byte was understood; a byte without a meaning adds UnreadableBytes.
// Damaged UTF-8 reports UnreadableBytes alone, since its encoding was not changed. A loss found in
// the text comes first: the row with "# Act" expects Sections before Encoding.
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
        // Only bytes that were UTF-8 already can be kept by a save, so only they are laid out.
        EXPECT_EQ(file.layout.has_value(), c.name == std::string_view("UTF-8"));
    }
}

// A signature counts at the start of the data: "%PDF" in the middle of a scene is still text. Two
// letters are too weak a sign for a program, so "MZUNGU walks in." passes as text while "MZ"
// followed by bytes with NULs does not. A NUL without a known signature gives the general "binary
// data", but a known signature wins over it, as the SQLite row shows. Empty input is not binary.
TEST(BinaryContent, KnownSignaturesAndNulBytesAreNotText) {
    struct Case {
        std::string_view bytes;
        std::optional<std::string_view> kind;
    };
    // Rows with a NUL give their length explicitly, because a string_view built from a plain
    // literal ends at the first NUL. "INT. A\0B" would shrink to the six characters before it and
    // no longer test anything binary. The number must be kept in step with the literal: 16 for the
    // SQLite row counts its closing NUL.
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
        // The trace shows at most the first eight bytes. substr shortens the count to what is
        // there, and position 0 is valid even for the empty row, so it does not throw.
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
    // The script combines a scene number, an inline note, a page break and a scene synopsis. The
    // writer must put each of them where the loss check accepts it; a synopsis written ahead of
    // its heading, for example, would be reported here.
    EXPECT_EQ(fountain_losses(write_fountain(script)), std::vector<L>{});
}

// Documents store losses by name: each name is one word, belongs to one loss, and stays.
TEST(ReadLossName, EachLossHasOneStableWord) {
    // Walks the numeric values from 0 through L::Notes, so the losses must be numbered without
    // gaps. A loss added after Notes is not visited until this upper limit is moved to it.
    for (int value = 0; value <= static_cast<int>(L::Notes); ++value) {
        const auto loss = static_cast<L>(value);
        const std::string_view name = read_loss_name(loss);
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find(' '), std::string_view::npos);
        // The way back also proves the names distinct: if two losses shared a word, that word
        // could lead back to only one of them and the other would fail here.
        EXPECT_EQ(read_loss_named(name), loss);
    }
    // The loop would still pass if a name were changed consistently in both directions. These
    // literals catch that, because a renamed loss would no longer be found under the word already
    // stored in a document.
    EXPECT_EQ(read_loss_name(L::Sections), "sections");
    EXPECT_EQ(read_loss_name(L::Boneyard), "boneyard");
    EXPECT_EQ(read_loss_name(L::TitlePageLayout), "title_page_layout");
    // Lookup is exact, capitals included, and an unknown word gives no loss instead of falling
    // back to some default one.
    EXPECT_EQ(read_loss_named("Sections"), std::nullopt);
    EXPECT_EQ(read_loss_named("a later kind"), std::nullopt);
}

TEST(FdxFacts, WhatFinalDraftKeepsBesideTheScriptIsNamed) {
    // The raw string begins with the XML declaration right after its opening parenthesis. XML
    // allows nothing in front of that declaration, not even a line break, so the text must not be
    // moved to a line of its own.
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
    // The order is not that of the file: SceneTitles comes last although the title stands in the
    // very first paragraph. The extra parentheses are needed because the macro would otherwise
    // split its arguments at the commas inside the braces.
    EXPECT_EQ(facts.losses, (std::vector<L>{L::SceneNumbers, L::OtherSettings, L::SceneTitles}));
    // Paper is found twice, by read_fdx for the settings and by fdx_facts for the report, and the
    // two must agree.
    EXPECT_EQ(facts.paper, core::Paper::A4);
}

// One small file per kind of content a Final Draft document holds: either the reading keeps it
// (shown by the dump: notes as [[...]]) or the check names it. A save over the file writes back
// only what the reading kept, so what neither keeps nor names is deleted without a word.
TEST(FdxFacts, EveryKindOfContentIsKeptOrNamed) {
    const auto in_content = [](std::string_view paragraphs) {
        return R"(<FinalDraft DocumentType="Script" Template="No" Version="5"><Content>)" +
               std::string(paragraphs) + "</Content></FinalDraft>";
    };
    // The body holds one action paragraph, so each title-page row ends its expected dump with "A:
    // x". That line shows that title text did not slip into the script and that the body was still
    // read.
    const auto in_title_page = [](std::string_view paragraphs) {
        return "<FinalDraft><Content><Paragraph Type=\"Action\"><Text>x</Text></Paragraph>"
               "</Content><TitlePage><Content>" +
               std::string(paragraphs) + "</Content></TitlePage></FinalDraft>";
    };
    // An empty alignment leaves the attribute out instead of writing it empty. The reader treats
    // such a line like a left-aligned one: "1 Road" with Left and "555 0100" with none end up
    // together as "Contact=1 Road|555 0100".
    const auto title_line = [](std::string_view alignment, std::string_view text) {
        std::string out = "<Paragraph";
        if (!alignment.empty())
            out += " Alignment=\"" + std::string(alignment) + "\"";
        return out + "><Text>" + std::string(text) + "</Text></Paragraph>";
    };
    // On a title page this line separates groups. "My" and "Film" next to each other become one
    // title of two lines, "My|Film", while a blank between two contact lines yields two Contact
    // entries.
    const std::string blank = "<Paragraph><Text></Text></Paragraph>";
    const std::string action = "<Paragraph Type=\"Action\"><Text>Rain.</Text></Paragraph>";
    // Two paragraphs, so that joining is tested as well: the dump shows them as "Check the
    // rain.|Again.", and two such notes on one block are set apart by "||".
    const std::string note = "<ScriptNote ID=\"1\" Range=\"0,5\"><Paragraph><Text>Check the rain."
                             "</Text></Paragraph><Paragraph><Text>Again.</Text></Paragraph>"
                             "</ScriptNote>";
    const auto heading_with = [](std::string_view properties) {
        return "<Paragraph Type=\"Scene Heading\">" + std::string(properties) +
               "<Text>INT. ROOM - DAY</Text></Paragraph>";
    };
    // The file is an owned string because the rows build it from temporaries; a string_view would
    // point to freed memory once the row was initialised. The name can be a view, since it refers
    // to a literal.
    struct Case {
        std::string_view name;
        std::string file;
        std::vector<L> losses;
        // The expected dump: title fields as "Name=value" lines, then one line per block whose
        // prefix gives its kind. A centred action becomes "Z:", and the second speaker of dual
        // dialogue "C^:". Text styling is not shown, as the row with a bold run dumps plain "A:
        // ab", so a lost style has to be caught through the losses.
        std::string kept;
        std::optional<core::TagColour> tag = std::nullopt; // of the first block
    };
    // Scene colours come with four or two hex digits per channel: "#FFFF00000000" is full red and
    // becomes Rose, "#3366CC" becomes Blue. "#FFFF0000" has eight digits, fits neither form and is
    // reported as a loss, as are yellow and grey. Revision levels are judged per paragraph: runs
    // of levels 2 and 5, or a revised run beside an unrevised one, cannot be held by a block with
    // a single level, whereas two runs of level 2 can. Formatting on a blank paragraph is ignored,
    // because nothing visible depends on it.
    const Case cases[] = {
        // Notes and summaries are kept as the notes of their blocks.
        {"a script note inside a paragraph",
         in_content("<Paragraph Type=\"Action\">" + note + "<Text>Rain.</Text></Paragraph>"),
         {},
         "A: Rain. [[Check the rain.|Again.]]\n"},
        {"a note on an empty paragraph goes to the block before",
         in_content(action + "<Paragraph Type=\"Action\">" + note + "<Text></Text></Paragraph>"),
         {},
         "A: Rain. [[Check the rain.|Again.]]\n"},
        {"a note before the first paragraph goes to the first block",
         in_content(note + action),
         {},
         "A: Rain. [[Check the rain.|Again.]]\n"},
        {"two notes of one block are both kept",
         in_content("<Paragraph Type=\"Action\">" + note + note + "<Text>Rain.</Text></Paragraph>"),
         {},
         "A: Rain. [[Check the rain.|Again.||Check the rain.|Again.]]\n"},
        {"a note with no paragraph to hold it", in_content(note), {L::OtherContent}, ""},
        {"a scene summary, set in its own font",
         in_content(heading_with("<SceneProperties Length=\"1/8\" Page=\"1\" Title=\"\"><Summary>"
                                 "<Paragraph Alignment=\"Left\"><Text Font=\"Arial\" Size=\"10\">"
                                 "Zara finds the letter.</Text></Paragraph></Summary>"
                                 "</SceneProperties>")),
         {},
         "H: INT. ROOM - DAY [[Zara finds the letter.]]\n"},
        // Scene colours and titles.
        {"a red scene colour is the rose tag",
         in_content(heading_with("<SceneProperties Color=\"#FFFF00000000\"/>")),
         {},
         "H: INT. ROOM - DAY\n",
         core::TagColour::Rose},
        {"a blue one in the 8-bit form",
         in_content(heading_with("<SceneProperties Color=\"#3366CC\"/>")),
         {},
         "H: INT. ROOM - DAY\n",
         core::TagColour::Blue},
        {"a yellow scene colour has no tag",
         in_content(heading_with("<SceneProperties Color=\"#FFFFFFFF0000\"/>")),
         {L::SceneColours},
         "H: INT. ROOM - DAY\n"},
        {"an unreadable scene colour",
         in_content(heading_with("<SceneProperties Color=\"#FFFF0000\"/>")),
         {L::SceneColours},
         "H: INT. ROOM - DAY\n"},
        {"a grey scene colour",
         in_content(heading_with("<SceneProperties Color=\"#808080808080\"/>")),
         {L::SceneColours},
         "H: INT. ROOM - DAY\n"},
        {"a scene title",
         in_content(heading_with("<SceneProperties Title=\"The letter\"/>")),
         {L::SceneTitles},
         "H: INT. ROOM - DAY\n"},
        {"story beats with text",
         in_content(heading_with("<SceneProperties><SceneArcBeats><CharacterArcBeat Name=\"ZARA\">"
                                 "<Paragraph><Text>She decides.</Text></Paragraph>"
                                 "</CharacterArcBeat></SceneArcBeats></SceneProperties>")),
         {L::SceneProperties},
         "H: INT. ROOM - DAY\n"},
        {"empty story beats carry nothing",
         in_content(heading_with("<SceneProperties><SceneArcBeats><CharacterArcBeat Name=\"ZARA\">"
                                 "<Paragraph><Text></Text></Paragraph></CharacterArcBeat>"
                                 "</SceneArcBeats></SceneProperties>")),
         {},
         "H: INT. ROOM - DAY\n"},
        {"scene properties inside dual dialogue",
         in_content("<Paragraph><DualDialogue><Paragraph Type=\"Character\"><SceneProperties "
                    "Title=\"Duel\"><Summary><Paragraph><Text>Both at once.</Text></Paragraph>"
                    "</Summary></SceneProperties><Text>A</Text></Paragraph>"
                    "<Paragraph Type=\"Character\"><Text>B</Text></Paragraph></DualDialogue>"
                    "</Paragraph>"),
         {L::SceneTitles},
         "C: A [[Both at once.]]\nC^: B\n"},
        // Paragraph types Darv has no kind for.
        {"New Act",
         in_content("<Paragraph Type=\"New Act\"><Text>ACT ONE</Text></Paragraph>"),
         {L::ParagraphTypes},
         "A: ACT ONE\n"},
        {"General",
         in_content("<Paragraph Type=\"General\"><Text>Notes</Text></Paragraph>"),
         {L::ParagraphTypes},
         "A: Notes\n"},
        {"Cast List",
         in_content("<Paragraph Type=\"Cast List\"><Text>ZARA</Text></Paragraph>"),
         {L::ParagraphTypes},
         "A: ZARA\n"},
        {"a blank paragraph of any type is an empty line",
         in_content(action + "<Paragraph Type=\"New Act\" LeftIndent=\"3\"><Text Style=\"AllCaps\">"
                             " </Text></Paragraph>"),
         {},
         "A: Rain.\n"},
        // Styles, colours and fonts of the text.
        {"all caps",
         in_content(
             "<Paragraph Type=\"Action\"><Text Style=\"Bold+AllCaps\">loud</Text></Paragraph>"),
         {L::TextStyles},
         "A: loud\n"},
        {"strikeout",
         in_content("<Paragraph Type=\"Action\"><Text Style=\"Strikeout\">gone</Text></Paragraph>"),
         {L::TextStyles},
         "A: gone\n"},
        {"an adornment",
         in_content("<Paragraph Type=\"Action\"><Text AdornmentStyle=\"-1\">x</Text></Paragraph>"),
         {L::TextStyles},
         "A: x\n"},
        {"coloured text",
         in_content("<Paragraph Type=\"Action\"><Text Color=\"#FFFF00000000\">red</Text>"
                    "</Paragraph>"),
         {L::TextColours},
         "A: red\n"},
        {"highlighted text",
         in_content("<Paragraph Type=\"Action\"><Text Background=\"#FFFFFFFF0000\">lit</Text>"
                    "</Paragraph>"),
         {L::TextColours},
         "A: lit\n"},
        {"another font and size",
         in_content("<Paragraph Type=\"Action\"><Text Font=\"Arial\" Size=\"14\">big</Text>"
                    "</Paragraph>"),
         {L::Fonts},
         "A: big\n"},
        {"Courier 12, black on white, as every Final Draft run says",
         in_content(
             "<Paragraph Type=\"Action\"><Text AdornmentStyle=\"0\" Background=\"#FFFFFFFFFFFF\""
             " Color=\"#000000000000\" Font=\"Courier Final Draft\" RevisionID=\"0\""
             " Size=\"12\" Style=\"\">plain</Text></Paragraph>"),
         {},
         "A: plain\n"},
        // Paragraph formatting and content in places the reader does not look.
        {"an indent set on one paragraph",
         in_content("<Paragraph Type=\"Action\" LeftIndent=\"2.00\"><Text>in</Text></Paragraph>"),
         {L::ParagraphFormatting},
         "A: in\n"},
        {"an action aligned to the right",
         in_content("<Paragraph Type=\"Action\" Alignment=\"Right\"><Text>r</Text></Paragraph>"),
         {L::ParagraphFormatting},
         "A: r\n"},
        {"alignments the kinds have anyway",
         in_content("<Paragraph Type=\"Transition\" Alignment=\"Right\"><Text>CUT TO:</Text>"
                    "</Paragraph><Paragraph Type=\"Action\" Alignment=\"Center\"><Text>END</Text>"
                    "</Paragraph><Paragraph Type=\"Dialogue\" Alignment=\"Left\"><Text>Hi</Text>"
                    "</Paragraph>"),
         {},
         "T: CUT TO:\nZ: END\nD: Hi\n"},
        {"a paragraph deeper than the reader looks",
         in_content("<Other><Paragraph><Text>deeper</Text></Paragraph></Other>" + action),
         {L::OtherContent},
         "A: Rain.\n"},
        {"text outside the text runs",
         in_content("<Paragraph Type=\"Action\">stray<Text>Rain.</Text></Paragraph>"),
         {L::OtherContent},
         "A: Rain.\n"},
        {"text of a dual-dialogue wrapper",
         in_content("<Paragraph><Text>lost</Text><DualDialogue><Paragraph Type=\"Character\">"
                    "<Text>A</Text></Paragraph></DualDialogue></Paragraph>"),
         {L::OtherContent},
         "C: A\n"},
        {"runs of several revision levels",
         in_content("<Paragraph Type=\"Action\"><Text RevisionID=\"2\">a</Text>"
                    "<Text RevisionID=\"5\">b</Text></Paragraph>"),
         {L::RevisionSets},
         "A: ab\n"},
        {"a revised run beside an unrevised one",
         in_content("<Paragraph Type=\"Action\"><Text RevisionID=\"2\">a</Text><Text>b</Text>"
                    "</Paragraph>"),
         {L::RevisionSets},
         "A: ab\n"},
        {"one level over the whole paragraph",
         in_content("<Paragraph Type=\"Action\"><Text RevisionID=\"2\">a</Text>"
                    "<Text RevisionID=\"2\" Style=\"Bold\">b</Text></Paragraph>"),
         {},
         "A: ab\n"},
        {"a template",
         "<FinalDraft DocumentType=\"Script\" Template=\"Yes\"/>",
         {L::OtherSettings},
         ""},
        // Title pages: each line keeps its text and alignment; the page keeps its places when
        // it is laid out as the writer lays it (a line after each field's lines).
        {"title-page lines where the writer puts them",
         in_title_page(
             title_line("Center", "My Film") + blank + title_line("Center", "Written by") + blank +
             title_line("Center", "A. Writer") + blank + title_line("Center", "Based on a story") +
             blank + title_line("Right", "Draft 3") + blank + title_line("Left", "1 Road") +
             title_line("", "555 0100") + blank),
         {},
         "Title=My Film\nCredit=Written by\nAuthor=A. Writer\nSource=Based on a story\n"
         "Draft date=Draft 3\nContact=1 Road|555 0100\nA: x\n"},
        {"blank lines above the title",
         in_title_page(blank + blank + title_line("Center", "My Film")),
         {L::TitlePageLayout},
         "Title=My Film\nA: x\n"},
        {"a title aligned to the left",
         in_title_page(title_line("Left", "My Film")),
         {L::TitlePageLayout},
         "Title=My Film\nA: x\n"},
        {"a title of two lines, and groups of contact lines",
         in_title_page(title_line("Center", "My") + title_line("Center", "Film") + blank +
                       title_line("", "1 Road") + blank + title_line("Left", "555 0100") + blank),
         {},
         "Title=My|Film\nContact=1 Road\nContact=555 0100\nA: x\n"},
        {"centred lines on both sides of the contact lines",
         in_title_page(title_line("Center", "My Film") + blank + title_line("Center", "Based on") +
                       blank + title_line("", "555 0100") + blank +
                       title_line("Center", "Draft 2")),
         {L::TitlePageLayout},
         "Title=My Film\nSource=Based on|Draft 2\nContact=555 0100\nA: x\n"},
        {"styled title text",
         in_title_page("<Paragraph Alignment=\"Center\"><Text Style=\"Strikeout\">My "
                       "Film</Text></Paragraph>"),
         {L::TextStyles},
         "Title=My Film\nA: x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = read_fdx(c.file);
        // A failed ASSERT leaves the whole test, not just this row, so the rows behind it do not
        // run. It has to come before the script is dereferenced below.
        ASSERT_TRUE(script) << script.error().text();
        EXPECT_EQ(testing::dump(*script), c.kept);
        EXPECT_EQ(fdx_facts(c.file, *script).losses, c.losses);
        // A row without a tag skips this check; it does not claim that the block has none. The
        // test for an empty list guards the access to the first block.
        if (c.tag) {
            ASSERT_FALSE(script->blocks.empty());
            EXPECT_EQ(script->blocks[0].tag, c.tag);
        }
        // What the reading kept, the file Darv writes keeps: read again, it is the same script
        // and the check finds nothing more to lose.
        const std::string written = write_fdx(*script);
        auto again = read_fdx(written);
        ASSERT_TRUE(again) << again.error().text();
        EXPECT_EQ(again->blocks, script->blocks);
        EXPECT_EQ(again->title, script->title);
        // This holds for rows with losses too. The all-caps row reports TextStyles on the first
        // pass, but the script it leaves holds plain "loud", so the written file has nothing left
        // to lose.
        EXPECT_EQ(fdx_facts(written, *again).losses, std::vector<L>{});
    }
}

// A revision set is accepted when both its name and its colour are ones the script can stand for.
// "#6F6FA8A8DCDC" and "#6fa8dc" are the same colour, each 8-bit channel being doubled in the long
// form (6F becomes 6F6F), and the case of the digits does not matter. A known name with a foreign
// colour is a loss, and so is a known colour under a foreign name. The one run has one level, so
// it adds no loss of its own and the outcome rests on the set.
TEST(FdxFacts, RevisionSetsCountInEitherColourWidth) {
    const auto with_set = [](std::string_view name, std::string_view colour) {
        return "<FinalDraft><Content><Paragraph Type=\"Action\"><Text RevisionID=\"1\">x</Text>"
               "</Paragraph></Content><Revisions ActiveSet=\"1\" RevisionMode=\"No\" "
               "Location=\"7.75\"><Revision ID=\"1\" Name=\"" +
               std::string(name) + "\" Mark=\"*\" Color=\"" + std::string(colour) +
               "\"/></Revisions></FinalDraft>";
    };
    struct Case {
        std::string_view name, colour;
        std::vector<L> losses;
    };
    const Case cases[] = {
        {"Blue Rev.", "#6F6FA8A8DCDC", {}},
        {"Blue Rev.", "#6fa8dc", {}},
        {"Blue Rev.", "#0000FFFF0000", {L::RevisionSets}},
        {"Studio Draft", "#6F6FA8A8DCDC", {L::RevisionSets}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::string(c.colour));
        const std::string file = with_set(c.name, c.colour);
        auto script = read_fdx(file);
        ASSERT_TRUE(script) << script.error().text();
        EXPECT_EQ(fdx_facts(file, *script).losses, c.losses);
    }
}

// The script is made as full as possible: each title field, a contact of two lines, dual dialogue
// and a centred line, with tag, notes, scene number and revision set by hand. A new field that the
// writer puts out but the check does not recognise as kept would show up here as a loss.
TEST(FdxFacts, TheWritersOwnFilesLoseNothingAndKeepTheirPaper) {
    core::Script script = read_fountain("Title: My Film\nCredit: by\nAuthor: Me\n"
                                        "Source: Based on a story\nDraft date: May\n"
                                        "Contact: 1 Road\n    555\nNotes: Ask first\n\n"
                                        "INT. A - DAY\n\nShe waits.\n\nZARA\nHi.\n\n"
                                        "BO ^\nHo.\n\n> THE END <\n");
    // The indices rely on the order of the text above: block 0 is the scene heading and block 1
    // the action "She waits." A block put in front of them would move these values to the wrong
    // kinds.
    script.blocks[0].scene_number = "7B";
    script.blocks[0].note = "Zara finds the letter.\n\nShe keeps it.";
    script.blocks[0].tag = core::TagColour::Violet;
    script.blocks[1].note = "Check the rain.";
    script.blocks[1].revision = 3;
    script.settings.revision = 3;
    // Both sizes are tried, so a reader that ignored the page size and fell back to a fixed paper
    // would fail in one of the two rounds.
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
