#pragma once

// The notice bar: the App's one notice as a pill at the bottom centre of the page area, with a
// status icon, the text, at most one action button and, for a notice that waits for the writer,
// a close button. It has no backdrop, so the window stays usable beneath it.

#include <darv/ui/ui.h>

namespace darv::app {
struct App;
}

namespace darv::app::window {

inline constexpr float notice_height = 40;
inline constexpr float notice_bottom_gap = 84;

// The notice's layer; an empty element of no size when there is no notice.
ui::Element notice_bar(const App& app);

} // namespace darv::app::window
