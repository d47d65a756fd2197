#pragma once

// Changes that reach into the stored episodes of a serial (renaming a character everywhere,
// replacing every match in every episode) and their undo. The images such a change replaced are
// kept under a fresh tag written on the open episode's newest undo step; undoing or redoing that
// step swaps them back into the serial. The records go when another episode opens, because the
// new editor starts with an empty history.

#include "app/state.h"
#include "app/task.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace darv::app::serial {

// The next tag, never 0; one counter for the whole process.
std::uint64_t take_undo_tag();

void record_cross_episode_undo(App& app, std::uint64_t revision_before,
                               std::vector<store::Episode> replaced);
void undo_across_episodes(App& app, std::uint64_t tag);

// Renames in every stored episode; the number of places changed there.
std::uint64_t rename_across_episodes(App& app, std::string_view old_name,
                                     std::string_view new_name, std::uint64_t revision_before);

// The undo and redo commands: the open episode's own step, then the stored episodes it tagged.
Task undo_command(App& app, bool redo);
// The rename command: the open script as one undoable step, then every stored episode.
Task rename_command(App& app);

} // namespace darv::app::serial
