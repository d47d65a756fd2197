#include "darv/formats/docx.h"

#include "darv/formats/fdx.h"
#include "darv/formats/zip.h"
#include "dual_dialogue.h"
#include "title_keys.h"
#include "xml_text.h"

#include <darv/core/emphasis.h>
#include <darv/core/lang.h>
#include <darv/core/text.h>

#include <array>
#include <cctype>
#include <functional>

namespace darv::formats {

using core::Block;
using core::BlockKind;

namespace {

#define DARV_XML_DECLARATION "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
#define DARV_W_NAMESPACE "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
#define DARV_R_NAMESPACE "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

constexpr std::string_view content_types = DARV_XML_DECLARATION
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
    "</Types>";

constexpr std::string_view package_relationships = DARV_XML_DECLARATION
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"" DARV_R_NAMESPACE "/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

constexpr std::string_view document_relationships = DARV_XML_DECLARATION
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rIdStyles\" Type=\"" DARV_R_NAMESPACE "/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rIdHeader\" Type=\"" DARV_R_NAMESPACE "/header\" "
    "Target=\"header1.xml\"/>"
    "</Relationships>";

constexpr std::string_view header =
    DARV_XML_DECLARATION "<w:hdr xmlns:w=\"" DARV_W_NAMESPACE "\">"
                         "<w:p><w:pPr><w:pStyle w:val=\"Header\"/></w:pPr>"
                         "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                         "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
                         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                         "<w:r><w:t>1</w:t></w:r>"
                         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                         "<w:r><w:t>.</w:t></w:r>"
                         "</w:p></w:hdr>";

// The same page number for a script with Urdu numerals. The format has no page-number format
// of Urdu digits (only Arabic letters and Devanagari ones), so every run of the field is marked
// as Urdu text, whose digits Word shapes as Urdu ones by its numeral setting ("Context", usual
// where Urdu is set up); LibreOffice counts in Western digits whatever the file says. The
// standing result is the Urdu one, and no point follows the number, as on the pages.
#define DARV_URDU_RUN "<w:r><w:rPr><w:rtl/><w:lang w:bidi=\"ur-PK\"/></w:rPr>"
constexpr std::string_view urdu_header =
    DARV_XML_DECLARATION "<w:hdr xmlns:w=\"" DARV_W_NAMESPACE "\">"
                         "<w:p><w:pPr><w:pStyle w:val=\"Header\"/></w:pPr>"
                         DARV_URDU_RUN "<w:fldChar w:fldCharType=\"begin\"/></w:r>"
                         DARV_URDU_RUN "<w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
                         DARV_URDU_RUN "<w:fldChar w:fldCharType=\"separate\"/></w:r>"
                         DARV_URDU_RUN "<w:t>\xDB\xB1</w:t></w:r>" // U+06F1
                         DARV_URDU_RUN "<w:fldChar w:fldCharType=\"end\"/></w:r>"
                         "</w:p></w:hdr>";
#undef DARV_URDU_RUN

// The parts a package carrying a Nastaliq face has besides the six: the font table, its
// relationships and the obfuscated face.
constexpr std::string_view content_types_with_font = DARV_XML_DECLARATION
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"odttf\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.obfuscatedFont\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
    "<Override PartName=\"/word/fontTable.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>"
    "</Types>";

constexpr std::string_view document_relationships_with_font = DARV_XML_DECLARATION
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rIdStyles\" Type=\"" DARV_R_NAMESPACE "/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rIdHeader\" Type=\"" DARV_R_NAMESPACE "/header\" "
    "Target=\"header1.xml\"/>"
    "<Relationship Id=\"rIdFonts\" Type=\"" DARV_R_NAMESPACE "/fontTable\" "
    "Target=\"fontTable.xml\"/>"
    "</Relationships>";


enum class Align : std::uint8_t { Start, End, Center };

// The paragraph style of one element kind. Keeping with the next paragraph and breaking only
// between lines follow the pages' own rules, so that Word and LibreOffice break pages where the
// program does: headings, cues, parentheticals and shots stay with what follows, and only action,
// dialogue and lyrics break inside (widow control keeps two lines on each side, as the pages do).
struct KindStyle {
    std::string_view name;
    unsigned spacing_before;
    unsigned start;
    unsigned end;
    Align align;
    bool keep_next;
    bool keep_lines;
    bool caps;
    bool italic;
};

constexpr std::array<KindStyle, 9> kind_styles = {{
    {"SceneHeading", 480, 0, 0, Align::Start, true, true, true, false},
    {"Action", 240, 0, 0, Align::Start, false, false, false, false},
    {"Character", 240, 3168, 720, Align::Start, true, true, true, false},
    {"Parenthetical", 0, 2304, 2880, Align::Start, true, true, false, false},
    {"Dialogue", 0, 1440, 2160, Align::Start, false, false, false, false},
    {"Transition", 240, 0, 0, Align::End, false, true, true, false},
    {"Shot", 240, 0, 0, Align::Start, true, true, true, false},
    {"Centered", 240, 0, 0, Align::Center, false, true, false, false},
    {"Lyric", 0, 1440, 2160, Align::Start, false, false, false, true},
}};

// Lines are set at exact distances, as on the pages: 12 pt (the default), and 22.8 pt (1.9 lines) in a
// paragraph holding Arabic script, whose Nastaliq needs the room. Word's "auto" rule would take
// each face's own line height instead (13.5 pt for Courier Prime), some eight lines a page fewer.
constexpr unsigned urdu_line_twips = 456;

const KindStyle& style_of(BlockKind kind) {
    return kind_styles[static_cast<std::size_t>(kind)];
}

std::string_view logical_align(Align align) {
    switch (align) {
    case Align::Start:
        return "start";
    case Align::End:
        return "end";
    case Align::Center:
        return "center";
    }
    return "start";
}

// Transitional alignment values, read from the paragraph's start side.
std::string_view start_side_align(Align align) {
    switch (align) {
    case Align::Start:
        return "left";
    case Align::End:
        return "right";
    case Align::Center:
        return "center";
    }
    return "left";
}

void attribute(std::string& out, std::string_view name, std::string_view value) {
    out += " ";
    out += name;
    out += "=\"";
    out += value;
    out += "\"";
}

void attribute(std::string& out, std::string_view name, unsigned value) {
    attribute(out, name, std::to_string(value));
}

void style_paragraph(std::string& out, BlockKind kind) {
    out += "<w:pStyle w:val=\"";
    out += style_of(kind).name;
    out += "\"/>";
}

bool is_rtl_letter(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

bool has_urdu(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const core::DecodedChar d = core::decode_utf8(text, i);
        if (is_rtl_letter(d.code_point))
            return true;
        i += d.length;
    }
    return false;
}

// The spacing of a paragraph: blank room before it, none after, and for a paragraph holding
// Arabic script its taller exact line (the shorter one is the document default).
void write_spacing(std::string& out, std::optional<unsigned> before, std::string_view text) {
    out += "<w:spacing";
    if (before)
        attribute(out, "w:before", *before);
    out += " w:after=\"0\"";
    if (has_urdu(text)) {
        attribute(out, "w:line", urdu_line_twips);
        out += " w:lineRule=\"exact\"";
    }
    out += "/>";
}

void write_segment(std::string& body, std::string_view text, core::Emphasis emphasis, bool rtl) {
    body += "<w:r><w:rPr>";
    if (emphasis.bold)
        body += "<w:b/><w:bCs/>";
    if (emphasis.italic)
        body += "<w:i/><w:iCs/>";
    if (emphasis.underline)
        body += "<w:u w:val=\"single\"/>";
    if (rtl)
        body += "<w:rtl/>";
    body += "</w:rPr>";
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        if (start > 0)
            body += "<w:br/>";
        body += "<w:t xml:space=\"preserve\">";
        detail::append_xml_text(body, text.substr(start, end - start), detail::LineFeeds::Drop);
        body += "</w:t>";
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
    body += "</w:r>";
}

void write_cell(std::string& body, const std::vector<Block>& blocks, std::size_t from,
                std::size_t to) {
    body += "<w:tc><w:tcPr><w:tcW w:w=\"2500\" w:type=\"pct\"/></w:tcPr>";
    for (std::size_t i = from; i < to; ++i) {
        const Block& block = blocks[i];
        body += "<w:p><w:pPr>";
        style_paragraph(body, block.kind);
        if (block.is_rtl(false))
            body += "<w:bidi/>";
        if (has_urdu(block.text))
            write_spacing(body, std::nullopt, block.text);
        body += "<w:ind w:start=\"0\" w:end=\"0\"/><w:jc w:val=\"";
        body += block.kind == BlockKind::Character ? "center" : "start";
        body += "\"/></w:pPr>";
        write_docx_runs(body, block.text, block.marks);
        body += "</w:p>";
    }
    body += "</w:tc>";
}

void write_dual_table(std::string& body, const std::vector<Block>& blocks, std::size_t first,
                      const detail::DualPair& pair) {
    body += "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>"
            "<w:top w:val=\"nil\"/><w:left w:val=\"nil\"/><w:bottom w:val=\"nil\"/>"
            "<w:right w:val=\"nil\"/><w:insideH w:val=\"nil\"/><w:insideV w:val=\"nil\"/>"
            "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr>"
            "<w:tblGrid><w:gridCol w:w=\"4320\"/><w:gridCol w:w=\"4320\"/></w:tblGrid>"
            // The pages never break a dual speech.
            "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
    write_cell(body, blocks, first, pair.second_cue);
    write_cell(body, blocks, pair.second_cue, pair.end);
    body += "</w:tr></w:tbl>";
}

// How one paragraph of a block stands towards the pages around it.
struct Placement {
    bool page_break = false;  // it opens a page
    bool keep_next = false;   // beyond its kind's own rule: a transition follows
    bool page_follows = false; // the next paragraph opens a page, so nothing keeps with it
    bool continues = false;    // it goes on with a block or speech from the line above
    bool new_section = false;  // the page it opens begins a section, which breaks the page itself
};

// One paragraph of `kind`: a whole block, or the part of one that a page break cut off.
void write_paragraph(std::string& body, BlockKind kind, bool rtl, std::string_view text,
                     const std::vector<core::Mark>& marks, const Placement& placement) {
    const KindStyle& style = style_of(kind);
    body += "<w:p><w:pPr>";
    style_paragraph(body, kind);
    if (placement.page_follows) {
        // A forced break follows: keeping with it would only carry this paragraph over too.
        if (style.keep_next)
            body += "<w:keepNext w:val=\"0\"/>";
    } else if (style.keep_next || placement.keep_next) {
        body += "<w:keepNext/>";
    }
    if (placement.page_break && !placement.new_section)
        body += "<w:pageBreakBefore/>";
    if (rtl)
        body += "<w:bidi/>";
    // The pages leave no blank lines above the first line of a page.
    write_spacing(body, placement.page_break || placement.continues ? 0 : style.spacing_before,
                  text);
    // In a paragraph marked <w:bidi/>, Word and LibreOffice read w:left, w:right and the "left"
    // and "right" alignments from the paragraph's own start side, so the values are those of a
    // left-to-right paragraph: a right-to-left cue then sits 3168 from the right edge and 720 from
    // the left, aligned right. Swapping them would mirror the layout back to the left.
    body += "<w:ind";
    attribute(body, "w:left", style.start);
    attribute(body, "w:right", style.end);
    body += "/><w:jc";
    attribute(body, "w:val", start_side_align(style.align));
    body += "/></w:pPr>";
    write_docx_runs(body, text, marks);
    body += "</w:p>";
}

// The page starts that fall inside one block, in order of offset.
using StartsOfBlock = std::span<const DocxPageStart>;

// Called as a page start is written, right before the paragraph that opens its page: true when
// it ended a section there.
using PageOpener = std::function<bool(std::string& body, const DocxPageStart& start)>;

// A speech cut by a page: "(MORE)" under the last line of the page, at the cue's place, and
// the cue repeated at the top of the next page.
void write_speech_cut(std::string& body, const DocxPageStart& start, bool rtl,
                      const PageOpener& open_page) {
    write_paragraph(body, BlockKind::Character, rtl, start.more, {},
                    {.page_follows = true, .continues = true});
    const bool section = open_page(body, start);
    write_paragraph(body, BlockKind::Character, rtl, start.continued_cue, {},
                    {.page_break = true, .new_section = section});
}

// A block as one paragraph, or one per page it runs over where the pages cut it.
void write_block(std::string& body, const Block& block, StartsOfBlock starts, bool keep_next,
                 bool page_follows, const PageOpener& open_page) {
    const bool rtl = block.is_rtl(false);
    const std::string_view text = block.text;
    std::size_t from = 0;
    bool page_break = false;
    bool cue_written = false;
    const DocxPageStart* opening = nullptr; // the start of the page the next paragraph opens
    std::size_t s = 0;
    if (s < starts.size() && starts[s].offset == 0) {
        if (!starts[s].continued_cue.empty()) {
            write_speech_cut(body, starts[s], rtl, open_page);
            cue_written = true;
        }
        page_break = !cue_written;
        opening = &starts[s];
        ++s;
    }
    while (true) {
        // The next cut inside the text; offsets at or past its end cut nothing.
        while (s < starts.size() && (starts[s].offset <= from || starts[s].offset >= text.size()))
            ++s;
        const std::size_t to = s < starts.size() ? starts[s].offset : text.size();
        std::string_view piece = text.substr(from, to - from);
        // A page that begins after a line feed: the feed is the page break itself.
        if (to < text.size() && piece.ends_with('\n'))
            piece.remove_suffix(1);
        Placement placement;
        placement.page_break = page_break;
        placement.new_section = page_break && opening != nullptr && open_page(body, *opening);
        placement.keep_next = keep_next && to == text.size();
        placement.page_follows = to < text.size() || page_follows;
        // After a repeated cue the speech goes on under it, with no blank line.
        placement.continues = from > 0 || cue_written;
        write_paragraph(body, block.kind, rtl, piece,
                        from == 0 && to == text.size() ? block.marks
                                                       : marks_in_range(block.marks, from, to),
                        placement);
        if (to == text.size())
            break;
        from = to;
        page_break = starts[s].continued_cue.empty();
        cue_written = !page_break;
        opening = &starts[s];
        if (cue_written)
            write_speech_cut(body, starts[s], rtl, open_page);
        ++s;
    }
}

using detail::is_named_title_key;
using detail::named_title_keys;

// What sets a section's pages apart: the header it shows (none on the title page), the number
// its first page counts from when the count starts again there, and whether its first page
// shows no header.
struct SectionPages {
    std::string header_id{};
    std::optional<unsigned> count_from{};
    bool first_page_bare = false;
};

void write_section(std::string& body, const core::ScriptSettings& settings,
                   const SectionPages& pages);

void write_title_page(std::string& body, const core::Script& script) {
    const core::TitlePage& title = script.title;
    bool first = true;
    for (std::string_view name : named_title_keys) {
        if (const core::TitleField* field = title.field(name)) {
            write_docx_title_field(body, field->value, field->marks, true, first ? 4320 : 240);
            first = false;
        }
    }
    first = true;
    for (const core::TitleField& field : title.fields) {
        if (is_named_title_key(field.key))
            continue;
        write_docx_title_field(body, field.value, field.marks, false, first ? 2880 : 240);
        first = false;
    }
    // The title page is a section of its own, so that the script's pages count from 1 after it
    // as on the pages, where the title page has no number.
    body += "<w:p><w:pPr>";
    write_section(body, script.settings, {.first_page_bare = true});
    body += "</w:pPr></w:p>";
}

// The title page's section shows no header. The script's first section numbers its pages from 1
// and shows no number on its first page (titlePg: the first-page header is undefined, hence
// empty), since the pages show none on page 1.
void write_section(std::string& body, const core::ScriptSettings& settings,
                   const SectionPages& pages) {
    const bool a4 = settings.paper == core::Paper::A4;
    const unsigned width = a4 ? 11906 : 12240;
    const unsigned height = a4 ? 16838 : 15840;
    const unsigned narrow = width - 10800;
    const bool urdu = settings.language == core::Language::Urdu;
    body += "<w:sectPr>";
    if (!pages.header_id.empty()) {
        body += "<w:headerReference w:type=\"default\"";
        attribute(body, "r:id", pages.header_id);
        body += "/>";
    }
    body += "<w:pgSz";
    attribute(body, "w:w", width);
    attribute(body, "w:h", height);
    body += "/><w:pgMar w:top=\"1440\"";
    attribute(body, "w:right", urdu ? 2160 : narrow);
    body += " w:bottom=\"1440\"";
    attribute(body, "w:left", urdu ? narrow : 2160);
    body += " w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>";
    if (pages.count_from) {
        body += "<w:pgNumType";
        attribute(body, "w:start", *pages.count_from);
        body += "/>";
    }
    if (pages.first_page_bare)
        body += "<w:titlePg/>";
    if (urdu)
        body += "<w:bidi/>";
    body += "</w:sectPr>";
}

constexpr std::string_view plain_header_id = "rIdHeader";

std::string label_header_id(std::size_t n) {
    return "rIdHeader" + std::to_string(n + 2);
}

std::string label_header_part(std::size_t n) {
    return "header" + std::to_string(n + 2) + ".xml";
}

// A plain page number: what the count gives ("12"), not a locked page's letter ("12A").
std::optional<unsigned> plain_number(std::string_view label) {
    if (label.empty() || label.size() > 9 || label.front() == '0')
        return std::nullopt;
    unsigned n = 0;
    for (char c : label) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

// Where the script's sections begin: at each page whose label the running count does not give.
// A page labelled with a plain number starts the count again there; any other label is a
// section of one page with a header of its own. The labels of those headers, in order.
class Sections {
public:
    Sections(std::span<const DocxPageStart> starts, bool after_title_page) : m_starts(starts) {
        m_current.header_id = plain_header_id;
        m_current.first_page_bare = true;
        if (after_title_page)
            m_current.count_from = 1;
        unsigned next = 2; // what the count gives the page after the first
        bool counting = true;
        m_opens.resize(starts.size());
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const std::string& label = starts[k].label;
            const std::optional<unsigned> number = plain_number(label);
            if (label.empty() ? counting : counting && number == next) {
                ++next;
                continue;
            }
            SectionPages opens;
            if (label.empty() || number) {
                opens.header_id = plain_header_id;
                opens.count_from = label.empty() ? next : *number;
                next = *opens.count_from + 1;
                counting = true;
            } else {
                opens.header_id = label_header_id(m_labels.size());
                m_labels.push_back(label);
                counting = false;
            }
            m_opens[k] = std::move(opens);
        }
    }

    // Ends the section before the start where the next one begins: its properties go into the
    // last paragraph written (a paragraph of their own after a table, which cannot carry them).
    bool open(std::string& body, const DocxPageStart& start,
              const core::ScriptSettings& settings) {
        if (m_starts.empty() || &start < m_starts.data() ||
            &start >= m_starts.data() + m_starts.size())
            return false;
        std::optional<SectionPages>& opens = m_opens[std::size_t(&start - m_starts.data())];
        if (!opens)
            return false;
        std::string properties;
        write_section(properties, settings, m_current);
        const std::size_t paragraph = body.rfind("</w:pPr>");
        const std::size_t table = body.rfind("</w:tbl>");
        if (paragraph == std::string::npos || (table != std::string::npos && table > paragraph))
            body += "<w:p><w:pPr>" + properties + "</w:pPr></w:p>";
        else
            body.insert(paragraph, properties);
        m_current = std::move(*opens);
        opens.reset();
        return true;
    }

    // The last section's properties, which end the body.
    const SectionPages& last() const { return m_current; }
    const std::vector<std::string>& labels() const { return m_labels; }

private:
    std::span<const DocxPageStart> m_starts;
    std::vector<std::optional<SectionPages>> m_opens;
    std::vector<std::string> m_labels;
    SectionPages m_current;
};

std::string document_part(const core::Script& script,
                          const std::optional<std::vector<DocxPageStart>>& page_starts,
                          std::vector<std::string>* header_labels = nullptr) {
    std::string body;
    body.reserve(1024 + script.blocks.size() * 200);
    body += DARV_XML_DECLARATION "<w:document xmlns:w=\"" DARV_W_NAMESPACE
                                 "\" xmlns:r=\"" DARV_R_NAMESPACE "\"><w:body>";
    const bool title_page = !script.title.fields.empty();
    if (title_page)
        write_title_page(body, script);
    const std::vector<Block>& blocks = script.blocks;
    // Without the pages' own breaks, a block's forced break stands for them; a break before
    // the first block would only repeat the one that begins the script's pages.
    std::vector<DocxPageStart> forced;
    if (!page_starts) {
        for (std::size_t i = 1; i < blocks.size(); ++i)
            if (blocks[i].page_break_before) {
                DocxPageStart start;
                start.block = i;
                forced.push_back(std::move(start));
            }
    }
    const std::span<const DocxPageStart> starts = page_starts ? std::span(*page_starts)
                                                              : std::span(forced);
    Sections sections(starts, title_page);
    const PageOpener open_page = [&](std::string& out, const DocxPageStart& start) {
        return sections.open(out, start, script.settings);
    };
    std::size_t next = 0; // the first page start not yet written
    const auto starts_of = [&](std::size_t first, std::size_t end) {
        while (next < starts.size() && starts[next].block < first)
            ++next;
        std::size_t last = next;
        while (last < starts.size() && starts[last].block < end)
            ++last;
        const std::span<const DocxPageStart> out = starts.subspan(next, last - next);
        next = last;
        return out;
    };
    const auto page_at = [&](std::size_t block) {
        std::size_t k = next;
        while (k < starts.size() && starts[k].block < block)
            ++k;
        return k < starts.size() && starts[k].block == block && starts[k].offset == 0;
    };
    for (std::size_t i = 0; i < blocks.size();) {
        if (i + 1 < blocks.size()) {
            if (const std::optional<detail::DualPair> pair = detail::dual_pair_at(blocks, i)) {
                // The pages never break a dual speech, and the table's unbreakable row moves
                // to the next page where they move it; a section that begins there ends before.
                for (const DocxPageStart& start : starts_of(i, pair->end))
                    (void)open_page(body, start);
                write_dual_table(body, blocks, i, *pair);
                i = pair->end;
                continue;
            }
        }
        const bool keep_next = i + 1 < blocks.size() && blocks[i + 1].kind == BlockKind::Transition;
        const StartsOfBlock own = starts_of(i, i + 1);
        write_block(body, blocks[i], own, keep_next, page_at(i + 1), open_page);
        ++i;
    }
    write_section(body, script.settings, sections.last());
    if (header_labels != nullptr)
        *header_labels = sections.labels();
    body += "</w:body></w:document>";
    return body;
}

} // namespace

std::string_view docx_content_types() {
    return content_types;
}
std::string_view docx_package_relationships() {
    return package_relationships;
}
std::string_view docx_document_relationships() {
    return document_relationships;
}
std::string docx_header(core::Numerals numerals, core::Language language) {
    std::string out(numerals == core::Numerals::Urdu ? urdu_header : header);
    // An Urdu script's pages show the number at the left margin. The paragraph stays left to
    // right, aligned left: run right to left, "2." would read ".2".
    if (language == core::Language::Urdu) {
        constexpr std::string_view style = "<w:pStyle w:val=\"Header\"/>";
        out.insert(out.find(style) + style.size(), "<w:jc w:val=\"left\"/>");
    }
    return out;
}

std::string docx_label_header(std::string_view label, core::Numerals numerals,
                              core::Language language) {
    std::string out = docx_header(numerals, language);
    // The label as a text where the plain header has the count's field: in Urdu digits with
    // no point for Urdu numerals, as the pages show it.
    const std::size_t from = out.find("<w:r>");
    const std::size_t to = out.rfind("</w:p>");
    std::string text;
    detail::append_xml_text(text,
                            numerals == core::Numerals::Urdu ? core::localized_digits(true, label)
                                                             : std::string(label) + ".",
                            detail::LineFeeds::Drop);
    const std::string run =
        numerals == core::Numerals::Urdu
            ? "<w:r><w:rPr><w:rtl/><w:lang w:bidi=\"ur-PK\"/></w:rPr><w:t>" + text + "</w:t></w:r>"
            : "<w:r><w:t>" + text + "</w:t></w:r>";
    out.replace(from, to - from, run);
    return out;
}

std::string docx_styles() {
    std::string out = DARV_XML_DECLARATION
        "<w:styles xmlns:w=\"" DARV_W_NAMESPACE "\">"
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Courier Prime\" "
        "w:hAnsi=\"Courier Prime\" w:eastAsia=\"Courier Prime\" w:cs=\"Jameel Noori Nastaleeq\"/>"
        // Urdu is 12 pt as on the pages, so that its lines wrap where theirs do.
        "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"en-US\" w:bidi=\"ur-PK\"/>"
        "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:widowControl/>"
        "<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>"
        "</w:pPr></w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
        "<w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Header\"><w:name w:val=\"header\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:pPr><w:jc w:val=\"end\"/></w:pPr></w:style>";
    for (const KindStyle& style : kind_styles) {
        out += "<w:style w:type=\"paragraph\" w:customStyle=\"1\"";
        attribute(out, "w:styleId", style.name);
        out += "><w:name";
        attribute(out, "w:val", style.name);
        out += "/><w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr>";
        if (style.keep_next)
            out += "<w:keepNext/>";
        if (style.keep_lines)
            out += "<w:keepLines/>";
        out += "<w:spacing";
        attribute(out, "w:before", style.spacing_before);
        out += " w:after=\"0\"/><w:ind";
        attribute(out, "w:start", style.start);
        attribute(out, "w:end", style.end);
        out += "/><w:jc";
        attribute(out, "w:val", logical_align(style.align));
        out += "/></w:pPr><w:rPr>";
        if (style.caps)
            out += "<w:caps/>";
        if (style.italic)
            out += "<w:i/><w:iCs/>";
        out += "</w:rPr></w:style>";
    }
    out += "</w:styles>";
    return out;
}

void write_docx_title_field(std::string& body, std::string_view value,
                            const std::vector<core::Mark>& marks, bool centred,
                            unsigned spacing_before) {
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = value.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? value.size() : lf;
        const std::string_view line = value.substr(start, end - start);
        body += "<w:p><w:pPr><w:pStyle w:val=\"Action\"/>";
        if (core::text_direction(line) == core::Direction::Rtl)
            body += "<w:bidi/>";
        body += "<w:spacing";
        attribute(body, "w:before", start == 0 ? spacing_before : 0);
        if (has_urdu(line)) {
            attribute(body, "w:line", urdu_line_twips);
            body += " w:lineRule=\"exact\"";
        }
        body += "/><w:jc";
        attribute(body, "w:val", centred ? "center" : "start");
        body += "/></w:pPr>";
        write_docx_runs(body, line, marks_in_range(marks, start, end));
        body += "</w:p>";
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
}

void write_docx_runs(std::string& body, std::string_view text,
                     const std::vector<core::Mark>& marks) {
    for (const core::Run& run :
         core::merge_marks(text.size(), detail::marks_on_char_boundaries(text, marks))) {
        const std::size_t run_end = run.range.end;
        std::size_t segment_start = run.range.start;
        std::optional<bool> direction; // of the segment's strong characters
        for (std::size_t i = segment_start; i < run_end;) {
            const core::DecodedChar d = core::decode_utf8(text, i);
            if (core::is_alphabetic(d.code_point) || core::is_numeric(d.code_point)) {
                const bool rtl = is_rtl_letter(d.code_point);
                if (direction && *direction != rtl) {
                    write_segment(body, text.substr(segment_start, i - segment_start), run.emphasis,
                                  *direction);
                    segment_start = i;
                }
                direction = rtl;
            }
            i += d.length;
        }
        if (run_end > segment_start) {
            write_segment(body, text.substr(segment_start, run_end - segment_start), run.emphasis,
                          direction.value_or(false));
        }
    }
}

namespace {

bool script_has_urdu(const core::Script& script) {
    for (const core::TitleField& field : script.title.fields)
        if (has_urdu(field.value))
            return true;
    for (const Block& block : script.blocks)
        if (has_urdu(block.text))
            return true;
    return false;
}

// One embedded face: its relationship id, its part (under word/) and the element of the font
// table that names it.
struct EmbeddedFace {
    std::string_view id;
    std::string_view part;
    std::string_view element;
    std::span<const std::uint8_t> bytes;
};

// The faces a package embeds: the Nastaliq face only where the script holds Urdu, then the
// screenplay faces given. The ids and parts are fixed per face, so a face always lands in the
// same part whichever others come with it.
std::vector<EmbeddedFace> embedded_faces(const DocxFaces& faces, bool urdu) {
    std::vector<EmbeddedFace> out;
    if (urdu && !faces.nastaliq.empty())
        out.push_back({"rIdFont1", "fonts/font1.odttf", "embedRegular", faces.nastaliq});
    const EmbeddedFace latin[] = {
        {"rIdFont2", "fonts/font2.odttf", "embedRegular", faces.regular},
        {"rIdFont3", "fonts/font3.odttf", "embedBold", faces.bold},
        {"rIdFont4", "fonts/font4.odttf", "embedItalic", faces.italic},
        {"rIdFont5", "fonts/font5.odttf", "embedBoldItalic", faces.bold_italic},
    };
    for (const EmbeddedFace& face : latin)
        if (!face.bytes.empty())
            out.push_back(face);
    return out;
}

void write_embeds(std::string& out, const std::vector<EmbeddedFace>& faces, bool nastaliq) {
    for (const EmbeddedFace& face : faces) {
        if ((face.id == "rIdFont1") != nastaliq)
            continue;
        out += "<w:";
        out += face.element;
        attribute(out, "r:id", face.id);
        attribute(out, "w:fontKey", docx_font_key);
        out += "/>";
    }
}

// The font table. The screenplay font names Courier New, a fixed-pitch face every office has,
// as its alternative, so that a reader that neither has Courier Prime nor takes the embedded
// faces still sets the script in a fixed pitch, close to its pages, not in a proportional face.
// The Urdu font is known also by the carried face's family. LibreOffice registers an embedded
// face under the table's name and ignores alternative names, so each face stands under the name
// the runs use.
std::string font_table(const std::vector<EmbeddedFace>& faces, std::string_view face_family) {
    std::string out = DARV_XML_DECLARATION "<w:fonts xmlns:w=\"" DARV_W_NAMESPACE
                                           "\" xmlns:r=\"" DARV_R_NAMESPACE "\">";
    out += "<w:font w:name=\"Courier Prime\"><w:altName w:val=\"Courier New\"/>"
           "<w:charset w:val=\"00\"/><w:family w:val=\"modern\"/><w:pitch w:val=\"fixed\"/>";
    write_embeds(out, faces, false);
    out += "</w:font>";
    if (!faces.empty() && faces.front().id == "rIdFont1") {
        out += "<w:font";
        attribute(out, "w:name", docx_urdu_font);
        out += "><w:altName";
        std::string family;
        detail::append_xml_text(family, face_family, detail::LineFeeds::Drop);
        attribute(out, "w:val", family);
        out += "/><w:charset w:val=\"B2\"/><w:family w:val=\"auto\"/><w:pitch w:val=\"variable\"/>";
        write_embeds(out, faces, true);
        out += "</w:font>";
    }
    out += "</w:fonts>";
    return out;
}

std::string font_table_relationships(const std::vector<EmbeddedFace>& faces) {
    std::string out = DARV_XML_DECLARATION
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const EmbeddedFace& face : faces) {
        out += "<Relationship";
        attribute(out, "Id", face.id);
        out += " Type=\"" DARV_R_NAMESPACE "/font\"";
        attribute(out, "Target", face.part);
        out += "/>";
    }
    out += "</Relationships>";
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

} // namespace

std::vector<std::uint8_t> docx_obfuscate_font(std::span<const std::uint8_t> font,
                                              std::string_view font_key) {
    std::string digits;
    for (char c : font_key)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < key.size() && 2 * i + 1 < digits.size(); ++i) {
        const std::size_t at = digits.size() - 2 * (i + 1);
        key[i] = std::uint8_t(hex_value(digits[at]) * 16 + hex_value(digits[at + 1]));
    }
    std::vector<std::uint8_t> out(font.begin(), font.end());
    for (std::size_t i = 0; i < out.size() && i < 32; ++i)
        out[i] ^= key[i % key.size()];
    return out;
}

std::vector<std::uint8_t> write_docx(const core::Script& script, const DocxFaces& faces,
                                     const std::optional<std::vector<DocxPageStart>>& page_starts) {
    const std::vector<EmbeddedFace> embedded = embedded_faces(faces, script_has_urdu(script));
    const bool with_faces = !embedded.empty();
    std::vector<std::string> labels;
    const std::string document = document_part(script, page_starts, &labels);
    // A header part for each page whose label the count does not give.
    std::string types(with_faces ? content_types_with_font : content_types);
    std::string relationships(with_faces ? document_relationships_with_font
                                         : document_relationships);
    std::string more_types;
    std::string more_relationships;
    for (std::size_t n = 0; n < labels.size(); ++n) {
        more_types += "<Override PartName=\"/word/" + label_header_part(n) +
                      "\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>";
        more_relationships += "<Relationship Id=\"" + label_header_id(n) +
                              "\" Type=\"" DARV_R_NAMESPACE "/header\" Target=\"" +
                              label_header_part(n) + "\"/>";
    }
    types.insert(types.rfind("</Types>"), more_types);
    relationships.insert(relationships.rfind("</Relationships>"), more_relationships);
    ZipWriter zip;
    zip.add_file("[Content_Types].xml", types);
    zip.add_file("_rels/.rels", package_relationships);
    zip.add_file("word/_rels/document.xml.rels", relationships);
    zip.add_file("word/styles.xml", docx_styles());
    zip.add_file("word/header1.xml",
                 docx_header(script.settings.numerals, script.settings.language));
    for (std::size_t n = 0; n < labels.size(); ++n)
        zip.add_file("word/" + label_header_part(n),
                     docx_label_header(labels[n], script.settings.numerals,
                                       script.settings.language));
    zip.add_file("word/document.xml", document);
    if (with_faces) {
        zip.add_file("word/fontTable.xml", font_table(embedded, faces.nastaliq_family));
        zip.add_file("word/_rels/fontTable.xml.rels", font_table_relationships(embedded));
        for (const EmbeddedFace& face : embedded)
            zip.add_file("word/" + std::string(face.part),
                         docx_obfuscate_font(face.bytes, docx_font_key));
    }
    return std::move(zip).finish();
}

std::vector<std::uint8_t> write_docx(const core::Script& script,
                                     std::span<const std::uint8_t> nastaliq_face,
                                     std::string_view face_family) {
    DocxFaces faces;
    faces.nastaliq = nastaliq_face;
    faces.nastaliq_family = face_family;
    return write_docx(script, faces, std::nullopt);
}

} // namespace darv::formats
