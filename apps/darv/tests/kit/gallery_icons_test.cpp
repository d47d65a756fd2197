/*
 * Draws the whole icon set as a numbered sheet, once in each palette, for checking by eye. The
 * automatic checks are light: the sheet must exist and the window must show the palette's
 * background. The palette index is shared state read through palette() while the view is built, so
 * it is set before each harness is opened.
 */
#include "kit/icons.h"

#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "support/kit_harness.h"

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

namespace {

// Every icon at 16 and 20 px in the main and the muted text colour, on the window background.
ui::Element icon_sheet() {
    const Palette& p = palette();
    std::vector<ui::Element> rows;
    // Ten icons go in a row; the inner bound takes the smaller of the two limits so that a short
    // last row does not run past icon_count.
    for (std::size_t first = 0; first < icon_count; first += 10) {
        std::vector<ui::Element> cells;
        for (std::size_t i = first; i < std::min(first + 10, icon_count); ++i) {
            cells.push_back(ui::container(ui::column(ui_icon(icon(IconId(i)), 20, p.text),
                                                     ui_icon(icon(IconId(i)), 16, p.text_muted),
                                                     bilingual_text(std::to_string(i), 10)
                                                         .color(p.text_faint))
                                              .spacing(6)
                                              .align_x(ui::Alignment::Center))
                                .width(44)
                                .align_x(ui::Alignment::Center));
        }
        rows.push_back(ui::row_of(std::move(cells)).spacing(4));
    }
    return ui::container(ui::column_of(std::move(rows)).spacing(14))
        .id("icon-sheet")
        .padding(16)
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(style_window);
}

} // namespace

TEST(Gallery, IconSheetInEveryPalette) {
    for (PaletteIndex index : {PaletteIndex::Light, PaletteIndex::Dark, PaletteIndex::Sepia}) {
        set_palette_index(index);
        auto h = render_blocks([] { return icon_sheet(); }, {500, 360});
        ui::Screenshot shot = h->render();
        ui::DumpNode root = h->dump();
        ASSERT_NE(root.find_id("icon-sheet"), nullptr);
        // The point (2, 2) lies inside the 16 px padding, where no icon can cover the background.
        EXPECT_EQ(pixel(shot, 2, 2), rgb_of(palette().background));
        save_shot(*h, std::string("icons-") + std::string(theme_name(index)));
    }
    // Puts the dark palette back for tests that run later in the same process.
    set_palette_index(PaletteIndex::Dark);
}
