/*
 * Lays out small controls, hovers a point in them and checks the tooltip overlay found in the
 * dumped tree: its texts, bounds, colour and font. Each test hands a builder and a cursor point to
 * shown_tooltip, then reads the texts in screen order, so mirrored layouts can be told apart. The
 * cursor points are worked out from the 40 by 28 control, so changing its size means changing them
 * too.
 */
#include "kit/tooltips.h"

#include "kit/palette.h"
#include "kit/text.h"
#include "support/kit_harness.h"

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

namespace {

// Hovers a control at `at` with its tooltip and returns the overlay's line of the dump.
ui::DumpNode shown_tooltip(std::function<ui::Element()> build, ui::Point at,
                           ui::Size window = {480, 320}) {
    auto h = render_blocks(std::move(build), window);
    h->move_cursor(at);
    // The dump has to come after both the move and this render, so that it shows the hovered
    // state.
    h->render();
    ui::DumpNode root = h->dump();
    const ui::DumpNode* overlay = root.find_kind("tooltip_overlay");
    // Returned by value because the overlay pointer leads into root, which dies here. Without an
    // overlay the caller gets a default node, so a test has to check something that such a node
    // fails.
    return overlay ? *overlay : ui::DumpNode{};
}

ui::Element control() {
    return ui::button(ui::text("X")).width(40).height(28).on_press(Sent{"x"});
}

std::vector<std::string> texts_left_to_right(const ui::DumpNode& n) {
    std::vector<const ui::DumpNode*> found;
    std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& d) {
        if (d.kind == "text")
            found.push_back(&d);
        for (const auto& c : d.children)
            walk(c);
    };
    walk(n);
    // Child order in the tree says nothing about the side a text is drawn on, so the left edges
    // decide.
    std::sort(found.begin(), found.end(),
              [](auto* a, auto* b) { return a->bounds.x < b->bounds.x; });
    std::vector<std::string> out;
    for (auto* d : found)
        out.push_back(d->text);
    return out;
}

} // namespace

TEST(Tooltips, TrailingEllipsesAreTrimmedAndTheShortcutIsACtrlKeyChip) {
    struct Case {
        std::string_view label;
        std::optional<std::string_view> shortcut;
        std::vector<std::string> shown;
    };
    // Only the single-character ellipsis is trimmed, however many end the label; three full stops
    // and an ellipsis between letters stay. A label made of ellipses alone still expects one empty
    // text.
    const Case cases[] = {
        {"Open…", "O", {"Open", "Ctrl O"}},
        {"Print……", std::nullopt, {"Print"}},
        {"Wait...", std::nullopt, {"Wait..."}},
        {"A…B", std::nullopt, {"A…B"}},
        {"Redo", "⇧Z", {"Redo", "Ctrl Shift Z"}},
        {"……", std::nullopt, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ui::DumpNode tip = shown_tooltip(
            [&] {
                return with_tooltip(false, control(), c.label, c.shortcut,
                                    TooltipPosition::Bottom);
            },
            {20, 14});
        EXPECT_EQ(texts_left_to_right(tip), c.shown);
    }
}

TEST(Tooltips, BubbleOpensBelowStaysInTheWindowAndMirrorsInUrdu) {
    // Near the right edge the bubble is kept inside the window.
    ui::DumpNode tip = shown_tooltip(
        [] {
            // Right-aligned in the 480 wide window, the control spans x 440 to 480, so the cursor
            // at 460 is over its middle.
            return ui::Element(
                ui::container(with_tooltip_below(false, control(), "Keyboard shortcuts", "/"))
                    .width(ui::Length::fill())
                    .align_x(ui::Alignment::End));
        },
        {460, 14});
    ASSERT_EQ(tip.kind, "tooltip_overlay");
    EXPECT_LE(tip.bounds.right(), 480);
    EXPECT_GE(tip.bounds.y, 28); // below the 28 px control
    const ui::DumpNode* bubble = tip.find_kind("container");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->colors.at(0).second, palette().surface);

    // In the Urdu interface the key chip comes first from the left; an Urdu label takes the
    // Urdu size.
    ui::DumpNode urdu = shown_tooltip(
        [] { return tooltip_bubble(true, control(), "تلاش", "F"); }, {20, 14});
    auto shown = texts_left_to_right(urdu);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Ctrl F");
    EXPECT_EQ(shown[1], "\u2009تلاش");
    EXPECT_EQ(urdu.find_text("\u2009تلاش")->font, "Gulzar 15");

    // Top opens above the control.
    ui::DumpNode above = shown_tooltip(
        [] {
            // The spacer puts the control at y 100 to 128. The cursor at 114 hits its middle, and
            // a bubble above it must end by 100.
            return ui::Element(
                ui::column(ui::space(10, 100),
                           with_tooltip(false, control(), "Bold", "B", TooltipPosition::Top)));
        },
        {20, 114});
    EXPECT_LE(above.bounds.bottom(), 100);
}
