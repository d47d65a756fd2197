#pragma once

// Joining the PDFs of consecutive runs of one document's pages into one PDF, so that the runs
// can be written on several threads (the writing layer writes one document on one thread).
//
// Every part must come from this program's writing layer, drawn in one font order: each part's
// first page draws, in the document's order, the lines that first use each glyph of the whole
// document (see `write_pdf`), so that every part assigns the same glyphs to the same font
// subsets under the same resource names and embeds byte-identical fonts. The join keeps the
// pages after each part's first, the fonts and metadata of the first part, and nothing else:
// the fonts are embedded once, as a document written in one piece embeds them.

#include <darv/core/result.h>

#include <cstdint>
#include <string>
#include <vector>

namespace darv::pdf {

using PdfBytes = std::vector<std::uint8_t>;

// The joined document, or what the join could not read. It reads only what the writing layer
// produces (an uncompressed cross-reference table, indirect page resources); anything else is
// an error rather than a guess, and the caller then writes the document in one piece.
Result<PdfBytes, std::string> join_page_runs(const std::vector<PdfBytes>& parts);

} // namespace darv::pdf
