#pragma once

// Scene lengths in pages for a few scenes of a long script: the board asks only for the cards
// near its view, and each length needs the place of its own heading and of the next one found.

#include "darv/layout/forward.h"

#include <cstdint>
#include <vector>

namespace darv::layout {

// The lengths of the scenes whose headings are `headings[first, end)`, in that order, each the
// same as `scene_page_lengths(pages, headings)` gives it: from its heading to the next heading
// placed on a page (the end of the script after the last), none below zero.
std::vector<float> scene_page_lengths_between(const PaginatedScript& pages,
                                              const std::vector<std::uint64_t>& headings,
                                              std::size_t first, std::size_t end);

} // namespace darv::layout
