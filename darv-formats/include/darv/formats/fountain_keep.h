#pragma once

// Writing a script back into the Fountain file it was read from without respelling what the
// writer did not touch. Other programs' files carry their own spelling (tabs, trailing spaces,
// "====" page breaks, "!" before action, sections and boneyards Darv does not read); a save
// after a one-line edit should change that line, not five hundred others.

#include <darv/core/script.h>

#include <string>
#include <string_view>

namespace darv::formats {

// The script as Fountain text that keeps the original's bytes for each run of blocks (and the
// title page) the script still has exactly as `original` reads, and has `write_fountain` write
// the rest. The result always reads back as the same script as `write_fountain(script)` does:
// whenever keeping bytes could change that, the whole text comes from the writer instead.
// Original text that is not UTF-8 is never kept (the caller passes decoded text only when the
// file's bytes were UTF-8 already).
std::string write_fountain_keeping(std::string_view original, const core::Script& script);

} // namespace darv::formats
