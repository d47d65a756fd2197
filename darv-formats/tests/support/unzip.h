#pragma once

// Reads back the stored entries of an archive written by ZipWriter, for checks in tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace darv::formats::testing {

// The entries in archive order (name, data); empty when the bytes are not a stored archive.
std::vector<std::pair<std::string, std::string>>
stored_entries(const std::vector<std::uint8_t>& zip);

} // namespace darv::formats::testing
