/*
 * Assembles report tables, cards and tiles from column widths, labels and cells that the caller
 * has already built. Header and data rows both go through report_table_row, so their columns line
 * up as long as the caller gives both the same widths. Nothing is kept between calls. Text colours
 * are read from the palette while an element is being built.
 */
#include "panels/report_tables.h"

#include "app/counts.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"

#include <darv/core/lang.h>

namespace darv::app::panels {

namespace {

ui::Length width_of(const ColumnWidth& width) {
    // ColumnWidth holds one of two alternatives, so when this lookup yields null the std::get
    // below finds a Portion. A third alternative would need its own branch here, or std::get would
    // throw.
    if (const auto* fixed = std::get_if<ColumnWidth::Fixed>(&width.value))
        return ui::Length(fixed->pixels);
    return ui::Length::fill_portion(std::get<ColumnWidth::Portion>(width.value).shares);
}

bool reads_rtl(std::string_view text) { return core::text_direction(text) == core::Direction::Rtl; }

} // namespace

ui::Row report_table_row(bool rtl, const std::vector<ColumnWidth>& widths,
                         std::vector<ui::Element> cells) {
    std::vector<ui::Element> boxes;
    // Stops at the shorter list: with three widths and two cells, two boxes are made and the third
    // column takes no room, so a portion column among the others would grow.
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i)
        boxes.push_back(ui::container(std::move(cells[i]))
                            .width(width_of(widths[i]))
                            .align_y(ui::Alignment::Center)
                            .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start));
    return reading_row(rtl, std::move(boxes)).spacing(12).align_y(ui::Alignment::Center);
}

ui::Element report_table_header(bool rtl, const std::vector<ColumnWidth>& widths,
                                const std::vector<std::string>& labels) {
    std::vector<ui::Element> texts;
    for (const std::string& label : labels)
        texts.push_back(bilingual_text_str(label, 11).color(palette().text_faint));
    return ui::container(report_table_row(rtl, widths, std::move(texts)).width(ui::Length::fill()))
        .padding(ui::Padding(6, 10))
        .width(ui::Length::fill());
}

ui::Element count_cell(bool rtl, std::uint64_t count) {
    return bilingual_text(count_text(rtl, count), 13).color(palette().text_muted);
}

ui::Element report_section(bool rtl, std::string_view title, ui::Element content) {
    ui::Text heading = bilingual_text_str(title, 13).color(palette().text);
    // Goes by the title's own direction, not the interface's: a Latin title gets Inter even when
    // rtl is set, and a right-to-left title keeps the font it came with.
    if (!reads_rtl(title))
        heading.font(inter(ui::Weight::Semibold));
    ui::Element padded = ui::container(ui::container(std::move(heading))
                                           .width(ui::Length::fill())
                                           .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start)
                                           .align_y(ui::Alignment::Center))
                             .padding(ui::Padding(0, 10, 4, 10))
                             .width(ui::Length::fill());
    return ui::container(ui::column(std::move(padded), std::move(content))
                             .spacing(2)
                             .width(ui::Length::fill()))
        .padding(ui::Padding(14, 6))
        .width(ui::Length::fill())
        .style(style_card);
}

ui::Element report_stat_tile(bool rtl, std::string value, std::string_view label) {
    ui::Text caption = bilingual_text_str(label, 11).color(palette().text_faint);
    if (!reads_rtl(label))
        caption.font(inter(ui::Weight::Medium));
    // Equal fill portions give tiles placed side by side the same width. The height is fixed per
    // reading direction, and whatever is taller is clipped.
    return ui::container(
               ui::column(align_start_end(rtl, bilingual_label(value, 22, palette().text, true)),
                          ui::container(std::move(caption))
                              .width(ui::Length::fill())
                              .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start)
                              .align_y(ui::Alignment::Center))
                   .spacing(2))
        .width(ui::Length::fill_portion(1))
        .height(rtl ? 88.0f : 66.0f)
        .padding(ui::Padding(12, 14))
        .clip(true)
        .style(style_card);
}

ui::Element tag_stripe(std::uint8_t tag, float height) {
    // The space is as wide as a real stripe, so the cells of untagged rows start level with those
    // of tagged rows. It also keeps style_tag_bar to tags 0 to 4.
    if (tag > 4)
        return ui::space(ui::Length(4.0f), ui::Length(height));
    return ui::container(ui::space())
        .width(4.0f)
        .height(height)
        .style(style_tag_bar(tag));
}

} // namespace darv::app::panels
