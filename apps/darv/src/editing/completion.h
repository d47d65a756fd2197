#pragma once

// Where the completion list floats: just under the caret, starting a little before it in
// left-to-right text and ending at it in right-to-left text, and never closer than 8 px to the
// edges of the pages area. The editor pane fills the environment from the App on every pass;
// the popup places itself again whenever the area's width changes.

#include <darv/ui/layout.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::editing {

// What the pane hands to the list. Lengths are logical pixels unless they say points.
struct CompletionEnvironment {
    std::vector<std::string> suggestions;
    std::uint64_t highlighted = 0;
    float page_width = 816; // pixels
    float caret_x = 0;      // points from the page's left edge
    float scale = 96.0f / 72.0f;
    float list_width = 300;
    // The caret's bottom on screen plus 6, in the pages area.
    float top = 0;
    // The top of the caret's line on screen, in the pages area: the list goes above it when
    // it does not fit below.
    float line_top = 0;
    // Pixels at the area's bottom that the bottom bar (the element button and the format
    // toolbar) takes: the list never covers them.
    float bottom_room = 0;
    bool rtl = false;

    bool operator==(const CompletionEnvironment&) const = default;
};

struct CompletionPlacement {
    float left = 0;
    float top = 0;

    bool operator==(const CompletionPlacement&) const = default;
};

// The list's height on screen for a number of suggestions.
float completion_list_height(std::size_t suggestions);

// The list's top-left corner in a pages area `available_width` wide and `available_height` high:
// under the caret's line, or above it when the list would run past the area's bottom.
CompletionPlacement completion_placement(const CompletionEnvironment& env, float available_width,
                                         float available_height = ui::unbounded);

// The environment of the App's completion list; none when there is no list or the caret is not
// on any page.
std::optional<CompletionEnvironment> completion_environment(const App& app);

} // namespace darv::app::editing
