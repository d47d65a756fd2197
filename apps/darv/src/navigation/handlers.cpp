#include "navigation/messages.h"

#include "app/state.h"
#include "pages/app_pages.h"

#include <variant>

namespace darv::app::navigation {

namespace {

// Until the navigation and view handlers are written these messages change nothing and start nothing.
Task on(App&, const GoToParagraph&) { return Task::none(); }
Task on(App&, const JumpToParagraph&) { return Task::none(); }
Task on(App&, const GoToPage&) { return Task::none(); }
Task on(App&, const FitWidth&) { return Task::none(); }
Task on(App&, const NextSceneAtPlace&) { return Task::none(); }
Task on(App&, const SetRailTab&) { return Task::none(); }
Task on(App&, const HoverScene&) { return Task::none(); }
Task on(App&, const RailScrolled&) { return Task::none(); }
Task on(App&, const RailRowPressed&) { return Task::none(); }
Task on(App&, const RailPointerMoved&) { return Task::none(); }
Task on(App&, const PointerLeftList&) { return Task::none(); }
Task on(App&, const DragEnded&) { return Task::none(); }
Task on(App&, const ShowBoard&) { return Task::none(); }
Task on(App&, const BoardCardPressed&) { return Task::none(); }
Task on(App&, const OpenSceneFromBoard&) { return Task::none(); }
Task on(App&, const BoardPointerMoved&) { return Task::none(); }
Task on(App&, const BoardScrolled&) { return Task::none(); }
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
