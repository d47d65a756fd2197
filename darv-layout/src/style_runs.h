#pragma once

// Style runs of a text under its emphasis marks: cut at every mark boundary, covering the text,
// neighbours with equal flags joined. An empty text gives no runs.

#include <darv/core/script.h>

#include <cstdint>
#include <vector>

namespace darv::layout {

std::vector<core::Mark> style_runs(std::uint64_t text_len, const std::vector<core::Mark>& marks);

} // namespace darv::layout
