#include "darv/pdf/pdf_error.h"

#include <charconv>

namespace darv::pdf {
namespace {

// The shortest decimal form that reads back as the same float; whole numbers have no fraction.
std::string shortest(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return "?";
    return std::string(buffer, end);
}

} // namespace

std::string PdfError::message() const {
    switch (kind) {
    case PdfErrorKind::PageSize:
        return "invalid page size " + shortest(width) + "x" + shortest(height);
    case PdfErrorKind::Font:
        return "could not load font for PDF embedding";
    case PdfErrorKind::Serialize:
        return "PDF serialization failed: " + detail;
    }
    return {};
}

} // namespace darv::pdf
