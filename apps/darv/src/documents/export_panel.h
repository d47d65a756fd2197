#pragma once

// The export panel: the five formats with the chosen one's description, the scope of a serial's
// export, the PDF's watermark and highlighted character, and the Export button. The element
// fills the window: a backdrop that closes the panel, with the card at the reading end side.

#include <darv/ui/ui.h>

namespace darv::app {
struct App;
}

namespace darv::app::documents {

ui::Element export_panel(const App& app);

} // namespace darv::app::documents
