/*
 * Lays out the toolbar in two steps: toolbar_input copies what is shown out of the App, and
 * toolbar_from builds the elements from that copy, a width and whether the rail is shown. The
 * command groups fill one row, and the title block is stacked with that row instead of sitting
 * inside it, so the title can be centred on the whole band. Nothing measures the groups: fixed
 * allowances stand in for their widths, and toolbar_title_width turns them into the title's limit.
 * A change to the buttons in either group therefore calls for a look at those allowances. Presses
 * leave as Messages, and no state is changed here.
 */
#include "window/toolbar.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "app/document_title.h"
#include "kit/buttons.h"
#include "kit/chips.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "window/elements.h"
#include "kit/segmented.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/tooltips.h"
#include "kit/ui_text.h"

#include <darv/core/lang.h>
#include <darv/core/script.h>
#include <darv/ui/fitted_text.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace darv::app::window {

namespace {

// Room kept clear of the title at each side: the start group's and the end group's widths.
constexpr float side_allowance = 230;
// Smaller because the rail, when shown, takes over three buttons and a separator from the start
// group.
constexpr float side_allowance_with_rail = 90;
constexpr float end_allowance = 390;
// Smaller because the compact Export button drops its label.
constexpr float end_allowance_compact = 300;

// Catalogue slots.
constexpr std::size_t toolbar_slot_open_rail = 159;
constexpr std::size_t toolbar_slot_new_script = 171;
constexpr std::size_t toolbar_slot_search = 170;
constexpr std::size_t slot_pages = 371;
constexpr std::size_t slot_index_cards = 441;
// These two are named for the appearance the button switches to, not the one in use: the dark text
// goes with the moon icon.
constexpr std::size_t slot_appearance_dark = 200;
constexpr std::size_t slot_appearance_light = 188;
constexpr std::size_t slot_versions = 187;
constexpr std::size_t slot_preferences = 443;
constexpr std::size_t slot_export = 27;
constexpr std::size_t slot_edited = 175;

ui::Element tipped(bool rtl, ui::Element control, std::string_view label,
                   std::optional<std::string_view> shortcut) {
    return with_tooltip(rtl, std::move(control), label, shortcut, TooltipPosition::Bottom);
}

ui::Element tool_button(bool rtl, std::string id, const ui::SvgHandle& icon, Message message,
                        std::string_view label, std::optional<std::string_view> shortcut) {
    return tipped(rtl, icon_only_button(icon, 0, std::move(message)).id(std::move(id)), label, shortcut);
}

ui::Element toolbar_with_id(std::string id, ui::Element element) {
    return ui::container(std::move(element)).id(std::move(id));
}

// What the appearance button switches to: the icon, its tooltip and the target.
struct AppearanceTarget {
    // Points at the handle that icon_sun or icon_moon returns by reference; the struct doesn't own
    // it.
    const ui::SvgHandle* icon;
    std::size_t tooltip;
    Appearance target;
};

// Works from what is on screen, so System counts as dark unless the system is light. With System
// and system_light false, for example, the button offers the sun and Light. The target is either
// Light or Dark, so a press always asks for a fixed appearance and never for System.
AppearanceTarget appearance_target(Appearance appearance, bool system_light) {
    const bool shows_dark =
        appearance == Appearance::Dark || (appearance == Appearance::System && !system_light);
    if (shows_dark)
        return {&icon_sun(), slot_appearance_light, Appearance::Light};
    return {&icon_moon(), slot_appearance_dark, Appearance::Dark};
}

} // namespace

ToolbarInput toolbar_input(const App& app) {
    ToolbarInput m;
    m.language = app.prefs.ui_language;
    m.rtl = m.language == UiLanguage::Urdu;
    m.pages_on = app.main.main_mode == BoardMode::Pages;
    m.appearance = app.prefs.appearance;
    m.system_light = app.prefs.system_light;
    m.title = document_title(app);
    // The number comes from how many episodes stand before the open one: two before it make this
    // episode 3. Outside a serial the field stays empty and no label is shown.
    if (app.document.serial)
        m.episode = app.document.serial->before.size() + 1;
    const core::ScriptSettings& settings = app.editor.script().settings;
    // The revision is copied only while changes are being marked, so a level left in the settings
    // shows no pill once marking is off.
    if (settings.mark_revisions)
        m.revision = settings.revision;
    m.edited = app.editor.has_unsaved_changes();
    return m;
}

namespace {

// Dereferences m.revision, so the caller must check that it is set. Pressing the pill toggles the
// preferences.
ui::Element revision_pill(const ToolbarInput& m) {
    const core::RevisionColour colour = core::revision_colour(*m.revision);
    std::string label = m.rtl ? std::string(colour.urdu) + " ترمیم"
                              : std::string(colour.english) + " revision";
    ui::Element text = nudge_text(label, bilingual_text(label, 11).color(palette().text_muted));
    return ui::button(reading_row(m.rtl, elements(revision_swatch(*m.revision), std::move(text)))
                          .spacing(6)
                          .align_y(ui::Alignment::Center))
        .padding(ui::Padding(2, 9))
        .style(style_pill_button)
        .on_press(Message(Message::TogglePreferences{}));
}

// Room the slots after the title take at most: the row's spacing, an episode label, a
// revision pill and the edited mark.
float other_slots_width(const ToolbarInput& m) {
    // The 30 is three gaps of 10 between the block's four slots, and the last 7 is the edited
    // dot's width. The two 96s are allowances, not measurements. In a room of 270 with an episode
    // and unsaved edits, the title keeps 270 - 30 - 96 - 7 = 137. Change these together with the
    // spacing and sizes in toolbar_title_block.
    return 30 + (m.episode ? 96 : 0) + (m.revision ? 96 : 0) + (m.edited ? 7 : 0);
}

// The title in the room the other slots leave; a longer one ends in "…", so the writer still
// reads which script is open rather than a cut word or nothing.
ui::Element title_text(const ToolbarInput& m, float room) {
    const Palette& p = palette();
    // Clamped because a narrow window can leave less room than the other slots take, and a maximum
    // width must not be negative.
    const float width = std::max(0.0f, room - other_slots_width(m));
    // Each script run in its own face, as the title's label draws it: Urdu in Gulzar, the rest
    // in Inter semi-bold.
    const bool opens_rtl = core::text_direction(m.title) == core::Direction::Rtl;
    // The thin space goes into the drawn spans of a right-to-left title only; m.title itself is
    // unchanged.
    std::vector<ui::Span> spans =
        script_spans(opens_rtl ? "\u2009" + m.title : m.title, 13, inter(ui::Weight::Semibold));
    bool has_urdu = false;
    for (ui::Span& span : spans) {
        span.color = p.text;
        // One span in the Urdu face is enough to raise the line height for the whole title. At
        // size 13 that means about 27 instead of 17, still well inside the 44 of the bar.
        has_urdu = has_urdu || (span.font && span.font->family == gulzar().family);
    }
    ui::Element text = ui::fitted_text(std::move(spans), ui::FittedText::Fit::Ellipsis)
                           .size(13)
                           .font(inter(ui::Weight::Semibold))
                           .color(p.text)
                           .line_height(ui::LineHeight::relative(has_urdu ? 2.1f : 1.3f));
    return ui::container(std::move(text)).max_width(width).id("toolbar-title-text");
}

// Fills four slots in a fixed order: title, episode, revision, edited mark. An absent one is
// replaced by a zero-width space instead of being left out, so the row always has three gaps, as
// other_slots_width assumes.
ui::Element toolbar_title_block(const ToolbarInput& m, float width, bool rail_shown) {
    const UiText& t = ui_text(m.language);
    const Palette& p = palette();
    std::vector<ui::Element> slots;
    // The title takes the same nudge as the episode label beside it, so that two texts of one
    // script share a baseline.
    slots.push_back(nudge_element(m.title, title_text(m, toolbar_title_width(width, rail_shown))));
    if (m.episode) {
        std::string label = episode_label(m.rtl, *m.episode);
        slots.push_back(nudge_text(label, bilingual_text(label, 13).color(p.text_faint)));
    } else {
        slots.push_back(ui::space(ui::Length::fixed(0), ui::Length::shrink()));
    }
    slots.push_back(m.revision ? revision_pill(m)
                               : ui::Element(ui::space(ui::Length::fixed(0), ui::Length::shrink())));
    if (m.edited) {
        ui::Element dot = ui::container(ui::space())
                              .id("toolbar-edited")
                              .width(ui::Length::fixed(7))
                              .height(ui::Length::fixed(7))
                              .style(style_accent_dot);
        slots.push_back(tooltip_bubble(m.rtl, std::move(dot), t.get(slot_edited), std::nullopt));
    } else {
        slots.push_back(ui::space(ui::Length::fixed(0), ui::Length::shrink()));
    }
    // The limit is the same figure that title_text shared out among the slots. Clipping catches
    // what still runs over, such as an episode label wider than its allowance.
    ui::Element inner = ui::container(reading_row(m.rtl, std::move(slots))
                                          .spacing(10)
                                          .align_y(ui::Alignment::Center))
                            .id("toolbar-title")
                            .max_width(toolbar_title_width(width, rail_shown))
                            .height(ui::Length::fixed(toolbar_height))
                            .align_y(ui::Alignment::Center)
                            .clip(true);
    // The comparison must match the one in toolbar_title_width, or the title would be measured for
    // one layout and placed in the other.
    if (width >= toolbar_compact_below)
        return ui::container(std::move(inner))
            .width(ui::Length::fill())
            .height(ui::Length::fixed(toolbar_height))
            .align_x(ui::Alignment::Center);
    // A compact toolbar has no room for a title centred on the whole band (the end group is
    // the wider): the title is centred in the room between the two groups instead.
    const float side = rail_shown ? side_allowance_with_rail : side_allowance;
    // The two spacers use the same allowances as the compact branch of toolbar_title_width. At a
    // width of 800 without the rail they take 230 and 300, and the filling middle gets the same
    // 270 that the title was limited to. reading_row gets the direction, so the start spacer stays
    // on the start group's side in Urdu too.
    std::vector<ui::Element> band;
    band.push_back(ui::space(ui::Length::fixed(side), ui::Length::fixed(toolbar_height)));
    band.push_back(ui::container(std::move(inner))
                       .width(ui::Length::fill())
                       .height(ui::Length::fixed(toolbar_height))
                       .align_x(ui::Alignment::Center));
    band.push_back(ui::space(ui::Length::fixed(end_allowance_compact), ui::Length::fixed(toolbar_height)));
    return reading_row(m.rtl, std::move(band))
        .width(ui::Length::fill())
        .height(ui::Length::fixed(toolbar_height));
}

} // namespace

ui::Element toolbar_from(const ToolbarInput& m, float width, bool rail_shown) {
    const UiText& t = ui_text(m.language);
    const bool rtl = m.rtl;
    const bool compact = width < toolbar_compact_below;

    std::vector<ui::Element> start;
    // These commands live in the rail while it is shown, and leaving them out here is what allows
    // the smaller side allowance.
    if (!rail_shown) {
        start.push_back(tool_button(rtl, "toolbar-rail", icon_sidebar(), Message::ToggleRail{},
                                    t.get(toolbar_slot_open_rail), "\\"));
        start.push_back(tool_button(rtl, "toolbar-new", icon_document_plus(), Message::NewScript{},
                                    t.get(toolbar_slot_new_script), "N"));
        start.push_back(tool_button(rtl, "toolbar-search", icon_search(),
                                    Message::ToggleCommandBar{}, t.get(toolbar_slot_search), "K"));
        start.push_back(toolbar_separator());
    }
    // The two halves get opposite flags, so exactly one is on. Both tooltips name the same
    // shortcut because it switches between the views.
    ui::Element pages = with_tooltip_button(
        rtl,
        toolbar_with_id("toolbar-pages", toolbar_icon_toggle(icon_document_lines(), m.pages_on)),
        t.get(slot_pages), "⇧B", TooltipPosition::Bottom);
    ui::Element cards = with_tooltip_button(
        rtl, toolbar_with_id("toolbar-cards", toolbar_icon_toggle(icon_cards(), !m.pages_on)),
        t.get(slot_index_cards), "⇧B", TooltipPosition::Bottom);
    start.push_back(ui::container(reading_row(rtl, elements(std::move(pages), std::move(cards))).spacing(2))
                        .padding(ui::Padding(2))
                        .style(style_segmented_track));

    std::vector<ui::Element> end;
    end.push_back(
        toolbar_with_id("toolbar-language",
                        segmented_control_interface(
                            rtl, m.language, LanguageSwitchPlace::Toolbar, [](std::uint32_t value) {
                                // The segment's number is cast straight to UiLanguage, so the
                                // control's values must be the enum's own.
                                return std::any(Message(Message::SetUiLanguage{UiLanguage(value)}));
                            })));
    end.push_back(toolbar_separator());
    const AppearanceTarget look = appearance_target(m.appearance, m.system_light);
    end.push_back(tool_button(rtl, "toolbar-appearance", *look.icon, Message::SetAppearance{look.target},
                              t.get(look.tooltip), std::nullopt));
    end.push_back(tool_button(rtl, "toolbar-versions", icon_history(), Message::ShowVersions{}, t.get(slot_versions), "⇧⌥S"));
    end.push_back(tool_button(rtl, "toolbar-preferences", icon_sliders(), Message::TogglePreferences{},
                              t.get(slot_preferences), ","));
    end.push_back(toolbar_separator());
    ButtonSpec export_spec;
    // In a compact bar the label is empty, and the tooltip added below carries the name instead.
    export_spec.label = compact ? std::string() : std::string(t.get(slot_export));
    export_spec.icon = icon_export();
    export_spec.on_press = Message(Message::ShowExport{});
    export_spec.rtl = rtl;
    export_spec.medium = true;
    export_spec.variant = ButtonVariant::Primary;
    ui::Element export_button = ui_button(std::move(export_spec));
    if (compact)
        export_button = with_tooltip_below(rtl, std::move(export_button), t.get(slot_export), "E");
    end.push_back(toolbar_with_id("toolbar-export", std::move(export_button)));

    // Each group fills its half of the bar, held to its own edge (the start's at the reading end).
    const auto group_box = [rtl](const char* id, std::vector<ui::Element> items, bool at_start) {
        // The alignment is physical, so it is worked out from both flags. The start group goes
        // left in English and right in Urdu, and the end group takes the opposite edge each time.
        return ui::container(toolbar_with_id(id, reading_row(rtl, std::move(items))
                                                     .spacing(4)
                                                     .align_y(ui::Alignment::Center)))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .align_y(ui::Alignment::Center)
            .align_x(at_start == rtl ? ui::Alignment::End : ui::Alignment::Start);
    };
    ui::Element start_box = group_box("toolbar-start", std::move(start), true);
    ui::Element end_box = group_box("toolbar-end", std::move(end), false);
    ui::Element groups = reading_row(rtl, elements(std::move(start_box), std::move(end_box)))
                             .width(ui::Length::fill())
                             .height(ui::Length::fixed(toolbar_height))
                             .padding(ui::Padding(0, 12));
    ui::Element band =
        ui::container(ui::stack(std::move(groups), toolbar_title_block(m, width, rail_shown))
                          .width(ui::Length::fill())
                          .height(ui::Length::fixed(toolbar_height)))
            .id("toolbar")
            .width(ui::Length::fill())
            .height(ui::Length::fixed(toolbar_height))
            .style(style_window);
    // The mouse area wraps the finished band, so dragging and double-clicking work across its
    // whole width and not just in the gap between the groups.
    return ui::mouse_area(std::move(band))
        .on_press(Message(Message::DragWindow{}))
        .on_double_click(Message(Message::ToggleMaximize{}));
}

float toolbar_title_width(float width, bool rail_shown) {
    const float side = rail_shown ? side_allowance_with_rail : side_allowance;
    // The compact title sits between the groups, so each allowance is taken off once: 800 without
    // the rail gives 800 - 230 - 300 = 270, and 410 with it.
    if (width < toolbar_compact_below)
        return std::max(0.0f, width - side - end_allowance_compact);
    // A title centred on the band needs equal room on both sides, so the larger allowance counts
    // twice: a width of 1000 leaves 1000 - 2 * 390 = 220. The rail makes no difference here, as
    // the end group is the wider.
    return std::max(0.0f, width - 2 * std::max(side, end_allowance));
}

ui::Element toolbar_view(const App& app, float width, bool rail_shown) {
    return toolbar_from(toolbar_input(app), width, rail_shown);
}

ui::Element toolbar_icon_toggle(const ui::SvgHandle& icon, bool on) {
    const Palette& p = palette();
    ui::Button b = ui::button(ui_icon(icon, 16, on ? p.text : p.text_faint))
                       .padding(ui::Padding(4, 7))
                       .style(style_segment(on));
    // ShowBoard doesn't say which view is wanted, so it is attached only to the half that is off.
    // Giving it to the lit half as well would make a press there ask for a change of view.
    if (!on)
        b.on_press(Message(Message::ShowBoard{}));
    return b;
}

ui::Element toolbar_separator() {
    return ui::container(ui::container(ui::space())
                             .width(ui::Length::fixed(1))
                             .height(ui::Length::fixed(18))
                             .style(style_divider))
        .padding(ui::Padding(0, 6));
}

ui::Element revision_swatch(std::uint8_t level) {
    // Colour channels are scaled from 0-255 to 0-1, so 51 becomes 0.2. The alpha is fixed at fully
    // opaque.
    const auto rgb = core::revision_colour(level).rgb;
    const ui::Color colour{rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
    return ui::container(ui::space())
        .width(ui::Length::fixed(9))
        .height(ui::Length::fixed(9))
        .style(style_swatch(colour));
}

} // namespace darv::app::window
