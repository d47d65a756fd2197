#pragma once

// The Characters and Places tabs of the side rail: who speaks and how much (speeches, share of
// all spoken words, a bar against the one who speaks most, the first line of the profile), and
// every place with its number of scenes. Both come from the editor's cached lists.

#include <darv/core/stats.h>
#include <darv/ui/ui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

// A character's share of all spoken words in percent, rounded; a total of 0 counts as 1.
std::uint64_t word_share(std::uint64_t words, std::uint64_t total);
// The bar's filled part in thousandths against the top speaker, clamped to 1 … 1000.
std::uint32_t speaker_bar(std::uint64_t words, std::uint64_t top);
// "3 speeches  ·  33%".
std::string character_figures(bool urdu, std::uint64_t speeches, std::uint64_t share);

ui::Element character_rows(const App& app, const std::vector<core::CharacterStat>& characters);
ui::Element place_rows(const App& app, const std::vector<core::PlaceStat>& places);

} // namespace darv::app::panels
