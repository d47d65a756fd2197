#pragma once

// The writer's interface choices kept between runs in "prefs.txt": thirteen key=value lines in a
// fixed order, then one "recent" line per recent file. Reading is forgiving (an unknown key, a bad
// value or a damaged line never stops the program, it only falls back for that line); writing goes
// through a temporary file of this process that is flushed and renamed over the old file, so a
// failed or concurrent write never leaves a torn "prefs.txt".

#include "kit/ui_text.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app {

enum class Appearance : std::uint8_t { System = 0, Light = 1, Dark = 2, Sepia = 3 };
enum class RailTab : std::uint8_t { Scenes = 0, Characters = 1, Locations = 2 };
enum class UrduLayout : std::uint8_t { Crulp = 0, InPage = 1 };

inline constexpr std::size_t max_recent_files = 8;
inline constexpr float min_zoom_preference = 0.5f;
inline constexpr float max_zoom_preference = 3.0f;

struct Preferences {
    UiLanguage ui = UiLanguage::English;
    float zoom = 1.0f;
    bool rail = true;
    RailTab rail_tab = RailTab::Scenes;
    Appearance appearance = Appearance::System;
    bool typewriter = false;
    std::uint32_t daily_goal = 0; // words; 0 means no goal
    bool night_page = false;
    bool urdu_keys = false;
    UrduLayout urdu_layout = UrduLayout::Crulp;
    bool check_updates = true;
    std::uint64_t last_update_check = 0; // Unix seconds; 0 means never
    std::string skipped_update;
    std::vector<std::filesystem::path> recent; // most recent first

    bool operator==(const Preferences&) const = default;
};

// The defaults, with the interface language the system prefers.
Preferences default_preferences(UiLanguage ui);

// Reads the file's text over `defaults`. Never fails.
Preferences parse_prefs(std::string_view text, Preferences defaults);
// The whole file for these values.
std::string prefs_text(const Preferences& prefs);

// Reads the file; a missing, unreadable or non-UTF-8 file gives `defaults`.
Preferences load_prefs(const std::filesystem::path& path, Preferences defaults);
// Rewrites the file whole; false when it could not, and then the old file stays as it was.
bool save_prefs(const std::filesystem::path& path, const Preferences& prefs);

// The file is written off the main thread. Each change hands its values over as the newest, and
// one write at a time takes whatever is newest when it starts: so the last change wins, and a
// write that finishes late never puts older values over newer ones.
void queue_prefs_write(std::filesystem::path path, Preferences prefs);
// Writes the values handed over and not yet written, after any write under way; true when there
// was nothing to write or the write succeeded. The background job runs it, and so does the end
// of the program, so a change made just before quitting is not lost.
bool write_queued_prefs();

// The temporary sibling this process writes before renaming it over the file.
std::filesystem::path prefs_temporary_path(const std::filesystem::path& path, long process_id);

// Zoom as the file writes it: no exponent, a whole number without a point, otherwise the
// shortest text that reads back to the same 32-bit value.
std::string zoom_text(float zoom);

} // namespace darv::app
