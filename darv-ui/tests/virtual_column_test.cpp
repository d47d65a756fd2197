// A virtual column: rows of unknown height built only near the view, measured as they are laid
// out, yet reached by scrolling and by row requests exactly where a whole column puts them.

#include "support/test_app.h"

#include <darv/ui/virtual_column.h>

#include <gtest/gtest.h>

#include <memory>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

constexpr std::size_t row_count = 200;
constexpr float view_height = 300;

// Heights from 24 to 113 px in no order, so that no estimate is right.
float row_height(std::size_t i) { return 24 + static_cast<float>((i * 37) % 90); }

struct Rows {
    std::vector<int> builds = std::vector<int>(row_count, 0);
    std::vector<std::uint64_t> keys;
    Rows() {
        for (std::size_t i = 0; i < row_count; ++i)
            keys.push_back(1000 + i);
    }
};

Element row_view(std::size_t i) {
    return container(button(text("row " + std::to_string(i)))
                         .on_press(Message(Pressed{"row " + std::to_string(i)})))
        .height(row_height(i))
        .width(Length::fill())
        .id("row-" + std::to_string(i));
}

Program<AppState, Message> virtual_program(std::shared_ptr<Rows> rows) {
    return program_with([rows](const AppState&) {
        return Element(scrollable(virtual_column(rows->keys,
                                                 [rows](std::size_t i) {
                                                     ++rows->builds[i];
                                                     return row_view(i);
                                                 })
                                      .spacing(8)
                                      .estimated_height(60)
                                      .margin(100))
                           .id("list")
                           .height(view_height));
    });
}

// The same rows in one column, every one built.
Program<AppState, Message> whole_program() {
    return program_with([](const AppState&) {
        Column all;
        all.spacing(8).width(Length::fill());
        for (std::size_t i = 0; i < row_count; ++i)
            all.push(row_view(i));
        return Element(scrollable(std::move(all)).id("list").height(view_height));
    });
}

using H = Harness<AppState, Message>;

std::optional<Rectangle> row_bounds(H& h, std::size_t i) {
    const DumpNode d = h.dump();
    const DumpNode* row = d.find_id("row-" + std::to_string(i));
    return row ? std::optional(row->bounds) : std::nullopt;
}

float offset_of(H& h) {
    const std::string text = h.dump().find_id("list")->text; // "offset x,y"
    return std::stof(text.substr(text.find(',') + 1));
}

// Where a row is on the screen: dumps give the content's own places.
std::optional<Rectangle> row_on_screen(H& h, std::size_t i) {
    std::optional<Rectangle> b = row_bounds(h, i);
    if (b)
        b->y -= offset_of(h);
    return b;
}

int built_rows(const Rows& rows) {
    int n = 0;
    for (int b : rows.builds)
        n += b > 0 ? 1 : 0;
    return n;
}

} // namespace

TEST(VirtualColumn, BuildsOnlyTheRowsNearTheViewAndScrollsToEachWhereAWholeColumnHasIt) {
    auto rows = std::make_shared<Rows>();
    H h({400, 400}, virtual_program(rows), options());
    H whole({400, 400}, whole_program(), options());
    h.render();
    ASSERT_TRUE(row_bounds(h, 0));
    EXPECT_EQ(row_bounds(h, 0)->y, 0);
    EXPECT_FALSE(row_bounds(h, 150)) << "a far row is not built at the top";
    EXPECT_EQ(rows->builds[150], 0);
    EXPECT_LT(built_rows(*rows), 20);

    // Down by the wheel, a line at a time: each frame has the rows near its view, each row in
    // view sits where the whole column has it, and the wheel reaches the end.
    h.move_cursor({100, 100});
    float last = -1;
    for (int step = 0; step < 400 && offset_of(h) != last; ++step) {
        last = offset_of(h);
        h.scroll(ScrollDelta{ScrollDelta::Unit::Lines, 0, -1});
        if (step % 25 != 0)
            continue;
        h.render();
        const float offset = offset_of(h);
        const DumpNode shown = h.dump();
        const DumpNode all = whole.dump();
        for (std::size_t i = 0; i < row_count; ++i) {
            const DumpNode* b = shown.find_id("row-" + std::to_string(i));
            if (b && b->bounds.bottom() > offset && b->bounds.y < offset + view_height) {
                ASSERT_EQ(b->bounds, all.find_id("row-" + std::to_string(i))->bounds)
                    << "row " << i << " at step " << step;
            }
        }
    }
    ASSERT_TRUE(row_bounds(h, row_count - 1)) << "the wheel reaches the last row";
    EXPECT_FLOAT_EQ(row_on_screen(h, row_count - 1)->bottom(), view_height);
    for (int b : rows->builds)
        EXPECT_EQ(b, 1) << "every row built once on the way";

    // Rows still act.
    const Rectangle b = *row_on_screen(h, row_count - 1);
    h.click({b.x + 10, b.y + 8}); // on the row's button, at its top left
    EXPECT_EQ(h.state().presses, 1);
}

TEST(VirtualColumn, ARowAskedForIsInViewInTheFirstFrameAndRowsAboveItKeepTheirPlaces) {
    struct Case {
        std::string_view name;
        std::size_t row;
        float top; // where the row's top is in the view
    };
    const Case cases[] = {
        {"a row in the middle comes to the top", 120, 0},
        {"the last row comes to the bottom", row_count - 1, view_height - row_height(row_count - 1)},
        {"the first row stays at the top", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = std::make_shared<Rows>();
        H h({400, 400}, virtual_program(rows), options());
        h.render();
        h.ui().apply(WidgetOperation::scroll_to_row("list", c.row));
        h.render();
        ASSERT_TRUE(row_bounds(h, c.row));
        EXPECT_FLOAT_EQ(row_on_screen(h, c.row)->y, c.top);
        EXPECT_LT(built_rows(*rows), 30);

        // Up by the wheel: rows above are measured as they come near, and the rows in view
        // move by the wheel's step and nothing else, until the first row is at the top.
        h.move_cursor({100, 100});
        for (int step = 0; step < 400 && offset_of(h) > 0; ++step) {
            const std::optional<Rectangle> before = row_on_screen(h, c.row);
            h.scroll(ScrollDelta{ScrollDelta::Unit::Lines, 0, 1});
            const std::optional<Rectangle> after = row_on_screen(h, c.row);
            if (!before || !after || before->y >= view_height)
                continue;
            if (offset_of(h) > 0) {
                ASSERT_FLOAT_EQ(after->y - before->y, 60) << "at step " << step;
            } else { // the last step stops at the top
                ASSERT_LE(after->y - before->y, 60) << "at step " << step;
            }
        }
        ASSERT_TRUE(row_bounds(h, 0));
        EXPECT_EQ(row_bounds(h, 0)->y, 0);
        EXPECT_EQ(offset_of(h), 0);
    }
}

TEST(VirtualColumn, RowsAreKeptByKeyThroughNewViews) {
    auto rows = std::make_shared<Rows>();
    H h({400, 400}, virtual_program(rows), options());
    h.render();
    const Rectangle first = *row_bounds(h, 0);
    const std::vector<int> builds = rows->builds;

    // A press is an update and a new view: the column builds nothing again.
    h.click({first.x + 10, first.y + first.height / 2});
    h.render();
    EXPECT_EQ(h.state().presses, 1);
    EXPECT_EQ(rows->builds, builds);
    EXPECT_EQ(row_bounds(h, 0), first);

    // A new key for row 1 builds that row alone.
    rows->keys[1] = 5;
    h.click({first.x + 10, first.y + first.height / 2});
    h.render();
    EXPECT_EQ(rows->builds[1], builds[1] + 1);
    EXPECT_EQ(rows->builds[0], builds[0]);
    EXPECT_EQ(rows->builds[2], builds[2]);
}
