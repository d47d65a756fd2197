/*
 * Builds one still page out of the kit's blocks as an element tree, with no state behind it.
 * gallery_view turns the language into a direction flag and a text table, hands both to one
 * builder per section, sets the sections in three columns and, if asked, lays a modal sheet on
 * top. Builders read palette() while they run, so the palette must be selected before the view is
 * built, and a change of palette needs a new build. The numbers given to t.get are slots in the
 * text table, the same for both languages.
 */
#pragma once

// A gallery of every building block, in one window, in the interface language given: the
// picture people look at to judge the blocks in each palette and language, and the frame the
// toolkit benchmark draws. Every section has an id ("gallery-buttons", ...) so tests can find it.

#include "app/counts.h"
#include "kit/buttons.h"
#include "kit/card_grid.h"
#include "kit/chips.h"
#include "kit/count_labels.h"
#include "kit/empty_states.h"
#include "kit/headers.h"
#include "kit/hover_actions.h"
#include "kit/icons.h"
#include "kit/modal_sheet.h"
#include "kit/palette.h"
#include "kit/prefs_rows.h"
#include "kit/scene_colour_picker.h"
#include "kit/segmented.h"
#include "kit/settings_section.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/tooltips.h"
#include "kit/ui_text.h"
#include "kit/word_count.h"

#include <darv/core/date.h>
#include <darv/ui/ui.h>

#include <string>
#include <vector>

namespace darv::app::gallery {

// What the gallery's blocks send; the gallery only shows them.
struct Pressed {
    // Names the control that was pressed; the names are local to the gallery.
    std::string what;
    // Carries a segment's value, a toggle's new state as 0 or 1, or a slot, and stays 0 for blocks
    // that send only a name. Braces forbid narrowing, so bool, uint8 and uint32 values go in as
    // they are, while a size_t needs a cast, as in cards_section.
    std::int64_t value = 0;
    bool operator==(const Pressed&) const = default;
};

// The height also sets the limit for the modal sheet in gallery_view, so a harness drawing the
// gallery should open with this size.
inline constexpr ui::Size window_size{1240, 900};

// Plain is the page alone; Sheet adds the modal sheet as a second layer over the same page.
enum class Frame : std::uint8_t { Plain, Sheet };

// Puts a caption above a body. The id sits on the outer container, so looking it up gives the
// bounds of the whole section with its caption, and both levels fill the column so that the body
// has the full width to align in.
inline ui::Element section(std::string id, bool rtl, std::string_view caption, ui::Element body) {
    return ui::container(ui::column(caption_group(rtl, caption, std::nullopt), std::move(body))
                             .spacing(8)
                             .width(ui::Length::fill()))
        .id(std::move(id))
        .width(ui::Length::fill());
}

// Hands all the items to one reading_row and centres them vertically. Callers that want two lines
// call it twice, as buttons_section and chips_section do.
inline ui::Element wrap_rows(bool rtl, std::vector<ui::Element> items, float spacing) {
    return reading_row(rtl, std::move(items)).spacing(spacing).align_y(ui::Alignment::Center);
}

// Goes through the text styles, then the small badges and pills, then the labels made from
// numbers. Each line passes through align_start_end by itself, so short lines start at the right
// edge in Urdu.
inline ui::Element text_section(bool rtl, const UiText& t) {
    const Palette& p = palette();
    std::vector<ui::Element> lines;
    lines.push_back(align_start_end(rtl, styled_text(TextStyle::Title, t.get(115), p.text)));
    lines.push_back(align_start_end(rtl, styled_text(TextStyle::Heading, t.get(370), p.text)));
    lines.push_back(
        align_start_end(rtl, styled_text(TextStyle::Subheading, t.get(79), p.text_muted)));
    lines.push_back(align_start_end(rtl, styled_text(TextStyle::Body, t.get(116), p.text)));
    lines.push_back(align_start_end(rtl, bilingual_wrapped_label(t.get(2), 12, p.text_muted, 380)));
    std::vector<ui::Element> chips;
    chips.push_back(keycap("Ctrl K"));
    // The keys are separated by spaces, and split_row_rtl makes one piece of each; with rtl set
    // the pieces come out in reverse order, so F stands first.
    chips.push_back(split_row_rtl("Ctrl  ⇧  F", rtl));
    chips.push_back(count_badge(rtl, "7", true));
    chips.push_back(count_badge(rtl, "128", false));
    chips.push_back(tag_pill(t.get(17), true));
    chips.push_back(tag_pill(t.get(16), false));
    lines.push_back(align_start_end(rtl, wrap_rows(rtl, std::move(chips), 8)));
    // Both days are literals, three days apart, so the label does not depend on the clock and
    // pictures stay comparable. The parse result is dereferenced without a test, which holds only
    // while the literal is a valid ISO date. The length is in seconds: 605 is 10 minutes and 5
    // seconds.
    lines.push_back(align_start_end(
        rtl, bilingual_text(date_label_relative(rtl, "2026-12-12", *core::parse_iso_date("2026-12-15")) +
                                "  ·  " + mm_ss_label(rtl, 605) + "  ·  " + percent_label(rtl, 86),
                            12)
                 .color(p.text_faint)));
    return section("gallery-text", rtl, t.get(84), ui::column_of(std::move(lines)).spacing(6));
}

inline ui::Element buttons_section(bool rtl, const UiText& t) {
    // Fills in what the examples share: an owned copy of the label, the variant, the direction and
    // a message. The callers then change single fields, such as the size, the icon or the key
    // hint.
    auto spec = [&](std::string_view label, ButtonVariant v, std::string what) {
        ButtonSpec s;
        s.label = std::string(label);
        s.variant = v;
        s.rtl = rtl;
        s.on_press = Pressed{std::move(what)};
        return s;
    };
    ButtonSpec save = spec(t.get(173), ButtonVariant::Primary, "save");
    save.medium = true;
    save.hint = "Ctrl S";
    ButtonSpec undo = spec(t.get(176), ButtonVariant::Ghost, "undo");
    undo.icon = icon_undo();
    ButtonSpec disabled = spec(t.get(127), ButtonVariant::Primary, "update");
    // Clearing the message is the only thing that makes this the disabled example; the rest of its
    // spec is that of an ordinary primary button.
    disabled.on_press.reset();
    ButtonSpec export_all = spec(t.get(27), ButtonVariant::Primary, "export");
    export_all.large = true;
    export_all.icon = icon_export();

    std::vector<ui::Element> first;
    // The extra container exists only to carry an id, so a test can find this button without
    // knowing its label.
    first.push_back(ui::container(ui_button(save)).id("gallery-primary"));
    first.push_back(ui_button(spec(t.get(181), ButtonVariant::Secondary, "cancel")));
    first.push_back(ui_button(undo));
    std::vector<ui::Element> second;
    second.push_back(ui_button(spec(t.get(122), ButtonVariant::AccentLink, "check")));
    second.push_back(ui_button(disabled));
    second.push_back(link_button(rtl, t.get(451), Pressed{"return"}));
    // The large export button goes into the column directly, without align_start_end, unlike the
    // two rows above it.
    return section("gallery-buttons", rtl, t.get(154),
                   ui::column(align_start_end(rtl, wrap_rows(rtl, std::move(first), 8)),
                              align_start_end(rtl, wrap_rows(rtl, std::move(second), 8)),
                              ui_button(export_all))
                       .spacing(10));
}

// Shows a tooltip in two ways: attached to a control, where it depends on the pointer, and as bare
// content placed in the page, so that a still picture has it too.
inline ui::Element tooltip_section(bool rtl, const UiText& t) {
    std::vector<ui::Element> items;
    items.push_back(ui::container(with_tooltip(rtl,
                                               icon_only_button(icon_search(), 1, Pressed{"find"}),
                                               t.get(469), "F", TooltipPosition::Bottom))
                        .id("gallery-tooltip-control"));
    items.push_back(tooltip_content(rtl, t.get(182), "B"));
    // Without a key the content is the label alone, the other form the block has to handle.
    items.push_back(tooltip_content(rtl, t.get(24), std::nullopt));
    return section("gallery-tooltip", rtl, t.get(50),
                   align_start_end(rtl, wrap_rows(rtl, std::move(items), 12)));
}

// Makes the callback for a segmented control: the fixed name plus the value of the chosen segment.
// The name is captured by value because the callback is kept and called after this function has
// returned.
inline SegmentMessage sends(std::string what) {
    return [what](std::uint32_t v) { return Pressed{what, v}; };
}

inline ui::Element segmented_section(bool rtl, const UiText& t) {
    std::vector<ui::Element> rows;
    rows.push_back(segmented_control_sheet_tabs(rtl, 1, sends("tab")));
    rows.push_back(align_start_end(rtl, segmented_control_appearance(rtl, Appearance::Sepia,
                                                                     sends("appearance"))));
    std::vector<ui::Element> pair;
    // The selected segment follows the page's own language, and the numerals below do likewise, so
    // the controls agree with the text around them. The other selections are fixed.
    pair.push_back(segmented_control_interface(rtl, rtl ? UiLanguage::Urdu : UiLanguage::English,
                                               LanguageSwitchPlace::Toolbar, sends("ui")));
    pair.push_back(segmented_control_numerals(rtl, rtl ? 1 : 0, sends("numerals")));
    pair.push_back(segmented_control_paper(rtl, 0, sends("paper")));
    rows.push_back(align_start_end(rtl, wrap_rows(rtl, std::move(pair), 8)));
    rows.push_back(align_start_end(rtl, segmented_control_script_language(rtl, 2, sends("language"))));
    rows.push_back(align_start_end(rtl, segmented_control_daily_goal(rtl, 500, true, sends("goal"))));
    rows.push_back(segmented_control_main(rtl, 0, sends("scope")));
    return section("gallery-segmented", rtl, t.get(89), ui::column_of(std::move(rows)).spacing(8));
}

inline ui::Element chips_section(bool rtl, const UiText& t) {
    std::vector<ui::Element> chips;
    chips.push_back(chip_button(rtl ? "سلیم" : "SALEEM", true, Pressed{"chip", 0}));
    chips.push_back(chip_button(rtl ? "عائشہ" : "AYESHA", false, Pressed{"chip", 1}));
    // Stays in Latin capitals in both languages, so the Urdu page also shows a long Latin name
    // among Urdu ones.
    chips.push_back(chip_button("MRS. HABIBULLAH-KHAN", false, Pressed{"chip", 2}));
    std::vector<ui::Element> icons;
    icons.push_back(icon_button(rtl, icon_pencil(), t.get(107), false, Pressed{"edit"}));
    icons.push_back(icon_button(rtl, icon_copy(), t.get(328), false, Pressed{"copy"}));
    icons.push_back(icon_button(rtl, icon_trash(), t.get(108), true, Pressed{"delete"}));
    // The counter is a uint8 because it serves both as the size argument and as the message's
    // value; the three sizes are 0, 1 and 2.
    for (std::uint8_t size = 0; size < 3; ++size)
        icons.push_back(icon_only_button(icon_close(), size, Pressed{"close", size}));
    // The bound is inclusive: 0 to 5 makes six squares, and 5 is the index that style_colour_dot
    // treats as no colour.
    for (std::size_t colour = 0; colour <= 5; ++colour)
        icons.push_back(colour_square(colour, 14));
    return section("gallery-chips", rtl, t.get(3),
                   ui::column(align_start_end(rtl, wrap_rows(rtl, std::move(chips), 8)),
                              align_start_end(rtl, wrap_rows(rtl, std::move(icons), 6)))
                       .spacing(10));
}

// Shows the sheet header, the title row with a button, and the side section header. The title
// row's note is wrapped at 260, which leaves at most 130 of the 390 wide column for the button
// beside it.
inline ui::Element headers_section(bool rtl, const UiText& t) {
    ButtonSpec save;
    save.label = std::string(t.get(220));
    save.variant = ButtonVariant::Secondary;
    save.rtl = rtl;
    save.on_press = Pressed{"save version"};
    std::vector<ui::Element> actions;
    actions.push_back(ui_button(save));
    return section(
        "gallery-headers", rtl, t.get(203),
        ui::column(ui::container(sheet_header(rtl, t.get(88), t.get(443), Pressed{"close"}))
                       .id("gallery-sheet-header"),
                   sheet_title_row(rtl, t.get(187),
                                   bilingual_wrapped_label(t.get(225), 12, palette().text_faint, 260),
                                   std::move(actions)),
                   side_section_header(rtl, t.get(0), t.get(1)))
            .spacing(12));
}

// Does not go through section(), because settings_section takes a title and an icon of its own;
// the id is therefore put on a container here.
inline ui::Element settings_block(bool rtl, const UiText& t) {
    ButtonSpec check;
    check.label = std::string(t.get(122));
    check.variant = ButtonVariant::Secondary;
    check.rtl = rtl;
    check.on_press = Pressed{"check"};
    std::vector<ui::Element> rows;
    // The toggle positions are literals. Pressing one sends its new state, but the next build
    // draws the same position again.
    rows.push_back(prefs_label_row(rtl, t.get(199),
                                   toggle_switch(true, [](bool v) { return Pressed{"typewriter", v}; })));
    rows.push_back(prefs_label_row(rtl, t.get(95),
                                   toggle_switch(false, [](bool v) { return Pressed{"night", v}; })));
    rows.push_back(prefs_button_row(rtl, t.get(121), check));
    SettingsSection s;
    s.title = std::string(t.get(79));
    s.icon = icon_sliders();
    s.trailing = toggle_switch(true, [](bool v) { return Pressed{"numbers", v}; });
    // The finished rows are moved into one group, so they must all have been added before this
    // point.
    s.rows.push_back(prefs_group(rtl, t.get(85), std::move(rows)));
    s.footer = align_start_end(rtl, bilingual_wrapped_label(t.get(111), 12, palette().text_faint, 340));
    // Equal to the column width set in gallery_view; change the two together.
    s.width = 390;
    s.right_to_left = rtl;
    return ui::container(settings_section(std::move(s))).id("gallery-section");
}

inline ui::Element cards_section(bool rtl, const UiText& t) {
    // Six slots at three to a row make two rows. A slot is used three ways below: to look up the
    // text, as the value sent, and, for 32, to mark the selected card.
    const std::vector<std::size_t> slots{32, 34, 36, 38, 40, 171};
    ui::Column grid = card_grid(slots, 3, rtl, [&](std::size_t slot) {
        // The 96 by 44 box plus a padding of 8 on each side makes a card 112 by 60, so three cards
        // take 336 of the column's 390 and leave the rest for gaps.
        return ui::button(ui::container(bilingual_label(t.get(slot), 12, palette().text, false))
                              .width(96)
                              .height(44)
                              .align_x(ui::Alignment::Center)
                              .align_y(ui::Alignment::Center))
            .padding(8)
            .style(style_template_card(slot == 32))
            .on_press(Pressed{"template", std::int64_t(slot)});
    });
    return section("gallery-cards", rtl, t.get(171), align_start_end(rtl, std::move(grid).spacing(12)));
}

inline ui::Element rail_section(bool rtl, const UiText& t) {
    // Static, so the callbacks are made once and outlive this call. They capture nothing, so every
    // build can share them. The first puts the scene number in the name, since the value already
    // holds the colour.
    static const SceneColourMessages messages{
        [](std::size_t scene, std::uint8_t c) { return Pressed{"colour " + std::to_string(scene), c}; },
        [](std::uint8_t c) { return Pressed{"hover colour", c}; }};
    std::vector<ui::Element> actions;
    actions.push_back(icon_button(rtl, icon_pencil(), t.get(55), false, Pressed{"rename"}));
    actions.push_back(icon_button(rtl, icon_trash(), t.get(108), true, Pressed{"delete"}));
    // The number goes between two separate texts, so each language can place its own words before
    // and after it.
    std::string version = std::string(t.get(228)) + count_digits(rtl, 3) + std::string(t.get(229));
    ui::Element base = ui::container(
                           reading_row(rtl, [&] {
                               // Filled by push_back inside a lambda called on the spot, because a
                               // braced initializer list would have to copy its elements. The
                               // flexible space between the two texts pushes the time to the far
                               // end of the row.
                               std::vector<ui::Element> v;
                               v.push_back(bilingual_text(version, 13).color(palette().text));
                               v.push_back(ui::horizontal_space());
                               // 14 × 60 + 5 = 845 seconds, which is 14 minutes and 5 seconds.
                               v.push_back(bilingual_text(mm_ss_label(rtl, 14 * 60 + 5), 12)
                                               .color(palette().text_faint));
                               return v;
                           }())
                               .align_y(ui::Alignment::Center))
                           .width(ui::Length::fill())
                           .height(40)
                           .padding(ui::Padding(0, 12))
                           .align_y(ui::Alignment::Center)
                           .style(style_card);
    // The row with hover actions sits in a container with an id, so a test can find its bounds and
    // move the pointer there.
    return section(
        "gallery-rail", rtl, t.get(62),
        ui::column(align_start_end(rtl, scene_colour_picker(rtl, 2, no_hovered_colour, 4, messages)),
                   ui::container(hover_actions(rtl, std::move(base), std::move(actions)))
                       .id("gallery-hover-row"),
                   row_icon_title(rtl, icon_document_plus(), t.get(171), "N", Pressed{"new"}),
                   row_icon_title(rtl, icon_search(), t.get(170), "F", Pressed{"search"}),
                   ui::container(empty_state_block(icon_note(), t.get(1))).style(style_inset_rounded))
            .spacing(8));
}

inline ui::Element icons_section(bool rtl, const UiText& t) {
    std::vector<std::size_t> ids;
    // Casting each index to IconId relies on the ids running from 0 to icon_count - 1 without
    // gaps; an icon added within that range appears here by itself.
    for (std::size_t i = 0; i < icon_count; ++i)
        ids.push_back(i);
    // Each 16 px icon is centred in a box of 18, so icons of different shapes keep the same pitch;
    // thirteen boxes take 234 of the 390 wide column.
    ui::Column grid = card_grid(ids, 13, rtl, [](std::size_t i) {
        return ui::container(ui_icon(icon(IconId(i)), 16, palette().text_muted))
            .width(18)
            .height(18)
            .align_x(ui::Alignment::Center)
            .align_y(ui::Alignment::Center);
    });
    return section("gallery-icons", rtl, t.get(94), align_start_end(rtl, std::move(grid).spacing(10)));
}

// Content for the modal sheet: a header and a list of shortcuts. It sets its own width and
// padding, since it does not stand in one of the page's columns.
inline ui::Element sheet_content(bool rtl, const UiText& t) {
    std::vector<ui::Element> rows;
    rows.push_back(sheet_header(rtl, t.get(50), t.get(51), Pressed{"close sheet"}));
    // Makes one row of a fixed height, with the label at one end and the keys pushed to the other
    // by the flexible space. The direction goes to both the row and the keys, so both turn round
    // in Urdu.
    auto shortcut = [&](std::size_t slot, std::string_view keys) {
        std::vector<ui::Element> parts;
        parts.push_back(bilingual_text_str(t.get(slot), 13).color(palette().text));
        parts.push_back(ui::horizontal_space());
        parts.push_back(split_row_rtl(keys, rtl));
        return reading_row(rtl, std::move(parts)).align_y(ui::Alignment::Center).height(30);
    };
    rows.push_back(shortcut(173, "Ctrl  S"));
    rows.push_back(shortcut(469, "Ctrl  F"));
    rows.push_back(shortcut(176, "Ctrl  Z"));
    rows.push_back(shortcut(189, "Ctrl  ⇧  F"));
    return ui::container(ui::column_of(std::move(rows)).spacing(6))
        .id("gallery-sheet")
        .width(520)
        .padding(20);
}

// The whole gallery in the current palette.
inline ui::Element gallery_view(UiLanguage language, Frame frame) {
    // The single place where the direction is decided; the builders receive it as a flag and do
    // not ask for the language again.
    const bool rtl = language == UiLanguage::Urdu;
    const UiText& t = UiText::of(language);
    // Gives each column the same width and spacing. The call inside is qualified with ui::, so it
    // reaches the toolkit's function and not this lambda of the same name.
    auto column_of = [](std::vector<ui::Element> sections) {
        return ui::Element(ui::column_of(std::move(sections)).spacing(22).width(390));
    };
    std::vector<ui::Element> left, middle, right;
    left.push_back(text_section(rtl, t));
    left.push_back(buttons_section(rtl, t));
    left.push_back(tooltip_section(rtl, t));
    left.push_back(icons_section(rtl, t));
    middle.push_back(segmented_section(rtl, t));
    middle.push_back(chips_section(rtl, t));
    middle.push_back(headers_section(rtl, t));
    right.push_back(settings_block(rtl, t));
    right.push_back(cards_section(rtl, t));
    right.push_back(rail_section(rtl, t));
    // Pushed in reading order, with the direction passed to reading_row, so the names left, middle
    // and right describe the English page.
    std::vector<ui::Element> columns;
    columns.push_back(column_of(std::move(left)));
    columns.push_back(column_of(std::move(middle)));
    columns.push_back(column_of(std::move(right)));
    ui::Element page = ui::container(reading_row(rtl, std::move(columns)).spacing(24))
                           .id("gallery")
                           .width(ui::Length::fill())
                           .height(ui::Length::fill())
                           .padding(20)
                           .style(style_window);
    // The page is the bottom layer of a stack in both frames, so Plain and Sheet differ only in
    // the layer added next.
    ui::Stack layers = ui::stack(std::move(page));
    // Pushed after the page and therefore above it. The limit comes from window_size and not from
    // the real window. The message here differs from the header's "close sheet", so the two ways
    // of closing can be told apart.
    if (frame == Frame::Sheet)
        layers.push(modal_sheet(sheet_content(rtl, t), 72, modal_sheet_max_height(window_size.height),
                                Pressed{"close sheets"}),
                    "sheet");
    return layers;
}

} // namespace darv::app::gallery
