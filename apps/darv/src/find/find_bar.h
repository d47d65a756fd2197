#pragma once

// The find and replace panel floating over the top corner of the pages: the search field with
// its count, the match-case and whole-word chips, previous, next and close; the element filter;
// in a serial the every-episode switch with the matches waiting elsewhere; and, when replacing,
// the replacement field with its two buttons. It only shows the find state and sends the find
// messages; searching and replacing belong to the handlers.

#include <darv/core/urdu_keyboard.h>
#include <darv/editor/find.h>
#include <darv/ui/ui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::find {

inline constexpr const char* find_input_id = "find-input";
inline constexpr const char* replace_input_id = "replace-input";
inline constexpr float find_panel_width = 420;

// What the panel shows, read from the App on each pass.
struct FindBarInput {
    bool urdu = false; // the interface language
    std::optional<core::UrduLayout> urdu_keys;
    std::string query;
    std::string replacement;
    std::size_t match_count = 0;
    std::optional<std::size_t> current;
    editor::FindOptions options;
    bool replace_shown = false;
    // The open script is an episode of a serial with at least one other episode.
    bool in_serial = false;
    bool every_episode = false;
    // (episode index in the serial, match count) of the other episodes with matches.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> episode_counts;
};

FindBarInput find_bar_input(const App& app);

// The count beside the field: empty for an empty query, "No matches", the count alone, or the
// current match of the count.
std::string find_count_text(const FindBarInput& input);

// The panel in a layer filling the pane, in its top corner at the reading end.
ui::Element find_bar(const FindBarInput& input);

} // namespace darv::app::find
