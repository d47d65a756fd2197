#include "fdx_reader.h"

#include "xml_check.h"
#include "xml_text.h"

#include <darv/core/text.h>

#include <algorithm>
#include <cstring>

namespace darv::formats {

using core::Block;
using core::BlockKind;

namespace {

constexpr unsigned parse_options =
    pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_doctype;

bool is_text_node(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

std::string_view attribute_value(pugi::xml_node element, std::string_view name) {
    const pugi::xml_attribute attribute = fdx_attribute(element, name);
    return attribute ? std::string_view(attribute.value()) : std::string_view();
}

std::optional<BlockKind> kind_of_type(std::string_view type) {
    if (type == "Scene Heading")
        return BlockKind::SceneHeading;
    if (type == "Character")
        return BlockKind::Character;
    if (type == "Parenthetical")
        return BlockKind::Parenthetical;
    if (type == "Dialogue")
        return BlockKind::Dialogue;
    if (type == "Transition")
        return BlockKind::Transition;
    if (type == "Shot")
        return BlockKind::Shot;
    if (type == "Lyrics" || type == "Lyric")
        return BlockKind::Lyric;
    return std::nullopt; // "Action", "General" and unknown types keep the alignment's kind
}

// CR LF becomes LF and a lone CR becomes LF; mark ends move back over the removed CRs.
void normalise_line_ends(FdxText& text) {
    if (text.text.find('\r') == std::string::npos)
        return;
    std::vector<std::size_t> removed;
    std::string out;
    out.reserve(text.text.size());
    for (std::size_t i = 0; i < text.text.size(); ++i) {
        const char c = text.text[i];
        if (c == '\r' && i + 1 < text.text.size() && text.text[i + 1] == '\n') {
            removed.push_back(i);
            continue;
        }
        out.push_back(c == '\r' ? '\n' : c);
    }
    const auto shift = [&removed](std::uint64_t p) {
        return p - static_cast<std::uint64_t>(std::lower_bound(removed.begin(), removed.end(), p) -
                                              removed.begin());
    };
    for (core::Mark& mark : text.marks)
        mark.range = {shift(mark.range.start), shift(mark.range.end)};
    text.text = std::move(out);
}

void drop_ordinal_scene_numbers(std::vector<Block>& blocks) {
    const std::vector<std::size_t> headings = scene_heading_indices(blocks);
    for (std::size_t k = 0; k < headings.size(); ++k) {
        const Block& heading = blocks[headings[k]];
        if (heading.scene_number && *heading.scene_number != std::to_string(k + 1))
            return;
    }
    for (std::size_t index : headings)
        blocks[index].scene_number.reset();
}

} // namespace

std::string FdxError::text() const {
    return "not a Final Draft file: " + reason;
}

std::string_view local_name(const char* name) {
    const std::string_view full(name);
    const std::size_t colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

pugi::xml_node fdx_child_element(pugi::xml_node element, std::string_view name) {
    for (pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_element && local_name(child.name()) == name)
            return child;
    }
    return {};
}

pugi::xml_attribute fdx_attribute(pugi::xml_node element, std::string_view name) {
    for (pugi::xml_attribute attribute : element.attributes()) {
        if (local_name(attribute.name()) == name)
            return attribute;
    }
    return {};
}

std::optional<std::uint8_t> parse_fdx_u8(std::string_view text) {
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255)
            return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

FdxText read_fdx_text(pugi::xml_node paragraph) {
    FdxText out;
    for (pugi::xml_node run : paragraph.children()) {
        if (run.type() != pugi::node_element || local_name(run.name()) != "Text")
            continue;
        const std::size_t start = out.text.size();
        for (pugi::xml_node child : run.children()) {
            if (is_text_node(child) || child.type() == pugi::node_comment) {
                out.text += child.value();
            } else if (child.type() == pugi::node_element) {
                const pugi::xml_node first = child.first_child();
                if (first && is_text_node(first))
                    out.text += first.value();
            }
        }
        if (out.text.size() == start)
            continue;
        core::Emphasis emphasis;
        std::string_view style = attribute_value(run, "Style");
        while (true) {
            const std::size_t plus = style.find('+');
            const std::string_view piece = style.substr(0, plus);
            emphasis.bold |= piece == "Bold";
            emphasis.italic |= piece == "Italic";
            emphasis.underline |= piece == "Underline";
            if (plus == std::string_view::npos)
                break;
            style.remove_prefix(plus + 1);
        }
        if (emphasis != core::Emphasis{})
            out.marks.push_back({{start, out.text.size()}, emphasis});
    }
    normalise_line_ends(out);
    return out;
}

std::optional<Block> read_fdx_paragraph(pugi::xml_node paragraph) {
    FdxText text = read_fdx_text(paragraph);
    if (core::trim_white_space(text.text).empty())
        return std::nullopt;
    Block block;
    block.text = std::move(text.text);
    block.marks = std::move(text.marks);
    block.kind = BlockKind::Action;
    if (attribute_value(paragraph, "Alignment") == "Center")
        block.kind = BlockKind::Centered;
    if (const pugi::xml_attribute type = fdx_attribute(paragraph, "Type")) {
        if (const std::optional<BlockKind> kind = kind_of_type(type.value()))
            block.kind = *kind;
    }
    block.page_break_before = attribute_value(paragraph, "StartsNewPage") == "Yes";
    if (block.kind == BlockKind::SceneHeading) {
        const std::string_view number =
            core::trim_white_space(attribute_value(paragraph, "Number"));
        if (!number.empty())
            block.scene_number = std::string(number);
    }
    for (pugi::xml_node run : paragraph.children()) {
        if (run.type() != pugi::node_element || local_name(run.name()) != "Text")
            continue;
        const std::optional<std::uint8_t> level = parse_fdx_u8(attribute_value(run, "RevisionID"));
        if (level && *level != 0)
            block.revision = std::max(block.revision.value_or(0), *level);
    }
    return block;
}

std::vector<TitleLine> title_lines(pugi::xml_node content) {
    std::vector<TitleLine> lines;
    for (pugi::xml_node paragraph : content.children()) {
        if (paragraph.type() != pugi::node_element || local_name(paragraph.name()) != "Paragraph")
            continue;
        FdxText text = read_fdx_text(paragraph);
        if (core::trim_white_space(text.text).empty())
            continue;
        const std::string_view alignment = attribute_value(paragraph, "Alignment");
        lines.push_back({std::move(text.text), std::move(text.marks),
                         alignment != "Center" && alignment != "Right"});
    }
    return lines;
}

std::vector<core::TitleField> title_fields(const std::vector<TitleLine>& lines) {
    std::vector<core::TitleField> fields;
    bool after_credit = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const TitleLine& line = lines[n];
        const std::string probe = core::to_lower(core::trim_white_space(line.text));
        std::string_view key;
        if (n == 0) {
            key = "Title";
        } else if (probe == "by" || probe == "از" || probe == "written by" || probe == "تحریر" ||
                   probe == "screenplay by") {
            key = "Credit";
            after_credit = true;
        } else if (after_credit) {
            key = "Author";
            after_credit = false;
        } else {
            key = line.left_aligned ? "Contact" : "Notes";
            after_credit = false;
        }
        const auto existing = std::find_if(fields.begin(), fields.end(),
                                           [key](const auto& f) { return f.key == key; });
        if (existing == fields.end()) {
            fields.push_back({std::string(key), line.text, line.marks});
            continue;
        }
        const std::uint64_t offset = existing->value.size() + 1;
        existing->value += "\n";
        existing->value += line.text;
        append_shifted_marks(existing->marks, line.marks, offset);
    }
    return fields;
}

std::vector<std::size_t> scene_heading_indices(const std::vector<Block>& blocks) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind == BlockKind::SceneHeading)
            out.push_back(i);
    }
    return out;
}

void append_shifted_marks(std::vector<core::Mark>& marks, const std::vector<core::Mark>& more,
                          std::uint64_t offset) {
    for (const core::Mark& mark : more)
        marks.push_back({{mark.range.start + offset, mark.range.end + offset}, mark.emphasis});
}

Result<core::Script, FdxError> read_fdx(std::string_view raw) {
    // Bytes that are not UTF-8 read as U+FFFD, as in every reader; well-formed text is not copied.
    std::string valid_copy;
    std::string_view text = raw;
    if (!core::is_valid_utf8(raw)) {
        valid_copy = core::valid_utf8(raw);
        text = valid_copy;
    }
    // The rules the parser does not check, and references it would turn into invalid text.
    const detail::XmlCheck check = detail::check_xml(text);
    if (!check.error.empty())
        return darv::unexpected(FdxError{check.error});
    if (check.mended)
        text = *check.mended;

    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), parse_options, pugi::encoding_utf8);
    if (!parsed) {
        return darv::unexpected(FdxError{std::string(parsed.description()) + " at " +
                                         detail::line_column(text, parsed.offset)});
    }
    for (pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_doctype)
            return darv::unexpected(FdxError{"XML with DTD detected"});
    }
    const pugi::xml_node root = document.document_element();
    if (local_name(root.name()) != "FinalDraft") {
        return darv::unexpected(
            FdxError{"root element is <" + std::string(local_name(root.name())) + ">"});
    }

    core::Script script;
    if (const pugi::xml_node content = fdx_child_element(root, "Content")) {
        // Blocks are large; one allocation for the usual one block per paragraph. Only elements
        // count: the white space between them is kept as text nodes too, and counting those
        // would reserve twice the blocks.
        std::size_t paragraphs = 0;
        for (pugi::xml_node child = content.first_child(); child; child = child.next_sibling())
            paragraphs += child.type() == pugi::node_element ? 1 : 0;
        script.blocks.reserve(paragraphs);
        for (pugi::xml_node paragraph : content.children()) {
            if (paragraph.type() != pugi::node_element ||
                local_name(paragraph.name()) != "Paragraph")
                continue;
            if (const pugi::xml_node dual = fdx_child_element(paragraph, "DualDialogue")) {
                int cues = 0;
                for (pugi::xml_node inner : dual.children()) {
                    if (inner.type() != pugi::node_element ||
                        local_name(inner.name()) != "Paragraph")
                        continue;
                    std::optional<Block> block = read_fdx_paragraph(inner);
                    if (!block)
                        continue;
                    if (block->kind == BlockKind::Character)
                        block->dual = ++cues >= 2;
                    script.blocks.push_back(std::move(*block));
                }
                continue;
            }
            if (std::optional<Block> block = read_fdx_paragraph(paragraph))
                script.blocks.push_back(std::move(*block));
        }
    }
    if (const pugi::xml_node title = fdx_child_element(root, "TitlePage")) {
        if (const pugi::xml_node content = fdx_child_element(title, "Content"))
            script.title.fields = title_fields(title_lines(content));
    }
    drop_ordinal_scene_numbers(script.blocks);

    if (const pugi::xml_node revisions = fdx_child_element(root, "Revisions")) {
        const std::optional<std::uint8_t> active =
            parse_fdx_u8(attribute_value(revisions, "ActiveSet"));
        if (active && *active != 0) {
            script.settings.revision = *active;
            script.settings.mark_revisions = attribute_value(revisions, "RevisionMode") == "Yes";
        }
    }
    if (const pugi::xml_node layout = fdx_child_element(root, "PageLayout")) {
        if (const std::optional<core::Paper> paper = fdx_page_layout_paper(layout))
            script.settings.paper = *paper;
    }
    // Where the check above could not follow the text the parser may still have made bytes
    // from a bad reference; none of them reaches the script.
    core::make_valid_utf8(script);
    return script;
}

} // namespace darv::formats
