#pragma once

// The marks text: how a list of emphasis marks is kept in one TEXT column, as items
// "start-end:flags" joined by ";" (for example "0-5:b;10-14:iu").

#include <darv/core/script.h>

#include <string>
#include <string_view>
#include <vector>

namespace darv::store {

std::string marks_text(const std::vector<core::Mark>& marks);

// Reads a marks text. Malformed items are dropped; it never fails and checks no range.
std::vector<core::Mark> parse_marks(std::string_view text);

// The marks made safe for their text: ends past the text are cut to its length, a reversed range
// is turned round, and both ends are moved onto character boundaries (the start back, the end
// forward), so no later use of a mark reads outside the text or splits a character.
std::vector<core::Mark> fit_marks(std::vector<core::Mark> marks, std::string_view text);

} // namespace darv::store
