#pragma once

// The comparison of the open script with a saved version: the rows that walk the script scene by
// scene, listing every paragraph rewritten, added or cut since the version, and the pieces of the
// compare view that draw them.

#include "app/state.h"
#include "app/task.h"

#include <darv/core/script.h>
#include <darv/ui/ui.h>

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app::serial {

CompareState compare_rows(versions::VersionId version_id, std::string label, std::uint64_t created,
                          core::Script version, const core::Script& open);

// Loads the version, shows the compare view in place of the pages and scrolls it to its top.
Task compare_with_snapshot(App& app, versions::VersionId id);

// Whether a paragraph counts as Arabic script: its removed words are then only coloured, never
// struck, since a stroke through Nastaliq hides the dots that tell letters apart.
bool arabic_in(std::string_view text);

// The text a heading row shows: its heading upper-cased, or "Before the first scene".
std::string compare_heading_text(bool urdu, std::string_view heading);

// One change row: the version's paragraph beside the open script's, mirrored in Urdu.
ui::Element compare_row_view(bool urdu, const core::BlockChange& change,
                             const std::vector<core::Block>& version_blocks,
                             const std::vector<core::Block>& open_blocks);
// "Then" over the version's label, or "Now" alone.
ui::Element compare_column_header(bool urdu, std::string_view title,
                                  std::optional<std::string_view> label);
// "Back to the pages" with its Esc hint, sending the caller's message.
ui::Element back_to_pages_button(bool urdu, std::any message);

} // namespace darv::app::serial
