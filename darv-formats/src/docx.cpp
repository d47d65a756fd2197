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

constexpr std::string_view font_table_relationships = DARV_XML_DECLARATION
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rIdFont1\" Type=\"" DARV_R_NAMESPACE "/font\" "
    "Target=\"fonts/font1.odttf\"/>"
    "</Relationships>";

enum class Align : std::uint8_t { Start, End, Center };

// The paragraph style of one element kind.
struct KindStyle {
    std::string_view name;
    unsigned spacing_before;
    unsigned start;
    unsigned end;
    Align align;
    bool keep_next;
    bool caps;
    bool italic;
};

constexpr std::array<KindStyle, 9> kind_styles = {{
    {"SceneHeading", 480, 0, 0, Align::Start, true, true, false},
    {"Action", 240, 0, 0, Align::Start, false, false, false},
    {"Character", 240, 3168, 720, Align::Start, true, true, false},
    {"Parenthetical", 0, 2304, 2880, Align::Start, true, false, false},
    {"Dialogue", 0, 1440, 2160, Align::Start, false, false, false},
    {"Transition", 240, 0, 0, Align::End, false, true, false},
    {"Shot", 240, 0, 0, Align::Start, false, true, false},
    {"Centered", 240, 0, 0, Align::Center, false, false, false},
    {"Lyric", 0, 1440, 2160, Align::Start, false, false, true},
}};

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
            "<w:tblGrid><w:gridCol w:w=\"4320\"/><w:gridCol w:w=\"4320\"/></w:tblGrid><w:tr>";
    write_cell(body, blocks, first, pair.second_cue);
    write_cell(body, blocks, pair.second_cue, pair.end);
    body += "</w:tr></w:tbl>";
}

void write_block(std::string& body, const Block& block, bool page_break) {
    const KindStyle& style = style_of(block.kind);
    const bool rtl = block.is_rtl(false);
    body += "<w:p><w:pPr>";
    style_paragraph(body, block.kind);
    if (style.keep_next)
        body += "<w:keepNext/>";
    if (page_break)
        body += "<w:pageBreakBefore/>";
    if (rtl)
        body += "<w:bidi/>";
    body += "<w:spacing";
    attribute(body, "w:before", style.spacing_before);
    // In a paragraph marked <w:bidi/>, Word and LibreOffice read w:left, w:right and the "left"
    // and "right" alignments from the paragraph's own start side, so the values are those of a
    // left-to-right paragraph: a right-to-left cue then sits 3168 from the right edge and 720 from
    // the left, aligned right. Swapping them would mirror the layout back to the left.
    body += " w:after=\"0\"/><w:ind";
    attribute(body, "w:left", style.start);
    attribute(body, "w:right", style.end);
    body += "/><w:jc";
    attribute(body, "w:val", start_side_align(style.align));
    body += "/></w:pPr>";
    write_docx_runs(body, block.text, block.marks);
    body += "</w:p>";
}

using detail::is_named_title_key;
using detail::named_title_keys;

void write_title_page(std::string& body, const core::TitlePage& title) {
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
    body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
}

void write_section(std::string& body, const core::ScriptSettings& settings, bool title_page) {
    const bool a4 = settings.paper == core::Paper::A4;
    const unsigned width = a4 ? 11906 : 12240;
    const unsigned height = a4 ? 16838 : 15840;
    const unsigned narrow = width - 10800;
    const bool urdu = settings.language == core::Language::Urdu;
    body += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/><w:pgSz";
    attribute(body, "w:w", width);
    attribute(body, "w:h", height);
    body += "/><w:pgMar w:top=\"1440\"";
    attribute(body, "w:right", urdu ? 2160 : narrow);
    body += " w:bottom=\"1440\"";
    attribute(body, "w:left", urdu ? narrow : 2160);
    body += " w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>";
    if (title_page)
        body += "<w:titlePg/>";
    if (urdu)
        body += "<w:bidi/>";
    body += "</w:sectPr>";
}

std::string document_part(const core::Script& script) {
    std::string body;
    body.reserve(1024 + script.blocks.size() * 200);
    body += DARV_XML_DECLARATION "<w:document xmlns:w=\"" DARV_W_NAMESPACE
                                 "\" xmlns:r=\"" DARV_R_NAMESPACE "\"><w:body>";
    const bool title_page = !script.title.fields.empty();
    if (title_page)
        write_title_page(body, script.title);
    const std::vector<Block>& blocks = script.blocks;
    for (std::size_t i = 0; i < blocks.size();) {
        if (i + 1 < blocks.size()) {
            if (const std::optional<detail::DualPair> pair = detail::dual_pair_at(blocks, i)) {
                write_dual_table(body, blocks, i, *pair);
                i = pair->end;
                continue;
            }
        }
        write_block(body, blocks[i], blocks[i].page_break_before && (i > 0 || title_page));
        ++i;
    }
    write_section(body, script.settings, title_page);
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
std::string_view docx_header(core::Numerals numerals) {
    return numerals == core::Numerals::Urdu ? urdu_header : header;
}

std::string docx_styles() {
    std::string out = DARV_XML_DECLARATION
        "<w:styles xmlns:w=\"" DARV_W_NAMESPACE "\">"
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Courier Prime\" "
        "w:hAnsi=\"Courier Prime\" w:eastAsia=\"Courier Prime\" w:cs=\"Jameel Noori Nastaleeq\"/>"
        "<w:sz w:val=\"24\"/><w:szCs w:val=\"28\"/><w:lang w:val=\"en-US\" w:bidi=\"ur-PK\"/>"
        "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
        "<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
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

bool has_urdu(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const core::DecodedChar d = core::decode_utf8(text, i);
        if (is_rtl_letter(d.code_point))
            return true;
        i += d.length;
    }
    return false;
}

bool script_has_urdu(const core::Script& script) {
    for (const core::TitleField& field : script.title.fields)
        if (has_urdu(field.value))
            return true;
    for (const Block& block : script.blocks)
        if (has_urdu(block.text))
            return true;
    return false;
}

// The font table: the Urdu font, known also by the carried face's family, with that face
// embedded. LibreOffice registers an embedded face under the table's name and ignores
// alternative names, so the face stands under the name the runs use.
std::string font_table(std::string_view face_family) {
    std::string out = DARV_XML_DECLARATION "<w:fonts xmlns:w=\"" DARV_W_NAMESPACE
                                           "\" xmlns:r=\"" DARV_R_NAMESPACE "\"><w:font";
    attribute(out, "w:name", docx_urdu_font);
    out += "><w:altName";
    std::string family;
    detail::append_xml_text(family, face_family, detail::LineFeeds::Drop);
    attribute(out, "w:val", family);
    out += "/><w:charset w:val=\"B2\"/><w:family w:val=\"auto\"/><w:pitch w:val=\"variable\"/>"
           "<w:embedRegular r:id=\"rIdFont1\"";
    attribute(out, "w:fontKey", docx_font_key);
    out += "/></w:font></w:fonts>";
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

std::vector<std::uint8_t> write_docx(const core::Script& script,
                                     std::span<const std::uint8_t> nastaliq_face,
                                     std::string_view face_family) {
    const bool with_face = !nastaliq_face.empty() && script_has_urdu(script);
    ZipWriter zip;
    zip.add_file("[Content_Types].xml", with_face ? content_types_with_font : content_types);
    zip.add_file("_rels/.rels", package_relationships);
    zip.add_file("word/_rels/document.xml.rels",
                 with_face ? document_relationships_with_font : document_relationships);
    zip.add_file("word/styles.xml", docx_styles());
    zip.add_file("word/header1.xml", docx_header(script.settings.numerals));
    zip.add_file("word/document.xml", document_part(script));
    if (with_face) {
        zip.add_file("word/fontTable.xml", font_table(face_family));
        zip.add_file("word/_rels/fontTable.xml.rels", font_table_relationships);
        zip.add_file("word/fonts/font1.odttf", docx_obfuscate_font(nastaliq_face, docx_font_key));
    }
    return std::move(zip).finish();
}

} // namespace darv::formats
