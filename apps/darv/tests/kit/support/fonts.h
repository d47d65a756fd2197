#pragma once

// The interface faces as the program registers them: Inter, then Gulzar and the Urdu fallback
// face with their vertical metrics rewritten (ascender 1.7 em, descender 0.9 em), so Urdu sits in
// its line as it does in the window and the blocks' nudges can be judged in pictures.

#include <darv/ui/font.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace darv::app::testing {

inline void patch_urdu_face(std::vector<std::uint8_t>& font) {
    auto u16 = [&](std::size_t at) { return std::uint16_t((font[at] << 8) | font[at + 1]); };
    auto u32 = [&](std::size_t at) { return (std::uint32_t(u16(at)) << 16) | u16(at + 2); };
    auto put16 = [&](std::size_t at, std::int32_t v) {
        font[at] = std::uint8_t((v >> 8) & 0xff);
        font[at + 1] = std::uint8_t(v & 0xff);
    };
    if (font.size() < 12)
        return;
    auto table = [&](std::string_view tag) -> std::optional<std::size_t> {
        std::size_t count = u16(4);
        for (std::size_t i = 0; i < count && 12 + i * 16 + 16 <= font.size(); ++i) {
            std::size_t record = 12 + i * 16;
            if (std::string_view(reinterpret_cast<const char*>(&font[record]), 4) == tag)
                return u32(record + 8);
        }
        return std::nullopt;
    };
    auto head = table("head");
    auto hhea = table("hhea");
    auto os2 = table("OS/2");
    if (!head || !hhea || !os2 || *os2 + 78 > font.size() || *head + 20 > font.size())
        return;
    double em = u16(*head + 18);
    auto ascent = std::int32_t(std::lround(1.7 * em));
    auto descent = std::int32_t(std::lround(0.9 * em));
    put16(*hhea + 4, ascent);
    put16(*hhea + 6, -descent);
    put16(*os2 + 68, ascent);
    put16(*os2 + 70, -descent);
    put16(*os2 + 74, ascent);
    put16(*os2 + 76, descent);
}

inline std::vector<ui::FontFile> interface_fonts(const std::filesystem::path& dir) {
    std::vector<ui::FontFile> files = ui::bundled_ui_fonts(dir);
    for (ui::FontFile& f : files) {
        if (f.name != "Gulzar-Regular.ttf" && f.name != "NotoNastaliqUrdu-Regular.ttf")
            continue;
        std::ifstream in(f.path, std::ios::binary);
        f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        patch_urdu_face(f.bytes);
        f.path.clear();
    }
    return files;
}

} // namespace darv::app::testing
