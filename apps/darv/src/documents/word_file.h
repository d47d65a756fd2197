#pragma once

// The one way the program makes a Word file, for saving as, exporting and exporting every
// episode alike: the script's package carrying the shipped faces (the four screenplay faces,
// and the Nastaliq face where there is Urdu), broken into pages where the program's own pages
// break, so that the file opens with the pages' very page count and page numbers.

#include <darv/core/script.h>
#include <darv/formats/docx.h>
#include <darv/layout/pagination.h>

#include <cstdint>
#include <vector>

namespace darv::app::documents {

// Without a shipped face (a broken installation) the file is written without it.
std::vector<std::uint8_t> word_file_bytes(const core::Script& script);

// Where each numbered page after the first begins in a pagination of `script`: the block and
// the offset of the line that opens it, with the "(MORE)" and repeated cue of a speech it cuts.
std::vector<formats::DocxPageStart> docx_page_starts(const core::Script& script,
                                                     const layout::PaginatedScript& pages);

} // namespace darv::app::documents
