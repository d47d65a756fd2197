#pragma once

// write_pdf: the laid-out pages as a complete PDF document in memory, one PDF page per laid-out
// page, with highlight shading, an optional watermark and every placed text drawn as real text
// in embedded, subset fonts. It writes no file: the caller writes the bytes after success, so a
// failed export leaves nothing behind.

#include <darv/core/result.h>
#include <darv/layout/pagination.h>
#include <darv/layout/text_layout.h>
#include <darv/pdf/pdf_error.h>
#include <darv/pdf/pdf_input.h>

#include <cstdint>
#include <vector>

namespace darv::pdf {

// `workers` for a thread per processor that the machine's load leaves free.
inline constexpr unsigned all_processors = 0;

// Metadata: Creator "Darv", and Title and Author when present and not empty. A script without
// pages fails with `Serialize` (the writing layer cannot finish a document with no page, and a
// blank page would pass for a successful export).
//
// A long script is drawn on up to `workers` threads, each writing a run of pages as a PDF of
// its own, which are then joined into one document (see page_runs.h); the result is the same
// document as one written on one thread: the same pages, text and embedded fonts. The call
// returns when the whole document is written.
//
// A script holding right-to-left text or Arabic letters carries its text in an invisible layer
// that every reader extracts as typed, its glyphs standing for spaces (see text_layer.h);
// `TextLayer::Omit` leaves the layer out and the text with the glyphs, as readers of Urdu find
// it wanting, to measure what the layer costs.
enum class TextLayer : bool { Needed, Omit };
Result<std::vector<std::uint8_t>, PdfError> write_pdf(const layout::PaginatedScript& pages,
                                                      const PdfInput& input,
                                                      const layout::TextLayout* watermark,
                                                      unsigned workers = all_processors,
                                                      TextLayer text_layer = TextLayer::Needed);

inline Result<std::vector<std::uint8_t>, PdfError>
write_pdf(const layout::PaginatedScript& pages, const PdfInput& input,
          const layout::TextLayoutPtr& watermark = nullptr, unsigned workers = all_processors) {
    return write_pdf(pages, input, watermark.get(), workers);
}

} // namespace darv::pdf
