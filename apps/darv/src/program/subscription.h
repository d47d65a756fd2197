#pragma once

// The event sources and timers the current state wants, and the turning of window events into
// messages. The list is rebuilt after every update; the toolkit keeps sources that stay and
// starts or stops the others, so a condition switches its timer at the next update.

#include "app/message.h"

#include <darv/ui/event.h>
#include <darv/ui/subscription.h>

#include <optional>

namespace darv::app {

struct App;

// A tick a second keeps what is typed at most about two seconds from the disk: a write starts
// at the first tick after a change and, when one is still in flight, as soon as it ends.
inline constexpr auto autosave_period = std::chrono::seconds(1);
inline constexpr auto qa_step_period = std::chrono::milliseconds(220);
inline constexpr auto page_caret_blink_period = std::chrono::milliseconds(530);
inline constexpr auto update_check_period = std::chrono::seconds(3600);
inline constexpr auto sprint_period = std::chrono::seconds(1);
inline constexpr auto notice_period = std::chrono::milliseconds(250);

ui::Subscription<Message> app_subscription(const App& app, ui::Instant now);
ui::Subscription<Message> app_subscription(const App& app);

// Whether the caret blinks: the window has focus, nothing that takes the keyboard is open,
// nothing is selected and the writer was active within the last minute.
bool caret_blink_wanted(const App& app, ui::Instant now);

// A key press becomes the editor-key message, modifier changes their own; releases nothing.
std::optional<Message> key_event_message(const ui::Event& event);
// Keys and input-method commits, the left-button release and window focus. A key a widget
// captured is passed on marked as captured, so it can still close an overlay but never edits
// the script.
std::optional<Message> app_event_listener(const ui::Event& event, ui::Status status,
                                          ui::WindowId window);

} // namespace darv::app
