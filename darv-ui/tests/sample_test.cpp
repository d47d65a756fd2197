// A small screen written the way the application's screens are: a toolbar, a segmented
// control, a rail of scenes with hover pills and tooltips, Urdu text, and a modal sheet.

#include "support/test_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

// Selection is decided before hover, so a selected segment keeps the primary background while the
// cursor is over it. The muted colour is reached just for an unselected, hovered segment. The text
// colour depends on selection alone.
ButtonStyle segment_look(bool selected, const Theme& theme, ButtonStatus status) {
    ButtonStyle s;
    s.background = selected                          ? theme.primary
                   : status == ButtonStatus::Hovered ? theme.muted
                                                     : Color::transparent;
    s.text_color = selected ? theme.on_primary : theme.text;
    s.border.radius = Radius(6);
    return s;
}

Element sample_screen(const AppState& s) {
    std::vector<Element> segments;
    for (int i = 0; i < 3; ++i) {
        const char* names[] = {"Pages", "Board", "Report"};
        // The selected segment comes from the press count, not from which segment was pressed.
        // With 0 presses "Pages" is lit, with 1 press 1 % 3 = 1 lights "Board", and a third press
        // wraps back to "Pages".
        bool selected = s.presses % 3 == i;
        segments.push_back(Element(button(text(names[i]).size(13))
                                       .id(std::string("mode-") + names[i])
                                       .on_press(Message(Pressed{names[i]}))
                                       .style([selected](const Theme& t, ButtonStatus st) {
                                           return segment_look(selected, t, st);
                                       })));
    }
    auto toolbar = container(row(text("Darv").size(15).weight(Weight::Semibold), horizontal_space(),
                                 row(std::move(segments)).spacing(2))
                                 .align_y(Alignment::Center)
                                 .padding(Padding(6, 12))
                                 .width(Length::fill()))
                       .style(ContainerStyle{std::nullopt, Color::hex(0xf4f2ec), {}, {}})
                       .width(Length::fill())
                       .height(44);
    std::vector<Element> rows;
    const char* scenes[] = {"INT. HOUSE - DAY", "بارش کی رات", "EXT. گلی - NIGHT"};
    for (int i = 0; i < 3; ++i) {
        std::string id = "scene-" + std::to_string(i);
        auto look = [](const Theme&, ContainerStatus status) {
            ContainerStyle c;
            // A row that is not hovered leaves its background unset instead of painting a colour.
            if (status == ContainerStatus::Hovered)
                c.background = Color::hex(0xe8e4da);
            return c;
        };
        // The first argument is the row itself and the second is the layer that goes with hovering
        // it. That layer fills the row's width and starts with a flexible space, which pushes the
        // pill to the right end.
        rows.push_back(Element(hover(
            container(text(scenes[i]).size(15))
                .style(look)
                .padding(Padding(8, 12))
                .width(Length::fill())
                .id(id),
            row(horizontal_space(),
                tooltip(button(text("…")).id(id + "-pill").on_press(Message(Pressed{id})),
                        container(text("Scene actions").size(12)).padding(6), TooltipPosition::Left)
                    .style([](const Theme&) {
                        return ContainerStyle{Color::white, Color::hex(0x333333), {}, {}};
                    }))
                .padding(4)
                .width(Length::fill()))));
    }
    auto rail = container(column(std::move(rows))).width(288).height(Length::fill());
    auto sheet_look = [](const Theme&) {
        ContainerStyle c;
        c.background = Color::white;
        c.border = Border{Color::hex(0xd9d4c7), 1, Radius(14)};
        c.shadow = Shadow{Color::black.with_alpha(0.25f), {0, 8}, 24};
        return c;
    };
    // The inner container carries the look, the clipping and the 320 px width, while the outer one
    // centres it. In the 800 px wide test window the sheet spans x = 240 to 560.
    auto sheet =
        container(
            container(column(text("برآمد کریں").size(22), text("Export").size(13),
                             button(text("Close")).id("close").on_press(Message(Pressed{"close"})))
                          .spacing(10)
                          .padding(24))
                .style(sheet_look)
                .clip(true)
                .width(320))
            .center();
    // Later layers lie on top, so the sheet must come last for its "Close" button to get the
    // press.
    return Element(
        stack(column(std::move(toolbar), row(std::move(rail), space())), std::move(sheet)));
}

} // namespace

TEST(SampleScreen, BuildsFromBuildingBlocksAndFindsControlsById) {
    Harness<AppState, Message> h({800, 480}, program_with(sample_screen), options());
    // This snapshot is taken before the press, yet its bounds are used again afterwards. That
    // works because the press count feeds a segment's colours and no size or position.
    DumpNode d = h.dump();
    for (const char* id : {"mode-Pages", "mode-Board", "scene-0", "scene-2", "close"})
        EXPECT_NE(d.find_id(id), nullptr) << id;
    h.click(d.find_id("close")->bounds.center());
    EXPECT_EQ(h.messages().size(), 1u);
    EXPECT_EQ(h.state().presses, 1); // the second segment is selected now
    // Hovering the middle row brings its hover look into the picture that may be saved next.
    h.move_cursor(d.find_id("scene-1")->bounds.center());
    // Without DARV_SHOTS in the environment no picture is written and the test ends here. An
    // existing directory is accepted, but a failed save fails the test.
    if (const char* shots = std::getenv("DARV_SHOTS")) {
        std::filesystem::create_directories(shots);
        ASSERT_TRUE(h.save_png(std::filesystem::path(shots) / "ui-sample.png").has_value());
    }
}
