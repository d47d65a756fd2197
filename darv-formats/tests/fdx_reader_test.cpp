/*
 * Pins down how Final Draft XML becomes a script: what is refused and with which message, and how
 * paragraphs, styles, scene numbers, revisions and title pages are read. Most tests wrap a few
 * paragraphs in a minimal document, read it and compare the dump, a short text form with one line
 * per block or title field. Refusals are compared by their full message, including the line and
 * column. Two tests go below the whole document, to the reading of one paragraph's runs and of
 * small numbers.
 */
#include "fdx_reader.h"
#include "support/scripts.h"

#include <darv/formats/fdx.h>

#include <gtest/gtest.h>

namespace darv::formats {
namespace {

using core::BlockKind;
using testing::bold;
using testing::dump;
using testing::underline;

// A failed read is recorded with its message and replaced by an empty script, so the caller can go
// on without touching a result that is not there. The error is asked for only when there is no
// value.
core::Script read_ok(std::string_view text) {
    auto result = read_fdx(text);
    EXPECT_TRUE(result.has_value()) << (result.has_value() ? "" : result.error().text());
    return result.has_value() ? *result : core::Script{};
}

// All on one line and without a declaration, so a column in an error message can be counted from
// the length of this prefix.
std::string content(std::string_view paragraphs) {
    return "<FinalDraft><Content>" + std::string(paragraphs) + "</Content></FinalDraft>";
}

std::string error_of(std::string_view text) {
    auto result = read_fdx(text);
    return result.has_value() ? std::string("(read)") : result.error().text();
}

TEST(FdxReader, RefusesWhatIsNotFinalDraft) {
    EXPECT_EQ(error_of("<Script/>"), "not a Final Draft file: root element is <Script>");
    // The message names the root without its prefix, just as element names are matched without
    // one.
    EXPECT_EQ(error_of("<x:Script xmlns:x=\"urn:x\"/>"),
              "not a Final Draft file: root element is <Script>");
    // The root element here is the right one; the DTD alone is the ground for refusal.
    EXPECT_EQ(error_of("<?xml version=\"1.0\"?>\n<!DOCTYPE FinalDraft [<!ENTITY a \"b\">]>"
                       "<FinalDraft/>"),
              "not a Final Draft file: XML with DTD detected");
    EXPECT_EQ(error_of("<FinalDraft>\n  <Content>\n</FinalDraft>"),
              "not a Final Draft file: Start-end tags mismatch at 3:3");
    EXPECT_EQ(error_of(""), "not a Final Draft file: No document element found at 1:1");
}

TEST(FdxReader, RefusesXmlThatIsNotWellFormed) {
    struct Case {
        std::string_view name, text, error;
    };
    // pugixml on its own lets repeated attributes and bare ampersands through, so a successful
    // parse is not enough. Lines and columns count from 1 and point at the offending character:
    // "<FinalDraft>" fills columns 1 to 12, "caf" 13 to 15, and the "&" is at 16. For a repeated
    // attribute it is the second name that is pointed at, at column 16 of its line.
    const Case cases[] = {
        {"two root elements", "<FinalDraft/>\n<FinalDraft/>", "Second root element at 2:1"},
        {"text after the root", "<FinalDraft></FinalDraft>\n  junk",
         "Text after the root element at 2:3"},
        {"text before the root", "junk<FinalDraft/>", "Text before the root element at 1:1"},
        {"a bare ampersand", "<FinalDraft><Content>\nR & D</Content></FinalDraft>",
         "'&' that starts no character or entity reference at 2:3"},
        {"an entity XML does not define", "<FinalDraft>caf&eacute;</FinalDraft>",
         "'&' that starts no character or entity reference at 1:16"},
        {"a bare ampersand in an attribute", "<FinalDraft a=\"R&D\"/>",
         "'&' that starts no character or entity reference at 1:17"},
        {"a repeated attribute", "<FinalDraft>\n<Content a=\"1\" a=\"2\"/></FinalDraft>",
         "Repeated attribute 'a' at 2:16"},
        {"a < in an attribute", "<FinalDraft a=\"<\"/>", "'<' in an attribute value at 1:16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(c.text), "not a Final Draft file: " + std::string(c.error));
    }
    // What is well-formed still reads: references, comments, CDATA, a declaration and a BOM.
    EXPECT_EQ(dump(read_ok("\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- a -->\n<FinalDraft>"
                           "<Content><Paragraph Type=\"Action\" A='&quot;'>"
                           "<Text>&lt;&amp;&#65;&#x42;<![CDATA[&<]]></Text></Paragraph>"
                           "</Content></FinalDraft>\n<!-- b -->\n")),
              "A: <&AB&<\n");
}

// A tag with very many attributes, crafted here rather than stored: the repeat of the first name
// at the very end is still found, and the same tag without it reads.
TEST(FdxReader, ChecksTagsOfVeryManyAttributes) {
    // Comparing each name with all the others would take about 1.8 billion comparisons at this
    // size, so such a check would make the test crawl.
    constexpr int count = 60000;
    std::string tag = "<Paragraph Type=\"Action\"";
    for (int i = 0; i < count; ++i)
        tag += " a" + std::to_string(i) + "=\"\"";
    const std::string text_run = "><Text>Many</Text></Paragraph>";
    EXPECT_EQ(dump(read_ok(content(tag + text_run))), "A: Many\n");
    const std::string repeated = tag + " a0=\"\"";
    // The two added to the lengths are the space before the repeated name and the step from an
    // offset counted from 0 to a column counted from 1.
    EXPECT_EQ(error_of(content(repeated + text_run)),
              "not a Final Draft file: Repeated attribute 'a0' at 1:" +
                  std::to_string(std::string("<FinalDraft><Content>").size() + tag.size() + 2));
}

// Character references to what UTF-8 text cannot hold become U+FFFD, a surrogate pair written
// as two references its one character, and the text after them stays.
TEST(FdxReader, CharacterReferencesAlwaysGiveWellFormedText) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string_view name, text;
        std::string read;
    };
    // Decimal 56320 is DC00, the first low surrogate. D83D and DE00 join as 10000 + (3D shifted
    // left by 10 bits) + 200 = 1F600 in hexadecimal, the four bytes expected. When the second
    // reference is no low surrogate, only the first is replaced and the "A" after it stays. The
    // number of twenty nines does not fit in 64 bits, so its value must not be allowed to wrap
    // round to some valid character. Two bad raw bytes give two replacements, not one.
    const Case cases[] = {
        {"a lone high surrogate", "A&#xD800;Z", "A" + r + "Z"},
        {"a lone low surrogate", "A&#56320;Z", "A" + r + "Z"},
        {"a pair as two references", "A&#xD83D;&#xDE00;Z", "A\xF0\x9F\x98\x80Z"},
        {"high then not low", "A&#xD83D;&#x41;Z", "A" + r + "AZ"},
        {"past U+10FFFF", "A&#x110000;Z", "A" + r + "Z"},
        {"a huge number", "A&#99999999999999999999;Z", "A" + r + "Z"},
        {"NUL", "A&#0;Z", "A" + r + "Z"},
        {"a control XML forbids", "A&#x1;Z", "A" + r + "Z"},
        {"U+FFFE", "A&#xFFFE;Z", "A" + r + "Z"},
        {"valid ones untouched", "&#x627;&#1585;&#x1F600;", "ار\xF0\x9F\x98\x80"},
        {"raw bytes that are not UTF-8", "A\xFF\xFEZ", "A" + r + r + "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Script script = read_ok(content("<Paragraph Type=\"Action\"><Text>" +
                                                    std::string(c.text) + "</Text></Paragraph>"));
        // Stops this test before the index below could reach into an empty list.
        ASSERT_EQ(script.blocks.size(), 1u);
        EXPECT_EQ(script.blocks[0].text, c.read);
    }
    // In a title page and an attribute value too.
    const core::Script titled =
        read_ok("<FinalDraft><TitlePage><Content><Paragraph><Text>T&#xDFFF;</Text></Paragraph>"
                "</Content></TitlePage></FinalDraft>");
    ASSERT_EQ(titled.title.fields.size(), 1u);
    EXPECT_EQ(titled.title.fields[0].value, "T" + r);
}

TEST(FdxReader, ReadsEmptyAndPrefixedDocuments) {
    const core::Script empty = read_ok("<FinalDraft/>");
    EXPECT_TRUE(empty.blocks.empty());
    EXPECT_TRUE(empty.title.fields.empty());
    // With no settings in the file, the script must have the same settings as a newly made one.
    EXPECT_EQ(empty.settings, core::ScriptSettings{});

    // The prefix stands on the Type attribute as well as on the elements. Were it not ignored
    // there, the paragraph would read as action instead of dialogue.
    const core::Script prefixed =
        read_ok("<fd:FinalDraft xmlns:fd=\"urn:fd\"><fd:Content><fd:Paragraph fd:Type=\"Dialogue\">"
                "<fd:Text>Hi</fd:Text></fd:Paragraph></fd:Content></fd:FinalDraft>");
    EXPECT_EQ(dump(prefixed), "D: Hi\n");
}

TEST(FdxReader, ReadsKindsByTypeAndAlignment) {
    // Centring makes a centred block of a General paragraph but leaves dialogue as dialogue. A
    // missing type falls back to action, and so does "scene heading", as types are matched with
    // their capitals. The paragraph of spaces gives no block, the one inside Other is not looked
    // for, and both kinds of carriage return become line breaks, which the dump shows as "|".
    const core::Script script = read_ok(
        content("<Paragraph Type=\"Dialogue\" Alignment=\"Center\"><Text>a</Text></Paragraph>"
                "<Paragraph Type=\"General\" Alignment=\"Center\"><Text>b</Text></Paragraph>"
                "<Paragraph><Text>c</Text></Paragraph>"
                "<Paragraph Type=\"Lyric\"><Text>d</Text></Paragraph>"
                "<Paragraph Type=\"Lyrics\"><Text>e</Text></Paragraph>"
                "<Paragraph Type=\"scene heading\"><Text>f</Text></Paragraph>"
                "<Paragraph Type=\"Shot\" StartsNewPage=\"Yes\"><Text>g</Text></Paragraph>"
                "<Paragraph Type=\"Action\"><Text>  </Text><Text> </Text></Paragraph>"
                "<Paragraph Type=\"Transition\"><Text>CUT\r\nTO:\r</Text></Paragraph>"
                "<Other><Paragraph><Text>deeper</Text></Paragraph></Other>"));
    EXPECT_EQ(dump(script), "D: a\nZ: b\nA: c\nL: d\nL: e\nA: f\nS=: g\nT: CUT|TO:|\n");
}

TEST(FdxReader, ReadsRunsAndTheirStyles) {
    pugi::xml_document doc;
    // The parse flag keeps comments as nodes, and the "!" after "day" is the comment's own
    // content. Without the flag it would be missing and the later marks would start one place
    // earlier.
    ASSERT_TRUE(doc.load_string(
        "<Paragraph><Text Style=\"Bold\">Go</Text><Text Style=\"Bold\">od</Text>"
        "<Text> day<!--!--></Text><Text Style=\"Bold+Small+Underline\"><b>x</b>y</Text>"
        "<Text Style=\"Italic\"></Text><Text>a\r\n</Text><Text Style=\"Bold\">b</Text>"
        "<Note><Text>ignored</Text></Note></Paragraph>",
        pugi::parse_default | pugi::parse_comments));
    const FdxText text = read_fdx_text(doc.first_child());
    EXPECT_EQ(text.text, "Good day!xya\nb");
    core::Mark bold_underline{{9, 11}, {true, false, true}};
    // Adjacent runs of one style stay separate marks, 0 to 2 and 2 to 4. "Good day!" is 9 long, so
    // "xy" is 9 to 11, with the style name Small ignored. The empty italic run leaves no mark. The
    // line break after "a" counts as one character, which puts "b" at 13.
    EXPECT_EQ(text.marks, (std::vector{bold(0, 2), bold(2, 4), bold_underline, bold(13, 14)}));
}

TEST(FdxReader, ReadsDualDialogue) {
    const core::Script script =
        read_ok(content("<Paragraph Type=\"Action\"><Text>ignored</Text><DualDialogue>"
                        "<Paragraph Type=\"Character\"><Text>A</Text></Paragraph>"
                        "<Paragraph Type=\"Dialogue\"><Text>One</Text></Paragraph>"
                        "<Paragraph Type=\"Character\"><Text>B</Text></Paragraph>"
                        "<Paragraph Type=\"Dialogue\"><Text>Two</Text></Paragraph>"
                        "</DualDialogue></Paragraph>"));
    // The paragraph around the pair gives no block of its own and its text is dropped. The second
    // speaker alone carries the dual flag, shown as "^".
    EXPECT_EQ(dump(script), "C: A\nD: One\nC^: B\nD: Two\n");
}

TEST(FdxReader, DropsScheneNumbersThatAreOrdinals) {
    struct Case {
        std::string_view name;
        std::vector<std::string_view> numbers; // "" for none
        std::string_view expected;
    };
    // Numbers go only when all that are present equal their heading's place, counted from 1, with
    // unnumbered headings counted too. So " 4 " on the fourth heading goes once trimmed, one "2A"
    // saves even the plain "1" beside it, and "01" stays because it is compared as text, not as a
    // value.
    const Case cases[] = {
        {"ordinals", {"1", "", "3"}, "H: a\nH: b\nH: c\n"},
        {"letters keep all", {"1", "2A"}, "H: a {1}\nH: b {2A}\n"},
        {"trimmed ordinal", {"", "", "", " 4 "}, "H: a\nH: b\nH: c\nH: d\n"},
        {"leading zero keeps", {"01"}, "H: a {01}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string paragraphs;
        char text = 'a';
        for (std::string_view number : c.numbers) {
            paragraphs += "<Paragraph Type=\"Scene Heading\"";
            if (!number.empty())
                paragraphs += " Number=\"" + std::string(number) + "\"";
            paragraphs += "><Text>" + std::string(1, text++) + "</Text></Paragraph>";
        }
        EXPECT_EQ(dump(read_ok(content(paragraphs))), c.expected);
    }
}

TEST(FdxReader, ReadsRevisions) {
    struct Case {
        std::string_view active, mode;
        std::uint8_t revision;
        bool marks;
    };
    // Anything that is no whole number from 0 to 255 reads as 0. Marks also need a set other than
    // 0, so "Yes" alone does not turn them on, and "No" keeps the set but not the marks.
    const Case cases[] = {
        {"+3", "Yes", 3, true},  {"0", "Yes", 0, false},  {"256", "Yes", 0, false},
        {"-1", "Yes", 0, false}, {"3a", "Yes", 0, false}, {"2", "No", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        const core::Script script =
            read_ok("<FinalDraft><Revisions ActiveSet=\"" + std::string(c.active) +
                    "\" RevisionMode=\"" + std::string(c.mode) + "\"/></FinalDraft>");
        EXPECT_EQ(script.settings.revision, c.revision);
        EXPECT_EQ(script.settings.mark_revisions, c.marks);
    }
    const core::Script levels =
        read_ok(content("<Paragraph><Text RevisionID=\"2\">a</Text><Text RevisionID=\"5\">b</Text>"
                        "<Text RevisionID=\"x\">c</Text></Paragraph>"
                        "<Paragraph><Text RevisionID=\"0\">d</Text></Paragraph>"));
    ASSERT_EQ(levels.blocks.size(), 2u);
    // A block has one revision for all its runs. The unreadable "x" after the 5 neither fails the
    // read nor clears it, and a 0, as in the second paragraph, means no revision.
    EXPECT_EQ(levels.blocks[0].revision, 5);
    EXPECT_EQ(levels.blocks[1].revision, std::nullopt);
}

TEST(FdxReader, ReadsTitlePageIntoFields) {
    const auto title = [](std::string_view paragraphs) {
        return read_ok("<FinalDraft><TitlePage><Content>" + std::string(paragraphs) +
                       "</Content></TitlePage></FinalDraft>");
    };
    const core::Script film =
        title("<Paragraph><Text> </Text></Paragraph>"
              "<Paragraph Alignment=\"Center\"><Text>My Film</Text></Paragraph>"
              "<Paragraph Alignment=\"Center\"><Text>Written By</Text></Paragraph>"
              "<Paragraph Alignment=\"Center\"><Text>A. Writer</Text></Paragraph>"
              "<Paragraph Alignment=\"Center\"><Text>Based on a </Text>"
              "<Text Style=\"Underline\">story</Text></Paragraph>"
              "<Paragraph Alignment=\"Right\"><Text>May</Text></Paragraph>"
              "<Paragraph><Text>555 0100</Text></Paragraph>");
    // Each line is read under a key that the writer sets at the line's own alignment: a
    // centred line as the source, a right one as the draft's date, a left one as contact.
    EXPECT_EQ(dump(film), "Title=My Film\nCredit=Written By\nAuthor=A. Writer\n"
                          "Source=Based on a story\nDraft date=May\nContact=555 0100\n");
    // Marks count from the start of the whole field and not of their run: "Based on a " is 11
    // long, so "story" is 11 to 16.
    EXPECT_EQ(film.title.fields[3].marks, std::vector{underline(11, 16)});

    // A second credit line joins the first instead of being taken for the author's name.
    const core::Script credits = title("<Paragraph><Text>Film</Text></Paragraph>"
                                       "<Paragraph><Text>by</Text></Paragraph>"
                                       "<Paragraph><Text>by</Text></Paragraph>"
                                       "<Paragraph><Text>Me</Text></Paragraph>");
    EXPECT_EQ(dump(credits), "Title=Film\nCredit=by|by\nAuthor=Me\n");
}

TEST(FdxReader, ParsesSmallNumbers) {
    EXPECT_EQ(parse_fdx_u8("255"), 255);
    EXPECT_EQ(parse_fdx_u8("+7"), 7);
    EXPECT_EQ(parse_fdx_u8("0"), 0);
    // A single leading plus is allowed, but a sign needs a digit after it, and the whole text has
    // to be used up: no spaces and no trailing letters. 256 is refused, not wrapped to 0.
    for (std::string_view bad : {"", "+", "-", "-1", "256", "3a", " 3"})
        EXPECT_EQ(parse_fdx_u8(bad), std::nullopt) << bad;
}

} // namespace
} // namespace darv::formats
