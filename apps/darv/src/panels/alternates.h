#pragma once

// Alternates of a line: keeping the current wording as another version, switching between the
// versions on the page or in the list, using and deleting one, and the list's rows. The
// versions live in the block and change only through undoable editor edits; only the version in
// use prints.

#include "app/task.h"

#include <darv/core/script.h>
#include <darv/ui/ui.h>

#include <cstdint>
#include <optional>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

Task keep_alternate(App& app);
Task cycle_alternates(App& app, std::int64_t step);
Task show_alternates(App& app, std::optional<std::uint64_t> block);
Task use_alternate(App& app, std::uint64_t block, std::uint64_t version);
Task delete_alternate(App& app, std::uint64_t block, std::uint64_t version);

// One row of the list: the version's number, its text, and "In use" or the use and delete
// buttons; every row but the one in use is pressed as a whole to use it.
ui::Element alternates_list_view(const core::TextVersion& version, std::uint64_t number,
                                 const core::Block& block, std::uint64_t block_index,
                                 bool urdu);

} // namespace darv::app::panels
