#pragma once

// PdfError: why a PDF export failed. Callers show `message()` after "Couldn’t export: ".

#include <string>

namespace darv::pdf {

enum class PdfErrorKind : unsigned char {
    PageSize,  // the page size is not positive and finite
    Font,      // a font could not be made into an embeddable font
    Serialize, // the PDF writing layer failed to produce the file
};

struct PdfError {
    PdfErrorKind kind = PdfErrorKind::Serialize;
    float width = 0; // PageSize: the offending size
    float height = 0;
    std::string detail; // Serialize: the writing layer's description of its error

    static PdfError page_size(float width, float height) {
        return PdfError{PdfErrorKind::PageSize, width, height, {}};
    }
    static PdfError font() { return PdfError{PdfErrorKind::Font, 0, 0, {}}; }
    static PdfError serialize(std::string detail) {
        return PdfError{PdfErrorKind::Serialize, 0, 0, std::move(detail)};
    }

    // "invalid page size 0x792", "could not load font for PDF embedding",
    // "PDF serialization failed: …".
    std::string message() const;

    bool operator==(const PdfError&) const = default;
};

} // namespace darv::pdf
