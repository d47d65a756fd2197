#pragma once

// The comments panel: the composer (a new comment on a paragraph, or an existing one being
// edited) over the list of the script's comments with their open count and the switch that
// also lists resolved ones.

#include <darv/core/script.h>
#include <darv/ui/ui.h>

#include <cstdint>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

struct ListedComment {
    std::uint64_t block = 0;
    std::uint64_t ordinal = 0;
    const core::Comment* comment = nullptr;
};

// Every comment in paragraph order and stored order within a paragraph; resolved ones only
// when asked for.
std::vector<ListedComment> listed_comments(const std::vector<core::Block>& blocks,
                                           bool show_resolved);
std::uint64_t open_comment_count(const std::vector<core::Block>& blocks);

// The list's height: at most the viewport less 420 px, never under 160.
float comment_list_height(float viewport_height);

ui::Element comments_panel(const App& app);

} // namespace darv::app::panels
