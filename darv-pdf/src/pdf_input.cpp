/*
 * Collects the title and author from the script and, when a character is given, turns the indices
 * of that character's blocks into rectangles on the pages.
 */
#include "darv/pdf/pdf_input.h"

#include <darv/core/stats.h>

namespace darv::pdf {

PdfInput pdf_export_inputs(const core::Script& script, const layout::PaginatedScript& pages,
                           std::optional<std::string_view> character) {
    PdfInput input;
    input.title = script.title_text();
    input.author = script.title_value("Author");
    if (character) {
        std::vector<std::size_t> spoken = core::character_block_indices(script, *character);
        // The indices come from `script` but are looked up in `pages`, so both must number the
        // blocks alike.
        input.highlights = layout::highlight_rects(
            pages, std::vector<std::uint64_t>(spoken.begin(), spoken.end()));
    }
    return input;
}

} // namespace darv::pdf
