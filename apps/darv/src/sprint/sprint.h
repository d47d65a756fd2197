#pragma once

// The writing sprint: a timed stretch of writing measured against the words of the whole work
// (the open script and, in a serial, the other episodes' recorded counts). It runs on the
// monotonic clock, so a change of the wall clock neither shortens nor lengthens it.

#include <darv/ui/event.h>

#include <cstdint>
#include <string>

namespace darv::app {
struct App;
struct Sprint;
} // namespace darv::app

namespace darv::app::sprint {

// The open script's words plus, in a serial, the words recorded for the other episodes.
std::int64_t total_words(const App& app);

// Starts (or restarts) a sprint of `minutes` from the words there are now.
void start_sprint(App& app, std::uint32_t minutes, ui::Instant now);
// Ends a sprint whose time is up, with the notice of how many words it brought.
void sprint_tick(App& app, ui::Instant now);

// Whole seconds until the sprint's end, a part of a second counted as one; 0 once it has passed.
std::uint64_t seconds_left(const Sprint& sprint, ui::Instant now);
// Minutes, ":" and the seconds as two digits ("24:59", "0:05"), in the interface's digits.
std::string time_left_text(bool urdu, std::uint64_t seconds);
// "24:59 left  ·  +40 words": the running line of the rail's footer and the report.
std::string sprint_line(const App& app, ui::Instant now);

} // namespace darv::app::sprint
