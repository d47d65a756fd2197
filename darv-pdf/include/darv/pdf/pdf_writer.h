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

// Metadata: Creator "Darv", and Title and Author when present and not empty. A script without
// pages fails with `Serialize` (the writing layer cannot finish a document with no page, and a
// blank page would pass for a successful export).
Result<std::vector<std::uint8_t>, PdfError> write_pdf(const layout::PaginatedScript& pages,
                                                      const PdfInput& input,
                                                      const layout::TextLayout* watermark);

inline Result<std::vector<std::uint8_t>, PdfError>
write_pdf(const layout::PaginatedScript& pages, const PdfInput& input,
          const layout::TextLayoutPtr& watermark = nullptr) {
    return write_pdf(pages, input, watermark.get());
}

} // namespace darv::pdf
