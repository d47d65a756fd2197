#pragma once

// Episode digests: the few facts about an episode's script that the lists and reports of a serial
// show, computed when a stored image is read or written, so views never decode one. The open
// episode's digest is made from the editor at most once per revision and document generation.

#include "app/state.h"

#include <darv/core/script.h>

#include <cstdint>
#include <vector>

namespace darv::app::serial {

// One episode in serial order as the views list it.
struct EpisodeEntry {
    SharedDigest digest;
    std::uint64_t position = 0;
    std::int64_t id = 0;
    bool open = false;
};

EpisodeDigest episode_digest(const core::Script& script);
SharedDigest empty_digest();
// The digest of a stored image; the empty digest when the image cannot be decoded.
SharedDigest digest_of_image(const store::Episode& episode);
SharedDigest open_episode_digest(const App& app);
// The names that speak in the serial's other episodes, from their digests: most speeches across
// those episodes first, then in the order the serial meets them. Empty without a serial.
std::vector<std::string> other_episodes_cast(const App& app);
// Every episode in serial order; empty without a serial.
std::vector<EpisodeEntry> episode_digests(const App& app);
// Shifts today's writing-log entry by the change of the serial's total since `previous_total`,
// so words that enter or leave the serial without being written do not count as written today.
void log_serial_word_change(App& app, std::uint64_t previous_total);

} // namespace darv::app::serial
