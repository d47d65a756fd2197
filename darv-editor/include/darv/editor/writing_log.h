#pragma once

// The writing log kept per local calendar day. The editor records progress through
// Editor::log_writing; this moves a day's baseline when the counted total changes for a reason
// other than writing (episodes added, cut or switched), so the change is not counted as words.

#include "darv/core/script.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace darv::editor {

// When the log has an entry for `day` (the newest or an earlier one), adds delta to its start
// and finish, each kept in 0 ..= 4,294,967,295; the hour counters stay. Otherwise nothing.
void shift_counts(std::vector<core::WritingDay>& log, std::string_view day, std::int64_t delta);

} // namespace darv::editor
