#pragma once

// The About tab of the preferences sheet: the product mark and name, the version with the
// updater's state and the one button that moves it on, the daily-check switch, the maker's card
// and the font credit.

#include <darv/ui/ui.h>

#include <optional>
#include <string>
#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::overlays {

inline constexpr std::string_view about_tab_id = "about-tab";
inline constexpr std::string_view about_version_row_id = "about-version";
inline constexpr std::string_view about_status_id = "about-status";
inline constexpr std::string_view about_button_id = "about-update-button";
inline constexpr std::string_view about_maker_card_id = "about-maker";
// Where the maker's card leads.
inline constexpr std::string_view maker_web_page = "https://pelvoran.com/";

// What the version row shows besides the version: a status text in a palette slot, and a
// button with its message. Both follow the updater's state.
struct VersionRowState {
    enum class Tone : std::uint8_t { Faint, Accent, Danger };
    std::optional<std::string> status;
    Tone tone = Tone::Faint;
    std::optional<std::string> button;
    bool primary = false;
};
VersionRowState version_row_state(const App& app);

ui::Element about_tab(const App& app);

} // namespace darv::app::overlays
