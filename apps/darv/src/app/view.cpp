#include "app/view.h"

#include "app/state.h"
#include "pages/app_pages.h"

namespace darv::app {

// Until the main window lands, the window is the pages view.
ui::Element app_view(const App& app) {
    return pages::pages_screen(app);
}

} // namespace darv::app
