#pragma once

#include <cstdint>

namespace darv::ui {

// Whether the update cycle keeps a log of every message it handled and every task it returned.
// Tests read the log; a running program keeps it off, since each task may hold a copy of the
// whole document (an autosave does) and the log would grow for as long as the window is open.
enum class Recording : std::uint8_t { Off, On };

} // namespace darv::ui
