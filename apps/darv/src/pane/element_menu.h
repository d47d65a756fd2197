#pragma once

// The element menu over the bottom bar: the nine element kinds with their Ctrl+digit shortcuts,
// the caret paragraph's kind lifted. A press outside the menu closes it (the backdrop takes the
// press, so the caret does not move).

#include <darv/core/script.h>
#include <darv/ui/ui.h>

#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::pane {

// The view is this wide or wider when the format toolbar sits centred over the pages.
inline constexpr float wide_pane_width = 760;

// The name of a block kind as the element button and the menu show it.
std::string_view element_name(bool urdu, core::BlockKind kind);

// The backdrop and the menu, filling the pane.
ui::Element element_menu(bool urdu, core::BlockKind current, float view_width);
ui::Element element_menu(const App& app);

} // namespace darv::app::pane
