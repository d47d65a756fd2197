/*
 * Checks the archive writer byte by byte: small archives are built, then little-endian fields are
 * read back at offsets computed from the sizes of the parts before them. Those sizes are 30 bytes
 * for a local header, 46 for a central directory entry and 22 for the end record, plus names and
 * data.
 */
#include <darv/formats/zip.h>

#include <gtest/gtest.h>

namespace darv::formats {
namespace {

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t u16_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

TEST(ZipWriter, EmptyArchiveIsTheEndRecord) {
    const std::vector<std::uint8_t> zip = ZipWriter().finish();
    const std::vector<std::uint8_t> expected = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0,
                                                0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(zip, expected);
}

TEST(ZipWriter, WritesOneStoredEntry) {
    ZipWriter writer;
    writer.add_file("a", std::string_view("abc"));
    // The writer is given up here, so every entry must be added before this call.
    const std::vector<std::uint8_t> zip = std::move(writer).finish();
    // Local header, name and data take 30 + 1 + 3 = 34 bytes, the central directory 46 + 1 = 47,
    // the end record 22.
    ASSERT_EQ(zip.size(), 103u);
    const std::uint32_t crc_abc = 0x352441C2;
    EXPECT_EQ(u32_at(zip, 0), 0x04034B50u);
    EXPECT_EQ(u16_at(zip, 4), 20);
    EXPECT_EQ(u16_at(zip, 6), 0x0800);
    EXPECT_EQ(u16_at(zip, 8), 0);
    EXPECT_EQ(u16_at(zip, 10), 0);
    // A fixed DOS date, month 1 and day 1 of year zero: 1 << 5 | 1 = 33.
    EXPECT_EQ(u16_at(zip, 12), 33);
    EXPECT_EQ(u32_at(zip, 14), crc_abc);
    EXPECT_EQ(u32_at(zip, 18), 3u);
    EXPECT_EQ(u32_at(zip, 22), 3u);
    EXPECT_EQ(u16_at(zip, 26), 1);
    EXPECT_EQ(std::string(zip.begin() + 30, zip.begin() + 34), "aabc");
    // Central directory at 34, 47 bytes long.
    EXPECT_EQ(u32_at(zip, 34), 0x02014B50u);
    EXPECT_EQ(u32_at(zip, 34 + 16), crc_abc);
    EXPECT_EQ(u32_at(zip, 34 + 42), 0u);
    EXPECT_EQ(zip[34 + 46], 'a');
    // The end record starts at 34 + 47 = 81.
    EXPECT_EQ(u32_at(zip, 81), 0x06054B50u);
    EXPECT_EQ(u16_at(zip, 81 + 8), 1);
    EXPECT_EQ(u16_at(zip, 81 + 10), 1);
    EXPECT_EQ(u32_at(zip, 81 + 12), 47u);
    EXPECT_EQ(u32_at(zip, 81 + 16), 34u);
}

TEST(ZipWriter, EmptyEntryHasNoDataAndOffsetsFollow) {
    ZipWriter writer;
    writer.add_file("empty", std::string_view());
    writer.add_file("b", std::string_view("x"));
    const std::vector<std::uint8_t> zip = std::move(writer).finish();
    EXPECT_EQ(u32_at(zip, 14), 0u);
    EXPECT_EQ(u32_at(zip, 18), 0u);
    // With no data, the first entry is just its header and five-letter name.
    const std::size_t second = 30 + 5;
    EXPECT_EQ(u32_at(zip, second), 0x04034B50u);
    const std::size_t central = second + 30 + 1 + 1;
    // Skips the first central entry, 46 + 5 bytes, and reads the local header offset 42 bytes into
    // the second: 35.
    EXPECT_EQ(u32_at(zip, central + 46 + 5 + 42), second);
    EXPECT_EQ(zip_crc32({}), 0u);
}

} // namespace
} // namespace darv::formats
