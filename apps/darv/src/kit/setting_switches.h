#pragma once

// The on/off switch of each setting the window shows one for. All share the look of
// `toggle_switch`; each knows what it shows and which message its flip sends, so no view
// spells the pairing out again. Settings that are facts of the script (locked numbers, page
// locks) are read from the script itself, so the switch shows what the last message did.

#include <darv/core/script.h>
#include <darv/ui/ui.h>

namespace darv::app {

// Preferences and About tabs.
ui::Element toggle_switch_check_updates(bool on);
ui::Element toggle_switch_night_page(bool on);
// The handlers of these two flip the preference themselves; the message carries no value.
ui::Element toggle_switch_typewriter(bool on);
ui::Element toggle_switch_urdu_keys(bool on);

// This script tab.
ui::Element toggle_switch_scene_numbers(bool on);
ui::Element toggle_switch_mark_revisions(bool on);
// On when any scene heading has a locked number.
ui::Element toggle_switch_scene_numbers_locked(const core::Script& script);
// On when any block has a page lock.
ui::Element toggle_switch_pages_locked(const core::Script& script);

// The find bar's search of every episode, and the comments panel's resolved comments.
ui::Element toggle_switch_every_episode(bool on);
ui::Element toggle_switch_show_resolved(bool on);

} // namespace darv::app
