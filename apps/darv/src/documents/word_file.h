#pragma once

// The one way the program makes a Word file, for saving as, exporting and exporting every
// episode alike: the script's package carrying the shipped Nastaliq face, so that its Urdu opens
// in Nastaliq where no Nastaliq font is installed.

#include <darv/core/script.h>

#include <cstdint>
#include <vector>

namespace darv::app::documents {

// Without the shipped face (a broken installation) the file is written without it.
std::vector<std::uint8_t> word_file_bytes(const core::Script& script);

} // namespace darv::app::documents
