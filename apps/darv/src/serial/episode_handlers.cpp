/*
 * Hands the episode messages to the serial's operations and returns their tasks; moving an episode
 * and flipping the sheet return none.
 */
#include "serial/episode_handlers.h"

#include "app/state.h"
#include "serial/serial_state.h"

namespace darv::app::serial {

Task on_go_to_episode(App& app, const versions::GoToEpisode& m) {
    return go_to_episode(app, m.episode);
}
Task on_go_to_episode_offset(App& app, const versions::GoToEpisodeOffset& m) {
    return go_to_episode_offset(app, m.offset);
}
Task on_add_episode(App& app) { return add_episode(app); }
Task on_cut_episode(App& app) { return cut_episode(app); }
Task on_restore_cut_episode(App& app) { return restore_removed_episode(app); }
Task on_move_episode(App& app, const versions::MoveEpisode& m) {
    move_episode(app, m.direction);
    return Task::none();
}
Task on_toggle_episodes(App& app) {
    // Read before the overlays close, since closing may clear this flag, and flipping a cleared
    // flag would open the sheet again.
    const bool was_open = app.overlays.new_episode_sheet_open;
    close_transient_overlays(app);
    app.overlays.new_episode_sheet_open = !was_open;
    return Task::none();
}

} // namespace darv::app::serial
