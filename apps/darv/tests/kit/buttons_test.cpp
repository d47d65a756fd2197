/*
 * Draws buttons in a test harness and checks the dumped layout tree, so sizes, fonts, colours and
 * part order are read from the result and not from the kit's internals. A helper builds a
 * pressable spec, another renders it alone and hands back the button's node, and a third looks up
 * a colour of a node by name. The last test also keeps its own harness open, because clicks and
 * the messages they send need a live window.
 */
#include "kit/buttons.h"

#include "kit/icons.h"
#include "kit/palette.h"
#include "support/kit_harness.h"

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

namespace {

ButtonSpec spec_of(std::string label, ButtonVariant variant) {
    ButtonSpec s;
    s.label = std::move(label);
    s.variant = variant;
    s.on_press = Sent{"pressed"};
    return s;
}

// The spec is copied into the view closure and the node is returned by value, so the result stays
// usable after the harness and the full dump are gone. The id on the wrapping container narrows
// the search to this one button.
ui::DumpNode one_button(ButtonSpec spec) {
    auto h = render_blocks([spec] { return ui::Element(ui::container(ui_button(spec)).id("b")); });
    ui::DumpNode root = h->dump();
    return *root.find_id("b")->find_kind("button");
}

// A missing name gives nullopt, so comparing the result with a palette colour fails as an ordinary
// expectation. The first entry with the name wins.
std::optional<ui::Color> colour_of(const ui::DumpNode& node, std::string_view name) {
    for (const auto& [key, colour] : node.colors)
        if (key == name)
            return colour;
    return std::nullopt;
}

} // namespace

TEST(Buttons, LabelFaceSizeAndHeightFollowVariantSizeAndScript) {
    struct Case {
        std::string_view name;
        ButtonSpec spec;
        float height;
        std::string_view label_kind;
        std::string_view face; // of the label's first run; empty when not checked
    };
    // Takes the spec by value and returns the changed copy, so each table row stays independent.
    // Both flags may be set at once, which the last row uses to show that large decides the
    // height: 36, not 32.
    auto sized = [](ButtonSpec s, bool medium, bool large) {
        s.medium = medium;
        s.large = large;
        return s;
    };
    // Latin labels grow from 12 to 13 with the medium size, while the Urdu label is Gulzar 15 at
    // both heights.
    const Case cases[] = {
        {"Latin on a small primary", spec_of("Save", ButtonVariant::Primary), 28, "text",
         "Inter Semi-Bold 12"},
        {"Latin on a small ghost", spec_of("Save", ButtonVariant::Ghost), 28, "text",
         "Inter Medium 12"},
        {"Latin on a medium secondary", sized(spec_of("Save", ButtonVariant::Secondary), true, false),
         32, "text", "Inter Medium 13"},
        {"Urdu on a medium primary stays Gulzar", sized(spec_of("محفوظ", ButtonVariant::Primary), true, false),
         32, "nudge", "Gulzar 15"},
        {"Urdu on a small primary", spec_of("محفوظ", ButtonVariant::Primary), 28, "nudge",
         "Gulzar 15"},
        {"both scripts become rich text", spec_of("PDF بنائیں", ButtonVariant::AccentLink), 28,
         "rich_text", ""},
        {"large wins over medium", sized(spec_of("Save", ButtonVariant::Primary), true, true), 36,
         "text", "Inter Semi-Bold 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::DumpNode b = one_button(c.spec);
        EXPECT_EQ(b.bounds.height, c.height);
        // The path is button, its first child, then the row; the kind is asserted first so that a
        // changed nesting stops the case before the label is read.
        const ui::DumpNode& row = b.children.at(0).children.at(0);
        ASSERT_EQ(row.kind, "row");
        ASSERT_EQ(row.children.size(), 1u);
        EXPECT_EQ(row.children[0].kind, c.label_kind);
        // The search goes down the tree because an Urdu label is a nudge with the text node inside
        // it. The mixed label leaves the face empty and skips this check.
        if (!c.face.empty()) {
            const ui::DumpNode* text = row.find_kind("text");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->font, c.face);
        }
    }
}

TEST(Buttons, PartsRunIconLabelHintAndMirrorInTheUrduLayout) {
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        ButtonSpec s = spec_of("Close", ButtonVariant::Secondary);
        s.icon = icon_close();
        s.hint = "Esc";
        s.rtl = rtl;
        ui::DumpNode b = one_button(s);
        const ui::DumpNode& row = b.children.at(0).children.at(0);
        ASSERT_EQ(row.children.size(), 3u);
        std::vector<std::string> order;
        for (const auto& part : row.children)
            order.push_back(part.kind == "svg" ? "icon" : part.text);
        // The dump lists a row's children from left to right, so mirroring shows up as the reverse
        // order: the icon comes first in English and last in Urdu.
        EXPECT_EQ(order, rtl ? (std::vector<std::string>{"Esc", "Close", "icon"})
                             : (std::vector<std::string>{"icon", "Close", "Esc"}));
        EXPECT_EQ(colour_of(*row.find_kind("svg"), "tint"), palette().text);
        // Parts sit 6 px apart and the side padding is the small size's 10.
        EXPECT_NEAR(row.children[1].bounds.x - row.children[0].bounds.right(), 6, 0.01);
        EXPECT_NEAR(row.bounds.x - b.bounds.x, 10, 0.01);
    }
    // The hint is the on-accent colour at 60 % on a primary button, faint text elsewhere.
    ButtonSpec primary = spec_of("Save", ButtonVariant::Primary);
    primary.hint = "S";
    ButtonSpec ghost = spec_of("Save", ButtonVariant::Ghost);
    ghost.hint = "S";
    EXPECT_EQ(colour_of(*one_button(primary).find_text("S"), "color"),
              palette().on_accent.with_alpha(0.6f));
    EXPECT_EQ(colour_of(*one_button(ghost).find_text("S"), "color"), palette().text_faint);
}

TEST(Buttons, SizesPressesAndDisabledButtons) {
    ButtonSpec icon_only;
    icon_only.icon = icon_plus();
    icon_only.on_press = Sent{"plus"};
    ui::DumpNode b = one_button(icon_only);
    EXPECT_EQ(b.bounds.height, 28);
    // The icon's 14 plus 10 of padding on each side makes 34; with neither icon nor label, only
    // the padding's 20 is left.
    EXPECT_EQ(b.bounds.width, 14 + 20);
    ButtonSpec empty;
    EXPECT_EQ(one_button(empty).bounds.width, 20);

    auto h = render_blocks([] {
        ButtonSpec large = spec_of("Export", ButtonVariant::Primary);
        large.large = true;
        ButtonSpec disabled = spec_of("Save", ButtonVariant::Secondary);
        // A spec without a message is what makes a disabled button; there is no separate flag.
        disabled.on_press.reset();
        return ui::Element(ui::column(ui::container(ui_button(large)).id("large"),
                                      ui::container(ui_button(disabled)).id("disabled"),
                                      ui::container(ui_button(spec_of("Open", ButtonVariant::Ghost)))
                                          .id("open")));
    });
    ui::DumpNode root = h->dump();
    const ui::DumpNode* large = root.find_id("large");
    // The large button stretches to 480 and centres its label at 240, half of that, while the
    // ghost button in the same column keeps to its content.
    EXPECT_EQ(large->bounds.width, 480);
    const ui::DumpNode* label = large->find_text("Export");
    EXPECT_NEAR(label->bounds.center().x, 240, 1);
    EXPECT_LT(root.find_id("open")->bounds.width, 100);

    // The disabled button is clicked first, while the message list is still empty. The list
    // gathers messages over the harness's life, so the later comparison also proves that only the
    // second click sent one.
    h->click(root.find_id("disabled")->bounds.center());
    EXPECT_TRUE(h->messages().empty());
    h->click(root.find_id("open")->bounds.center());
    EXPECT_EQ(h->messages(), (std::vector<Sent>{{"pressed"}}));
    EXPECT_EQ(colour_of(*root.find_id("disabled")->find_kind("button"), "text"),
              palette().text_faint);
}
