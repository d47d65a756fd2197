#pragma once

// The new-script chooser: the six templates as cards, three to a row, under the sheet's header,
// in a modal sheet. Shown while the chooser flag of the App is set; a card's press sends the
// template's message, a press outside the sheet or on its close button closes it.

#include <darv/ui/ui.h>

#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::overlays {

inline constexpr std::string_view new_script_sheet_id = "new-script-sheet";
inline constexpr std::string_view new_script_grid_id = "new-script-grid";
inline constexpr float new_script_sheet_width = 640;

// The thumbnail width and box height of the cards for a viewport height: small below 900 px.
struct TemplateCardSize {
    float thumbnail_width = 78;
    float box_height = 142;
};
TemplateCardSize template_card_size(float viewport_height);

ui::Element new_script_sheet(const App& app);

} // namespace darv::app::overlays
