/*
 * Checks the start-up helpers one at a time: patched font metrics, the list of interface fonts,
 * the search for the fonts folder, and the window's icon and settings. Fonts are byte vectors
 * built in memory, patched in place and read back at fixed offsets. Folder lookups run mostly on
 * temporary trees, but the icon test uses whatever folder fonts_dir finds when given none.
 */
#include "program/startup.h"

#include "app/app_fixture.h"

#include <gtest/gtest.h>

namespace darv::app {
namespace {

// A font of just a table directory and three tables, with the units per em given.
std::vector<std::uint8_t> tiny_font(std::uint16_t upem, std::size_t os2_length = 78) {
    // A 12-byte header and three 16-byte records put head at 60, hhea at 114 and OS/2 at 150.
    const std::size_t head = 12 + 3 * 16, hhea = head + 54, os2 = hhea + 36;
    std::vector<std::uint8_t> b(os2 + os2_length, 0);
    b[5] = 3; // three tables
    // Only the tag and the big-endian offset are filled in; checksum and length stay zero, so the
    // patch has to work without a usable length.
    auto record = [&](std::size_t i, const char* tag, std::size_t offset) {
        std::memcpy(&b[12 + 16 * i], tag, 4);
        b[12 + 16 * i + 8] = std::uint8_t(offset >> 24);
        b[12 + 16 * i + 9] = std::uint8_t(offset >> 16);
        b[12 + 16 * i + 10] = std::uint8_t(offset >> 8);
        b[12 + 16 * i + 11] = std::uint8_t(offset);
    };
    record(0, "head", head);
    record(1, "hhea", hhea);
    record(2, "OS/2", os2);
    b[head + 18] = std::uint8_t(upem >> 8);
    b[head + 19] = std::uint8_t(upem);
    return b;
}

std::int32_t i16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The bytes are big-endian and the cast restores the sign: 0xFC 0x7C is 64636, read as -900.
    return std::int16_t((b[at] << 8) | b[at + 1]);
}

TEST(Startup, UrduFaceGetsTallerMetrics) {
    struct Case {
        std::uint16_t upem;
        std::int32_t ascent, descent;
    };
    // Ascent is 1.7 and descent 0.9 of the em, rounded: 2048 gives 3481.6, so 3482, and 1843.2, so
    // 1843. At 20000 the ascent would be 34000 and stops at the int16 limit, 32767.
    const Case cases[] = {{1000, 1700, 900}, {2048, 3482, 1843}, {20000, 32767, 18000}};
    const std::size_t hhea = 12 + 48 + 54, os2 = hhea + 36;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upem);
        auto font = tiny_font(c.upem);
        patch_urdu_metrics(font);
        EXPECT_EQ(i16_at(font, hhea + 4), c.ascent);
        EXPECT_EQ(i16_at(font, hhea + 6), -c.descent);
        EXPECT_EQ(i16_at(font, os2 + 68), c.ascent);
        EXPECT_EQ(i16_at(font, os2 + 70), -c.descent);
        EXPECT_EQ(i16_at(font, os2 + 74), c.ascent);
        EXPECT_EQ(std::uint16_t(i16_at(font, os2 + 76)), c.descent);
    }
}

TEST(Startup, MalformedFontsStayAsTheyAre) {
    auto short_os2 = tiny_font(1000, 72); // usWinAscent and usWinDescent lie past the end
    const std::size_t os2 = 12 + 48 + 54 + 36;
    patch_urdu_metrics(short_os2);
    // The field at 68 still fits in 72 bytes and is patched; the vector must not grow to make room
    // for those at 74 and 76.
    EXPECT_EQ(i16_at(short_os2, os2 + 68), 1700);
    EXPECT_EQ(short_os2.size(), os2 + 72);

    for (auto broken : {std::vector<std::uint8_t>{0, 1, 0}, std::vector<std::uint8_t>(12, 0)}) {
        auto before = broken;
        patch_urdu_metrics(broken);
        EXPECT_EQ(broken, before);
    }
    // Without head there is no units per em to scale by, so the intact hhea and OS/2 must stay
    // unchanged too.
    auto no_head = tiny_font(1000);
    std::memcpy(&no_head[12], "xxxx", 4);
    auto before = no_head;
    patch_urdu_metrics(no_head);
    EXPECT_EQ(no_head, before);
}

TEST(Startup, InterfaceFacesInOrderSkippingMissingOnes) {
    testing::TempFolder folder;
    for (std::string face : {"Regular", "Medium", "SemiBold", "MediumItalic"})
        testing::write_file(folder.path() / "ui" / ("Inter-" + face + ".ttf"), face);
    testing::write_file(folder.path() / "NotoNastaliqUrdu-Regular.ttf", "fallback");
    auto fonts = load_ui_fonts(std::vector<std::uint8_t>{1, 2, 3}, folder.path());
    std::vector<std::string> names;
    for (const auto& f : fonts)
        names.push_back(f.name);
    // Gulzar leads although the folder holds no such file: its bytes come from the first argument.
    EXPECT_EQ(names, (std::vector<std::string>{"Gulzar-Regular.ttf", "ui/Inter-Regular.ttf",
                                               "ui/Inter-Medium.ttf", "ui/Inter-SemiBold.ttf",
                                               "ui/Inter-MediumItalic.ttf",
                                               "NotoNastaliqUrdu-Regular.ttf"}));
    // Inter is read where it is; the patched faces keep their shipped file to fall back to.
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.path, folder.path() / f.name);
        EXPECT_EQ(f.bytes.empty(), f.name.starts_with("ui/"));
    }
    EXPECT_TRUE(load_ui_fonts(std::nullopt, folder.path() / "missing").empty());
}

TEST(Startup, FontsFolderBesideTheExecutableElseTheSourceTree) {
    testing::TempFolder folder;
    const auto exe = folder.path() / "bin";
    auto candidates = font_dir_candidates(exe);
    EXPECT_EQ(candidates[0], exe / "../Resources/fonts");
    EXPECT_EQ(candidates[1], exe / "fonts");
    EXPECT_EQ(candidates[2], exe / "../share/darv/fonts");
    EXPECT_TRUE(std::filesystem::exists(fonts_dir(exe) / "Gulzar-Regular.ttf"))
        << "the development folder";
    // An install under any prefix: <prefix>/bin/darv finds <prefix>/share/darv/fonts.
    std::filesystem::create_directories(exe);
    // The bin folder has to exist first, because the system resolves bin/../share by way of bin.
    std::filesystem::create_directories(folder.path() / "share/darv/fonts");
    EXPECT_EQ(fonts_dir(exe), exe / "../share/darv/fonts");
    // A folder beside the program comes first.
    std::filesystem::create_directories(exe / "fonts");
    EXPECT_EQ(fonts_dir(exe), exe / "fonts");
}

TEST(Startup, IconIsStraightAlphaAtSixtyFour) {
    // Each colour is scaled by 255 / alpha: 100 at alpha 200 gives 127.5, so 128. Alpha 0 is left
    // alone, and 255 at alpha 128 would be 508 and is held at 255.
    std::vector<std::uint8_t> px{100, 50, 0, 200, 9, 9, 9, 0, 255, 255, 255, 128};
    unpremultiply(px);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{128, 64, 0, 200, 9, 9, 9, 0, 255, 255, 255, 128}));
    auto icon = window_icon(fonts_dir(std::nullopt));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 64u);
    EXPECT_EQ(icon->rgba.size(), 64u * 64u * 4u);
    auto window = window_settings(fonts_dir(std::nullopt));
    ASSERT_TRUE(window.make_icon);
    auto drawn = window.make_icon();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->rgba, icon->rgba);
    EXPECT_EQ(window.size, (ui::Size{1360, 880}));
    EXPECT_TRUE(window.decorations);
    EXPECT_FALSE(window.exit_on_close_request);
}

} // namespace
} // namespace darv::app
