#include "navigation/messages.h"

#include "app/state.h"
#include "pages/app_pages.h"
#include "panels/board_handlers.h"
#include "panels/rail_handlers.h"

#include <variant>

namespace darv::app::navigation {

namespace {

// Until the navigation and view handlers are written these messages change nothing and start nothing.
Task on(App&, const GoToParagraph&) { return Task::none(); }
Task on(App&, const JumpToParagraph&) { return Task::none(); }
Task on(App&, const GoToPage&) { return Task::none(); }
Task on(App&, const FitWidth&) { return Task::none(); }
Task on(App&, const NextSceneAtPlace&) { return Task::none(); }
Task on(App& app, const SetRailTab& m) { return panels::on_set_rail_tab(app, m); }
Task on(App& app, const HoverScene& m) { return panels::on_hover_scene(app, m); }
Task on(App& app, const RailScrolled& m) { return panels::on_rail_scrolled(app, m); }
Task on(App& app, const RailRowPressed& m) { return panels::on_rail_row_pressed(app, m); }
Task on(App& app, const RailPointerMoved& m) { return panels::on_rail_pointer_moved(app, m); }
Task on(App& app, const PointerLeftList& m) { return panels::on_pointer_left_list(app, m); }
Task on(App& app, const DragEnded& m) { return panels::on_drag_ended(app, m); }
Task on(App& app, const ShowBoard& m) { return panels::on_show_board(app, m); }
Task on(App& app, const BoardCardPressed& m) { return panels::on_card_pressed(app, m); }
Task on(App& app, const OpenSceneFromBoard& m) { return panels::on_open_card(app, m); }
Task on(App& app, const BoardPointerMoved& m) { return panels::on_board_pointer_moved(app, m); }
Task on(App& app, const BoardScrolled& m) { return panels::on_board_scrolled(app, m); }
Task on(App&, const ToggleFocusMode&) { return Task::none(); }
Task on(App&, const ToggleTypewriter&) { return Task::none(); }
Task on(App&, const NextCueOfCharacter&) { return Task::none(); }
Task on(App&, const CentreOnCaret&) { return Task::none(); }
Task on(App&, const GoToScene&) { return Task::none(); }
Task on(App&, const ToggleRail&) { return Task::none(); }

// The page view's own reports and the zoom, which the pages need before the rest of the
// navigation handlers exist.
Task on(App& app, const PagesScrolled& m) {
    pages::on_pages_scrolled(app, m.viewport);
    return Task::none();
}
Task on(App& app, const ZoomBy& m) {
    return pages::set_zoom(app, app.pages.zoom * m.factor);
}
Task on(App& app, const ZoomReset&) {
    return pages::set_zoom(app, 1.0f);
}

} // namespace

Task handle(App& app, NavigationMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::navigation
