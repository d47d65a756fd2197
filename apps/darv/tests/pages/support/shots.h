#pragma once

// Pictures of screens for people to look at: written only when DARV_SHOTS names a folder.

#include <darv/ui/harness.h>

#include <string_view>

namespace darv::app::pages::testing {

void save_shot(ui::HarnessCore& harness, std::string_view name);

} // namespace darv::app::pages::testing
