/*
 * Builds a ZIP archive in memory, its files stored without compression. Adding a file writes its
 * header and data to m_output and a matching directory entry to m_central; finish joins the two
 * and adds the end record. It comes last and once, on an rvalue, because it moves the output
 * buffer out. With fixed times and dates, the same files added in the same order give the same
 * bytes.
 */
#include "darv/formats/zip.h"

#include <zlib.h>

#include <algorithm>

namespace darv::formats {

namespace {

constexpr std::uint16_t zip_version = 20;
constexpr std::uint16_t utf8_name_flag = 0x0800;
// A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day in the low
// five bits: 0, 1 and 1 give 32 + 1 = 33.
constexpr std::uint16_t dos_date_1980_01_01 = 33;

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Lowest byte first, as ZIP requires, whatever the machine's byte order: 0x04034B50 is written as
// 50 4B 03 04, which begins with "PK".
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

void put_bytes(std::vector<std::uint8_t>& out, std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

std::uint32_t zip_crc32(std::span<const std::uint8_t> data) {
    // This call gives zlib's starting value, 0, which is also the result for empty data since the
    // loop then does not run.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes 32-bit lengths; feed large buffers in pieces.
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // The running value carries over from piece to piece, so the result equals that of a
        // single call; 3 GiB goes through in three pieces.
        const auto piece = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
        crc = crc32(crc, p, piece);
        p += piece;
        left -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

void ZipWriter::add_file(std::string_view name, std::string_view data) {
    add_file(name, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

void ZipWriter::add_file(std::string_view name, std::span<const std::uint8_t> data) {
    const std::uint32_t crc = zip_crc32(data);
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto name_length = static_cast<std::uint16_t>(name.size());
    // Taken before the header is written, because the directory entry must point at the header's
    // first byte; the first file gets 0.
    const auto offset = static_cast<std::uint32_t>(m_output.size());

    put32(m_output, 0x04034B50);
    put16(m_output, zip_version);
    put16(m_output, utf8_name_flag);
    put16(m_output, 0); // stored
    put16(m_output, 0); // time 00:00
    put16(m_output, dos_date_1980_01_01);
    put32(m_output, crc);
    // The compressed and the uncompressed size, equal because the data is stored as it is.
    put32(m_output, size);
    put32(m_output, size);
    put16(m_output, name_length);
    put16(m_output, 0); // extra field
    put_bytes(m_output, name);
    m_output.insert(m_output.end(), data.begin(), data.end());

    // The directory entry repeats the checksum, sizes and name of the local header, and the two
    // must agree. A change to one block of fields usually needs the same change in the other.
    put32(m_central, 0x02014B50);
    put16(m_central, zip_version); // made by
    put16(m_central, zip_version); // needed to extract
    put16(m_central, utf8_name_flag);
    put16(m_central, 0);
    put16(m_central, 0);
    put16(m_central, dos_date_1980_01_01);
    put32(m_central, crc);
    put32(m_central, size);
    put32(m_central, size);
    put16(m_central, name_length);
    put16(m_central, 0); // extra field
    put16(m_central, 0); // comment
    put16(m_central, 0); // disk number start
    put16(m_central, 0); // internal attributes
    put32(m_central, 0); // external attributes
    put32(m_central, offset);
    put_bytes(m_central, name);

    ++m_count;
}

std::vector<std::uint8_t> ZipWriter::finish() && {
    // Measured before the directory is appended; afterwards the output's size would no longer be
    // the place where the directory starts.
    const auto central_offset = static_cast<std::uint32_t>(m_output.size());
    const auto central_size = static_cast<std::uint32_t>(m_central.size());
    m_output.insert(m_output.end(), m_central.begin(), m_central.end());
    put32(m_output, 0x06054B50);
    put16(m_output, 0); // this disk
    put16(m_output, 0); // disk of the central directory
    // The entries on this disk and in the whole archive, the same number for an archive on one
    // disk.
    put16(m_output, m_count);
    put16(m_output, m_count);
    put32(m_output, central_size);
    put32(m_output, central_offset);
    put16(m_output, 0); // comment
    // m_output is a member, so without the move the whole archive would be copied.
    return std::move(m_output);
}

} // namespace darv::formats
