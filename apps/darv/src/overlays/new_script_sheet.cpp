/*
 * Builds the chooser's element tree afresh from the App on each call. The viewport height picks
 * the card size, and one TemplateCardEnv carries that size with the direction, palette and
 * highlight to template_card for each entry of script_templates. The finished grid is wrapped in a
 * scroll view, put under the header and handed to modal_sheet_area, which also gets the viewport's
 * height limit.
 */
#include "overlays/new_script_sheet.h"

#include "app/message.h"
#include "app/state.h"
#include "kit/card_grid.h"
#include "kit/headers.h"
#include "kit/modal_sheet.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/ui_text.h"
#include "overlays/templates.h"

#include <string>
#include <vector>

namespace darv::app::overlays {

// The limit is strict: 899 gives 62 by 112, 900 gives 78 by 142. The box must stay taller than the
// tallest thumbnail, an A4 page: about 88 px high at width 62 and about 110 px at width 78.
TemplateCardSize template_card_size(float viewport_height) {
    if (viewport_height < 900)
        return {62, 112};
    return {78, 142};
}

ui::Element new_script_sheet(const App& app) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const UiText& t = ui_text(app.prefs.ui_language);
    const TemplateCardSize size = template_card_size(app.pages.viewport_height);

    // The row member is not set, because the index given to template_card below is already the
    // position in script_templates.
    TemplateCardEnv env;
    env.thumbnail_width = size.thumbnail_width;
    env.box_height = size.box_height;
    env.rtl = rtl;
    env.palette = palette_index();
    env.row_width = 3;
    env.highlight = app.overlays.template_selection;

    // The grid is given positions, not templates, since a card needs its position for its id and
    // for the comparison with the highlight.
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < script_templates.size(); ++i)
        indices.push_back(i);
    ui::Column grid = card_grid(indices, env.row_width, rtl, [&](std::size_t i) {
        return template_card(script_templates[i], i, env);
    });
    ui::Element cards = ui::scrollable(ui::container(std::move(grid).spacing(12).width(ui::Length::fill()))
                                           .padding(ui::Padding(0, 14, 0, 0))
                                           .width(ui::Length::fill()))
                            .id(std::string(new_script_grid_id))
                            .direction(ui::ScrollDirection::Vertical)
                            .width(ui::Length::fill())
                            .height(ui::Length::shrink())
                            .style(style_scrollable);

    ui::Element sheet =
        ui::container(ui::column(sheet_header(rtl, t.get(171), t.get(172), Message(Message::CloseOverlays{})),
                                 std::move(cards))
                          .spacing(24)
                          .width(ui::Length(new_script_sheet_width))
                          .padding(24))
            .id(std::string(new_script_sheet_id));
    return modal_sheet_area(std::move(sheet), 72, modal_sheet_max_height(app.pages.viewport_height),
                            Message(Message::CloseOverlays{}));
}

} // namespace darv::app::overlays
