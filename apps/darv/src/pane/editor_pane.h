#pragma once

// The editor pane: the pages with everything that floats over them. From the bottom up: the
// pages view; the bottom bar with the format toolbar (element button, Urdu phonetic keyboard
// switch, bold, italic, underline) at its start and the page position, word count and zoom at
// its end; in a wide pane the format toolbar centred on its own layer instead; the element menu;
// the completion list at the caret; the find and replace panel; and the button that brings the
// writer back to where they were writing. Built from the App on every pass; keeps nothing.

#include <darv/ui/ui.h>

#include <optional>
#include <string>

namespace darv::app {
struct App;
}

namespace darv::app::pane {

// The bottom bar's format toolbar is this high and stands this far above the pane's bottom edge;
// what floats over the pages (the completion list) keeps clear of both.
inline constexpr float format_toolbar_height = 44;
inline constexpr float bottom_bar_margin = 18;
inline constexpr float bottom_bar_room = format_toolbar_height + bottom_bar_margin;

// The whole pane, filling the main area.
ui::Element editor_pane(const App& app);
inline ui::Element editor_pane_view(const App& app) { return editor_pane(app); }

// The format toolbar in its floating panel.
ui::Element format_toolbar(const App& app);
// The bottom bar; with `with_toolbar` the format toolbar opens the row.
ui::Element bottom_bar(const App& app, bool with_toolbar);

// "Page n of m   ·   N words"; none when there are no pages.
std::optional<std::string> status_text(const App& app);
// The zoom shown, in whole per cent (at least 50).
long zoom_percent(const App& app);
// Whether the "Back to where you were writing" button shows.
bool shows_return_button(const App& app);

} // namespace darv::app::pane
