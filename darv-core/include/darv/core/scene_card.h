#pragma once

// One scene's index card, read from the blocks between its heading and the next: what the
// board shows of the scenes near its view without collecting every scene's card.

#include "darv/core/stats.h"

#include <cstddef>

namespace darv::core {

// The card of the scene whose heading is block `heading`, its blocks running up to `end` (the
// next heading, or the end of the script); `scene_cards` gives each scene's card this way.
SceneCard scene_card(const Script& script, std::size_t heading, std::size_t end);

} // namespace darv::core
