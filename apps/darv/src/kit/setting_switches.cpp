/*
 * Pairs each setting's switch with the message its flip sends. The functions supply the shown
 * state and a small message maker, and switch_sending joins the two through toggle_switch. No
 * switch changes a setting itself; it shows a new state only when it is built again from the
 * changed value.
 */
#include "kit/setting_switches.h"

#include "app/message.h"
#include "kit/prefs_rows.h"

#include <any>

namespace darv::app {

namespace {

// A template because each maker returns a different message type. The result is converted to
// Message before it goes into std::any, since any_cast finds only the exact type stored.
template <typename Make>
ui::Element switch_sending(bool on, Make make) {
    return toggle_switch(on, [make](bool value) { return std::any(Message(make(value))); });
}

} // namespace

ui::Element toggle_switch_check_updates(bool on) {
    return switch_sending(on, [](bool v) { return Message::SetCheckUpdates{v}; });
}

ui::Element toggle_switch_night_page(bool on) {
    return switch_sending(on, [](bool v) { return Message::SetNightPage{v}; });
}

ui::Element toggle_switch_typewriter(bool on) {
    // The new value is dropped because this message means a flip, so sending it twice would
    // restore the first state.
    return switch_sending(on, [](bool) { return Message::ToggleTypewriter{}; });
}

ui::Element toggle_switch_urdu_keys(bool on) {
    return switch_sending(on, [](bool) { return Message::ToggleUrduKeys{}; });
}

ui::Element toggle_switch_scene_numbers(bool on) {
    return switch_sending(on, [](bool v) { return Message::SetSceneNumbers{v}; });
}

ui::Element toggle_switch_mark_revisions(bool on) {
    return switch_sending(on, [](bool v) { return Message::MarkChanges{v}; });
}

ui::Element toggle_switch_scene_numbers_locked(const core::Script& script) {
    return switch_sending(script.has_locked_scene_numbers(),
                          [](bool v) { return Message::SetSceneNumbersLocked{v}; });
}

ui::Element toggle_switch_pages_locked(const core::Script& script) {
    return switch_sending(script.has_page_locks(),
                          [](bool v) { return Message::SetPagesLocked{v}; });
}

ui::Element toggle_switch_every_episode(bool on) {
    return switch_sending(on, [](bool v) { return Message::SetFindEveryEpisode{v}; });
}

ui::Element toggle_switch_show_resolved(bool on) {
    return switch_sending(on, [](bool v) { return Message::ShowResolvedComments{v}; });
}

} // namespace darv::app
