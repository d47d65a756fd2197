// The scene colour picker, empty states and rail rows, preference rows and switches, word
// counts and the modal sheet frame.

#include "kit/empty_states.h"
#include "kit/icons.h"
#include "kit/modal_sheet.h"
#include "kit/palette.h"
#include "kit/prefs_rows.h"
#include "kit/scene_colour_picker.h"
#include "kit/word_count.h"
#include "input/support/app_fixture.h"
#include "support/kit_harness.h"

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

namespace {

// Both kinds of message are put into Sent, which has one text and one number. The scene goes into
// the text and the colour into the number, so colour 2 for scene 12 reads {"set 12", 2}.
const SceneColourMessages k_colour_messages{
    [](std::size_t scene, std::uint8_t colour) { return Sent{"set " + std::to_string(scene), colour}; },
    [](std::uint8_t colour) { return Sent{"hover", colour}; }};

// Gives the first colour stored under the name, or nothing if there is none. An empty result
// equals no colour, so a missing entry fails the comparison.
std::optional<ui::Color> block_colour_of(const ui::DumpNode& node, std::string_view name) {
    for (const auto& [key, colour] : node.colors)
        if (key == name)
            return colour;
    return std::nullopt;
}

} // namespace

TEST(SceneColourPicker, ShowsTheHoveredOrCurrentNameAndSendsColours) {
    // The numbers are the current colour, the hovered colour and the scene. Colours run from 0 to
    // 4, 5 stands for no colour, and 6 means that nothing is hovered, so the name shown is that of
    // the current choice, in the faint colour.
    auto h = render_blocks([] {
        return ui::Element(ui::container(scene_colour_picker(false, 5, 6, 12, k_colour_messages))
                               .id("picker"));
    });
    ui::DumpNode root = h->dump();
    const ui::DumpNode* picker = root.find_id("picker");
    EXPECT_EQ(picker->bounds.height, 32);
    const ui::DumpNode* name = picker->find_text("No colour");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(block_colour_of(*name, "color"), palette().text_faint);

    const auto& row = picker->children.at(0);
    ASSERT_EQ(row.children.size(), 8u); // five colours, none, the gap, the name
    ui::Point green = row.children[2].bounds.center();
    // Entering the swatch sends hover 2, the click sends the choice, and leaving sends hover 6,
    // which clears the hover. The click lands where the pointer already is, so it adds no second
    // hover message.
    h->move_cursor(green);
    h->click(green);
    h->move_cursor({400, 200});
    EXPECT_EQ(h->messages(), (std::vector<Sent>{{"hover", 2}, {"set 12", 2}, {"hover", 6}}));

    // While Green is hovered its name shows in the text colour; Urdu mirrors the row.
    auto hovered = render_blocks([] {
        // The current colour is 0, Rose, but the hovered 2, Green, decides the name.
        return ui::Element(ui::container(scene_colour_picker_panel(true, 0, 2, 3, k_colour_messages))
                               .id("picker"));
    });
    ui::DumpNode urdu = hovered->dump();
    const auto& urdu_row = urdu.find_id("picker")->children.at(0);
    const ui::DumpNode& first = urdu_row.children.front();
    EXPECT_EQ(first.text, "\u2009سبز");
    EXPECT_EQ(block_colour_of(first, "color"), palette().text);
    hovered->click(urdu_row.children.back().bounds.center()); // Rose, now at the right end
    // Only the last message is compared, because reaching the swatch can send a hover message
    // before the click sends the choice.
    EXPECT_EQ(hovered->messages().back(), (Sent{"set 3", 0}));

    // In a narrow card the name stays on one line instead of breaking under itself.
    auto narrow = render_blocks([] {
        return ui::Element(ui::container(scene_colour_picker(false, 5, 6, 12, k_colour_messages))
                               .width(ui::Length::fixed(200))
                               .id("picker"));
    });
    const ui::DumpNode narrow_root = narrow->dump();
    const ui::DumpNode* one_line = narrow_root.find_id("picker")->find_text("No colour");
    ASSERT_NE(one_line, nullptr);
    // A single line stays below 20 px, and a name broken in two would be taller.
    EXPECT_LT(one_line->bounds.height, 20);
}

TEST(EmptyStates, BackdropRowsAndMinuteLabels) {
    auto h = render_blocks([] { return click_backdrop(Sent{"close"}); });
    // Moving, scrolling and the right button must not close anything. They come before the click,
    // so the list can be checked while it should still be empty.
    h->move_cursor({100, 100});
    h->scroll(ui::ScrollDelta{});
    h->press(ui::MouseButton::Right);
    h->release(ui::MouseButton::Right);
    EXPECT_TRUE(h->messages().empty());
    h->click({100, 100});
    EXPECT_EQ(h->messages(), (std::vector<Sent>{{"close"}}));

    struct Case {
        std::int64_t count;
        bool urdu;
        std::string_view text;
    };
    // Minutes are count / 60 and seconds count % 60, padded to two places: 605 gives 10 and 5, so
    // 10:05. Division rounds toward zero, so both parts of -61 are negative. The smallest 64-bit
    // number is included because it has no positive counterpart: code that negated the count first
    // would overflow.
    const Case cases[] = {{0, false, "0:00"},  {59, false, "0:59"},  {61, false, "1:01"},
                          {600, false, "10:00"}, {605, true, "۱۰:۰۵"}, {-61, false, "-1:-1"},
                          {INT64_MIN, false, "-153722867280912930:-8"}};
    for (const Case& c : cases)
        EXPECT_EQ(mm_ss_label(c.urdu, c.count), c.text);

    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto rail = render_blocks([rtl] {
            // The row is 288 px wide with 10 px kept free at both ends. The icon stands at the
            // start and the hint at the end, so the two change places in Urdu.
            return ui::Element(ui::container(row_icon_title(rtl, icon_search(), rtl ? "تلاش" : "Search",
                                                            "F", Sent{"search"}))
                                   .id("row")
                                   .width(288));
        });
        ui::DumpNode root = rail->dump();
        const ui::DumpNode* row = root.find_id("row");
        EXPECT_EQ(row->bounds.height, 30);
        const ui::DumpNode* icon = row->find_kind("svg");
        const ui::DumpNode* hint = row->find_text("F");
        if (rtl) {
            EXPECT_NEAR(icon->bounds.right(), 288 - 10, 0.01);
            EXPECT_NEAR(hint->bounds.x, 10, 0.01);
        } else {
            EXPECT_NEAR(icon->bounds.x, 10, 0.01);
            EXPECT_NEAR(hint->bounds.right(), 288 - 10, 0.01);
        }
        rail->click(hint->bounds.center()); // a press on the hint reaches the row
        EXPECT_EQ(rail->messages(), (std::vector<Sent>{{"search"}}));
    }
}

TEST(PrefsRows, LabelAtTheStartControlAtTheEndAndSwitchesSendTheNewValue) {
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto h = render_blocks([rtl] {
            std::vector<ui::Element> rows;
            // The label is too long for the 360 px row. It has to give way, and the switch must
            // keep its size and still touch the end of the row.
            rows.push_back(prefs_label_row(
                rtl, "A label long enough to crowd its control out of the row if it could",
                toggle_switch(false, [](bool v) { return Sent{"typewriter", v}; })));
            ButtonSpec check;
            check.label = "Check now";
            check.variant = ButtonVariant::Secondary;
            check.on_press = Sent{"check"};
            rows.push_back(prefs_button_row(rtl, "Version", check));
            return ui::Element(ui::container(prefs_group(rtl, "Writing", std::move(rows)))
                                   .id("group")
                                   .width(360));
        });
        ui::DumpNode root = h->dump();
        const ui::DumpNode* group = root.find_id("group");
        const ui::DumpNode* toggler = group->find_kind("toggler");
        const ui::DumpNode* caption = group->find_text("Writing");
        ASSERT_NE(toggler, nullptr);
        EXPECT_EQ(toggler->bounds.height, 18);
        if (rtl) {
            EXPECT_EQ(toggler->bounds.x, 0);
            EXPECT_NEAR(caption->bounds.right(), 360, 0.01);
        } else {
            EXPECT_NEAR(toggler->bounds.right(), 360, 0.01);
            EXPECT_EQ(caption->bounds.x, 0);
        }
        const ui::DumpNode* version = group->find_text("Version");
        // The label and the button differ in height, so their middles are compared, with 2 px of
        // leeway.
        EXPECT_NEAR(group->find_text("Check now")->bounds.center().y, version->bounds.center().y, 2);
        // The switch was drawn as off, so its message carries the new value, true, which Sent
        // holds as 1.
        h->click(toggler->bounds.center());
        EXPECT_EQ(h->messages(), (std::vector<Sent>{{"typewriter", 1}}));
    }
}

TEST(WordCount, WordsAreRunsBetweenWhiteSpaceAndTheLinkButtonIsSmall) {
    struct Case {
        std::string_view text;
        std::uint64_t words;
    };
    // No-break and ideographic spaces part words just as plain ones do, while an apostrophe or a
    // hyphen does not. Spaces at the ends add no empty words, so " lead trail " counts two.
    const Case cases[] = {
        {"", 0},          {"  \n\t ", 0},        {"one two", 2},      {"end\nstart", 2},
        {"a\u00A0b", 2},  {"یہ\u3000وہ", 2},     {" lead trail ", 2}, {"don't-stop", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(count_words(c.text), c.words) << c.text;


    auto h = render_blocks([] { return link_button(false, "Show in folder", Sent{"reveal"}); });
    ui::DumpNode root = h->dump();
    const ui::DumpNode* button = root.find_kind("button");
    EXPECT_EQ(button->bounds.height, 28);
    EXPECT_EQ(root.find_text("Show in folder")->font, "Inter Medium 12");
    h->click(button->bounds.center());
    EXPECT_EQ(h->messages(), (std::vector<Sent>{{"reveal"}}));
}

TEST(ModalSheet, PressesOutsideCloseInsideDoNotAndTheSheetKeepsItsMaximumHeight) {
    // The content is 600 px high, more than the sheet allows, so the limit decides the sheet's
    // height. That limit is worked out for a height of 300, not for the 400 px view used here: 300
    // - 80 is 220, which is below the minimum of 240.
    auto h = render_blocks(
        [] {
            return modal_sheet(ui::container(ui::space(300, 600)).id("content"), 72,
                               modal_sheet_max_height(300), Sent{"close"});
        },
        {640, 400});
    ui::DumpNode root = h->dump();
    const ui::DumpNode* content = root.find_id("content");
    ASSERT_NE(content, nullptr);
    const ui::DumpNode* sheet = nullptr;
    // The sheet has no id, so it is found as the node whose first child is the content. The test
    // compares addresses, which works only because the walk goes through root by reference and
    // never copies a node.
    std::function<void(const ui::DumpNode&)> find = [&](const ui::DumpNode& n) {
        for (const auto& c : n.children) {
            if (!c.children.empty() && &c.children[0] == content)
                sheet = &c;
            find(c);
        }
    };
    find(root);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->bounds.height, 240); // a 300 px viewport allows max(300 - 80, 240)
    EXPECT_EQ(sheet->bounds.y, 72);
    EXPECT_NEAR(sheet->bounds.center().x, 320, 0.01);
    // In a tall view the margin decides instead of the minimum: 1000 - 80 = 920.
    EXPECT_EQ(modal_sheet_max_height(1000), 920);

    ui::Screenshot shot = h->render();
    EXPECT_EQ(pixel(shot, 320, 100), rgb_of(palette().surface));

    h->click({320, 200}); // inside the sheet, on its empty part
    EXPECT_TRUE(h->messages().empty());
    // This point is at the same height as the last click but to the left of the sheet, so only the
    // backdrop can take it.
    h->click({20, 200});
    EXPECT_EQ(h->messages(), (std::vector<Sent>{{"close"}}));
}

TEST(WordCount, TheLabelReadsTheOpenScriptAndItsSelection) {
    using darv::core::BlockKind;
    // 2 + 3 + 0 words; the last block holds only no-break and ideographic spaces.
    App app = app_with(script_of({{BlockKind::SceneHeading, "INT. DHABA"},
                                  {BlockKind::Action, "Chai\u00A0steams\u3000slowly."},
                                  {BlockKind::Action, "  \u00A0 "}}));
    struct Case {
        std::string_view name;
        UiLanguage language;
        std::size_t anchor_block, anchor_byte, caret_block, caret_byte;
        std::string_view label;
    };
    // Positions are a block and a byte in it, not a character. In the second block "Chai" takes 4
    // bytes, the no-break space 2, "steams" 6, the ideographic space 3 and "slowly." 7, so byte 12
    // follows "steams" and byte 22 is the end. From byte 5 of the first block to byte 4 of the
    // second lie "DHABA" and "Chai", two words only because the block break parts them. A word
    // touched in part counts as one, and an anchor after the caret counts like one before it.
    const Case cases[] = {
        {"no selection: the total", UiLanguage::English, 1, 2, 1, 2, "5 words"},
        {"Urdu digits and words", UiLanguage::Urdu, 0, 0, 0, 0, "۵ الفاظ"},
        {"inside one word", UiLanguage::English, 1, 0, 1, 2, "1 of 5 words"},
        {"the line feed between blocks parts two words", UiLanguage::English, 0, 5, 1, 4,
         "2 of 5 words"},
        {"backwards over every block", UiLanguage::English, 2, 4, 0, 0, "5 of 5 words"},
        {"only spaces and a line break", UiLanguage::English, 1, 22, 2, 4, "0 of 5 words"},
        {"Urdu with a selection", UiLanguage::Urdu, 1, 0, 1, 12, "۲ از ۵ الفاظ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One App serves all the cases, so each sets both the language and the selection and
        // depends on nothing left by the case before.
        app.prefs.ui_language = c.language;
        app.editor.set_selection(c.anchor_block, c.anchor_byte, c.caret_block, c.caret_byte);
        EXPECT_EQ(word_count_label(app), c.label);
    }
    // A script without any blocks still gets a label, and a new App shows it in English without
    // the language being set.
    App empty = app_with(darv::core::Script{});
    EXPECT_EQ(word_count_label(empty), "0 words");
}
