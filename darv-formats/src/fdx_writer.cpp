/*
 * Turns a script into Final Draft XML by appending to strings, with no XML tree in between.
 * write_fdx_parts builds the pieces: one Content element for each block or dual-dialogue pair,
 * then the revisions, page layout and title page. write_fdx joins them between the prolog and the
 * closing tag of the root. Body paragraphs and title lines share write_fdx_text_runs, which cuts a
 * text into stretches of one emphasis each. Text taken from the script goes through
 * push_xml_escaped; the writer's own names, numbers and colours are appended as they are.
 */
#include "darv/formats/fdx.h"
#include "dual_dialogue.h"
#include "fdx_reader.h"
#include "title_keys.h"
#include "xml_text.h"
#include "fdx_written.h"

#include <darv/core/emphasis.h>

#include <algorithm>
#include <array>

namespace darv::formats {

using core::Block;
using core::BlockKind;

namespace {

// The mapping is not one to one: Centered differs from Action only by the Alignment attribute that
// write_fdx_paragraph adds, and Lyric gets the same type as Dialogue.
std::string_view fdx_type(BlockKind kind) {
    switch (kind) {
    case BlockKind::SceneHeading:
        return "Scene Heading";
    case BlockKind::Action:
    case BlockKind::Centered:
        return "Action";
    case BlockKind::Character:
        return "Character";
    case BlockKind::Parenthetical:
        return "Parenthetical";
    case BlockKind::Dialogue:
        return "Dialogue";
    case BlockKind::Transition:
        return "Transition";
    case BlockKind::Shot:
        return "Shot";
    case BlockKind::Lyric:
        // Final Draft has no element for sung lines; they are set as dialogue, which Darv's
        // pages set them like.
        return "Dialogue";
    }
    return "Action";
}

// A note as paragraphs of plain text, one a line, for a ScriptNote or a scene summary.
void write_note_paragraphs(std::string& out, std::string_view note) {
    // Makes one paragraph more than there are line feeds, so empty lines survive: "a\n\nb" gives
    // three paragraphs, the middle one empty. An empty note would still give one paragraph, which
    // is why the callers test for that first.
    while (true) {
        const std::size_t lf = note.find('\n');
        out += "<Paragraph><Text>";
        push_xml_escaped(out, note.substr(0, lf));
        out += "</Text></Paragraph>";
        if (lf == std::string_view::npos)
            break;
        note.remove_prefix(lf + 1);
    }
}

// What a block carries beside its text: a scene heading's note and colour as the scene's
// summary and colour, any other block's note as a script note.
void write_block_extras(std::string& out, const Block& block) {
    if (block.kind == BlockKind::SceneHeading) {
        if (block.note.empty() && !block.tag)
            return;
        out += "<SceneProperties";
        if (block.tag) {
            out += " Color=\"";
            out += fdx_colour_text(scene_colour_of_tag(*block.tag));
            out += "\"";
        }
        if (block.note.empty()) {
            out += "/>";
            return;
        }
        out += "><Summary>";
        write_note_paragraphs(out, block.note);
        out += "</Summary></SceneProperties>";
        return;
    }
    if (block.note.empty())
        return;
    out += "<ScriptNote>";
    write_note_paragraphs(out, block.note);
    out += "</ScriptNote>";
}

// The revision attribute comes ready-made with its leading space, or empty for none. The style is
// not escaped, so it must be made of plain names.
void write_text_element(std::string& out, std::string_view revision_attribute,
                        std::string_view style, std::string_view text) {
    out += "<Text";
    out += revision_attribute;
    if (!style.empty()) {
        out += " Style=\"";
        out += style;
        out += "\"";
    }
    out += ">";
    push_xml_escaped(out, text);
    out += "</Text>";
}

// Lists the revisions from 1 up to the highest number that the settings or a block uses, so that a
// non-zero RevisionID on a paragraph has its entry. With settings at 1 and a block at 3, entries
// 1, 2 and 3 are written and set 1 is active. When all are zero or unset, nothing is appended.
void write_revisions(std::string& out, const core::Script& script) {
    std::uint8_t highest = script.settings.revision;
    for (const Block& block : script.blocks) {
        if (block.revision)
            highest = std::max(highest, *block.revision);
    }
    if (highest == 0)
        return;
    const std::uint8_t active = script.settings.revision;
    out += "  <Revisions ActiveSet=\"";
    // The active set is 0 when only blocks carry revisions; it is then written as 1, the first
    // entry in the list.
    out += active >= 2 ? std::to_string(active) : "1";
    out += "\" RevisionMode=\"";
    out += script.settings.mark_revisions ? "Yes" : "No";
    out += "\" Location=\"7.75\">\n";
    // The counter is wider than the revision number on purpose: with a highest of 255, an 8-bit
    // counter would wrap to 0 and the loop would never end.
    for (unsigned id = 1; id <= highest; ++id) {
        const core::RevisionColour colour = core::revision_colour(static_cast<std::uint8_t>(id));
        out += "    <Revision ID=\"" + std::to_string(id) + "\" Name=\"";
        out += colour.english;
        out += " Rev.\" Mark=\"*\" Color=\"" + fdx_colour_text(colour.rgb) + "\"/>\n";
    }
    out += "  </Revisions>\n";
}

// A title-page paragraph as Final Draft sets one: no element type, the alignment and the
// page's own indents and spacing.
void open_title_paragraph(std::string& out, detail::TitleAlignment alignment) {
    out += "      <Paragraph Alignment=\"";
    out += alignment == detail::TitleAlignment::Centre  ? "Center"
           : alignment == detail::TitleAlignment::Right ? "Right"
                                                        : "Left";
    out += "\" FirstIndent=\"0.00\" Leading=\"Regular\" LeftIndent=\"1.00\" "
           "RightIndent=\"7.50\" SpaceBefore=\"0\" Spacing=\"1\" StartsNewPage=\"No\">";
}

// Each line of a field's value becomes a paragraph of its own. The key is not written; it only
// picks the alignment.
void write_title_page(std::string& out, const core::TitlePage& title) {
    out += "  <TitlePage>\n    <Content>\n";
    for (const core::TitleField& field : title.fields) {
        const detail::TitleAlignment alignment = detail::fdx_title_alignment(field.key);
        const std::string_view value = field.value;
        std::size_t start = 0;
        while (true) {
            const std::size_t lf = value.find('\n', start);
            const std::size_t end = lf == std::string_view::npos ? value.size() : lf;
            open_title_paragraph(out, alignment);
            // Marks count from the start of the whole value, so they are clipped and shifted for
            // each line. In "AB\nCD", a mark over 1 to 4 becomes 1 to 2 on the first line and 0 to
            // 1 on the second.
            write_fdx_text_runs(out, value.substr(start, end - start),
                                marks_in_range(field.marks, start, end), std::nullopt);
            out += "</Paragraph>\n";
            if (lf == std::string_view::npos)
                break;
            start = lf + 1;
        }
        // An empty paragraph closes every field, the last one included.
        open_title_paragraph(out, detail::TitleAlignment::Left);
        out += "<Text></Text></Paragraph>\n";
    }
    out += "    </Content>\n  </TitlePage>\n";
}

} // namespace

void push_xml_escaped(std::string& out, std::string_view text) {
    detail::append_xml_text(out, text, detail::LineFeeds::Keep);
}

std::vector<core::Mark> marks_in_range(const std::vector<core::Mark>& marks, std::uint64_t start,
                                       std::uint64_t end) {
    std::vector<core::Mark> out;
    for (const core::Mark& mark : marks) {
        const std::uint64_t s = std::max(mark.range.start, start);
        const std::uint64_t e = std::min(mark.range.end, end);
        // Drops marks that miss the range or only touch its edge, and keeps the unsigned
        // subtraction below from wrapping.
        if (s < e)
            out.push_back({{s - start, e - start}, mark.emphasis});
    }
    return out;
}

void write_fdx_text_runs(std::string& out, std::string_view text,
                         const std::vector<core::Mark>& marks,
                         std::optional<std::uint8_t> revision) {
    // Formatted once and repeated on every Text element of the paragraph.
    const std::string revision_attribute =
        revision ? " RevisionID=\"" + std::to_string(*revision) + "\"" : std::string();
    // An empty paragraph still gets one Text element, which also carries its revision.
    if (text.empty()) {
        write_text_element(out, revision_attribute, "", "");
        return;
    }
    // Only text inside a run is written, so the runs must cover the text in order and without
    // gaps.
    for (const core::Run& run :
         core::merge_marks(text.size(), detail::marks_on_char_boundaries(text, marks))) {
        std::string style;
        // Names are joined with a plus sign, as in "Bold+Underline". A run without emphasis leaves
        // the style empty, and the attribute is then left out.
        const auto add = [&style](std::string_view name) {
            if (!style.empty())
                style += "+";
            style += name;
        };
        if (run.emphasis.bold)
            add("Bold");
        if (run.emphasis.italic)
            add("Italic");
        if (run.emphasis.underline)
            add("Underline");
        write_text_element(out, revision_attribute, style,
                           text.substr(run.range.start, run.range.end - run.range.start));
    }
}

// Writes one whole line, line end included. The block's dual flag is not looked at here: a pair
// shows only in the wrapper that write_fdx_parts puts around its paragraphs.
void write_fdx_paragraph(std::string& out, const Block& block, std::size_t indent) {
    out.append(indent, ' ');
    out += "<Paragraph Type=\"";
    out += fdx_type(block.kind);
    out += "\"";
    if (block.kind == BlockKind::SceneHeading && block.scene_number) {
        out += " Number=\"";
        push_xml_escaped(out, *block.scene_number);
        out += "\"";
    }
    if (block.kind == BlockKind::Centered)
        out += " Alignment=\"Center\"";
    if (block.page_break_before)
        out += " StartsNewPage=\"Yes\"";
    out += ">";
    write_block_extras(out, block);
    write_fdx_text_runs(out, block.text, block.marks, block.revision);
    out += "</Paragraph>\n";
}

FdxWrittenParts write_fdx_parts(const core::Script& script) {
    FdxWrittenParts parts;
    const std::vector<Block>& blocks = script.blocks;
    parts.content.reserve(blocks.size());
    // The index moves on by the blocks each element took, so elements cover the blocks in order
    // without gaps or overlap: an action, a pair of four blocks and another action start at 0, 1
    // and 5. A pair must end past its start, or the loop would stand still.
    for (std::size_t i = 0; i < blocks.size();) {
        FdxWrittenElement element;
        element.first_block = i;
        if (const std::optional<detail::DualPair> pair = detail::dual_pair_at(blocks, i)) {
            // The inner lines carry fixed indents that fit the four spaces write_fdx puts before
            // the element.
            element.text = "<Paragraph>\n      <DualDialogue>\n";
            for (std::size_t j = i; j < pair->end; ++j)
                write_fdx_paragraph(element.text, blocks[j], 8);
            element.text += "      </DualDialogue>\n    </Paragraph>";
            element.block_count = pair->end - i;
        } else {
            write_fdx_paragraph(element.text, blocks[i], 0);
            element.text.pop_back(); // the line end
            element.block_count = 1;
        }
        i += element.block_count;
        parts.content.push_back(std::move(element));
    }
    write_revisions(parts.revisions, script);
    // The paper in Final Draft's own terms (inches), so that an A4 script opens as A4 there and
    // comes back as A4 here.
    parts.page_layout = "  <PageLayout>\n    <PageSize ";
    parts.page_layout += script.settings.paper == core::Paper::A4
                             ? "Height=\"11.69\" Width=\"8.27\""
                             : "Height=\"11.00\" Width=\"8.50\"";
    parts.page_layout += "/>\n  </PageLayout>\n";
    if (!script.title.fields.empty())
        write_title_page(parts.title_page, script.title);
    return parts;
}

// Only the first line loses its indent; the lines inside keep theirs. An empty part comes back
// empty. The result views the caller's string, which must outlive it.
std::string_view fdx_root_element_text(std::string_view part) {
    // Each part stands on its own lines at two spaces.
    if (part.starts_with("  "))
        part.remove_prefix(2);
    if (part.ends_with('\n'))
        part.remove_suffix(1);
    return part;
}

std::string write_fdx(const core::Script& script) {
    const FdxWrittenParts parts = write_fdx_parts(script);
    std::string out;
    // A rough guess to save reallocations: 10 blocks reserve 1216 bytes, and longer texts simply
    // grow the string.
    out.reserve(256 + script.blocks.size() * 96);
    out += fdx_prolog;
    out += "  <Content>\n";
    for (const FdxWrittenElement& element : parts.content) {
        out += "    ";
        out += element.text;
        out += "\n";
    }
    out += "  </Content>\n";
    // Revisions and title page may be empty strings, which add nothing here, so no test is needed.
    out += parts.revisions;
    out += parts.page_layout;
    out += parts.title_page;
    out += "</FinalDraft>\n";
    return out;
}

} // namespace darv::formats
