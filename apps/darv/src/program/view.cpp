/*
 * Builds the window's view by passing the state to window_view.
 */
#include "program/view.h"

#include "window/arrangement.h"

namespace darv::app {

ui::Element app_view(const App& app) {
    return window::window_view(app);
}

} // namespace darv::app
