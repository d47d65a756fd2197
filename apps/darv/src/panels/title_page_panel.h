#pragma once

// The title-page panel: one input per title-page field, every keystroke stored at once, so the
// title page drawn on the pages follows the typing.

#include <darv/ui/ui.h>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

ui::Element title_page_panel(const App& app);

} // namespace darv::app::panels
