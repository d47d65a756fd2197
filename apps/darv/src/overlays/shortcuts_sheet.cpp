/*
 * Arranges the groups from shortcut_groups two by two in a pair of columns, inside a scroll view
 * between a header and a footer. The texts and the direction follow the interface language, and
 * rtl is passed to every part that has to be mirrored. Header, divider and footer lie outside the
 * scroll view, so they stay in place while the groups scroll.
 */
#include "overlays/shortcuts_sheet.h"

#include "app/message.h"
#include "app/state.h"
#include "kit/headers.h"
#include "kit/modal_sheet.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "overlays/shortcuts_list.h"

#include <string>
#include <vector>

namespace darv::app::overlays {

ui::Element shortcuts_sheet(const App& app) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const UiText& t = ui_text(app.prefs.ui_language);
    const Palette& p = palette();
    const auto groups = shortcut_groups();

    // Stacks the group at first and the one after it, without a bounds check, so first + 1 must be
    // a valid position. With four groups, 0 gives Writing over Moving around, and 2 gives Script
    // over View. A fifth group would not appear until another column is added.
    auto column_of = [&](std::size_t first) {
        return ui::Element(ui::column(shortcut_group_view(rtl, groups[first]),
                                      shortcut_group_view(rtl, groups[first + 1]))
                               .spacing(26)
                               .width(ui::Length::fill()));
    };
    std::vector<ui::Element> columns;
    columns.push_back(column_of(0));
    columns.push_back(column_of(2));
    ui::Element body = ui::scrollable(ui::container(reading_row(rtl, std::move(columns)).spacing(40))
                                          .padding(ui::Padding(0, 16, 0, 0))
                                          .width(ui::Length::fill()))
                           .id(std::string(shortcuts_scroll_id))
                           .direction(ui::ScrollDirection::Vertical)
                           .width(ui::Length::fill())
                           .height(ui::Length::fill())
                           .style(style_scrollable);

    // The key is written out as "Ctrl K" and does not pass through shortcut_label, so it has to be
    // kept in step with the "⌘K" entry of the list by hand.
    std::vector<ui::Element> footer_parts;
    footer_parts.push_back(bilingual_text_str(t.get(52), 12).color(p.text_faint));
    footer_parts.push_back(split_row_rtl("Ctrl K", rtl));
    ui::Element footer =
        ui::container(align_start_end(
                          rtl, reading_row(rtl, std::move(footer_parts)).spacing(8).align_y(ui::Alignment::Center)))
            .id(std::string(shortcuts_footer_id))
            .width(ui::Length::fill());

    // The header is given ShowShortcuts, the message the settings sheet's button sends too,
    // whereas modal_sheet_area below is given CloseOverlays. The two ways out of the sheet
    // therefore reach different handlers.
    ui::Element sheet = ui::container(ui::column(sheet_header(rtl, t.get(50), t.get(51),
                                                              Message(Message::ShowShortcuts{})),
                                                 std::move(body), ui_divider_h(), std::move(footer))
                                          .spacing(24)
                                          .width(ui::Length(shortcuts_sheet_width))
                                          .padding(ui::Padding(24, 32)))
                            .id(std::string(shortcuts_sheet_id));
    return modal_sheet_area(std::move(sheet), 72, modal_sheet_max_height(app.pages.viewport_height),
                            Message(Message::CloseOverlays{}));
}

} // namespace darv::app::overlays
