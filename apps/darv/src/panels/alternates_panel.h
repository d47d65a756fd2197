#pragma once

// The alternates panel: the versions of one line, with who speaks it (or where the scene plays)
// beside the title, and the keys that switch and keep alternates on the page.

#include <darv/core/script.h>
#include <darv/ui/ui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

// The speaker of a dialogue, parenthetical or lyric line; otherwise (or without a cue) the
// place of its scene, the trimmed heading when it has no place; empty before the first heading.
std::string alternates_context(const std::vector<core::Block>& blocks, std::uint64_t block);

// At most the viewport less 260 px, never under 160.
float alternates_list_height(float viewport_height);

ui::Element alternates_panel(const App& app);

} // namespace darv::app::panels
