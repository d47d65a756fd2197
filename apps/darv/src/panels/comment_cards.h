#pragma once

// The card of one comment in the comments panel: where in the script it sits, what it quotes,
// what it says, when it was written, and resolve or reopen, edit and delete. Pressing the card
// goes to the commented paragraph.

#include <darv/core/script.h>
#include <darv/ui/ui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace darv::app::panels {

// The scene line of a card: the place of the nearest scene heading at or before the block in
// upper case, the whole trimmed heading when it has no place, empty before the first heading.
std::string comment_scene_line(const std::vector<core::Block>& blocks, std::uint64_t block);

// Appends the card of comment `ordinal` of block `block`.
void view_icon_rows(std::vector<ui::Element>& out, const core::Comment& comment,
                    std::uint64_t block, std::uint64_t ordinal, bool urdu,
                    const std::vector<core::Block>& blocks);

// The same card, given its scene line (`comment_scene_line`).
ui::Element comment_card(const core::Comment& comment, std::uint64_t block, std::uint64_t ordinal,
                         bool urdu, const std::string& scene_line);

// The card's id, for tests and focus: "comment-card-<block>-<ordinal>".
std::string comment_card_id(std::uint64_t block, std::uint64_t ordinal);

} // namespace darv::app::panels
