/*
 * Checks the values the style functions return, without drawing anything: expected colours come
 * mostly from the active palette, and a few sizes and fixed colours are literals. Some style
 * functions take the theme and a status directly, while others first take flags or an index and
 * return a callable for the theme. The palette selection is shared state, so each test saves it
 * with a guard, switches palette, and only then reads the colours it compares against.
 */
#include "kit/styles.h"

#include <gtest/gtest.h>

using namespace darv::app;
using darv::ui::ButtonStatus;
using darv::ui::Color;
using darv::ui::InputStatus;

namespace {

// Reads the current palette index when constructed and writes it back when the test's scope ends,
// also when an exception ends the test early. It has to be declared before the first
// set_palette_index call, or it would save the test's own choice.
struct StylesPaletteGuard {
    PaletteIndex saved = palette_index();
    ~StylesPaletteGuard() { set_palette_index(saved); }
};

const darv::ui::Theme k_theme{};

} // namespace

TEST(Styles, ButtonsChangeWithStatusAsTheirRolesAsk) {
    StylesPaletteGuard guard;
    set_palette_index(PaletteIndex::Light);
    // Taken after the switch to Light, so the expected colours and the styles read the same
    // palette; this test does not switch again while p is in use.
    const Palette& p = palette();

    auto primary = style_button_primary(k_theme, ButtonStatus::Disabled);
    EXPECT_EQ(primary.background, p.hover);
    EXPECT_EQ(primary.text_color, Color::white);
    EXPECT_EQ(style_button_primary(k_theme, ButtonStatus::Pressed).background, p.accent_pressed);

    EXPECT_EQ(style_button_ghost(k_theme, ButtonStatus::Disabled).text_color, p.text_faint);
    EXPECT_EQ(style_button_secondary(k_theme, ButtonStatus::Disabled).text_color, p.text_faint);
    EXPECT_EQ(style_button_secondary(k_theme, ButtonStatus::Active).border.color,
              p.border_strong);
    // Compares the two whole styles, so a difference in any field their equality covers fails
    // here, not just one in the background.
    EXPECT_EQ(style_button_outline(k_theme, ButtonStatus::Disabled),
              style_button_outline(k_theme, ButtonStatus::Active));
    EXPECT_EQ(style_button_danger_ghost(k_theme, ButtonStatus::Hovered).background,
              p.danger.with_alpha(0.12f));
    EXPECT_EQ(style_pill_button(k_theme, ButtonStatus::Active).border.radius.top_left, 999);

    // An unselected segment lights up on hover but not while pressed; a selected one is lifted.
    EXPECT_EQ(style_segment(false)(k_theme, ButtonStatus::Hovered).background, p.hover);
    // The background is an optional, so this asks for no fill at all, which is different from a
    // fill with zero alpha.
    EXPECT_FALSE(style_segment(false)(k_theme, ButtonStatus::Pressed).background.has_value());
    auto lifted = style_segment(true)(k_theme, ButtonStatus::Active);
    EXPECT_EQ(lifted.background, p.surface_raised);
    EXPECT_FLOAT_EQ(lifted.shadow.color.a, p.shadow.a * 0.6f);
    EXPECT_EQ(lifted.border.radius.top_left, 6);

    EXPECT_EQ(style_list_row(false)(k_theme, ButtonStatus::Hovered).background,
              p.hover.with_alpha(0.7f));
    EXPECT_EQ(style_chip(false)(k_theme, ButtonStatus::Active).background, p.background);
    EXPECT_EQ(style_icon_toggle(true)(k_theme, ButtonStatus::Hovered).background,
              p.accent.with_alpha(0.26f));
    EXPECT_EQ(style_template_card(true)(k_theme, ButtonStatus::Active).border.width, 1.5f);
}

TEST(Styles, StylesReadThePaletteEachTimeTheyAreCalled) {
    StylesPaletteGuard guard;
    // Built before either switch: a callable that captured its colours here would give the same
    // background twice and fail at least one of the two comparisons.
    auto card = style_index_card(false, true, false);
    set_palette_index(PaletteIndex::Dark);
    Color dark = card(k_theme).background.value();
    set_palette_index(PaletteIndex::Sepia);
    Color sepia = card(k_theme).background.value();
    EXPECT_EQ(dark, palette_of(PaletteIndex::Dark).surface);
    EXPECT_EQ(sepia, palette_of(PaletteIndex::Sepia).surface);
}

TEST(Styles, PageAndAppMarkLookAlikeInEveryPaletteButThePageShadowFollows) {
    StylesPaletteGuard guard;
    // The white page and the mark's colour are literals that must hold for all three palettes,
    // while the shadow is compared with palette() afresh in each round.
    for (PaletteIndex index : {PaletteIndex::Dark, PaletteIndex::Light, PaletteIndex::Sepia}) {
        set_palette_index(index);
        auto page = style_page(k_theme);
        EXPECT_EQ(page.background, Color::white);
        EXPECT_EQ(page.shadow.color, palette().page_shadow);
        EXPECT_EQ(page.shadow.offset.y, palette().page_shadow_offset_y);
        EXPECT_EQ(page.shadow.blur_radius, palette().page_shadow_blur);
        EXPECT_EQ(style_app_mark(k_theme).background, Color::hex(0x131824));
    }
    // The sheet's shadow alpha is scaled but never beyond 1.
    EXPECT_FLOAT_EQ(alpha_times(Color::hex(0, 0.9f), 1.3f).a, 1.0f);
    // In Dark the product is 0.38 × 1.3 = 0.494, under the cap, so it must come through unchanged;
    // 0.9 × 1.3 = 1.17 above is cut to 1.
    set_palette_index(PaletteIndex::Dark);
    EXPECT_FLOAT_EQ(style_sheet(k_theme).shadow.color.a, 0.38f * 1.3f);
}

TEST(Styles, InputsTogglesAndDotsByState) {
    StylesPaletteGuard guard;
    set_palette_index(PaletteIndex::Sepia);
    const Palette& p = palette();
    EXPECT_EQ(style_text_input(k_theme, InputStatus::Focused).border.color, p.accent_focus);
    EXPECT_EQ(style_text_input(k_theme, InputStatus::Disabled).border.color, p.border);
    EXPECT_EQ(style_text_input(k_theme, InputStatus::Hovered).border.color, p.border_strong);
    EXPECT_EQ(style_text_input_plain(k_theme, InputStatus::Disabled).value, p.text_faint);
    EXPECT_EQ(style_text_editor(k_theme, InputStatus::Active).selection, p.accent_selection);

    EXPECT_EQ(style_toggle(k_theme, darv::ui::TogglerStatus::Active, true).background, p.accent);
    // A disabled toggle gives up the accent even though it is on.
    EXPECT_EQ(style_toggle(k_theme, darv::ui::TogglerStatus::Disabled, true).background,
              p.pressed);
    EXPECT_EQ(style_toggle(k_theme, darv::ui::TogglerStatus::Hovered, false).foreground,
              p.text_muted);

    // The absent tag colour is an empty ring in the faint text colour.
    auto none = style_colour_dot(5)(k_theme);
    EXPECT_FALSE(none.background.has_value());
    EXPECT_EQ(none.border.color, p.text_faint);
    EXPECT_EQ(style_colour_dot(1)(k_theme).background, p.tag_orange);
    EXPECT_EQ(style_toned_card(2)(k_theme).border.color, p.danger.with_alpha(0.35f));
    // A tone index with no card of its own, here 9, gives the same style as tone 0.
    EXPECT_EQ(style_toned_card(9)(k_theme), style_toned_card(0)(k_theme));
    // With all three flags set the fill is the pressed colour, not the fainter hover tint that the
    // third flag gives alone on the next line.
    EXPECT_EQ(style_rail_row(true, true, true)(k_theme).background, p.pressed);
    EXPECT_EQ(style_rail_row(false, false, true)(k_theme).background, p.hover.with_alpha(0.7f));
    EXPECT_EQ(style_scrollable(k_theme, darv::ui::ScrollableStatus::Active)
                  .vertical_rail.scroller_color.a,
              0.6f);
    // The auto-scroll marker: a round badge on the surface, outlined, with muted arrows.
    const auto scroll = style_scrollable(k_theme, darv::ui::ScrollableStatus::Hovered);
    EXPECT_EQ(scroll.auto_scroll.background, p.surface);
    EXPECT_EQ(scroll.auto_scroll.border.color, p.border_strong);
    EXPECT_EQ(scroll.auto_scroll.border.width, 1);
    EXPECT_EQ(scroll.auto_scroll.border.radius.top_left, 999);
    EXPECT_EQ(scroll.auto_scroll.icon, p.text_muted);
    EXPECT_FALSE(scroll.vertical_rail.background.has_value());
}
