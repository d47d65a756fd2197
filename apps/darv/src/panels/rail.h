#pragma once

// What the side rail computes before it draws: the current scene, the heights of the scene rows
// and which of them lie near enough to the view to be built, the slot a dragged row would drop
// into, and the texts of the status footer. Pure functions of the App (or of plain values), so
// the handlers and the views agree on every number.

#include <darv/editor/editor.h>
#include <darv/ui/event.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

// The scene the rail highlights: the caret's scene while the caret is on screen, else the last
// scene whose heading is above a third of the view (the first scene when none is).
std::optional<std::uint64_t> current_rail_scene(const App& app);

// The characters the rail counts and lists: a name whose only cue is the one the caret is in,
// with no speech after it yet, stays out until the writer leaves that line, so a half-typed
// "AH" is never counted.
editor::CharacterList rail_characters(const App& app);
// How many characters `rail_characters` gives, from the cues' names alone: the tab strip shows
// it on every frame, and a letter typed in a speech (which changes a character's words, so the
// cast is collected again) changes no name.
std::uint64_t rail_character_count(const App& app);

// Each scene row's height (48 or 64) plus 32 for the row whose colour picker is open.
std::vector<float> rail_row_heights(const App& app);

// The top and bottom of scene row `ordinal` in the scene list (rows from y = 2, 2 px apart).
struct RailRowSpan {
    float top = 0;
    float bottom = 0;
    bool operator==(const RailRowSpan&) const = default;
};
RailRowSpan rail_row_span(const std::vector<float>& heights, std::uint64_t ordinal);

// The first slot whose row's middle is below `y` (rows from y = 2, 2 px apart); the number of
// rows when `y` is below every middle.
std::uint64_t rail_drop_target(const std::vector<float>& heights, float y);

// Rows [first, end) are built; the rest stand in as two spaces of the given heights.
struct RailWindow {
    std::size_t first = 0;
    std::size_t end = 0;
    float before = 0; // height of the rows skipped above
    float after = 0;  // height of the rows skipped below
    bool operator==(const RailWindow&) const = default;
};
// The rows touching [scroll − 600, scroll + viewport + 600]; each row takes its height plus 2.
RailWindow rail_window(const std::vector<float>& heights, std::size_t count, float scroll_y,
                       float viewport_height);

// The page at a third of the pages' view, clamped to the laid-out pages.
std::uint64_t footer_page_index(const App& app);
// The footer's status parts, those that are not empty, in order: page, words (or goal or
// sprint) and minutes; and the separator that goes between two of them on one line.
std::vector<std::string> footer_status_parts(const App& app, ui::Instant now, std::int64_t today);
std::string footer_separator(const App& app);
// The parts joined on one line.
std::string footer_status_text(const App& app, ui::Instant now, std::int64_t today);
// The footer bar's filled part in thousandths (1 to 1000).
std::uint32_t footer_progress(const App& app, std::int64_t today);

// The running time in minutes: 0 without words or pages, else the length rounded (halves away
// from zero), at least 1, saturating.
std::uint32_t minutes_from(std::uint64_t words, float length_in_pages);
std::uint32_t minutes_estimate(const App& app);

} // namespace darv::app::panels
