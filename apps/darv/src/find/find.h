#pragma once

// The state behind the find bar: matches of the query in the open script and, in a serial with
// the scope "Every episode", the counts in every other stored episode; stepping from match to
// match across episodes; replacing the current match or every match everywhere.

#include "app/state.h"
#include "app/task.h"

#include <cstdint>

namespace darv::app::find {

// The bar as it opens from closed: nothing typed, every option off, this episode only.
void reset_find_state(FindState& find);

Task open_find_bar(App& app, bool replace);
// The matches of the open script and the counts of the other episodes; with `jump` the current
// match is selected and scrolled into view.
Task recompute_matches(App& app, bool jump);
Task find_step(App& app, std::int32_t step);
Task select_current_match(App& app);
Task replace_current(App& app);
Task replace_all(App& app);

} // namespace darv::app::find
