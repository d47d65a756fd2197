#pragma once

// What an exported file holds, read back as another program reads it: a PDF's text as poppler
// copies it, a Word file's body paragraphs, and the words of either set against the script's.

#include <darv/core/script.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app::journeys {

// How pdftotext orders a page's text: in the reading order it works out (which takes an indented
// speech for a column of its own and reads it after the page's action), or line by line down the
// page, as the page is read.
enum class PdfReading { Flow, Lines };

// The text of a PDF as poppler's pdftotext reads it, without the embedding marks it puts around
// right-to-left lines; none where the tool is missing, empty when it cannot read the file.
std::optional<std::string> pdf_text(const std::filesystem::path& pdf,
                                    PdfReading reading = PdfReading::Flow);

// The paragraphs of a Word file's body (word/document.xml), one a line, each the text of its
// runs joined as Word shows it (a tab or break is a space); none when the file is no archive
// holding that part whole and unchanged.
std::optional<std::string> word_text(const std::filesystem::path& docx);

// The words of a text, as runs between white space and hyphens (a page may break a line after
// one), ASCII letters lower-cased (exports upper-case headings and cues).
std::vector<std::string> words_of(std::string_view text);

// The words the script prints, block by block in order: the text of each block (the version in
// use of a line with alternates).
std::vector<std::string> script_words(const core::Script& script);

// Empty when every word of `wanted` comes in `found` in the same order (others may come between:
// page numbers, "(MORE)", a title page); else which word is missing, after which words of
// `wanted`, and what `found` holds from the last word matched.
std::string missing_in_order(const std::vector<std::string>& wanted,
                             const std::vector<std::string>& found);

} // namespace darv::app::journeys
