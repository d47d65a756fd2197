/*
 * Declares the export's types by name, for code that needs no definitions.
 */
#pragma once

namespace darv::pdf {

enum class PdfErrorKind : unsigned char;
struct PdfError;
struct PdfInput;
class PdfFontCache;

} // namespace darv::pdf
