/*
 * Lays out headers, captions and edge-held elements so that one rtl flag mirrors them. Rows are
 * passed to reading_row as parts in reading order, and stacked texts go through align_start_end,
 * so no function here reverses its parts by hand. The font, by contrast, follows the direction of
 * each text: an English title in the Urdu interface is placed at the right but still set in Inter.
 */
#include "kit/headers.h"

#include "kit/chips.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"

#include <darv/core/lang.h>

namespace darv::app {
namespace {

bool reads_rtl(std::string_view text) {
    return core::text_direction(text) == core::Direction::Rtl;
}

ui::Element title_block(bool rtl, std::string_view title) {
    ui::Text t = bilingual_text_str(title, 18).color(palette().text);
    if (!reads_rtl(title))
        t.font(inter(ui::Weight::Semibold));
    return align_start_end(rtl, std::move(t));
}

} // namespace

ui::Element sheet_header(bool rtl, std::string_view title, std::string_view subtitle,
                         std::any on_close) {
    ui::Text sub = bilingual_text_str(subtitle, 12).color(palette().text_faint);
    if (!reads_rtl(subtitle))
        sub.font(inter());
    std::vector<ui::Element> parts;
    // The text column takes all the width the close button leaves, which pushes the button to the
    // far edge. The row is aligned at the top, so the button stays level with the title when the
    // subtitle wraps.
    parts.push_back(
        ui::column(title_block(rtl, title), align_start_end(rtl, std::move(sub)))
            .spacing(4)
            .width(ui::Length::fill()));
    parts.push_back(icon_only_button(icon_close(), 1, std::move(on_close)));
    return reading_row(rtl, std::move(parts)).spacing(0).align_y(ui::Alignment::Start);
}

ui::Element sheet_title_row(bool rtl, std::string_view title, ui::Element secondary,
                            std::vector<ui::Element> actions) {
    std::vector<ui::Element> parts;
    parts.push_back(ui::column(title_block(rtl, title), align_start_end(rtl, std::move(secondary)))
                        .spacing(2)
                        .width(ui::Length::fill()));
    // The actions form a nested row with the same flag: the inner call orders the actions among
    // themselves, the outer one places the group opposite the title.
    parts.push_back(
        reading_row(rtl, std::move(actions)).spacing(8).align_y(ui::Alignment::Center));
    return reading_row(rtl, std::move(parts)).spacing(16).align_y(ui::Alignment::Center);
}

ui::Element side_section_header(bool rtl, std::string_view title, std::string_view subtitle) {
    const Palette& p = palette();
    return ui::column(align_start_end(rtl, bilingual_strong_text_str(title, 13, p.text_muted)),
                      align_start_end(rtl, bilingual_text_str(subtitle, 12).color(p.text_faint)))
        .spacing(6)
        .padding(ui::Padding(8, 18));
}

ui::Row caption_group(bool rtl, std::string_view caption, std::optional<ui::Element> trailing) {
    std::vector<ui::Element> parts;
    parts.push_back(styled_text(TextStyle::Caption, caption, palette().text_faint));
    // The stretching space takes the spare width and parts the caption from the trailing element.
    // It is added even without one, so the caption keeps its place at the reading start.
    parts.push_back(ui::horizontal_space());
    if (trailing)
        parts.push_back(std::move(*trailing));
    return reading_row(rtl, std::move(parts)).align_y(ui::Alignment::Center);
}

ui::Row caption_text(bool rtl, std::string caption, std::optional<ui::Element> trailing) {
    return caption_group(rtl, caption, std::move(trailing));
}

ui::Element edge_padded(bool rtl, bool leading, float leading_padding, float top_padding,
                        ui::Element element) {
    // For the trailing edge the leading_padding argument is ignored.
    float side = leading ? leading_padding : 12;
    // The right side is meant when both flags are set or both are clear: the leading edge in Urdu,
    // or the trailing edge otherwise.
    bool at_end = rtl == leading;
    // The sides run top, right, bottom, left. With both flags set, a leading padding of 20 and a
    // top padding of 8, this is (8, 20, 12, 0) and the element is held at the right.
    ui::Padding padding(top_padding, at_end ? side : 0, 12, at_end ? 0 : side);
    return ui::container(std::move(element))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .padding(padding)
        .align_x(at_end ? ui::Alignment::End : ui::Alignment::Start);
}

ui::Element colour_square(std::size_t tag_colour, float size) {
    // Width and height must stay equal for the style to draw a round dot.
    return ui::container(ui::space()).width(size).height(size).style(style_colour_dot(tag_colour));
}

} // namespace darv::app
