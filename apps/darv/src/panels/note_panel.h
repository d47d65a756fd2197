#pragma once

// The floating panel the scene note, the comment composer and the character profile share: a
// section with an icon and a title, one multi-line text area, a faint line saying where the text
// lives, and optional content below it.

#include "panels/messages.h"

#include <darv/ui/ui.h>

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace darv::app {
struct App;
struct AreaContent;
}

namespace darv::app::panels {

struct NotePanelSpec {
    std::string title;
    ui::SvgHandle icon;
    const AreaContent* content = nullptr;
    std::string id;
    std::string placeholder;
    std::function<std::any(AreaAction)> edit_message;
    std::string footnote;
    std::optional<ui::Element> extra;
    bool rail_shown = false;
};

// The placed panel: beside the rail when it is shown, else at the reading end of the window.
ui::Element note_panel(const App& app, NotePanelSpec spec);

// 52 px below the window's top, 16 in focus mode.
float panel_top(const App& app);

bool urdu_interface(const App& app);
// A catalogue text in the interface language.
std::string_view panel_text(const App& app, std::size_t slot);

} // namespace darv::app::panels
