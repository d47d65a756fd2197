#pragma once

// The parts of the Final Draft reader that work on the parsed XML tree. Names are compared by
// local name: a namespace prefix ("fd:Paragraph") is left out.

#include "darv/formats/fdx.h"

#include <pugixml.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace darv::formats {

// A paragraph's text and marks, from its Text children in order.
struct FdxText {
    std::string text;
    std::vector<core::Mark> marks;

    bool operator==(const FdxText&) const = default;
};

std::string_view local_name(const char* name);
// The first child element whose local name is `name`, or an empty node.
pugi::xml_node fdx_child_element(pugi::xml_node element, std::string_view name);
// The first attribute whose local name is `name`, or an empty attribute.
pugi::xml_attribute fdx_attribute(pugi::xml_node element, std::string_view name);
// "+3" and "255" read; "", "+", "-1", "256" and "3a" do not.
std::optional<std::uint8_t> parse_fdx_u8(std::string_view text);

FdxText read_fdx_text(pugi::xml_node paragraph);
std::optional<core::Block> read_fdx_paragraph(pugi::xml_node paragraph);
std::vector<TitleLine> title_lines(pugi::xml_node content);
std::vector<core::TitleField> title_fields(const std::vector<TitleLine>& lines);
// The paper a PageLayout element's PageSize (in inches) names, if it names US Letter or A4.
std::optional<core::Paper> fdx_page_layout_paper(pugi::xml_node layout);

} // namespace darv::formats
