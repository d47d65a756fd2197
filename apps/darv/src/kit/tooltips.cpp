/*
 * Builds a tooltip's bubble and attaches it to a control. The four public wrappers all go through
 * tooltip_of, which has tooltip_content build the bubble and passes it with the control to the
 * toolkit's tooltip; they differ only in whether the caller picks the position or it is fixed at
 * the bottom. The label takes its colour from the palette while the bubble is built.
 */
#include "kit/tooltips.h"

#include "kit/key_names.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"

namespace darv::app {
namespace {

constexpr std::string_view k_ellipsis = "\u2026";

// Drops every ellipsis at the end, so "Export……" gives "Export"; a space before them stays. The
// result still points into the caller's text.
std::string_view without_trailing_ellipses(std::string_view label) {
    while (label.ends_with(k_ellipsis))
        label.remove_suffix(k_ellipsis.size());
    return label;
}

ui::Element tooltip_of(bool rtl, ui::Element control, std::string_view label,
                       std::optional<std::string_view> shortcut, TooltipPosition position) {
    return ui::tooltip(std::move(control), tooltip_content(rtl, label, shortcut), position)
        .gap(6)
        .padding(5);
}

} // namespace

ui::Element tooltip_content(bool rtl, std::string_view label,
                            std::optional<std::string_view> shortcut) {
    std::vector<ui::Element> parts;
    parts.push_back(bilingual_text_str(without_trailing_ellipses(label), 12).color(palette().text));
    // The shortcut comes without its modifier: "S" goes to key_label as "⌘S". An empty but present
    // shortcut still gets a chip.
    if (shortcut)
        parts.push_back(keycap(key_label("⌘" + std::string(*shortcut))));
    return ui::container(reading_row(rtl, std::move(parts)).spacing(8).align_y(ui::Alignment::Center))
        .padding(ui::Padding(4, 8))
        .style(style_tooltip);
}

ui::Element with_tooltip(bool rtl, ui::Element button, std::string_view label,
                         std::optional<std::string_view> shortcut, TooltipPosition position) {
    return tooltip_of(rtl, std::move(button), label, shortcut, position);
}

ui::Element with_tooltip_button(bool rtl, ui::Element control, std::string_view label,
                                std::optional<std::string_view> shortcut,
                                TooltipPosition position) {
    return tooltip_of(rtl, std::move(control), label, shortcut, position);
}

ui::Element with_tooltip_below(bool rtl, ui::Element button, std::string_view label,
                               std::optional<std::string_view> shortcut) {
    return tooltip_of(rtl, std::move(button), label, shortcut, TooltipPosition::Bottom);
}

ui::Element tooltip_bubble(bool rtl, ui::Element element, std::string_view label,
                           std::optional<std::string_view> shortcut) {
    return tooltip_of(rtl, std::move(element), label, shortcut, TooltipPosition::Bottom);
}

} // namespace darv::app
