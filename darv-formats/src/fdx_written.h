#pragma once

// The Final Draft writer's output in its parts, for a writer that keeps the bytes of a file's
// parts the script left alone and takes the writer's for the rest.

#include <darv/core/script.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats {

// The declaration and the root element's start tag, each on its own line.
inline constexpr std::string_view fdx_prolog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
    "<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"5\">\n";

// One element of the Content: a paragraph, or the paragraph holding a dual-dialogue pair. Its
// text has neither the indent before it nor the line end after it.
struct FdxWrittenElement {
    std::size_t first_block = 0;
    std::size_t block_count = 0;
    std::string text;
};

// What write_fdx writes after the Content, each part whole lines at an indent of two spaces;
// revisions and the title page are empty when the script has none.
struct FdxWrittenParts {
    std::vector<FdxWrittenElement> content;
    std::string revisions;
    std::string page_layout;
    std::string title_page;
};

FdxWrittenParts write_fdx_parts(const core::Script& script);

// A part after the Content as one element: without its indent and its last line end.
std::string_view fdx_root_element_text(std::string_view part);

} // namespace darv::formats
