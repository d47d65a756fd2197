#pragma once

// What the export panel shows when every episode of a serial is to be exported: the pages and
// length of the whole serial and the characters who speak anywhere in it. A stored episode is
// laid out once per image, when the panel asks for every episode, and its figures are kept on the
// document's state by the image's content hash, so they go with the document.

#include "app/state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace darv::app::serial {

struct SerialExportFigures {
    std::uint64_t numbered_pages = 0;
    float length_in_pages = 0;
    std::uint64_t words = 0;
    bool operator==(const SerialExportFigures&) const = default;
};

// Lays out every stored episode whose image has no figures yet and drops the figures of images
// the serial no longer holds. An image that cannot be decoded counts as an empty script.
void refresh_episode_page_figures(App& app);
// The open episode as it is laid out now plus the kept figures of every stored episode.
SerialExportFigures serial_export_figures(const App& app);
// Every character who speaks in the serial, most words first, equal words by name; each named
// as the first episode that lists it spells it.
std::vector<std::string> serial_speakers(const App& app);

} // namespace darv::app::serial
