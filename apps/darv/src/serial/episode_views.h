#pragma once

// The pieces that list a serial's episodes: a row of the episodes sheet, the report's Episodes
// table and the compact text of a set of episode numbers ("1–3, 5"). They read digests only.

#include "serial/digests.h"

#include <darv/ui/ui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace darv::app::serial {

// The upper-cased place of the episode's first scene heading; none without a heading or when
// that heading is blank.
std::optional<std::string> opening_place(const EpisodeDigest& digest);
// The sheet row's second line: place and words, the words alone, or "Not written yet".
std::string episode_subtitle(bool rtl, const EpisodeDigest& digest);
// The length bar's share of 1000 for `words` against the longest episode.
std::uint64_t length_share(std::uint64_t words, std::uint64_t longest);

ui::Element episode_list_item(bool rtl, const EpisodeEntry& entry);
ui::Element episodes_report_panel(bool rtl, const std::vector<EpisodeEntry>& entries);

} // namespace darv::app::serial
