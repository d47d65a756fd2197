#include "app/view.h"

#include "app/state.h"
#include "app/title.h"

#include <darv/ui/ui.h>

namespace darv::app {

ui::Element app_view(const App& app) {
    // Stands in until the pages view lands: the script's name, so the window is never blank.
    return ui::container(ui::text(document_title(app)).size(24)).id("pages").center();
}

} // namespace darv::app
