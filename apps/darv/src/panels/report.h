#pragma once

// The report page: the document's figures in six tiles, the writing card, a serial's cast, and
// the production tables, under a header with the CSV export and the way back to the pages. It
// takes the main area while `report_open` is set and is rebuilt from the App on every view
// rebuild; it stores and caches nothing.

#include "app/task.h"

#include <darv/ui/ui.h>

#include <array>
#include <cstdint>
#include <string>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

inline constexpr const char* report_id = "report";

// Pages (numbered only), scenes, minutes, words, speaking parts and places, in tile order.
std::array<std::uint64_t, 6> report_figures(const App& app);

ui::Element report_page(const App& app);
ui::Element report_page(const App& app, ui::Instant now, std::int64_t today);

// Closes the transient overlays, shows the pages under the report, drops a comparison, opens
// the report and snaps it to its top.
Task open_report(App& app);

} // namespace darv::app::panels
