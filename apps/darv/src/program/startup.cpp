#include "program/startup.h"

#include "app/state.h"
#include "kit/palette.h"

#include <darv/layout/fonts.h>
#include <darv/layout/typesetter.h>
#include <darv/platform/folders.h>
#include <darv/render/app_icon.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace darv::app {

void ignore_file_size_signal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

std::optional<std::uint32_t> read_u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size())
        return std::nullopt;
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
           (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
}

std::optional<std::uint16_t> read_u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size())
        return std::nullopt;
    return std::uint16_t((b[at] << 8) | b[at + 1]);
}

void write_i16(std::vector<std::uint8_t>& b, std::size_t at, std::int16_t value) {
    if (at + 2 > b.size())
        return;
    const auto u = static_cast<std::uint16_t>(value);
    b[at] = std::uint8_t(u >> 8);
    b[at + 1] = std::uint8_t(u & 0xFF);
}

std::optional<std::size_t> table_offset(const std::vector<std::uint8_t>& b, std::uint16_t tables,
                                        std::string_view tag) {
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        if (record + 4 > b.size() || record + 12 > b.size())
            continue;
        if (std::memcmp(&b[record], tag.data(), 4) != 0)
            continue;
        if (auto offset = read_u32(b, record + 8))
            return *offset;
    }
    return std::nullopt;
}

std::int16_t clamped_round(float value) {
    const double r = std::round(double(value)); // half away from zero
    return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

} // namespace

void patch_urdu_metrics(std::vector<std::uint8_t>& font) {
    if (font.size() < 6)
        return;
    const std::uint16_t tables = read_u16(font, 4).value_or(0);
    if (tables == 0)
        return;
    auto head = table_offset(font, tables, "head");
    auto hhea = table_offset(font, tables, "hhea");
    auto os2 = table_offset(font, tables, "OS/2");
    if (!head || !hhea || !os2)
        return;
    auto upem = read_u16(font, *head + 18);
    if (!upem)
        return;
    const float em = float(*upem);
    const std::int16_t ascent = clamped_round(em * 1.7f);
    const std::int16_t descent = clamped_round(em * 0.9f);
    write_i16(font, *hhea + 4, ascent);
    write_i16(font, *hhea + 6, std::int16_t(-descent));
    write_i16(font, *os2 + 68, ascent);
    write_i16(font, *os2 + 74, ascent);
    write_i16(font, *os2 + 70, std::int16_t(-descent));
    write_i16(font, *os2 + 76, descent);
}

std::vector<ui::FontFile> load_ui_fonts(std::optional<std::vector<std::uint8_t>> urdu,
                                        const std::filesystem::path& folder) {
    std::vector<ui::FontFile> fonts;
    // The patched faces carry their shipped file as well: where no whole copy of the patched
    // bytes can be made (a file-size limit below the face's size), the shipped file draws the
    // same glyphs with its own line metrics, which beats a label of boxes.
    if (urdu)
        fonts.push_back(
            ui::FontFile{"Gulzar-Regular.ttf", std::move(*urdu), folder / "Gulzar-Regular.ttf"});
    // Inter is used as shipped, so it is read where it is: no copy, nothing a limit can cut.
    for (std::string_view face : {"Regular", "Medium", "SemiBold", "Bold", "MediumItalic"}) {
        const std::string name = "ui/Inter-" + std::string(face) + ".ttf";
        const std::filesystem::path path = folder / name;
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (std::filesystem::is_regular_file(status))
            fonts.push_back(ui::FontFile{name, {}, path});
        else
            spdlog::warn("{} not bundled ({}); run scripts/fetch-fonts.sh", name,
                         ec ? ec.message()
                            : std::strerror(std::filesystem::is_directory(status) ? EISDIR
                                                                                   : ENOENT));
    }
    // Last, so it only stands in for what Gulzar and Inter cannot draw: Gulzar has no Arabic
    // percent sign (U+066A), which every Urdu percentage ends with.
    // Its metrics get Gulzar's, so a sign it draws never makes an Urdu line taller.
    if (auto bytes = read_bundled_font(folder, urdu_fallback_font)) {
        patch_urdu_metrics(*bytes);
        fonts.push_back(ui::FontFile{std::string(urdu_fallback_font), std::move(*bytes),
                                     folder / std::string(urdu_fallback_font)});
    }
    return fonts;
}

void unpremultiply(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 0)
            continue;
        for (std::size_t c = 0; c < 3; ++c) {
            const double v = std::floor(double(rgba[i + c]) * 255.0 / a + 0.5);
            rgba[i + c] = std::uint8_t(std::min(255.0, v));
        }
    }
}

std::optional<ui::Icon> window_icon(const std::filesystem::path& fonts_folder) {
    layout::Typesetter typesetter(layout::setup_fonts(fonts_folder), layout::default_font_settings());
    render::BandImage image = render::render_app_icon(typesetter, 64);
    std::vector<std::uint8_t> rgba(image.rgba.begin(), image.rgba.end());
    unpremultiply(rgba);
    return ui::Icon::from_rgba(std::move(rgba), 64, 64);
}

ui::Settings application_settings(const std::filesystem::path& fonts_folder) {
    ui::Settings settings = starting_settings(fonts_folder);
    settings.fonts = settings.load_fonts();
    settings.load_fonts = nullptr;
    return settings;
}

ui::Settings starting_settings(const std::filesystem::path& fonts_folder) {
    ui::Settings settings;
    settings.load_fonts = [fonts_folder] {
        auto urdu = read_bundled_font(fonts_folder, "Gulzar-Regular.ttf");
        if (urdu)
            patch_urdu_metrics(*urdu);
        return load_ui_fonts(std::move(urdu), fonts_folder);
    };
    settings.default_text_size = 16;
    settings.antialiasing = true;
    return settings;
}

ui::WindowSettings window_settings(const std::filesystem::path& fonts_folder) {
    ui::WindowSettings window;
    window.size = ui::Size{1360, 880};
    window.min_size = ui::Size{880, 560};
    window.make_icon = [fonts_folder] { return window_icon(fonts_folder); };
    // A close request reaches the program, which asks about unsaved changes first.
    window.exit_on_close_request = false;
    window.decorations = true;
    window.resizable = true;
    return window;
}

ui::Theme app_theme(const App& app) {
    return theme_for(app.prefs.appearance, app.prefs.system_light);
}

} // namespace darv::app
