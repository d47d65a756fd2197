#pragma once

// The handlers of a serial's episode messages: each routes to one serial operation.

#include "app/task.h"
#include "versions/messages.h"

namespace darv::app::serial {

Task on_go_to_episode(App& app, const versions::GoToEpisode& m);
Task on_go_to_episode_offset(App& app, const versions::GoToEpisodeOffset& m);
Task on_add_episode(App& app);
Task on_cut_episode(App& app);
Task on_restore_cut_episode(App& app);
Task on_move_episode(App& app, const versions::MoveEpisode& m);
// The episodes sheet: every other overlay closes and the sheet flips.
Task on_toggle_episodes(App& app);

} // namespace darv::app::serial
