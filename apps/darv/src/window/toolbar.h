#pragma once

// The toolbar: the 44-px band across the top of the page column with the everyday commands at
// its two ends and the open script's title, episode, revision colour and edited mark in the
// middle. Its free background moves the window; a double click maximises or restores it.

#include <darv/ui/ui.h>

#include "app/preferences.h"

#include <cstdint>
#include <optional>
#include <string>

namespace darv::app {
struct App;
}

namespace darv::app::window {

inline constexpr float toolbar_height = 44;
// Narrower than this, the Export button shows only its icon.
inline constexpr float toolbar_compact_below = 880;

// The values the toolbar shows, copied out of the App so that the width-reporting wrapper can
// build the toolbar at layout time without holding on to the App.
struct ToolbarInput {
    bool rtl = false;
    UiLanguage language = UiLanguage::English;
    bool pages_on = true;
    Appearance appearance = Appearance::System;
    bool system_light = false;
    std::string title;
    std::optional<std::uint64_t> episode;    // the open episode's number in a serial
    std::optional<std::uint8_t> revision;   // while changes are marked
    bool edited = false;                    // unsaved edits
};
ToolbarInput toolbar_input(const App& app);
ui::Element toolbar_from(const ToolbarInput& input, float width, bool rail_shown);

// The whole toolbar for a column `width` wide; with the rail shown the rail toggle, New script
// and Search live in the rail instead.
ui::Element toolbar_view(const App& app, float width, bool rail_shown);

// One half of the Pages / Index cards pair; pressing the half that is off switches the main area.
ui::Element toolbar_icon_toggle(const ui::SvgHandle& icon, bool on);
ui::Element toolbar_separator();
// The round dot of a revision level's colour.
ui::Element revision_swatch(std::uint8_t level);

// The largest width the title block may take in a toolbar `width` wide: centred on the band,
// or, in a compact toolbar, between the two groups.
float toolbar_title_width(float width, bool rail_shown);

} // namespace darv::app::window
