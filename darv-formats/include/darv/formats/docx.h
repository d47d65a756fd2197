#pragma once

// Word export: the script as an Office Open XML package (WordprocessingML, transitional) of six
// parts in a stored ZIP archive, and three more when it carries a Nastaliq face. Export only;
// the program never reads Word files. The bytes depend on the script and the face alone.

#include <darv/core/script.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats {

// The name Urdu text is set in: what Urdu offices have installed.
inline constexpr std::string_view docx_urdu_font = "Jameel Noori Nastaleeq";

// The faces a Word file carries, each as the bytes of a TrueType file; an empty one is left out.
// The four screenplay faces are embedded under "Courier Prime", the name the runs use, so that
// the file sets in the very faces of the pages wherever the reader takes embedded fonts, and
// paginates like them.
struct DocxFaces {
    std::span<const std::uint8_t> regular;
    std::span<const std::uint8_t> bold;
    std::span<const std::uint8_t> italic;
    std::span<const std::uint8_t> bold_italic;
    std::span<const std::uint8_t> nastaliq; // embedded only where the script holds Urdu
    std::string_view nastaliq_family = "Gulzar";
};

// Where a page of the script after its first begins, as the program's own pagination placed it.
struct DocxPageStart {
    std::size_t block = 0;  // the block whose line opens the page
    std::size_t offset = 0; // the byte offset of that line in the block's text; 0 for its first
    // Set where the page cuts a speech: the "(MORE)" that ends the page before, and the cue
    // repeated with its continuation marker that opens this one, as the pages show them.
    std::string more;
    std::string continued_cue;
    // The page's label where its pages show one (a script with locked pages: "12", "12A"); empty
    // for the plain count. A page whose label the count does not give opens a section of its own.
    std::string label;

    bool operator==(const DocxPageStart&) const = default;
};

// With faces, the package has three parts more than the six and one per face: the font table,
// its relationships and the obfuscated faces.
//
// With `page_starts` (in order), every page begins where the pages begin one: a block the pages
// cut is written as one paragraph per page, and a cut speech gets its "(MORE)" and repeated cue,
// so that the file has the pages' very page count and page numbers wherever its faces are used.
// The blocks' forced breaks are then left to the page starts. Without them, the reader breaks
// the pages itself by the same keeping rules, and the count can differ by a page or two.
std::vector<std::uint8_t>
write_docx(const core::Script& script, const DocxFaces& faces,
           const std::optional<std::vector<DocxPageStart>>& page_starts = std::nullopt);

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
// An Urdu script's header paragraph is aligned left, where its pages show the number.
std::string docx_header(core::Numerals numerals = core::Numerals::Western,
                        core::Language language = core::Language::English);
// The header of a page whose label the count does not give ("12A."): the plain header with the
// label as its text.
std::string docx_label_header(std::string_view label, core::Numerals numerals,
                              core::Language language);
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
