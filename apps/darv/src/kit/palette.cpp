/*
 * Keeps three constant colour records and one byte that says which is current, and turns an
 * appearance preference into that byte and then into a toolkit theme. A call to theme_for writes
 * the byte through apply_appearance first and only then reads it back through app_theme; in the
 * other order the theme would show the previous choice. Reads of the byte pass through
 * palette_index_from_byte, so no stored value can index outside the three records.
 */
#include "kit/palette.h"

#include <cassert>
#include <string>

namespace darv::app {
namespace {

constexpr ui::Color c(std::uint32_t rgb, float alpha = 1) { return ui::Color::hex(rgb, alpha); }

// The values are matched to the fields of Palette by position alone, so two swapped colours still
// compile. The twelfth, 0xcc6b48, is the accent, and the closing 0, 6, 24 are the page shadow's x
// offset, y offset and blur.
constexpr Palette k_dark{
    c(0x262624),       c(0x1f1e1d),       c(0x30302e),      c(0x363532),       c(0x3e3d39),
    c(0x3e3d39),       c(0x35342f),       c(0x48463f),      c(0xece9df),       c(0xb6b2a6),
    c(0x8e8a80),       c(0xcc6b48),       c(0xd87c58),      c(0xb85a39),       c(0xffffff),
    c(0xd97757, 0.16f), c(0xd97757, 0.32f), c(0xd97757, 0.6f), c(0xffffff, 0.06f), c(0xe5906f),
    c(0x7db38c),       c(0xe5766a),       c(0x000000, 0.38f), c(0x121110, 0.5f), c(0xe07a8f),
    c(0xe59a52),       c(0x7db38c),       c(0x6fa8c9),      c(0xa98bd6),       c(0x000000, 0.35f),
    0,                 6,                 24};

constexpr Palette k_light{
    c(0xf4f2ec),       c(0xebe8df),       c(0xffffff),      c(0xe3e0d6),       c(0xd9d5c9),
    c(0xffffff),       c(0xe0dcd1),       c(0xcdc8ba),      c(0x2b2822),       c(0x58544b),
    c(0x6e6a62),       c(0xc96442),       c(0xd2714f),      c(0xb25632),       c(0xffffff),
    c(0xc96442, 0.13f), c(0xc96442, 0.26f), c(0xc96442, 0.6f), c(0xe4e0d6),       c(0xa54f2e),
    c(0x3f7f55),       c(0xb8463a),       c(0x2b2822, 0.12f), c(0x2b2822, 0.18f), c(0xbf4a63),
    c(0xc9702a),       c(0x3f7f55),       c(0x2f7398),      c(0x7558b3),       c(0x2b2822, 0.12f),
    0,                 2,                 16};

constexpr Palette k_sepia{
    c(0xe9dfcb),       c(0xe1d5bd),       c(0xfbf7ee),      c(0xd9ccb1),       c(0xcfc0a2),
    c(0xfbf7ee),       c(0xd8caad),       c(0xc4b18d),      c(0x33281c),       c(0x5a4a35),
    c(0x6b5a43),       c(0xb8613d),       c(0xc46f4a),      c(0xa3542f),       c(0xffffff),
    c(0xb8613d, 0.15f), c(0xb8613d, 0.28f), c(0xb8613d, 0.6f), c(0xddd0b5),       c(0x9a4e2e),
    c(0x3f7a4e),       c(0xa8423a),       c(0x3a2a12, 0.14f), c(0x33281c, 0.18f), c(0xb0425a),
    c(0xbf6a26),       c(0x3f7a4e),       c(0x2c6f92),      c(0x6e5596),       c(0x3a2a12, 0.14f),
    0,                 2,                 16};

// The order must follow the numbers of PaletteIndex, because palette_of uses the enum value
// directly as the array index.
constexpr std::array<Palette, 3> k_palettes{k_dark, k_light, k_sepia};

// Maps a slot number to a field. The order has to stay that of the struct: eight rows of three
// come before tag_rose, which puts it at slot 24, where tag_colour starts counting. A missing
// entry would still compile and leave a null member pointer at the end.
constexpr std::array<ui::Color Palette::*, Palette::colour_count> k_slots{
    &Palette::background,   &Palette::input_background, &Palette::surface,
    &Palette::hover,        &Palette::pressed,          &Palette::surface_raised,
    &Palette::border,       &Palette::border_strong,    &Palette::text,
    &Palette::text_muted,   &Palette::text_faint,       &Palette::accent,
    &Palette::accent_hover, &Palette::accent_pressed,   &Palette::on_accent,
    &Palette::accent_tint,  &Palette::accent_selection, &Palette::accent_focus,
    &Palette::sheet_border, &Palette::accent_text,      &Palette::success,
    &Palette::danger,       &Palette::shadow,           &Palette::scrim,
    &Palette::tag_rose,     &Palette::tag_orange,       &Palette::tag_green,
    &Palette::tag_blue,     &Palette::tag_violet,       &Palette::page_shadow};

// The one program-wide byte; see palette_index().
std::uint8_t g_palette_index = 0;

} // namespace

const ui::Color& Palette::colour(std::size_t slot) const {
    // A bad slot stops a build with asserts; where NDEBUG removes them, the next line falls back
    // to slot 0, the background.
    assert(slot < colour_count);
    return this->*k_slots[slot < colour_count ? slot : 0];
}

const ui::Color& Palette::tag_colour(std::size_t index) const {
    assert(index < 5);
    // Index 2 gives slot 26, the green tag; without asserts, an index of 5 or more gives slot 24,
    // rose.
    return colour(24 + (index < 5 ? index : 0));
}

const std::array<Palette, 3>& palettes() { return k_palettes; }

const Palette& palette_of(PaletteIndex index) {
    // The enum can hold any byte through a cast, so it is normalised before it indexes the array:
    // a value of 7 yields the Dark record.
    return k_palettes[static_cast<std::size_t>(palette_index_from_byte(std::uint8_t(index)))];
}

PaletteIndex palette_index_from_byte(std::uint8_t value) {
    switch (value) {
    case 1:
        return PaletteIndex::Light;
    case 2:
        return PaletteIndex::Sepia;
    default:
        return PaletteIndex::Dark;
    }
}

PaletteIndex palette_index() { return palette_index_from_byte(g_palette_index); }

void set_palette_index(PaletteIndex index) { g_palette_index = static_cast<std::uint8_t>(index); }

// The reference is to a constant record, so it stays valid after the choice changes but goes on
// showing the old colours; fetch it anew for each build.
const Palette& palette() { return palette_of(palette_index()); }

PaletteIndex palette_index_for(Appearance appearance, bool system_is_light) {
    switch (appearance) {
    case Appearance::Light:
        return PaletteIndex::Light;
    case Appearance::Dark:
        return PaletteIndex::Dark;
    case Appearance::Sepia:
        return PaletteIndex::Sepia;
    case Appearance::System:
        // Leaves the switch so that the system's setting decides below.
        break;
    }
    return system_is_light ? PaletteIndex::Light : PaletteIndex::Dark;
}

void apply_appearance(Appearance appearance, bool system_is_light) {
    set_palette_index(palette_index_for(appearance, system_is_light));
}

ui::Theme app_theme() {
    const Palette& p = palette();
    ui::Theme theme;
    theme.background = p.background;
    theme.text = p.text;
    theme.primary = p.accent;
    theme.on_primary = p.on_accent;
    theme.success = p.success;
    theme.danger = p.danger;
    theme.muted = p.border_strong;
    // The view is copied into a string because the theme owns its name.
    theme.name = std::string(theme_name(palette_index()));
    return theme;
}

std::string_view theme_name(PaletteIndex index) {
    switch (palette_index_from_byte(std::uint8_t(index))) {
    case PaletteIndex::Light:
        return "Velkor Light";
    case PaletteIndex::Sepia:
        return "Velkor Sepia";
    case PaletteIndex::Dark:
        break;
    }
    return "Velkor";
}

ui::Theme theme_for(Appearance appearance, bool system_is_light) {
    apply_appearance(appearance, system_is_light);
    return app_theme();
}

} // namespace darv::app
