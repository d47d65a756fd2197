#include "fdx_reader.h"

#include "title_keys.h"
#include "xml_check.h"
#include "xml_text.h"

#include <darv/core/text.h>

#include <algorithm>
#include <cmath>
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

bool is_element(pugi::xml_node node, std::string_view name) {
    return node.type() == pugi::node_element && local_name(node.name()) == name;
}

std::string_view attribute_value(pugi::xml_node element, std::string_view name) {
    const pugi::xml_attribute attribute = fdx_attribute(element, name);
    return attribute ? std::string_view(attribute.value()) : std::string_view();
}

void keep(FdxAudit* audit, pugi::xml_attribute attribute) {
    if (audit != nullptr && attribute)
        audit->keep(attribute);
}

// Keeps the attribute when it is missing or `harmless` says its value carries nothing that
// writing the script back would lose.
template <typename Harmless>
void keep_if(FdxAudit* audit, pugi::xml_node element, std::string_view name, Harmless harmless) {
    const pugi::xml_attribute attribute = fdx_attribute(element, name);
    if (audit != nullptr && attribute && harmless(std::string_view(attribute.value())))
        audit->keep(attribute);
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

bool is_blank(std::string_view text) {
    return core::trim_white_space(text).empty();
}

// Whether an element holds any text that is not white space, however deep.
bool carries_text(pugi::xml_node node) {
    for (pugi::xml_node child : node.children()) {
        if (is_text_node(child) && !is_blank(child.value()))
            return true;
        if (child.type() == pugi::node_element && carries_text(child))
            return true;
    }
    return false;
}

// The text of one Text element: its text nodes and comments, and the first text of each child
// element.
void append_run_text(std::string& out, pugi::xml_node run, FdxAudit* audit) {
    if (audit != nullptr)
        audit->keep(run);
    for (pugi::xml_node child : run.children()) {
        if (is_text_node(child) || child.type() == pugi::node_comment) {
            out += child.value();
            if (audit != nullptr)
                audit->keep(child);
        } else if (child.type() == pugi::node_element) {
            const pugi::xml_node first = child.first_child();
            if (first && is_text_node(first)) {
                out += first.value();
                if (audit != nullptr) {
                    audit->keep(child);
                    audit->keep(first);
                }
            }
        }
    }
}

bool is_empty_run(pugi::xml_node run) {
    std::string text;
    append_run_text(text, run, nullptr);
    return text.empty();
}

// Text attributes that equal what Darv writes, or what its pages show anyway.
bool is_courier(std::string_view font) {
    for (std::size_t i = 0; i + 7 <= font.size(); ++i) {
        if (core::ascii_eq_ignore_case(font.substr(i, 7), "courier"))
            return true;
    }
    return font.empty();
}
bool is_black(std::string_view colour) {
    const auto rgb = parse_fdx_colour(colour);
    return colour.empty() || (rgb && *rgb == std::array<std::uint8_t, 3>{0, 0, 0});
}
bool is_white(std::string_view colour) {
    const auto rgb = parse_fdx_colour(colour);
    return colour.empty() || (rgb && *rgb == std::array<std::uint8_t, 3>{255, 255, 255});
}
bool is_zero_or_empty(std::string_view value) {
    return value.empty() || value == "0";
}
bool is_known_style(std::string_view style) {
    while (true) {
        const std::size_t plus = style.find('+');
        const std::string_view piece = style.substr(0, plus);
        if (!piece.empty() && piece != "Bold" && piece != "Italic" && piece != "Underline")
            return false;
        if (plus == std::string_view::npos)
            return true;
        style.remove_prefix(plus + 1);
    }
}

// The text of a note or a scene summary: its paragraphs, one line each. Notes are plain text in
// Darv, so the fonts and styles of their runs stay behind without a question.
std::string note_text(pugi::xml_node holder, FdxAudit* audit) {
    std::string text = read_fdx_text(holder).text;
    bool first = text.empty();
    for (pugi::xml_node paragraph : holder.children()) {
        if (!is_element(paragraph, "Paragraph"))
            continue;
        if (!first)
            text += "\n";
        text += read_fdx_text(paragraph).text;
        first = false;
    }
    if (audit != nullptr)
        audit->keep_all(holder);
    return is_blank(text) ? std::string() : text;
}

// A note or a scene's properties waiting for a block to carry them.
struct Attachment {
    std::string note;
    std::optional<core::TagColour> tag;
};

// Gives notes, summaries and scene colours to their block: the block of their own paragraph,
// else the block before them, else the first block after them.
class Attachments {
public:
    Attachments(std::vector<Block>& blocks, FdxAudit* audit) : m_blocks(blocks), m_audit(audit) {}

    void add(Attachment attachment, std::optional<std::size_t> own) {
        if (attachment.note.empty() && !attachment.tag)
            return;
        if (!own && !m_blocks.empty())
            own = m_blocks.size() - 1;
        if (own) {
            apply(m_blocks[*own], attachment);
            return;
        }
        m_pending.push_back(std::move(attachment));
    }

    // Called after each block is appended.
    void block_added() {
        for (const Attachment& attachment : m_pending)
            apply(m_blocks.back(), attachment);
        m_pending.clear();
    }

    // What found no block at all (a document without paragraphs) is lost.
    void finish() {
        if (!m_pending.empty() && m_audit != nullptr)
            m_audit->lose(ReadLoss::OtherContent);
    }

private:
    static void apply(Block& block, const Attachment& attachment) {
        if (!attachment.note.empty()) {
            if (!block.note.empty())
                block.note += "\n\n";
            block.note += attachment.note;
        }
        if (attachment.tag && !block.tag)
            block.tag = attachment.tag;
    }

    std::vector<Block>& m_blocks;
    FdxAudit* m_audit;
    std::vector<Attachment> m_pending;
};

Attachment scene_properties(pugi::xml_node properties, FdxAudit* audit) {
    Attachment out;
    if (audit != nullptr)
        audit->keep(properties);
    // Length and Page are measured by Final Draft again whenever it opens the file.
    keep(audit, fdx_attribute(properties, "Length"));
    keep(audit, fdx_attribute(properties, "Page"));
    keep_if(audit, properties, "Title", is_blank);
    if (const pugi::xml_attribute colour = fdx_attribute(properties, "Color")) {
        const std::string_view value = colour.value();
        const auto rgb = parse_fdx_colour(value);
        out.tag = rgb ? tag_of_scene_colour(*rgb) : std::nullopt;
        if (out.tag || is_blank(value))
            keep(audit, colour);
    }
    if (const pugi::xml_node summary = fdx_child_element(properties, "Summary"))
        out.note = note_text(summary, audit);
    return out;
}

// The notes and scene properties inside a paragraph, for the block `own` (none when the
// paragraph gave no block).
void read_attachments(pugi::xml_node paragraph, std::optional<std::size_t> own,
                      Attachments& attachments, FdxAudit* audit) {
    for (pugi::xml_node child : paragraph.children()) {
        if (is_element(child, "ScriptNote"))
            attachments.add({note_text(child, audit), std::nullopt}, own);
        else if (is_element(child, "SceneProperties"))
            attachments.add(scene_properties(child, audit), own);
    }
}

void read_content_paragraph(pugi::xml_node paragraph, std::vector<Block>& blocks,
                            Attachments& attachments, FdxAudit* audit, int* cues) {
    std::optional<Block> block = read_fdx_paragraph(paragraph, audit);
    std::optional<std::size_t> own;
    if (block) {
        if (cues != nullptr && block->kind == BlockKind::Character)
            block->dual = ++*cues >= 2;
        blocks.push_back(std::move(*block));
        attachments.block_added();
        own = blocks.size() - 1;
    }
    read_attachments(paragraph, own, attachments, audit);
}

// What a title page holds beside its lines: their places on the page. Each line is kept with
// its alignment when the writer puts its field at the same alignment; the page as a whole keeps
// its places when the writer's paragraphs for the fields (one after another, an empty paragraph
// after each) are the file's paragraphs, blank lines and all.
void audit_title_page(pugi::xml_node content, const std::vector<TitleLine>& lines,
                      FdxAudit& audit) {
    const std::vector<std::string_view> keys = title_line_keys(lines);
    const auto alignment_of = [](std::string_view value) {
        return value == "Center"  ? detail::TitleAlignment::Centre
               : value == "Right" ? detail::TitleAlignment::Right
                                  : detail::TitleAlignment::Left;
    };
    struct Entry {
        std::string text; // empty for a blank paragraph
        detail::TitleAlignment alignment = detail::TitleAlignment::Left;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> file;
    std::size_t n = 0;
    for (pugi::xml_node paragraph : content.children()) {
        if (!is_element(paragraph, "Paragraph"))
            continue;
        const FdxText text = read_fdx_text(paragraph);
        if (is_blank(text.text)) {
            file.push_back({});
            continue;
        }
        const pugi::xml_attribute alignment = fdx_attribute(paragraph, "Alignment");
        const detail::TitleAlignment placed = alignment_of(alignment.value());
        if (n < keys.size() && placed == detail::fdx_title_alignment(keys[n]))
            keep(&audit, alignment);
        file.push_back({text.text, placed});
        ++n;
    }
    std::vector<Entry> written;
    for (const core::TitleField& field : title_fields(lines)) {
        std::string_view value = field.value;
        while (true) {
            const std::size_t lf = value.find('\n');
            written.push_back(
                {std::string(value.substr(0, lf)), detail::fdx_title_alignment(field.key)});
            if (lf == std::string_view::npos)
                break;
            value.remove_prefix(lf + 1);
        }
        written.push_back({});
    }
    // Empty paragraphs at the end of the page move nothing.
    for (std::vector<Entry>* entries : {&file, &written}) {
        while (!entries->empty() && entries->back().text.empty())
            entries->pop_back();
    }
    if (file != written)
        audit.lose(ReadLoss::TitlePageLayout);
}

// Title-page paragraphs as the writer sets them: these attributes carry nothing more.
bool is_written_title_format(std::string_view name, std::string_view value) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> written = {{
        {"FirstIndent", "0.00"},
        {"Leading", "Regular"},
        {"LeftIndent", "1.00"},
        {"RightIndent", "7.50"},
        {"SpaceBefore", "0"},
        {"Spacing", "1"},
        {"StartsNewPage", "No"},
    }};
    return std::any_of(written.begin(), written.end(),
                       [&](const auto& w) { return w.first == name && w.second == value; });
}

void read_title_page(pugi::xml_node title, core::Script& script, FdxAudit* audit) {
    const pugi::xml_node content = fdx_child_element(title, "Content");
    if (audit != nullptr)
        audit->keep(title);
    if (!content)
        return;
    const std::vector<TitleLine> lines = title_lines(content);
    script.title.fields = title_fields(lines);
    if (audit == nullptr)
        return;
    audit->keep(content);
    for (pugi::xml_node paragraph : content.children()) {
        if (!is_element(paragraph, "Paragraph"))
            continue;
        const FdxText text = read_fdx_text(paragraph, audit);
        audit->keep(paragraph);
        if (is_blank(text.text)) {
            // A blank line's formatting shows nothing; its place is checked with the page's.
            for (pugi::xml_attribute attribute : paragraph.attributes())
                audit->keep(attribute);
            for (pugi::xml_node run : paragraph.children()) {
                if (is_element(run, "Text"))
                    audit->keep_all(run);
            }
            continue;
        }
        for (pugi::xml_attribute attribute : paragraph.attributes()) {
            const std::string_view name = local_name(attribute.name());
            const std::string_view value = attribute.value();
            if ((name == "Type" && (value == "Action" || value == "General")) ||
                is_written_title_format(name, value))
                audit->keep(attribute);
        }
        for (pugi::xml_node run : paragraph.children()) {
            if (is_element(run, "Text"))
                keep_if(audit, run, "RevisionID", is_zero_or_empty);
        }
    }
    audit_title_page(content, lines, *audit);
}

// Whether every revision set is the one the writer would put there for its level; colours
// count in either width.
bool has_written_revision_sets(pugi::xml_node revisions) {
    for (pugi::xml_node set : revisions.children()) {
        if (set.type() != pugi::node_element)
            continue;
        if (local_name(set.name()) != "Revision")
            return false;
        const std::optional<std::uint8_t> id = parse_fdx_u8(attribute_value(set, "ID"));
        if (!id || *id == 0)
            return false;
        const core::RevisionColour colour = core::revision_colour(*id);
        if (attribute_value(set, "Name") != std::string(colour.english) + " Rev." ||
            parse_fdx_colour(attribute_value(set, "Color")) != colour.rgb ||
            attribute_value(set, "Mark") != "*")
            return false;
    }
    return true;
}

// The loss of an element no reading kept, by where it stands; none for one that holds no text
// inside the script's own parts.
enum class Place : std::uint8_t { Root, Content, TitlePage, Scene };

std::optional<ReadLoss> element_loss(pugi::xml_node element, Place place) {
    const std::string_view name = local_name(element.name());
    switch (place) {
    case Place::Root:
        if (name == "ElementSettings")
            return ReadLoss::ElementSettings;
        if (name == "PageLayout" || name == "HeaderAndFooter")
            return ReadLoss::PageLayout;
        if (name == "Revisions")
            return ReadLoss::RevisionSets;
        return ReadLoss::OtherSettings;
    case Place::TitlePage:
        if (name == "HeaderAndFooter")
            return ReadLoss::PageLayout;
        break;
    case Place::Scene:
        return carries_text(element) || element.first_attribute()
                   ? std::optional(ReadLoss::SceneProperties)
                   : std::nullopt;
    case Place::Content:
        break;
    }
    return carries_text(element) ? std::optional(ReadLoss::OtherContent) : std::nullopt;
}

ReadLoss attribute_loss(pugi::xml_node element, pugi::xml_attribute attribute, Place place) {
    const std::string_view owner = local_name(element.name());
    const std::string_view name = local_name(attribute.name());
    if (place == Place::Scene) {
        if (owner == "SceneProperties" && name == "Title")
            return ReadLoss::SceneTitles;
        if (owner == "SceneProperties" && name == "Color")
            return ReadLoss::SceneColours;
        return ReadLoss::SceneProperties;
    }
    if (place == Place::Root)
        return ReadLoss::OtherSettings;
    if (owner == "Text") {
        if (name == "Font" || name == "Size")
            return ReadLoss::Fonts;
        if (name == "Color" || name == "Background" || name == "Highlight")
            return ReadLoss::TextColours;
        if (name == "RevisionID")
            return ReadLoss::RevisionSets;
        return ReadLoss::TextStyles;
    }
    if (owner == "Paragraph") {
        if (name == "Type")
            return ReadLoss::ParagraphTypes;
        if (name == "Number")
            return ReadLoss::SceneNumbers;
        if (name == "Alignment" && place == Place::TitlePage)
            return ReadLoss::TitlePageLayout;
        return ReadLoss::ParagraphFormatting;
    }
    return ReadLoss::OtherSettings;
}

Place place_inside(pugi::xml_node element, Place place) {
    const std::string_view name = local_name(element.name());
    if (name == "SceneProperties")
        return Place::Scene;
    if (place == Place::Root)
        return name == "TitlePage" ? Place::TitlePage : Place::Content;
    return place;
}

} // namespace

void FdxAudit::keep(pugi::xml_node node) {
    m_kept.insert(node.internal_object());
}

void FdxAudit::keep(pugi::xml_attribute attribute) {
    m_kept.insert(attribute.internal_object());
}

void FdxAudit::keep_all(pugi::xml_node node) {
    keep(node);
    for (pugi::xml_attribute attribute : node.attributes())
        keep(attribute);
    for (pugi::xml_node child : node.children())
        keep_all(child);
}

void FdxAudit::lose(ReadLoss loss) {
    if (std::find(m_losses.begin(), m_losses.end(), loss) == m_losses.end())
        m_losses.push_back(loss);
}

bool FdxAudit::kept(pugi::xml_node node) const {
    return m_kept.contains(node.internal_object());
}

bool FdxAudit::kept(pugi::xml_attribute attribute) const {
    return m_kept.contains(attribute.internal_object());
}

std::vector<ReadLoss> FdxAudit::losses_under(pugi::xml_node root) {
    // Depth-first with an explicit stack: a crafted document may nest deeper than a thread's
    // stack would allow recursion to follow.
    struct Visit {
        pugi::xml_node node;
        Place place;
    };
    std::vector<Visit> stack = {{root, Place::Root}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        for (pugi::xml_attribute attribute : visit.node.attributes()) {
            if (!kept(attribute))
                lose(attribute_loss(visit.node, attribute, visit.place));
        }
        for (pugi::xml_node child : visit.node.children()) {
            if (is_text_node(child)) {
                if (!kept(child) && !is_blank(child.value()))
                    lose(ReadLoss::OtherContent);
                continue;
            }
            if (child.type() != pugi::node_element)
                continue; // comments and processing instructions are no part of the script
            const Place inside = place_inside(child, visit.place);
            if (kept(child)) {
                stack.push_back({child, inside});
            } else if (const std::optional<ReadLoss> loss =
                           element_loss(child, visit.node == root ? Place::Root : inside)) {
                lose(*loss);
            }
        }
    }
    std::vector<ReadLoss> out = m_losses;
    std::sort(out.begin(), out.end());
    return out;
}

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

std::optional<std::array<std::uint8_t, 3>> parse_fdx_colour(std::string_view text) {
    text = core::trim_white_space(text);
    if (!text.starts_with('#') || (text.size() != 7 && text.size() != 13))
        return std::nullopt;
    const std::size_t width = (text.size() - 1) / 3;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        unsigned value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const int d = digit(text[1 + channel * width + i]);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(d);
        }
        // A 16-bit channel rounds to the nearest 8-bit value (0xFFFF to 0xFF, 0x8080 to 0x80).
        rgb[channel] =
            static_cast<std::uint8_t>(width == 2 ? value : (value * 255 + 32767) / 65535);
    }
    return rgb;
}

std::string fdx_colour_text(const std::array<std::uint8_t, 3>& rgb) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "#";
    for (std::uint8_t c : rgb) {
        for (int repeat = 0; repeat < 2; ++repeat) {
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0xF]);
        }
    }
    return out;
}

std::optional<core::TagColour> tag_of_scene_colour(const std::array<std::uint8_t, 3>& rgb) {
    const double r = rgb[0] / 255.0;
    const double g = rgb[1] / 255.0;
    const double b = rgb[2] / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double chroma = high - low;
    // Greys, whites and near-blacks have no hue to match.
    if (high < 0.25 || chroma < 0.15 || chroma / high < 0.2)
        return std::nullopt;
    double hue = 0;
    if (high == r)
        hue = 60 * std::fmod((g - b) / chroma + 6, 6.0);
    else if (high == g)
        hue = 60 * ((b - r) / chroma + 2);
    else
        hue = 60 * ((r - g) / chroma + 4);
    if (hue >= 315 || hue < 15)
        return core::TagColour::Rose;
    if (hue < 45)
        return core::TagColour::Orange;
    if (hue < 75)
        return std::nullopt; // yellow
    if (hue < 165)
        return core::TagColour::Green;
    if (hue < 185)
        return std::nullopt; // cyan
    if (hue < 250)
        return core::TagColour::Blue;
    return core::TagColour::Violet;
}

std::array<std::uint8_t, 3> scene_colour_of_tag(core::TagColour tag) {
    // The tag colours of the window's dark appearance: light enough to read text over, as
    // Final Draft shows scene colours behind the scene's cards.
    switch (tag) {
    case core::TagColour::Rose:
        return {0xE0, 0x7A, 0x8F};
    case core::TagColour::Orange:
        return {0xE5, 0x9A, 0x52};
    case core::TagColour::Green:
        return {0x7D, 0xB3, 0x8C};
    case core::TagColour::Blue:
        return {0x6F, 0xA8, 0xC9};
    case core::TagColour::Violet:
        return {0xA9, 0x8B, 0xD6};
    }
    return {0xE0, 0x7A, 0x8F};
}

FdxText read_fdx_text(pugi::xml_node paragraph, FdxAudit* audit) {
    FdxText out;
    for (pugi::xml_node run : paragraph.children()) {
        if (run.type() != pugi::node_element || local_name(run.name()) != "Text")
            continue;
        const std::size_t start = out.text.size();
        append_run_text(out.text, run, audit);
        if (out.text.size() == start) {
            // An empty run shows nothing, whatever it is set in.
            if (audit != nullptr)
                audit->keep_all(run);
            continue;
        }
        keep_if(audit, run, "Style", is_known_style);
        keep_if(audit, run, "Font", is_courier);
        keep_if(audit, run, "Size",
                [](std::string_view size) { return size.empty() || size == "12"; });
        keep_if(audit, run, "Color", is_black);
        keep_if(audit, run, "Background", is_white);
        keep_if(audit, run, "AdornmentStyle", is_zero_or_empty);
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

std::optional<Block> read_fdx_paragraph(pugi::xml_node paragraph, FdxAudit* audit) {
    FdxText text = read_fdx_text(paragraph, audit);
    if (audit != nullptr)
        audit->keep(paragraph);
    if (core::trim_white_space(text.text).empty()) {
        // A blank paragraph is an empty line, whatever its type or formatting.
        if (audit != nullptr) {
            for (pugi::xml_attribute attribute : paragraph.attributes())
                audit->keep(attribute);
            for (pugi::xml_node run : paragraph.children()) {
                if (is_element(run, "Text"))
                    audit->keep_all(run);
            }
        }
        return std::nullopt;
    }
    Block block;
    block.text = std::move(text.text);
    block.marks = std::move(text.marks);
    block.kind = BlockKind::Action;
    if (attribute_value(paragraph, "Alignment") == "Center")
        block.kind = BlockKind::Centered;
    if (const pugi::xml_attribute type = fdx_attribute(paragraph, "Type")) {
        const std::optional<BlockKind> kind = kind_of_type(type.value());
        if (kind)
            block.kind = *kind;
        if (kind || std::string_view(type.value()) == "Action")
            keep(audit, type);
    }
    // The alignment each kind is written and shown with carries nothing more.
    keep_if(audit, paragraph, "Alignment", [&block](std::string_view alignment) {
        return alignment.empty() || (alignment == "Center" && block.kind == BlockKind::Centered) ||
               (alignment == "Right" && block.kind == BlockKind::Transition) ||
               (alignment == "Left" && block.kind != BlockKind::Transition &&
                block.kind != BlockKind::Centered);
    });
    block.page_break_before = attribute_value(paragraph, "StartsNewPage") == "Yes";
    keep_if(audit, paragraph, "StartsNewPage",
            [](std::string_view v) { return v.empty() || v == "Yes" || v == "No"; });
    if (block.kind == BlockKind::SceneHeading) {
        // Numbers that are only the headings' ordinals are checked against the script after.
        keep(audit, fdx_attribute(paragraph, "Number"));
        const std::string_view number =
            core::trim_white_space(attribute_value(paragraph, "Number"));
        if (!number.empty())
            block.scene_number = std::string(number);
    } else {
        keep_if(audit, paragraph, "Number", is_blank);
    }
    for (pugi::xml_node run : paragraph.children()) {
        if (run.type() != pugi::node_element || local_name(run.name()) != "Text")
            continue;
        const std::optional<std::uint8_t> level = parse_fdx_u8(attribute_value(run, "RevisionID"));
        if (level && *level != 0)
            block.revision = std::max(block.revision.value_or(0), *level);
    }
    if (audit != nullptr) {
        // One level for the paragraph: runs of other levels (or none) would come back at it.
        for (pugi::xml_node run : paragraph.children()) {
            if (!is_element(run, "Text") || is_empty_run(run))
                continue;
            if (block.revision && !fdx_attribute(run, "RevisionID"))
                audit->lose(ReadLoss::RevisionSets);
            keep_if(audit, run, "RevisionID", [&block](std::string_view value) {
                const std::optional<std::uint8_t> level = parse_fdx_u8(value);
                return block.revision ? level == block.revision : is_zero_or_empty(value);
            });
        }
    }
    return block;
}

std::vector<TitleLine> title_lines(pugi::xml_node content) {
    std::vector<TitleLine> lines;
    bool blank_before = false;
    for (pugi::xml_node paragraph : content.children()) {
        if (paragraph.type() != pugi::node_element || local_name(paragraph.name()) != "Paragraph")
            continue;
        FdxText text = read_fdx_text(paragraph);
        if (core::trim_white_space(text.text).empty()) {
            blank_before = true;
            continue;
        }
        const std::string_view alignment = attribute_value(paragraph, "Alignment");
        lines.push_back({std::move(text.text), std::move(text.marks),
                         alignment != "Center" && alignment != "Right", alignment == "Right",
                         blank_before});
        blank_before = false;
    }
    return lines;
}

std::vector<core::TitleField> title_fields(const std::vector<TitleLine>& lines) {
    std::vector<core::TitleField> fields;
    const std::vector<std::string_view> keys = title_line_keys(lines);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const TitleLine& line = lines[n];
        const std::string_view key = keys[n];
        // The title, credit, author and source are one field each, as the title page shows
        // them; lines at the left or right gather by their groups, so that each group comes
        // back in its own place, after the lines before it.
        auto existing = std::find_if(fields.begin(), fields.end(),
                                     [key](const auto& f) { return f.key == key; });
        if (!detail::is_named_title_key(key))
            existing = !fields.empty() && fields.back().key == key && !line.follows_blank
                           ? fields.end() - 1
                           : fields.end();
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

std::vector<std::string_view> title_line_keys(const std::vector<TitleLine>& lines) {
    std::vector<std::string_view> keys;
    keys.reserve(lines.size());
    bool after_credit = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const TitleLine& line = lines[n];
        const std::string probe = core::to_lower(core::trim_white_space(line.text));
        if (n == 0) {
            keys.push_back("Title");
        } else if (probe == "by" || probe == "از" || probe == "written by" || probe == "تحریر" ||
                   probe == "screenplay by") {
            keys.push_back("Credit");
            after_credit = true;
        } else if (after_credit) {
            keys.push_back("Author");
            after_credit = false;
        } else if (keys.back() == "Title" && !line.follows_blank && !line.left_aligned &&
                   lines[n - 1].right_aligned == line.right_aligned &&
                   lines[n - 1].left_aligned == line.left_aligned) {
            keys.push_back("Title"); // a title of several lines
        } else {
            // Keys the writer puts back at the line's own alignment, and Darv's title page too
            // for the centred and left ones: centred lines ("Based on ...") as the source,
            // left ones as contact details, right ones as the draft's date.
            keys.push_back(line.right_aligned  ? "Draft date"
                           : line.left_aligned ? "Contact"
                                               : "Source");
            after_credit = false;
        }
    }
    return keys;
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

std::optional<FdxError> parse_fdx(std::string_view raw, pugi::xml_document& document) {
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
        return FdxError{check.error};
    if (check.mended)
        text = *check.mended;

    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), parse_options, pugi::encoding_utf8);
    if (!parsed)
        return FdxError{std::string(parsed.description()) + " at " +
                        detail::line_column(text, parsed.offset)};
    for (pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_doctype)
            return FdxError{"XML with DTD detected"};
    }
    const pugi::xml_node root = document.document_element();
    if (local_name(root.name()) != "FinalDraft")
        return FdxError{"root element is <" + std::string(local_name(root.name())) + ">", true};
    return std::nullopt;
}

core::Script read_fdx_tree(pugi::xml_node root, FdxAudit* audit, OrdinalNumbers ordinals) {
    core::Script script;
    if (audit != nullptr) {
        audit->keep(root);
        // What kind of document the writer states; its own version is as good as the file's.
        keep_if(audit, root, "DocumentType", [](std::string_view v) { return v == "Script"; });
        keep_if(audit, root, "Template", [](std::string_view v) { return v == "No"; });
        keep(audit, fdx_attribute(root, "Version"));
    }
    Attachments attachments(script.blocks, audit);
    if (const pugi::xml_node content = fdx_child_element(root, "Content")) {
        if (audit != nullptr)
            audit->keep(content);
        // Blocks are large; one allocation for the usual one block per paragraph. Only elements
        // count: the white space between them is kept as text nodes too, and counting those
        // would reserve twice the blocks.
        std::size_t paragraphs = 0;
        for (pugi::xml_node child = content.first_child(); child; child = child.next_sibling())
            paragraphs += child.type() == pugi::node_element ? 1 : 0;
        script.blocks.reserve(paragraphs);
        for (pugi::xml_node paragraph : content.children()) {
            if (is_element(paragraph, "ScriptNote")) {
                attachments.add({note_text(paragraph, audit), std::nullopt}, std::nullopt);
                continue;
            }
            if (!is_element(paragraph, "Paragraph"))
                continue;
            if (const pugi::xml_node dual = fdx_child_element(paragraph, "DualDialogue")) {
                // The wrapper's own attributes are the pair's layout, which the writer makes
                // again; text of its own would be lost (it is checked as any other).
                if (audit != nullptr) {
                    audit->keep(paragraph);
                    audit->keep(dual);
                    for (pugi::xml_attribute attribute : paragraph.attributes())
                        audit->keep(attribute);
                }
                int cues = 0;
                for (pugi::xml_node inner : dual.children()) {
                    if (is_element(inner, "Paragraph"))
                        read_content_paragraph(inner, script.blocks, attachments, audit, &cues);
                }
                read_attachments(paragraph, std::nullopt, attachments, audit);
                continue;
            }
            read_content_paragraph(paragraph, script.blocks, attachments, audit, nullptr);
        }
    }
    attachments.finish();
    if (const pugi::xml_node title = fdx_child_element(root, "TitlePage"))
        read_title_page(title, script, audit);
    if (ordinals == OrdinalNumbers::Drop)
        drop_ordinal_scene_numbers(script.blocks);

    if (const pugi::xml_node revisions = fdx_child_element(root, "Revisions")) {
        const std::optional<std::uint8_t> active =
            parse_fdx_u8(attribute_value(revisions, "ActiveSet"));
        if (active && *active != 0) {
            script.settings.revision = *active;
            script.settings.mark_revisions = attribute_value(revisions, "RevisionMode") == "Yes";
        }
        // The writer names and colours revision sets after the levels in use, so only sets
        // that are already so named and coloured come back.
        if (audit != nullptr && has_written_revision_sets(revisions))
            audit->keep_all(revisions);
    }
    if (const pugi::xml_node layout = fdx_child_element(root, "PageLayout")) {
        if (const std::optional<core::Paper> paper = fdx_page_layout_paper(layout))
            script.settings.paper = *paper;
        // The page size is kept as the script's paper; margins, header and footer are not.
        bool only_size = layout.first_attribute().empty();
        for (pugi::xml_node inner : layout.children())
            only_size &=
                inner.type() != pugi::node_element || local_name(inner.name()) == "PageSize";
        if (audit != nullptr && only_size)
            audit->keep_all(layout);
    }
    // Where the check before parsing could not follow the text the parser may still have made
    // bytes from a bad reference; none of them reaches the script.
    core::make_valid_utf8(script);
    return script;
}

Result<core::Script, FdxError> read_fdx(std::string_view text) {
    pugi::xml_document document;
    if (std::optional<FdxError> error = parse_fdx(text, document))
        return darv::unexpected(std::move(*error));
    return read_fdx_tree(document.document_element());
}

} // namespace darv::formats
