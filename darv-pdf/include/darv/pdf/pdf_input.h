#pragma once

// PdfInput: what a PDF export adds to the laid-out pages besides the watermark: shading behind
// one character's lines, and the document's title and author.

#include <darv/core/script.h>
#include <darv/layout/locate.h>
#include <darv/layout/pagination.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::pdf {

struct PdfInput {
    std::vector<layout::Highlight> highlights; // empty when no character is chosen
    std::optional<std::string> title;
    std::optional<std::string> author;

    bool operator==(const PdfInput&) const = default;
};

// Title and author from the title page (copied unchanged); with a character, the rectangles of
// that character's lines on `pages`, which must be the pagination of `script`.
PdfInput pdf_export_inputs(const core::Script& script, const layout::PaginatedScript& pages,
                           std::optional<std::string_view> character);

} // namespace darv::pdf
