#pragma once

// The comments panel: the composer (a new comment on a paragraph, or an existing one being
// edited) over the list of the script's comments with their open count and the switch that
// also lists resolved ones.

#include <darv/core/script.h>
#include <darv/ui/ui.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

// The scrollable list of cards, for scroll requests.
inline constexpr std::string_view comment_list_id = "comment-list";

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

// Where comment `ordinal` of block `block` stands among the listed comments, if it is listed.
std::optional<std::size_t> listed_comment_index(const std::vector<core::Block>& blocks,
                                                bool show_resolved, std::uint64_t block,
                                                std::uint64_t ordinal);

ui::Element comments_panel(const App& app);

} // namespace darv::app::panels
