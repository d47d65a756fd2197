#pragma once

// The interface's three colour schemes and the one program-wide choice among them.
//
// Each palette is a constant record of 30 colours with fixed roles plus the geometry of the
// shadow under the script pages. Styles and views never copy a palette: they read the slots they
// need from the current one at the moment they build a style or a widget, so changing the
// current palette recolours everything at the next draw.

#include "app/preferences.h" // the colour-scheme preference

#include <darv/ui/style.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace darv::app {

// The program-wide palette choice, Dark 0, Light 1, Sepia 2.
enum class PaletteIndex : std::uint8_t { Dark = 0, Light = 1, Sepia = 2 };

struct Palette {
    ui::Color background;       // the window
    ui::Color input_background; // text inputs, text areas, sunken wells
    ui::Color surface;          // cards, sheets, popovers, tooltips
    ui::Color hover;
    ui::Color pressed;
    ui::Color surface_raised; // the selected chip or segment lifted above its track
    ui::Color border;
    ui::Color border_strong; // secondary buttons, hovered inputs, key chips, scroll bars
    ui::Color text;
    ui::Color text_muted;
    ui::Color text_faint; // placeholders, disabled labels, captions, empty colour dots
    ui::Color accent;
    ui::Color accent_hover;
    ui::Color accent_pressed;
    ui::Color on_accent;
    ui::Color accent_tint;
    ui::Color accent_selection;
    ui::Color accent_focus;
    ui::Color sheet_border;
    ui::Color accent_text;
    ui::Color success;
    ui::Color danger;
    ui::Color shadow; // of floating surfaces; each style scales its alpha
    ui::Color scrim;  // the modal backdrop
    ui::Color tag_rose;
    ui::Color tag_orange;
    ui::Color tag_green;
    ui::Color tag_blue;
    ui::Color tag_violet;
    ui::Color page_shadow; // under the white script pages
    float page_shadow_offset_x = 0;
    float page_shadow_offset_y = 0;
    float page_shadow_blur = 0;

    static constexpr std::size_t colour_count = 30;

    // A colour by slot number (0-29, in the order above).
    const ui::Color& colour(std::size_t slot) const;
    // A scene tag colour, 0-4 for Rose, Orange, Green, Blue, Violet (slot 24 + index).
    const ui::Color& tag_colour(std::size_t index) const;
};

// The three palettes in the order Dark, Light, Sepia.
const std::array<Palette, 3>& palettes();
const Palette& palette_of(PaletteIndex index);

// The current palette choice. It starts as Dark and is written only on the interface thread, at
// every build of the window and every time the theme is asked for.
PaletteIndex palette_index();
void set_palette_index(PaletteIndex index);
// Reads a stored byte the way every reader of the choice does: 1 Light, 2 Sepia, else Dark.
PaletteIndex palette_index_from_byte(std::uint8_t value);
// The palette of the current choice.
const Palette& palette();

// The palette an appearance preference asks for; System follows the operating system's light or
// dark setting, and Sepia is reached only by choosing it.
PaletteIndex palette_index_for(Appearance appearance, bool system_is_light);
// Sets the current palette from the preference, as every build of the window does first.
void apply_appearance(Appearance appearance, bool system_is_light);

// The toolkit theme of the current palette, so widgets left in the toolkit's own look match.
ui::Theme app_theme();
// "Velkor", "Velkor Light" or "Velkor Sepia".
std::string_view theme_name(PaletteIndex index);
// The application's theme hook: sets the current palette from the preference, then builds the
// theme of it.
ui::Theme theme_for(Appearance appearance, bool system_is_light);

} // namespace darv::app
