#pragma once

// Equal cards in rows of a fixed count, each row mirrored for the Urdu interface.

#include "kit/text.h"

#include <darv/ui/ui.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace darv::app {

// One row per `per_row` items (a count of 0 is taken as 1), cards 12 px apart. The column
// keeps the toolkit's defaults; the caller sets its spacing and alignment.
template <typename T, typename Build>
ui::Column card_grid(const std::vector<T>& items, std::size_t per_row, bool rtl, Build build) {
    per_row = std::max<std::size_t>(per_row, 1);
    ui::Column column;
    for (std::size_t first = 0; first < items.size(); first += per_row) {
        std::vector<ui::Element> cards;
        for (std::size_t i = first; i < std::min(first + per_row, items.size()); ++i)
            cards.push_back(ui::Element(build(items[i])));
        column.push(reading_row(rtl, std::move(cards)).spacing(12));
    }
    return column;
}

} // namespace darv::app
