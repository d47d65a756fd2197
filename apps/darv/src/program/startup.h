#pragma once

// What start-up prepares before the window exists: the fonts folder, the interface faces (the
// Urdu face with its vertical metrics corrected first), the window icon, the settings of the
// application and its window, and the theme of the current appearance.

#include "app/font_files.h"
#include "app/preferences.h"

#include <darv/ui/font.h>
#include <darv/ui/program.h>
#include <darv/ui/style.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app {

struct App;

// Rewrites the Urdu face's ascender to round(1.7 em) and descender to round(0.9 em) in the hhea
// and OS/2 tables of the buffer, so its tall letters are not cut off. A malformed font is left
// as it is; every read and write stays inside the buffer.
void patch_urdu_metrics(std::vector<std::uint8_t>& font);

// The face that draws the Arabic-script signs the Urdu face lacks.
inline constexpr std::string_view urdu_fallback_font = "NotoNastaliqUrdu-Regular.ttf";

// The interface faces: the Urdu face when present, then Inter Regular, Medium, SemiBold, Bold
// and MediumItalic, then the Urdu fallback face with its metrics patched like Gulzar's, each
// only when it could be read. Inter is named by its path in the folder; the patched faces come
// as bytes with their shipped file to fall back to.
std::vector<ui::FontFile> load_ui_fonts(std::optional<std::vector<std::uint8_t>> urdu,
                                        const std::filesystem::path& folder);

// The window icon drawn at 64 × 64, straight alpha; none when it cannot be made.
std::optional<ui::Icon> window_icon(const std::filesystem::path& fonts_folder);
// Premultiplied RGBA to straight alpha, in place.
void unpremultiply(std::vector<std::uint8_t>& rgba);

// A write past the process's file-size limit then fails with an error the save reports, instead
// of ending the program with SIGXFSZ and leaving a half-written temporary file behind.
void ignore_file_size_signal();

// The interface's settings with its fonts read.
ui::Settings application_settings(const std::filesystem::path& fonts_folder);
// The same settings with the fonts left for the runtime to read while it makes the window.
ui::Settings starting_settings(const std::filesystem::path& fonts_folder);
// The window's settings; its icon is drawn by the runtime while it makes the window.
ui::WindowSettings window_settings(const std::filesystem::path& fonts_folder);

// Picks the palette of the appearance preference, records it as the current one and gives the
// toolkit its theme.
ui::Theme app_theme(const App& app);

} // namespace darv::app
