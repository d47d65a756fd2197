#pragma once

// ZipWriter: a ZIP archive of stored (uncompressed) entries, built in memory. Every entry carries
// the fixed date 1980-01-01 00:00, its CRC-32 and its sizes in the local header, so the same
// entries always give the same bytes. No folders, extra fields, comments or ZIP64 records.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace darv::formats {

class ZipWriter {
public:
    ZipWriter() = default;

    // Appends one stored entry. Names are UTF-8 (flag bit 11). Sizes, offsets and counts are
    // written in their field widths; the caller keeps within them (entries and the archive below
    // 4 GiB, names below 64 KiB, at most 65,535 entries).
    void add_file(std::string_view name, std::span<const std::uint8_t> data);
    void add_file(std::string_view name, std::string_view data);

    // Appends the central directory and the end record and returns the archive.
    std::vector<std::uint8_t> finish() &&;

    std::uint16_t count() const { return m_count; }

private:
    std::vector<std::uint8_t> m_output;
    std::vector<std::uint8_t> m_central;
    std::uint16_t m_count = 0;
};

// The ZIP checksum (reflected polynomial 0xEDB88320); 0 for empty data.
std::uint32_t zip_crc32(std::span<const std::uint8_t> data);

} // namespace darv::formats
