/*
 * Passes the two comparison messages on: one compares with the snapshot of a given id, the other
 * closes the view.
 */
#include "serial/compare_handlers.h"

#include "app/state.h"
#include "pages/app_pages.h"
#include "serial/compare.h"

namespace darv::app::serial {

Task on_compare_with_version(App& app, const versions::CompareWithVersion& m) {
    return compare_with_snapshot(app, m.id);
}
Task on_close_compare(App& app) { return pages::close_compare_view(app); }

} // namespace darv::app::serial
