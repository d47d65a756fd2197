#include "support/scripts.h"
#include "support/unzip.h"

#include <darv/formats/docx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/zip.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace darv::formats {
namespace {

using core::Block;
using core::BlockKind;
using testing::block;
using testing::bold;
using ::testing::HasSubstr;
using ::testing::Not;

std::string document_of(const core::Script& script) {
    const auto entries = testing::stored_entries(write_docx(script));
    return entries.size() == 6 ? entries[5].second : std::string();
}

// The body between <w:body> and the script's section properties (a title page's own section
// ends inside the body).
std::string body_of(const core::Script& script) {
    const std::string document = document_of(script);
    const std::size_t start = document.find("<w:body>") + 8;
    return document.substr(start, document.rfind("<w:sectPr>") - start);
}

std::string section_of(const core::Script& script) {
    const std::string document = document_of(script);
    const std::size_t start = document.rfind("<w:sectPr>");
    return document.substr(start, document.find("</w:sectPr>") + 11 - start);
}

std::string runs(std::string_view text, const std::vector<core::Mark>& marks = {}) {
    std::string out;
    write_docx_runs(out, text, marks);
    return out;
}

core::Script script_of(std::vector<Block> blocks) {
    core::Script script;
    script.blocks = std::move(blocks);
    return script;
}

TEST(DocxWriter, PackagesSixPartsInOrderWithFixedSizes) {
    const auto entries = testing::stored_entries(write_docx({}));
    ASSERT_EQ(entries.size(), 6u);
    const std::vector<std::string> names = {
        "[Content_Types].xml", "_rels/.rels",      "word/_rels/document.xml.rels",
        "word/styles.xml",     "word/header1.xml", "word/document.xml"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(entries[i].first, names[i]);
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(entries[i].second.c_str())) << names[i];
        EXPECT_TRUE(entries[i].second.starts_with(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<"));
    }
    EXPECT_EQ(entries[0].second.size(), 685u);
    EXPECT_EQ(entries[1].second.size(), 298u);
    EXPECT_EQ(entries[2].second.size(), 421u);
    EXPECT_EQ(entries[4].second.size(), 441u);
    EXPECT_EQ(entries[3].second, docx_styles());
}

TEST(DocxWriter, WritesTheSameBytesForTheSameScript) {
    const core::Script script = read_fountain("Title: A\n\nINT. X - DAY\n\nBOB\nHi.\n");
    EXPECT_EQ(write_docx(script), write_docx(script));
    EXPECT_EQ(write_docx({}), write_docx({}));
}

// The page numbers follow the script's numerals as the pages do: Western numerals keep the
// fixed header ("2."), Urdu numerals mark the number as Urdu text, so that Word shapes it in Urdu
// digits, with the Urdu digit as the field's standing result and no point after it.
TEST(DocxWriter, PageNumbersFollowTheScriptsNumerals) {
    struct Case {
        core::Numerals numerals;
        core::Language language;
        bool urdu_digits;
    };
    const Case cases[] = {{core::Numerals::Western, core::Language::English, false},
                          {core::Numerals::Western, core::Language::Urdu, false},
                          {core::Numerals::Urdu, core::Language::Urdu, true},
                          {core::Numerals::Urdu, core::Language::Bilingual, true}};
    for (const Case& c : cases) {
        core::Script script = script_of({block(BlockKind::Action, "بارش")});
        script.settings.numerals = c.numerals;
        script.settings.language = c.language;
        const auto entries = testing::stored_entries(write_docx(script));
        ASSERT_EQ(entries.size(), 6u);
        ASSERT_EQ(entries[4].first, "word/header1.xml");
        const std::string& header = entries[4].second;
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(header.c_str())) << header;
        EXPECT_THAT(header, HasSubstr("<w:instrText xml:space=\"preserve\"> PAGE </w:instrText>"));
        if (!c.urdu_digits) {
            EXPECT_EQ(header, docx_header(core::Numerals::Western, c.language));
            continue;
        }
        EXPECT_THAT(header, HasSubstr("<w:t>\u06f1</w:t>"));
        EXPECT_THAT(header, Not(HasSubstr("<w:t>1</w:t>")));
        EXPECT_THAT(header, Not(HasSubstr("<w:t>.</w:t>")));
        // Every run of the field is Urdu text, the result included.
        const std::string urdu_run = "<w:r><w:rPr><w:rtl/><w:lang w:bidi=\"ur-PK\"/></w:rPr>";
        std::size_t marked = 0;
        for (std::size_t at = header.find(urdu_run); at != std::string::npos;
             at = header.find(urdu_run, at + 1))
            ++marked;
        EXPECT_EQ(marked, 5u) << header;
        EXPECT_EQ(header.find("<w:r><w:fldChar"), std::string::npos) << header;
    }
}

// As on the pages, an Urdu script's page number stands at the left, whichever the numerals; the
// paragraph itself stays left to right, so that "2." does not read ".2".
TEST(DocxWriter, UrduScriptsNumberPagesAtTheLeft) {
    for (const core::Numerals numerals : {core::Numerals::Western, core::Numerals::Urdu}) {
        core::Script script;
        script.settings.numerals = numerals;
        script.settings.language = core::Language::Urdu;
        const auto entries = testing::stored_entries(write_docx(script));
        ASSERT_EQ(entries[4].first, "word/header1.xml");
        EXPECT_THAT(entries[4].second,
                    HasSubstr("<w:pPr><w:pStyle w:val=\"Header\"/><w:jc w:val=\"left\"/></w:pPr>"));
        EXPECT_THAT(docx_header(numerals), Not(HasSubstr("<w:jc")));
    }
}

TEST(DocxWriter, WritesElementStyles) {
    const std::string styles = docx_styles();
    EXPECT_THAT(
        styles,
        HasSubstr("<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Character\">"
                  "<w:name w:val=\"Character\"/><w:basedOn w:val=\"Normal\"/><w:qFormat/>"
                  "<w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before=\"240\" w:after=\"0\"/>"
                  "<w:ind w:start=\"3168\" w:end=\"720\"/><w:jc w:val=\"start\"/></w:pPr>"
                  "<w:rPr><w:caps/></w:rPr></w:style>"));
    EXPECT_THAT(styles,
                HasSubstr("w:styleId=\"Lyric\"><w:name w:val=\"Lyric\"/>"
                          "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr>"
                          "<w:spacing w:before=\"0\" w:after=\"0\"/><w:ind w:start=\"1440\" "
                          "w:end=\"2160\"/><w:jc w:val=\"start\"/></w:pPr><w:rPr><w:i/>"
                          "<w:iCs/></w:rPr></w:style></w:styles>"));
    EXPECT_THAT(styles,
                HasSubstr("w:styleId=\"Action\"><w:name w:val=\"Action\"/><w:basedOn "
                          "w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:before=\"240\" "
                          "w:after=\"0\"/><w:ind w:start=\"0\" w:end=\"0\"/><w:jc "
                          "w:val=\"start\"/></w:pPr><w:rPr></w:rPr></w:style>"));
    // Lines at exact distances as on the pages, not at each face's own line height, and
    // Urdu at the pages' 12 pt, so that it wraps where they wrap it.
    EXPECT_THAT(styles, HasSubstr("<w:szCs w:val=\"24\"/>"));
    EXPECT_THAT(styles, HasSubstr("<w:pPrDefault><w:pPr><w:widowControl/><w:spacing w:after=\"0\" "
                                  "w:line=\"240\" w:lineRule=\"exact\"/></w:pPr></w:pPrDefault>"));
    // Shots stay with what follows; only action, dialogue and lyrics break between lines.
    EXPECT_THAT(styles, HasSubstr("w:styleId=\"Shot\"><w:name w:val=\"Shot\"/><w:basedOn "
                                  "w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:keepLines/>"));
}

TEST(DocxWriter, EmptyScriptHasOnlySectionProperties) {
    EXPECT_EQ(body_of({}), "");
    EXPECT_EQ(section_of({}),
              "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
              "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
              "w:bottom=\"1440\" w:left=\"2160\" w:header=\"720\" w:footer=\"720\" "
              "w:gutter=\"0\"/><w:titlePg/></w:sectPr>");
}

TEST(DocxWriter, UrduA4SwapsTheMargins) {
    core::Script script;
    script.settings.language = core::Language::Urdu;
    script.settings.paper = core::Paper::A4;
    EXPECT_THAT(section_of(script),
                HasSubstr("<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                          "w:right=\"2160\" w:bottom=\"1440\" w:left=\"1106\" w:header=\"720\" "
                          "w:footer=\"720\" w:gutter=\"0\"/><w:titlePg/><w:bidi/></w:sectPr>"));
}

TEST(DocxWriter, WritesTitlePage) {
    core::Script script;
    script.title.fields = {{"Contact", "555", {}},
                           {"title", "Big\nFish", {}},
                           {"Title", "second", {}},
                           {"Draft", "", {}}};
    EXPECT_EQ(body_of(script),
              "<w:p><w:pPr><w:pStyle w:val=\"Action\"/><w:spacing w:before=\"4320\"/>"
              "<w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">"
              "Big</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:pStyle w:val=\"Action\"/><w:spacing w:before=\"0\"/>"
              "<w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">"
              "Fish</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:pStyle w:val=\"Action\"/><w:spacing w:before=\"2880\"/>"
              "<w:jc w:val=\"start\"/></w:pPr><w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">"
              "555</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:pStyle w:val=\"Action\"/><w:spacing w:before=\"240\"/>"
              "<w:jc w:val=\"start\"/></w:pPr></w:p>"
              // The title page is a section of its own, without a header...
              "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar "
              "w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"2160\" "
              "w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/><w:titlePg/></w:sectPr>"
              "</w:pPr></w:p>");
    // ...so that the script's pages count from 1 after it, and page 1 shows no number: the
    // first script page is not "2.", nor any page one higher than on the pages.
    EXPECT_THAT(section_of(script), HasSubstr("<w:pgNumType w:start=\"1\"/><w:titlePg/>"));
    EXPECT_THAT(section_of({}), Not(HasSubstr("pgNumType")));
}

// The right-to-left cue keeps the left-to-right values: inside a <w:bidi/> paragraph consumers
// read them from the right edge, so the cue is mirrored and right-aligned on the page.
TEST(DocxWriter, WritesBlockParagraphs) {
    Block first = block(BlockKind::SceneHeading, "INT. X - DAY");
    first.page_break_before = true;
    Block urdu_cue = block(BlockKind::Character, "احمد");
    urdu_cue.page_break_before = true;
    const std::string body = body_of(script_of({first, urdu_cue}));
    // Before a forced break nothing keeps with the next page; the page's first line has no
    // blank above it, and a paragraph of Urdu has the pages' taller exact line.
    EXPECT_EQ(body,
              "<w:p><w:pPr><w:pStyle w:val=\"SceneHeading\"/><w:keepNext w:val=\"0\"/>"
              "<w:spacing w:before=\"480\" w:after=\"0\"/><w:ind w:left=\"0\" w:right=\"0\"/>"
              "<w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">"
              "INT. X - DAY</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:pStyle w:val=\"Character\"/><w:keepNext/><w:pageBreakBefore/>"
              "<w:bidi/><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"456\" "
              "w:lineRule=\"exact\"/>"
              "<w:ind w:left=\"3168\" w:right=\"720\"/><w:jc w:val=\"left\"/></w:pPr>"
              "<w:r><w:rPr><w:rtl/></w:rPr><w:t xml:space=\"preserve\">احمد</w:t></w:r></w:p>");

    // The first block begins its page anyway: after a title page, at its section's start.
    core::Script titled = script_of({first});
    titled.title.fields = {{"Title", "T", {}}};
    EXPECT_THAT(body_of(titled), Not(HasSubstr("<w:pageBreakBefore/>")));
    EXPECT_THAT(body_of(script_of({block(BlockKind::Transition, "CUT TO:")})),
                HasSubstr("<w:jc w:val=\"right\"/>"));
}

TEST(DocxWriter, WritesDualDialogueAsATable) {
    Block dual = block(BlockKind::Character, "B");
    dual.dual = true;
    const std::string body = body_of(script_of({
        block(BlockKind::Character, "A"),
        block(BlockKind::Dialogue, "One."),
        dual,
        block(BlockKind::Parenthetical, "(x)"),
        block(BlockKind::Dialogue, "Two."),
        block(BlockKind::Action, "After."),
    }));
    EXPECT_TRUE(body.starts_with(
        "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders><w:top w:val=\"nil\"/>"
        "<w:left w:val=\"nil\"/><w:bottom w:val=\"nil\"/><w:right w:val=\"nil\"/>"
        "<w:insideH w:val=\"nil\"/><w:insideV w:val=\"nil\"/></w:tblBorders>"
        "<w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4320\"/>"
        "<w:gridCol w:w=\"4320\"/></w:tblGrid><w:tr><w:trPr><w:cantSplit/></w:trPr><w:tc><w:tcPr><w:tcW w:w=\"2500\" "
        "w:type=\"pct\"/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"Character\"/>"
        "<w:ind w:start=\"0\" w:end=\"0\"/><w:jc w:val=\"center\"/></w:pPr>"))
        << body;
    EXPECT_THAT(body, HasSubstr("Two.</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:pPr>"
                                "<w:pStyle w:val=\"Action\"/>"));

    // A dual cue after an action, or a cue whose speech runs to the end, stays a paragraph.
    EXPECT_THAT(body_of(script_of({block(BlockKind::Action, "x"), dual})), Not(HasSubstr("w:tbl")));
    EXPECT_THAT(
        body_of(script_of({block(BlockKind::Character, "A"), block(BlockKind::Dialogue, "One.")})),
        Not(HasSubstr("w:tbl")));
}

std::string body_with_starts(const core::Script& script, std::vector<DocxPageStart> starts) {
    const auto entries = testing::stored_entries(write_docx(script, DocxFaces{}, starts));
    const std::string document = entries.size() == 6 ? entries[5].second : std::string();
    const std::size_t start = document.find("<w:body>") + 8;
    return document.substr(start, document.rfind("<w:sectPr>") - start);
}

// Given the pages' own breaks, the file breaks exactly there: a block the pages cut is one
// paragraph per page, the part on the new page without blank lines above it, and a speech cut
// by a page ends with "(MORE)" and goes on under its repeated cue.
TEST(DocxWriter, BreaksPagesWhereThePagesBreak) {
    Block action = block(BlockKind::Action, "First line here\nsecond line there");
    action.marks = {bold(6, 22)};
    Block forced = block(BlockKind::Action, "Forced.");
    forced.page_break_before = true; // the pages' breaks stand for the block's own
    const core::Script script = script_of({
        block(BlockKind::SceneHeading, "INT. X"),
        action,
        block(BlockKind::Character, "ALI"),
        block(BlockKind::Dialogue, "One two three four"),
        forced,
    });
    DocxPageStart mid_action;
    mid_action.block = 1;
    mid_action.offset = 16; // after the line feed
    DocxPageStart mid_speech;
    mid_speech.block = 3;
    mid_speech.offset = 8;
    mid_speech.more = "(MORE)";
    mid_speech.continued_cue = "ALI (CONT'D)";
    const std::string body = body_with_starts(script, {mid_action, mid_speech});

    const std::string action_para = "<w:p><w:pPr><w:pStyle w:val=\"Action\"/>";
    const std::string cue_para = "<w:p><w:pPr><w:pStyle w:val=\"Character\"/>";
    EXPECT_THAT(body,
                HasSubstr(action_para +
                          "<w:spacing w:before=\"240\" w:after=\"0\"/><w:ind w:left=\"0\" "
                          "w:right=\"0\"/><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr></w:rPr>"
                          "<w:t xml:space=\"preserve\">First </w:t></w:r><w:r><w:rPr><w:b/>"
                          "<w:bCs/></w:rPr><w:t xml:space=\"preserve\">line here</w:t></w:r></w:p>"
                          + action_para +
                          "<w:pageBreakBefore/><w:spacing w:before=\"0\" w:after=\"0\"/><w:ind "
                          "w:left=\"0\" w:right=\"0\"/><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr>"
                          "<w:b/><w:bCs/></w:rPr><w:t xml:space=\"preserve\">second</w:t></w:r>"
                          "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\"> line there</w:t>"
                          "</w:r></w:p>"))
        << body;
    EXPECT_THAT(body, HasSubstr("One two </w:t></w:r></w:p>" + cue_para +
                                "<w:keepNext w:val=\"0\"/><w:spacing w:before=\"0\" "
                                "w:after=\"0\"/><w:ind w:left=\"3168\" w:right=\"720\"/><w:jc "
                                "w:val=\"left\"/></w:pPr><w:r><w:rPr></w:rPr><w:t "
                                "xml:space=\"preserve\">(MORE)</w:t></w:r></w:p>" +
                                cue_para +
                                "<w:keepNext/><w:pageBreakBefore/><w:spacing w:before=\"0\" "
                                "w:after=\"0\"/>"))
        << body;
    EXPECT_THAT(body, HasSubstr("ALI (CONT'D)</w:t></w:r></w:p><w:p><w:pPr><w:pStyle "
                                "w:val=\"Dialogue\"/><w:spacing w:before=\"0\" w:after=\"0\"/>"))
        << body;
    EXPECT_THAT(body, HasSubstr(">three four</w:t>"));
    // Two page breaks, the cut action's and the repeated cue's; the block's own break is left
    // to the pages, which had room for it.
    std::size_t breaks = 0;
    for (std::size_t at = body.find("<w:pageBreakBefore/>"); at != std::string::npos;
         at = body.find("<w:pageBreakBefore/>", at + 1))
        ++breaks;
    EXPECT_EQ(breaks, 2u);
    // No start inside a block's text, or none at all: the blocks' own breaks.
    EXPECT_EQ(body_with_starts(script, {}).find("<w:pageBreakBefore/>"), std::string::npos);
    EXPECT_THAT(body_of(script), HasSubstr("<w:pageBreakBefore/>"));
}

// Locked pages: a page labelled "2A" shows its label from a header of its own in a section of
// its own; the page after it, "3", starts the count again. Pages the count numbers right get no
// section, and a section's break stands for the page break.
TEST(DocxWriter, PagesTheCountCannotNumberGetSectionsAndHeadersOfTheirOwn) {
    std::vector<Block> blocks;
    for (const char* text : {"One.", "Two.", "Two and a bit.", "Three.", "Four."})
        blocks.push_back(block(BlockKind::Action, text));
    core::Script script = script_of(blocks);
    std::vector<DocxPageStart> starts;
    for (const auto& [at, label] : std::vector<std::pair<std::size_t, std::string>>{
             {1, "2"}, {2, "2A"}, {3, "3"}, {4, "4"}}) {
        DocxPageStart start;
        start.block = at;
        start.label = label;
        starts.push_back(start);
    }
    for (const core::Numerals numerals : {core::Numerals::Western, core::Numerals::Urdu}) {
        SCOPED_TRACE(numerals == core::Numerals::Urdu ? "Urdu numerals" : "Western numerals");
        script.settings.numerals = numerals;
        const auto entries = testing::stored_entries(write_docx(script, DocxFaces{}, starts));
        const auto part = [&](std::string_view name) {
            for (const auto& [entry, data] : entries)
                if (entry == name)
                    return data;
            ADD_FAILURE() << "no part " << name;
            return std::string();
        };
        const std::string document = part("word/document.xml");
        const std::string section_end = "</w:sectPr></w:pPr>";
        // The paragraphs that end the sections: "Two." (then "2A" begins) and "Two and a bit."
        // (then the count starts at 3); the last section holds "Three." and "Four.".
        const std::size_t two = document.find(">Two.<");
        const std::size_t bit = document.find(">Two and a bit.<");
        const std::size_t three = document.find(">Three.<");
        ASSERT_NE(three, std::string::npos);
        const std::size_t first_end = document.find(section_end);
        const std::size_t second_end = document.find(section_end, first_end + 1);
        EXPECT_LT(document.find(">One.<"), first_end);
        EXPECT_LT(first_end, two);
        EXPECT_LT(two, second_end);
        EXPECT_LT(second_end, bit);
        EXPECT_EQ(document.find(section_end, second_end + 1), std::string::npos);
        const auto properties = [&](std::size_t end) {
            const std::size_t begin = document.rfind("<w:sectPr>", end);
            return document.substr(begin, end - begin);
        };
        EXPECT_THAT(properties(first_end), HasSubstr("r:id=\"rIdHeader\"/>"));
        EXPECT_THAT(properties(first_end), HasSubstr("<w:titlePg/>"));
        EXPECT_THAT(properties(second_end), HasSubstr("r:id=\"rIdHeader2\"/>"));
        EXPECT_THAT(properties(second_end), Not(HasSubstr("<w:titlePg/>")));
        const std::string last = document.substr(document.rfind("<w:sectPr>"));
        EXPECT_THAT(last, HasSubstr("r:id=\"rIdHeader\"/>"));
        EXPECT_THAT(last, HasSubstr("<w:pgNumType w:start=\"3\"/>"));
        EXPECT_THAT(last, Not(HasSubstr("<w:titlePg/>")));
        // The section breaks the page: only "Four." is opened by a page break of its own.
        std::size_t breaks = 0;
        for (std::size_t at = document.find("<w:pageBreakBefore/>"); at != std::string::npos;
             at = document.find("<w:pageBreakBefore/>", at + 1))
            ++breaks;
        EXPECT_EQ(breaks, 2u); // "Two." and "Four."
        EXPECT_THAT(part("word/header2.xml"),
                    HasSubstr(numerals == core::Numerals::Urdu ? "<w:t>\xDB\xB2" "A</w:t>"
                                                               : "<w:t>2A.</w:t>"));
        EXPECT_THAT(part("word/header2.xml"), Not(HasSubstr("PAGE")));
        EXPECT_THAT(part("[Content_Types].xml"), HasSubstr("PartName=\"/word/header2.xml\""));
        EXPECT_THAT(part("word/_rels/document.xml.rels"),
                    HasSubstr("Id=\"rIdHeader2\" Type=\"http://schemas.openxmlformats.org/"
                              "officeDocument/2006/relationships/header\" "
                              "Target=\"header2.xml\""));
        for (const auto& [entry, data] : entries) {
            pugi::xml_document xml;
            if (entry.ends_with(".xml") || entry.ends_with(".rels")) {
                EXPECT_TRUE(xml.load_buffer(data.data(), data.size())) << entry;
            }
        }
    }
    // Without labels, or with labels the count gives, no section is added.
    for (DocxPageStart& start : starts)
        start.label = start.label == "2A" ? "" : start.label;
    starts.erase(starts.begin() + 1);
    EXPECT_EQ(testing::stored_entries(write_docx(script, DocxFaces{}, starts)).size(), 6u);
}

TEST(DocxWriter, CutsRunsByEmphasisAndDirection) {
    EXPECT_EQ(runs(""), "");
    EXPECT_EQ(runs("Hello سلام"),
              "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">Hello </w:t></w:r>"
              "<w:r><w:rPr><w:rtl/></w:rPr><w:t xml:space=\"preserve\">سلام</w:t></w:r>");
    EXPECT_EQ(runs("one\ntwo\n"),
              "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">one</w:t><w:br/>"
              "<w:t xml:space=\"preserve\">two</w:t><w:br/><w:t xml:space=\"preserve\"></w:t>"
              "</w:r>");
    EXPECT_EQ(runs("ab", {bold(0, 1), {{0, 2}, {false, true, true}}}),
              "<w:r><w:rPr><w:b/><w:bCs/><w:i/><w:iCs/><w:u w:val=\"single\"/></w:rPr>"
              "<w:t xml:space=\"preserve\">a</w:t></w:r>"
              "<w:r><w:rPr><w:i/><w:iCs/><w:u w:val=\"single\"/></w:rPr>"
              "<w:t xml:space=\"preserve\">b</w:t></w:r>");
    EXPECT_EQ(runs("<a>&\"\f\t'\uFFFF"),
              "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">&lt;a&gt;&amp;&quot;\t'</w:t>"
              "</w:r>");
}

TEST(DocxWriter, EveryPartStaysWellFormedWithDamagedText) {
    core::Script script = script_of({block(BlockKind::Action, "bad \x01\xC3 \xED\xA0\x80 \uFFFE")});
    script.title.fields = {{"Title", "\x02x\xFF", {}}};
    for (const auto& [name, data] : testing::stored_entries(write_docx(script))) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_buffer(data.data(), data.size())) << name;
    }
}

std::optional<std::filesystem::path> find_program(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::string_view dirs(path);
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(0, colon)) / std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            break;
        dirs.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// Runs a program from an argument list, never through a shell, so that no path can be read as
// more than one argument or as a command; its exit status, or -1 when it did not exit.
int run_program(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One line of words as pdftotext -bbox gives them: its left and right edge, and whether it
// holds Arabic-script letters.
struct Line {
    double top = 0;
    double left = 1e9;
    double right = 0;
    bool arabic = false;
    std::string text;
};

// The lines of the last page of pdftotext's -bbox output, top to bottom.
std::vector<Line> last_page_lines(const std::string& html) {
    const std::size_t page = html.rfind("<page ");
    std::vector<Line> lines;
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    const std::string tail = page == std::string::npos ? std::string() : html.substr(page);
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), word);
         it != std::sregex_iterator(); ++it) {
        const double left = std::stod((*it)[1]);
        const double top = std::stod((*it)[2]);
        const double right = std::stod((*it)[3]);
        const std::string text = (*it)[4];
        if (lines.empty() || std::abs(lines.back().top - top) > 4)
            lines.push_back(Line{top, 1e9, 0, false, {}});
        Line& line = lines.back();
        line.left = std::min(line.left, left);
        line.right = std::max(line.right, right);
        line.text += text + " ";
        for (unsigned char c : text)
            line.arabic = line.arabic || c == 0xD8 || c == 0xD9 || c == 0xDA || c == 0xDB;
    }
    return lines;
}

// A real consumer must open what we write: LibreOffice converts a full script to PDF.
TEST(DocxWriter, LibreOfficeConvertsTheDocument) {
    const std::optional<std::filesystem::path> office = find_program("libreoffice");
    // scripts/setup.sh installs it (libreoffice-writer-nogui), so this runs wherever the
    // project is tested; it is skipped only outside that set-up.
    if (!office)
        GTEST_SKIP() << "libreoffice is not installed (scripts/setup.sh installs it)";

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("darv-docx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    core::Script script = read_fountain(testing::corpus_file("fountain/brick-and-steel.fountain"));
    script.blocks.push_back(block(BlockKind::Dialogue, "اردو اور English"));
    // A last page of English and Urdu elements side by side, to measure where each one sits.
    script.blocks.push_back(block(BlockKind::Action, "MEASURE action here."));
    script.blocks.back().page_break_before = true;
    script.blocks.push_back(block(BlockKind::Action, "بارش ہو رہی ہے"));
    script.blocks.push_back(block(BlockKind::Character, "MEASURECUE"));
    script.blocks.push_back(block(BlockKind::Dialogue, "MEASURESPEECH said."));
    script.blocks.push_back(block(BlockKind::Character, "علی"));
    script.blocks.push_back(block(BlockKind::Dialogue, "سلام دوست"));
    const std::vector<std::uint8_t> bytes = write_docx(script);
    const std::filesystem::path docx = dir / "script.docx";
    std::ofstream(docx, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    EXPECT_EQ(run_program({office->string(), profile, "--headless", "--convert-to", "pdf",
                           "--outdir", dir.string(), docx.string()}),
              0);
    std::error_code error;
    EXPECT_GT(std::filesystem::file_size(dir / "script.pdf", error), 1000u);

    // The right-to-left paragraphs are laid out mirrored: an Urdu action line ends at the right
    // margin, and an Urdu cue and speech end as far in from it as the English ones start in
    // from the left margin.
    const std::filesystem::path boxes = dir / "boxes.html";
    const std::optional<std::filesystem::path> pdftotext = find_program("pdftotext");
    ASSERT_TRUE(pdftotext) << "poppler-utils comes with libreoffice in scripts/setup.sh";
    ASSERT_EQ(run_program({pdftotext->string(), "-bbox", (dir / "script.pdf").string(),
                           boxes.string()}),
              0);
    const std::vector<Line> all = last_page_lines(testing::read_file(boxes.string()));
    const auto first = std::find_if(all.begin(), all.end(), [](const Line& line) {
        return line.text.starts_with("MEASURE action");
    });
    ASSERT_GE(all.end() - first, 6); // past the page number, the six measured elements
    const Line& action = first[0];
    const Line& urdu_action = first[1];
    const Line& cue = first[2];
    const Line& speech = first[3];
    const Line& urdu_cue = first[4];
    const Line& urdu_speech = first[5];
    EXPECT_EQ(cue.text, "MEASURECUE ");
    EXPECT_TRUE(!action.arabic && urdu_action.arabic && urdu_cue.arabic && urdu_speech.arabic);
    const double left_margin = action.left;
    const double right_margin = urdu_action.right;
    EXPECT_NEAR(right_margin, 612 - 72, 3); // one inch from the right edge of US Letter
    EXPECT_GT(urdu_action.left, 300);       // right-aligned, not started at the left
    EXPECT_NEAR(right_margin - urdu_cue.right, cue.left - left_margin, 3);
    EXPECT_NEAR(right_margin - urdu_speech.right, speech.left - left_margin, 3);
    EXPECT_GT(speech.left - left_margin, 36); // the speech really is indented
    std::filesystem::remove_all(dir, error);
}

} // namespace
} // namespace darv::formats

namespace darv::formats {
namespace {

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// Word's obfuscation reads the key's GUID from its last hex pair to its first; a key read the
// other way round makes a font that neither Word nor LibreOffice can load.
TEST(DocxWriter, ObfuscatesTheFontsFirst32BytesWithTheKeyReversed) {
    const std::vector<std::uint8_t> zeros(40, 0);
    const std::vector<std::uint8_t> out =
        docx_obfuscate_font(zeros, "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    ASSERT_EQ(out.size(), zeros.size());
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xEE);
    EXPECT_EQ(out[15], 0x00);
    EXPECT_EQ(out[16], 0xFF);
    EXPECT_EQ(out[31], 0x00);
    EXPECT_EQ(out[30], 0x11);
    EXPECT_TRUE(std::all_of(out.begin() + 32, out.end(), [](std::uint8_t b) { return b == 0; }));
    // The same operation undoes it.
    EXPECT_EQ(docx_obfuscate_font(out, "{00112233-4455-6677-8899-AABBCCDDEEFF}"), zeros);
}

// A script with Urdu carries the face in the font table under the Urdu font's name; an English
// script, or no face, gives the six parts exactly as before.
TEST(DocxWriter, CarriesTheNastaliqFaceOnlyWhereThereIsUrdu) {
    std::vector<std::uint8_t> face(100);
    for (std::size_t i = 0; i < face.size(); ++i)
        face[i] = std::uint8_t(i * 7 + 3);
    const core::Script urdu = script_of({block(BlockKind::Action, "بارش ہو رہی ہے")});
    const core::Script english = script_of({block(BlockKind::Action, "Rain.")});

    EXPECT_EQ(write_docx(english, face), write_docx(english));
    EXPECT_EQ(testing::stored_entries(write_docx(urdu)).size(), 6u);

    const auto entries = testing::stored_entries(write_docx(urdu, face, "Gulzar"));
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries[6].first, "word/fontTable.xml");
    EXPECT_EQ(entries[7].first, "word/_rels/fontTable.xml.rels");
    EXPECT_EQ(entries[8].first, "word/fonts/font1.odttf");
    EXPECT_THAT(entries[0].second, HasSubstr("<Default Extension=\"odttf\" ContentType=\"application/"
                                             "vnd.openxmlformats-officedocument.obfuscatedFont\"/>"));
    EXPECT_THAT(entries[0].second, HasSubstr("PartName=\"/word/fontTable.xml\""));
    EXPECT_THAT(entries[2].second, HasSubstr("/relationships/fontTable\" Target=\"fontTable.xml\""));
    EXPECT_THAT(entries[7].second, HasSubstr("/relationships/font\" Target=\"fonts/font1.odttf\""));
    EXPECT_THAT(entries[6].second,
                HasSubstr("<w:font w:name=\"Jameel Noori Nastaleeq\"><w:altName w:val=\"Gulzar\"/>"));
    EXPECT_THAT(entries[6].second, HasSubstr("<w:embedRegular r:id=\"rIdFont1\" w:fontKey=\"" +
                                             std::string(docx_font_key) + "\"/>"));
    // The runs still name the Urdu offices' font first.
    EXPECT_THAT(entries[3].second, HasSubstr("w:cs=\"Jameel Noori Nastaleeq\""));
    for (const auto& [name, content] : entries) {
        if (name.ends_with(".xml") || name.ends_with(".rels")) {
            pugi::xml_document doc;
            EXPECT_TRUE(doc.load_string(content.c_str())) << name;
        }
    }
    const std::vector<std::uint8_t> stored(entries[8].second.begin(), entries[8].second.end());
    EXPECT_NE(stored, face);
    EXPECT_EQ(docx_obfuscate_font(stored, docx_font_key), face);
    // Urdu only in the title page counts too.
    core::Script title_only = english;
    title_only.title.fields = {{"Title", "بارش کی رات", {}}};
    EXPECT_EQ(testing::stored_entries(write_docx(title_only, face)).size(), 9u);
}

// On a machine without any Nastaliq font, LibreOffice must set the Urdu in the carried face
// rather than in a sans face with boxes for ہ, ے and ۔.
TEST(DocxWriter, LibreOfficeSetsUrduInTheCarriedFace) {
    const std::optional<std::filesystem::path> office = find_program("libreoffice");
    if (!office || !find_program("pdffonts"))
        GTEST_SKIP() << "libreoffice or pdffonts is not installed (scripts/setup.sh installs them)";
    if (std::system("fc-list | grep -qi 'Jameel Noori'") == 0)
        GTEST_SKIP() << "the named Urdu font is installed here, so the carried face is not needed";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("darv-docx-face-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    core::Script script = read_fountain(testing::corpus_file("urdu/barish-ki-raat.fountain"));
    script.settings.language = core::Language::Urdu;
    const std::vector<std::uint8_t> face =
        read_bytes(std::filesystem::path(DARV_FONTS_DIR) / "Gulzar-Regular.ttf");
    ASSERT_FALSE(face.empty());
    const std::vector<std::uint8_t> bytes = write_docx(script, face, "Gulzar");
    const std::filesystem::path docx = dir / "urdu.docx";
    std::ofstream(docx, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::string command = "'" + office->string() + "' -env:UserInstallation=file://" +
                                (dir / "profile").string() +
                                " --headless --convert-to pdf --outdir '" + dir.string() + "' '" +
                                docx.string() + "' >/dev/null 2>&1 && pdffonts '" +
                                (dir / "urdu.pdf").string() + "' > '" +
                                (dir / "fonts.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string fonts = testing::read_file((dir / "fonts.txt").string());
    EXPECT_THAT(fonts, HasSubstr("Gulzar")) << fonts;
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

} // namespace
} // namespace darv::formats
