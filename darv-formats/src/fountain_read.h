#pragma once

// The Fountain reader with a record of what it left out: the parts of a text that the script
// has no place for, so that writing the script over the file would delete them.

#include <darv/core/script.h>

#include <string_view>

namespace darv::formats::detail {

struct FountainDrops {
    bool sections = false; // section lines with a title
    bool synopses = false; // synopses with no scene heading to keep them (an act's, say)
    bool notes = false;    // notes in a text that has no block to keep them
    bool boneyard = false; // boneyard text
};

core::Script read_fountain(std::string_view text, FountainDrops& drops);

} // namespace darv::formats::detail
