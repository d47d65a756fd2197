#pragma once

// The parts of the Final Draft reader that work on the parsed XML tree. Names are compared by
// local name: a namespace prefix ("fd:Paragraph") is left out.

#include "darv/formats/fdx.h"
#include "darv/formats/reading.h"

#include <pugixml.hpp>

#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace darv::formats {

// A paragraph's text and marks, from its Text children in order.
struct FdxText {
    std::string text;
    std::vector<core::Mark> marks;

    bool operator==(const FdxText&) const = default;
};

// What a reading of a document kept. The reader marks every element, attribute and text it
// carries into the script (or knows to carry nothing); afterwards everything left unmarked is
// named as a loss by where it stands. So a part of a file nobody taught the reader about is a
// loss by default, never silently dropped.
class FdxAudit {
public:
    void keep(pugi::xml_node node);
    void keep(pugi::xml_attribute attribute);
    // The node, its attributes and everything inside it.
    void keep_all(pugi::xml_node node);
    void lose(ReadLoss loss);

    bool kept(pugi::xml_node node) const;
    bool kept(pugi::xml_attribute attribute) const;

    // Names what the reading left unmarked under `root`; the losses so far, in value order.
    std::vector<ReadLoss> losses_under(pugi::xml_node root);

private:
    std::unordered_set<const void*> m_kept;
    std::vector<ReadLoss> m_losses;
};

// Parses a document as the reader does; on failure the reason of the error.
std::optional<FdxError> parse_fdx(std::string_view text, pugi::xml_document& document);
// Scene numbers that only count the headings are dropped on reading a document; a part of one
// read on its own keeps them, since its headings' places in the whole are unknown.
enum class OrdinalNumbers : bool { Drop, Keep };
// The script of a parsed document whose root is FinalDraft; with an audit, what it keeps.
core::Script read_fdx_tree(pugi::xml_node root, FdxAudit* audit = nullptr,
                           OrdinalNumbers ordinals = OrdinalNumbers::Drop);

std::string_view local_name(const char* name);
// The first child element whose local name is `name`, or an empty node.
pugi::xml_node fdx_child_element(pugi::xml_node element, std::string_view name);
// The first attribute whose local name is `name`, or an empty attribute.
pugi::xml_attribute fdx_attribute(pugi::xml_node element, std::string_view name);
// "+3" and "255" read; "", "+", "-1", "256" and "3a" do not.
std::optional<std::uint8_t> parse_fdx_u8(std::string_view text);

// A colour as Final Draft and Fade In write it, 16 bits a channel ("#6F6FA8A8DCDC"), or as
// older writers do, 8 bits a channel ("#6FA8DC"); the 8-bit channels, or none.
std::optional<std::array<std::uint8_t, 3>> parse_fdx_colour(std::string_view text);
// "#" and each channel as four upper-case hexadecimal digits, the byte repeated.
std::string fdx_colour_text(const std::array<std::uint8_t, 3>& rgb);
// The tag a scene colour matches by its hue; none for greys, pale or dark colours and hues
// between the tags' (yellow, cyan).
std::optional<core::TagColour> tag_of_scene_colour(const std::array<std::uint8_t, 3>& rgb);
// The scene colour written for a tag.
std::array<std::uint8_t, 3> scene_colour_of_tag(core::TagColour tag);

FdxText read_fdx_text(pugi::xml_node paragraph, FdxAudit* audit = nullptr);
std::optional<core::Block> read_fdx_paragraph(pugi::xml_node paragraph, FdxAudit* audit = nullptr);
std::vector<TitleLine> title_lines(pugi::xml_node content);
// The key each title line gets, in order (see title_fields).
std::vector<std::string_view> title_line_keys(const std::vector<TitleLine>& lines);
std::vector<core::TitleField> title_fields(const std::vector<TitleLine>& lines);
// The paper a PageLayout element's PageSize (in inches) names, if it names US Letter or A4.
std::optional<core::Paper> fdx_page_layout_paper(pugi::xml_node layout);

} // namespace darv::formats
