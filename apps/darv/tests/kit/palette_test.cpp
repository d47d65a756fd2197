/*
 * Checks how an appearance setting turns into a palette, and that the theme built from it carries
 * the same colours. The current palette is one value shared by the whole program: theme_for sets
 * it, and palette() and palette_index() read it afterwards. A test that changes it therefore needs
 * a guard that puts the old value back. The other tests read the fixed palettes through palette_of
 * and palettes() and leave the current one alone.
 */
#include "kit/palette.h"

#include <gtest/gtest.h>

using namespace darv::app;
using darv::ui::Color;

namespace {

// Restores the program-wide palette after a test that changes it.
struct SavedPalette {
    // The index is read when the guard is made, so the guard must be declared before the first
    // change to the palette. The destructor also runs when a failed assertion leaves the test
    // early.
    PaletteIndex saved = palette_index();
    ~SavedPalette() { set_palette_index(saved); }
};

} // namespace

TEST(Palette, AppearanceChoosesThePaletteAndTheThemeFollows) {
    SavedPalette guard;
    struct Case {
        Appearance appearance;
        bool system_is_light;
        PaletteIndex index;
        std::uint32_t window;
        std::string_view theme;
    };
    // The system's brightness counts only for System: Light stays light on a dark system, Dark
    // stays dark on a light one, and Sepia is the same on both.
    const Case cases[] = {
        {Appearance::System, true, PaletteIndex::Light, 0xf4f2ec, "Velkor Light"},
        {Appearance::System, false, PaletteIndex::Dark, 0x262624, "Velkor"},
        {Appearance::Light, false, PaletteIndex::Light, 0xf4f2ec, "Velkor Light"},
        {Appearance::Dark, true, PaletteIndex::Dark, 0x262624, "Velkor"},
        {Appearance::Sepia, true, PaletteIndex::Sepia, 0xe9dfcb, "Velkor Sepia"},
        {Appearance::Sepia, false, PaletteIndex::Sepia, 0xe9dfcb, "Velkor Sepia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.appearance) << " light " << c.system_is_light);
        // Each case starts from Dark, so a palette left by the case before cannot make a Light or
        // Sepia case pass.
        set_palette_index(PaletteIndex::Dark);
        darv::ui::Theme theme = theme_for(c.appearance, c.system_is_light);
        EXPECT_EQ(palette_index(), c.index);
        EXPECT_EQ(palette().background, Color::hex(c.window));
        EXPECT_EQ(theme.background, Color::hex(c.window));
        EXPECT_EQ(theme.text, palette().text);
        EXPECT_EQ(theme.primary, palette().accent);
        EXPECT_EQ(theme.danger, palette().danger);
        EXPECT_EQ(theme_name(palette_index()), c.theme);
        EXPECT_EQ(theme.name, c.theme);
    }
}

TEST(Palette, StoredBytesOutsideTheThreeReadAsDark) {
    EXPECT_EQ(palette_index_from_byte(0), PaletteIndex::Dark);
    EXPECT_EQ(palette_index_from_byte(1), PaletteIndex::Light);
    EXPECT_EQ(palette_index_from_byte(2), PaletteIndex::Sepia);
    EXPECT_EQ(palette_index_from_byte(3), PaletteIndex::Dark);
    EXPECT_EQ(palette_index_from_byte(255), PaletteIndex::Dark);
    // An index outside the enum's values falls back to the first palette, so a cast from a bad
    // number never reads past the end of the array.
    EXPECT_EQ(&palette_of(PaletteIndex(7)), &palettes()[0]);
}

TEST(Palette, SlotsAreInTheirRoleOrderWithTheDocumentedAlphas) {
    const Palette& dark = palette_of(PaletteIndex::Dark);
    const Palette& light = palette_of(PaletteIndex::Light);
    const Palette& sepia = palette_of(PaletteIndex::Sepia);
    // Addresses are compared, not colours: two slots may hold equal colours, and only the address
    // shows that a slot number leads to the intended field.
    EXPECT_EQ(&dark.colour(0), &dark.background);
    EXPECT_EQ(&dark.colour(18), &dark.sheet_border);
    EXPECT_EQ(&dark.colour(29), &dark.page_shadow);
    EXPECT_EQ(light.colour(8), Color::hex(0x2b2822));
    EXPECT_EQ(sepia.colour(19), Color::hex(0x9a4e2e));

    EXPECT_EQ(dark.scrim, Color::hex(0x121110, 0.5f));
    EXPECT_EQ(light.scrim, Color::hex(0x2b2822, 0.18f));
    EXPECT_EQ(dark.sheet_border, Color::hex(0xffffff, 0.06f));
    EXPECT_EQ(sepia.sheet_border.a, 1.0f);
    EXPECT_EQ(light.accent_selection, Color::hex(0xc96442, 0.26f));
    EXPECT_EQ(dark.page_shadow_offset_y, 6);
    EXPECT_EQ(dark.page_shadow_blur, 24);
    EXPECT_EQ(sepia.page_shadow_offset_y, 2);
    EXPECT_EQ(light.page_shadow_blur, 16);

    // Green is the success colour in every palette, and the five tags follow slot 24 on.
    for (const Palette& p : palettes()) {
        EXPECT_EQ(p.tag_green, p.success);
        EXPECT_EQ(&p.tag_colour(0), &p.tag_rose);
        EXPECT_EQ(&p.tag_colour(4), &p.tag_violet);
        EXPECT_EQ(p.on_accent, Color::white);
    }
}
