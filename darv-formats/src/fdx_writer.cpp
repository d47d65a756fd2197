#include "darv/formats/fdx.h"
#include "dual_dialogue.h"
#include "xml_text.h"

#include <darv/core/emphasis.h>

#include <algorithm>
#include <array>

namespace darv::formats {

using core::Block;
using core::BlockKind;

namespace {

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
        return "Lyrics";
    }
    return "Action";
}

std::string hex_colour(const std::array<std::uint8_t, 3>& rgb) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "#";
    for (std::uint8_t c : rgb) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xF]);
    }
    return out;
}

bool is_left_aligned_key(std::string_view key) {
    return core::ascii_eq_ignore_case(key, "notes") ||
           core::ascii_eq_ignore_case(key, "copyright") ||
           core::ascii_eq_ignore_case(key, "contact");
}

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
    out += active >= 2 ? std::to_string(active) : "1";
    out += "\" RevisionMode=\"";
    out += script.settings.mark_revisions ? "Yes" : "No";
    out += "\" Location=\"7.75\">\n";
    for (unsigned id = 1; id <= highest; ++id) {
        const core::RevisionColour colour = core::revision_colour(static_cast<std::uint8_t>(id));
        out += "    <Revision ID=\"" + std::to_string(id) + "\" Name=\"";
        out += colour.english;
        out += " Rev.\" Mark=\"*\" Color=\"" + hex_colour(colour.rgb) + "\"/>\n";
    }
    out += "  </Revisions>\n";
}

void write_title_page(std::string& out, const core::TitlePage& title) {
    out += "  <TitlePage>\n    <Content>\n";
    for (const core::TitleField& field : title.fields) {
        const bool centred = !is_left_aligned_key(field.key);
        const std::string_view value = field.value;
        std::size_t start = 0;
        while (true) {
            const std::size_t lf = value.find('\n', start);
            const std::size_t end = lf == std::string_view::npos ? value.size() : lf;
            out += centred ? "      <Paragraph Type=\"Action\" Alignment=\"Center\">"
                           : "      <Paragraph Type=\"Action\">";
            write_fdx_text_runs(out, value.substr(start, end - start),
                                marks_in_range(field.marks, start, end), std::nullopt);
            out += "</Paragraph>\n";
            if (lf == std::string_view::npos)
                break;
            start = lf + 1;
        }
        out += "      <Paragraph Type=\"Action\"><Text></Text></Paragraph>\n";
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
    if (text.empty()) {
        write_text_element(out, revision_attribute, "", "");
        return;
    }
    for (const core::Run& run :
         core::merge_marks(text.size(), detail::marks_on_char_boundaries(text, marks))) {
        std::string style;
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
    write_fdx_text_runs(out, block.text, block.marks, block.revision);
    out += "</Paragraph>\n";
}

std::string write_fdx(const core::Script& script) {
    std::string out;
    out.reserve(256 + script.blocks.size() * 96);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";
    out += "<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"5\">\n";
    out += "  <Content>\n";
    const std::vector<Block>& blocks = script.blocks;
    for (std::size_t i = 0; i < blocks.size();) {
        if (const std::optional<detail::DualPair> pair = detail::dual_pair_at(blocks, i)) {
            out += "    <Paragraph>\n      <DualDialogue>\n";
            for (std::size_t j = i; j < pair->end; ++j)
                write_fdx_paragraph(out, blocks[j], 8);
            out += "      </DualDialogue>\n    </Paragraph>\n";
            i = pair->end;
            continue;
        }
        write_fdx_paragraph(out, blocks[i], 4);
        ++i;
    }
    out += "  </Content>\n";
    write_revisions(out, script);
    // The paper in Final Draft's own terms (inches), so that an A4 script opens as A4 there and
    // comes back as A4 here.
    out += "  <PageLayout>\n    <PageSize ";
    out += script.settings.paper == core::Paper::A4 ? "Height=\"11.69\" Width=\"8.27\""
                                                    : "Height=\"11.00\" Width=\"8.50\"";
    out += "/>\n  </PageLayout>\n";
    if (!script.title.fields.empty())
        write_title_page(out, script.title);
    out += "</FinalDraft>\n";
    return out;
}

} // namespace darv::formats
