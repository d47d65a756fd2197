#pragma once

// Plain-text export: the script as a 60-column monospaced screenplay. Export only; a "txt" file
// is opened as Fountain.

#include <darv/core/script.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats {

// Every line ends with one LF; no CR, no page-break characters.
std::string write_plain_text(const core::Script& script);

// Greedy word wrap at `width` columns; a word is never broken and a text without words gives one
// empty line.
std::vector<std::string> wrap_to_width(std::string_view text, std::size_t width);

// Columns a text takes: one per character, none for Arabic harakat, the superscript alef,
// Quranic marks and zero-width characters.
std::size_t text_columns(std::string_view text);

} // namespace darv::formats
