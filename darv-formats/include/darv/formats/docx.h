#pragma once

// Word export: the script as an Office Open XML package (WordprocessingML, transitional) of six
// parts in a stored ZIP archive. Export only; the program never reads Word files. The bytes
// depend on the script alone.

#include <darv/core/script.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats {

std::vector<std::uint8_t> write_docx(const core::Script& script);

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
std::string_view docx_header();
// The styles part: document defaults, "Normal", "Header" and one style per element kind.
std::string docx_styles();

} // namespace darv::formats
