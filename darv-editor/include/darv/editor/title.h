#pragma once

// Helpers of the title-page editor: the fixed order of the known keys, and carrying emphasis
// over an edit of a value made in a text box.

#include "darv/core/script.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace darv::editor {

// Position of the key in Title, Credit, Author, Source, Draft date, Contact (ASCII case
// ignored), or none for another key.
std::optional<std::size_t> title_key_position(std::string_view key);

// The marks of `old_text` moved onto `new_text`: the common beginning and end keep theirs, the
// changed middle counts as deleted and the new middle as inserted.
std::vector<core::Mark> carry_marks(std::string_view old_text, const std::vector<core::Mark>& marks,
                                    std::string_view new_text);

} // namespace darv::editor
