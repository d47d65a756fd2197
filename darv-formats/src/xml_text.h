#pragma once

// Text helpers shared by the XML writers and the Final Draft reader.

#include <darv/core/script.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats::detail {

enum class LineFeeds : bool { Drop, Keep };

// Appends the text with &, <, > and the double quote escaped. Everything XML 1.0 does not allow
// is dropped so that the document stays well-formed: controls below U+0020 other than TAB (and
// LF when kept), U+FFFE, U+FFFF and bytes that are not valid UTF-8 (surrogates among them).
void append_xml_text(std::string& out, std::string_view text, LineFeeds line_feeds);

// The marks with every end moved back to a character boundary of the text, so that no run of
// a writer cuts a character in two (damaged input only; the model never makes such marks).
std::vector<core::Mark> marks_on_char_boundaries(std::string_view text,
                                                 const std::vector<core::Mark>& marks);

// The 1-based "line:column" of a byte offset; columns count characters.
std::string line_column(std::string_view text, std::size_t offset);

} // namespace darv::formats::detail
