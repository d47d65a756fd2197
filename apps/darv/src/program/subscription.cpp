/*
 * Derives from the application state which event sources and timers should run, and maps window
 * events to messages. Building the list only reads the state: each timer is added under a
 * condition, and the message its tick sends goes through the update cycle, after which the
 * conditions are read again. So a timer ends by its own handler changing the state, not by a stop
 * call. In the other direction, the listener receives each event with its capture status and
 * answers with one message or nothing.
 */
#include "program/subscription.h"

#include "app/state.h"

#include <vector>

namespace darv::app {

namespace {

// Wraps an empty message type as a timer callback. The tick's time is dropped, so a handler that
// needs the time must read the clock itself.
template <typename Leaf>
auto tick() {
    return [](ui::Instant) { return Message(Leaf{}); };
}

} // namespace

bool caret_blink_wanted(const App& app, ui::Instant now) {
    if (!app.input.window_focused)
        return false;
    const Overlays& o = app.overlays;
    if (o.command_query || o.versions_panel || o.export_panel_open || o.shortcuts_open ||
        o.new_script_open || o.rename || app.side.profile_target || app.side.scene_note_target ||
        o.title_page_open)
        return false;
    if (app.find.open && app.find.focused)
        return false;
    // The board and the report cover the pages, and each blink would build and lay them out
    // again for a caret nobody sees; a comment being written keeps its caret blinking.
    const bool pages_covered = app.main.report_open ||
                               (app.main.main_mode != BoardMode::Pages && !app.main.focus_mode);
    if (pages_covered && !app.side.comment_composer.block)
        return false;
    const auto& selection = app.editor.selection();
    // The blink needs a collapsed selection, where anchor and caret are the same position.
    if (!(selection.anchor == selection.caret))
        return false;
    // The cast drops fractions: 59.9 seconds idle counts as 59 and still blinks, 60.0 does not.
    // The blink's own tick brings the rebuild that notices this and drops the timer.
    const auto idle = std::chrono::duration_cast<std::chrono::seconds>(now - app.input.last_activity);
    return idle.count() <= 59;
}

ui::Subscription<Message> app_subscription(const App& app, ui::Instant now) {
    using Sub = ui::Subscription<Message>;
    std::vector<Sub> list;
    list.push_back(Sub::events(app_event_listener));
    list.push_back(Sub::close_requests(
        [](ui::WindowId id) { return Message(Message::WindowCloseRequested{id}); }));
    list.push_back(Sub::appearance_changes(
        [](ui::Appearance mode) { return Message(Message::SystemThemeChanged{mode}); }));
    if (app.editor.change_count() != app.editor.saved_change_count())
        list.push_back(Sub::every(autosave_period, tick<Message::AutosaveTick>()));
    if (app.side.pending_text)
        list.push_back(Sub::frames(tick<Message::TypePendingText>()));
    if (app.pages.ahead_limit)
        list.push_back(Sub::after_frames(tick<Message::DrawPagesAhead>()));
    // A QA run excludes the caret blink even when the caret would qualify, so the two timers are
    // never in one list.
    if (app.qa)
        list.push_back(Sub::every(qa_step_period, tick<Message::QaStep>()));
    else if (caret_blink_wanted(app, now))
        list.push_back(Sub::every(page_caret_blink_period, tick<Message::CaretBlink>()));
    if (app.prefs.check_updates && app.prefs.prefs_path)
        list.push_back(Sub::every(update_check_period, tick<Message::UpdateCheckTick>()));
    if (app.sprint)
        list.push_back(Sub::every(sprint_period, tick<Message::SprintTick>()));
    if (app.document.opening)
        list.push_back(Sub::every(documents::open_progress_period,
                                  tick<Message::OpenProgressTick>()));
    // A notice without an expiry time needs no ticking, so it starts no timer.
    if (app.notice && app.notice->expires_at)
        list.push_back(Sub::every(notice_period, tick<Message::NoticeTick>()));
    return Sub::batch(std::move(list));
}

// Reads the clock once; the other overload takes the time as an argument, so its result can be
// checked for a chosen moment.
ui::Subscription<Message> app_subscription(const App& app) {
    return app_subscription(app, ui::Clock::now());
}

// The capture status is not known here, so the key goes out with false and the listener marks it
// afterwards.
std::optional<Message> key_event_message(const ui::Event& event) {
    if (const auto* press = std::get_if<ui::KeyPressed>(&event))
        return Message(Message::EditorKey{press->key, press->text, press->modifiers, false});
    if (const auto* changed = std::get_if<ui::ModifiersChanged>(&event))
        return Message(Message::ModifiersChanged{changed->modifiers});
    return std::nullopt;
}

std::optional<Message> app_event_listener(const ui::Event& event, ui::Status status,
                                          ui::WindowId) {
    const bool captured = status == ui::Status::Captured;
    if (std::holds_alternative<ui::EndRequested>(event))
        return Message(Message::EndRequested{});
    if (ui::is_keyboard_event(event)) {
        // Both lookups yield null for another kind of message, so a modifier change passes through
        // unmarked.
        auto message = key_event_message(event);
        if (message)
            if (auto* key = std::get_if<input::EditorKey>(
                    std::get_if<input::InputMessage>(&message->family)))
                key->captured = captured;
        return message;
    }
    // A composition committed on the page types its whole text at once; one committed into a
    // focused field belongs to that field alone.
    if (const auto* commit = std::get_if<ui::ImeCommit>(&event)) {
        if (captured || commit->text.empty())
            return std::nullopt;
        return Message(Message::EditorKey{ui::Key::named(ui::NamedKey::Unidentified), commit->text,
                                          ui::Modifiers{}, false});
    }
    // Sent whether or not a widget captured the release, so a drag also ends over a widget.
    if (ui::is_left_release(event))
        return Message(Message::DragEnded{});
    if (std::holds_alternative<ui::WindowFocused>(event))
        return Message(Message::WindowFocusChanged{true});
    if (std::holds_alternative<ui::WindowUnfocused>(event))
        return Message(Message::WindowFocusChanged{false});
    return std::nullopt;
}

} // namespace darv::app
