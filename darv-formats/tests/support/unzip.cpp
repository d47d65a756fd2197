/*
 * Walks the local file headers from the front of the archive, each giving the position of the
 * next, and stops at the first other signature; the central directory is not consulted.
 */
#include "support/unzip.h"

namespace darv::formats::testing {

std::vector<std::pair<std::string, std::string>>
stored_entries(const std::vector<std::uint8_t>& zip) {
    const auto u16 = [&zip](std::size_t at) {
        return static_cast<std::size_t>(zip[at] | zip[at + 1] << 8);
    };
    const auto u32 = [&zip](std::size_t at) {
        // The top byte is widened to unsigned first, since 0x80 or more shifted by 24 would reach
        // an int's sign bit.
        return static_cast<std::size_t>(zip[at] | zip[at + 1] << 8 | zip[at + 2] << 16 |
                                        static_cast<std::uint32_t>(zip[at + 3]) << 24);
    };
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t at = 0;
    while (at + 30 <= zip.size() && u32(at) == 0x04034B50) {
        const std::size_t size = u32(at + 18);
        const std::size_t name_length = u16(at + 26);
        const std::size_t name_at = at + 30;
        // One compressed or truncated entry discards the entries already collected.
        if (name_at + name_length + size > zip.size() || u16(at + 8) != 0)
            return {};
        entries.emplace_back(
            std::string(zip.begin() + name_at, zip.begin() + name_at + name_length),
            std::string(zip.begin() + name_at + name_length,
                        zip.begin() + name_at + name_length + size));
        at = name_at + name_length + size;
    }
    return entries;
}

} // namespace darv::formats::testing
