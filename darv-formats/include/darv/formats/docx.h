#pragma once

// Word export: the script as an Office Open XML package (WordprocessingML, transitional) of six
// parts in a stored ZIP archive, and three more when it carries a Nastaliq face. Export only;
// the program never reads Word files. The bytes depend on the script and the face alone.

#include <darv/core/script.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats {

// The name Urdu text is set in: what Urdu offices have installed.
inline constexpr std::string_view docx_urdu_font = "Jameel Noori Nastaleeq";

// With `nastaliq_face` (the bytes of a TrueType Nastaliq face) and Urdu anywhere in the script,
// the package also carries that face, embedded as Word embeds fonts (obfuscated, in the font
// table), under the Urdu font's name with the face's own family as its alternative name. Word
// and LibreOffice then set the Urdu in it where the named font is not installed, instead of a
// sans face with boxes for letters it lacks.
std::vector<std::uint8_t> write_docx(const core::Script& script,
                                     std::span<const std::uint8_t> nastaliq_face = {},
                                     std::string_view face_family = "Gulzar");

// Appends the paragraphs of one title-page field, one per line of its value.
void write_docx_title_field(std::string& body, std::string_view value,
                            const std::vector<core::Mark>& marks, bool centred,
                            unsigned spacing_before);
// Appends the runs of a text: one per emphasis run and direction segment.
void write_docx_runs(std::string& body, std::string_view text,
                     const std::vector<core::Mark>& marks);

// The fixed parts of the package, exactly as written.
std::string_view docx_content_types();
std::string_view docx_package_relationships();
std::string_view docx_document_relationships();
// The page-number header: the fixed one ("2."), or for Urdu numerals the number in Urdu digits.
std::string_view docx_header(core::Numerals numerals = core::Numerals::Western);
// The styles part: document defaults, "Normal", "Header" and one style per element kind.
std::string docx_styles();
// Word's font obfuscation: the first 32 bytes of the font XORed with the 16 bytes of the font
// key's GUID read from its last hex pair to its first. Undoing it is the same operation.
std::vector<std::uint8_t> docx_obfuscate_font(std::span<const std::uint8_t> font,
                                              std::string_view font_key);
// The key every embedded face is obfuscated with: fixed, so that the same script and face give
// the same bytes (obfuscation protects nothing; it is how Word marks an embedded font).
inline constexpr std::string_view docx_font_key = "{5D4A1F0E-2B3C-4D6E-8F90-A1B2C3D4E5F6}";

} // namespace darv::formats
