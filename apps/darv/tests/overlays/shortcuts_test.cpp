/*
 * Checks the shortcut data and the sheet that draws it. The list tests cover the turning of stored
 * key symbols into words and the order and size of the groups; the others draw the sheet and read
 * chips, columns, footer and messages from the dumped widget tree. Row ids use the same zero-based
 * group and entry numbers as shortcut_groups, so a position in the data leads straight to its
 * drawn row. Key texts stay the same in Urdu, and only their order across the row is reversed.
 */
#include "overlays/shortcuts_list.h"
#include "overlays/shortcuts_sheet.h"

#include "input/support/app_fixture.h"
#include "overlays/command_bar.h"
#include "overlays/support/sheet_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace darv::app::overlays {
namespace {

using testing::node;

App sheet_app(UiLanguage language, float viewport_height = 820) {
    // An empty script is enough, because nothing here reads the document.
    App app = testing::app_with(core::Script{});
    app.prefs.ui_language = language;
    app.pages.viewport_height = viewport_height;
    app.overlays.shortcuts_open = true;
    return app;
}

// Group 2, row 6 becomes "shortcut-2-6".
std::string row_id(std::size_t group, std::size_t row) {
    return "shortcut-" + std::to_string(group) + "-" + std::to_string(row);
}

// The texts of the key chips inside a node, left to right as drawn.
std::vector<std::string> chips_in(const ui::DumpNode& n, float label_end) {
    std::vector<std::pair<float, std::string>> found;
    std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& d) {
        // Keeps only texts that start at or right of label_end. A caller that passes the row's own
        // left edge gets the label as well and has to filter it out.
        if (d.kind == "text" && d.bounds.x >= label_end && !d.text.empty())
            found.emplace_back(d.bounds.x, d.text);
        for (const auto& c : d.children)
            walk(c);
    };
    walk(n);
    // Pairs compare by x first, which gives the drawn order; the text only decides between equal
    // positions.
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found)
        out.push_back(f.second);
    return out;
}

TEST(ShortcutsList, SymbolsBecomeWordsInTheKeyboardsOrder) {
    // The words do not follow the stored order: ⌥⇧⌘ becomes Ctrl Alt Shift. Two spaces separate
    // the pieces of one entry and are kept, and text without symbols passes through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"⌥⇧⌘S", "Ctrl Alt Shift S"},
        {"⇧⌘U", "Ctrl Shift U"},
        {"⌘+  ⌘−  ⌘0", "Ctrl +  Ctrl −  Ctrl 0"},
        {"⌘1–9", "Ctrl 1–9"},
        {"PgUp  PgDn", "PgUp  PgDn"},
        {"⇧⇥", "Shift Tab"},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(shortcut_label(stored), shown) << stored;
}

TEST(ShortcutsList, FourGroupsInTheSheetsOrder) {
    const auto groups = shortcut_groups();
    // The loop and the checks after it index up to group 3, so a wrong count has to end the test
    // here.
    ASSERT_EQ(groups.size(), 4u);
    const std::vector<std::pair<std::string_view, std::size_t>> expected{
        {"Writing", 8}, {"Moving around", 6}, {"Script", 12}, {"View", 7}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(groups[i].english, expected[i].first);
        EXPECT_EQ(groups[i].entries.size(), expected[i].second);
        for (const auto& e : groups[i].entries) {
            EXPECT_FALSE(e.english.empty());
            EXPECT_FALSE(e.urdu.empty());
        }
    }
    EXPECT_EQ(groups[3].entries[0].keys, "⌘\\");
    EXPECT_EQ(groups[3].entries[4].keys, "⌘+  ⌘−  ⌘0"); // U+2212 as stored
    EXPECT_EQ(groups[0].entries[3].keys, "⌘1–9");       // U+2013 as stored
}

// One chip per shortcut piece; several pieces run right to left in Urdu while each chip reads
// left to right.
TEST(ShortcutsList, RowsShowOneChipPerShortcut) {
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        const bool rtl = language == UiLanguage::Urdu;
        SCOPED_TRACE(rtl);
        auto h = testing::show_sheet(sheet_app(language), shortcuts_sheet);
        h->render();
        struct Case {
            std::size_t group, row;
            std::vector<std::string> chips; // in reading order
        };
        const std::vector<Case> cases{
            {2, 6, {"Ctrl Alt Shift S"}},
            {3, 4, {"Ctrl +", "Ctrl −", "Ctrl 0"}},
            {0, 3, {"Ctrl 1–9"}},
            {1, 3, {"Ctrl G", "Ctrl Shift G"}},
        };
        for (const Case& c : cases) {
            const ui::DumpNode row = node(*h, row_id(c.group, c.row));
            // Rows have a fixed height for each language, 30 in English and 36 in Urdu.
            EXPECT_NEAR(row.bounds.height, rtl ? 36 : 30, 0.01);
            std::vector<std::string> shown;
            // Counts whole-text matches, so a chip drawn twice or split into separate keys changes
            // the total. "Ctrl Shift G" does not count as "Ctrl G".
            std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& d) {
                for (const auto& chip : c.chips)
                    if (d.kind == "text" && d.text == chip)
                        shown.push_back(chip);
                for (const auto& k : d.children)
                    walk(k);
            };
            walk(row);
            EXPECT_EQ(shown.size(), c.chips.size()) << row_id(c.group, c.row);
            // Drawn left to right: the reading order, or its reverse in Urdu.
            std::vector<std::string> drawn = chips_in(row, row.bounds.x);
            // The row's left edge was passed as the limit, so the label is among the drawn texts;
            // keeping only the expected chips removes it without disturbing their order.
            std::vector<std::string> keys;
            for (const auto& d : drawn)
                if (std::find(c.chips.begin(), c.chips.end(), d) != c.chips.end())
                    keys.push_back(d);
            // For the zoom row in Urdu the drawn order, left to right, is "Ctrl 0", "Ctrl −",
            // "Ctrl +".
            std::vector<std::string> want = c.chips;
            if (rtl)
                std::reverse(want.begin(), want.end());
            EXPECT_EQ(keys, want) << row_id(c.group, c.row);
        }
    }
}

TEST(ShortcutsSheet, TwoColumnsSwappedInUrduWithTheFooterAtTheStart) {
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        const bool rtl = language == UiLanguage::Urdu;
        SCOPED_TRACE(rtl);
        auto h = testing::show_sheet(sheet_app(language), shortcuts_sheet);
        h->render();
        const ui::DumpNode sheet = node(*h, shortcuts_sheet_id);
        EXPECT_NEAR(sheet.bounds.width, shortcuts_sheet_width, 0.5);
        EXPECT_NEAR(sheet.bounds.y, 72, 0.5);
        // The first row of each group stands for the group: Writing over Moving around in one
        // column, Script over View in the other, with both columns starting at the same height.
        const auto writing = node(*h, row_id(0, 0)).bounds;
        const auto moving = node(*h, row_id(1, 0)).bounds;
        const auto script = node(*h, row_id(2, 0)).bounds;
        const auto view = node(*h, row_id(3, 0)).bounds;
        EXPECT_EQ(writing.x, moving.x);
        EXPECT_GT(moving.y, writing.y);
        EXPECT_EQ(script.x, view.x);
        EXPECT_GT(view.y, script.y);
        EXPECT_EQ(writing.y, script.y);
        if (rtl) {
            EXPECT_GT(writing.x, script.x);
        } else {
            EXPECT_LT(writing.x, script.x);
        }

        // The footer's text at the start side, its chip after it in reading order.
        const ui::DumpNode footer = node(*h, shortcuts_footer_id);
        const ui::DumpNode* chip = footer.find_text("Ctrl K");
        ASSERT_TRUE(chip);
        const ui::DumpNode* label = nullptr;
        // Takes the first non-empty text that is not the chip. The nodes are passed by reference,
        // so label points into footer itself and stays valid as long as footer does.
        std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& d) {
            if (!label && d.kind == "text" && d.text != "Ctrl K" && !d.text.empty())
                label = &d;
            for (const auto& c : d.children)
                walk(c);
        };
        walk(footer);
        ASSERT_TRUE(label);
        // The sheet's content is inset by 32 on both sides, and the footer text must line up with
        // that inset to within 2.
        const float inner_left = sheet.bounds.x + 32, inner_right = sheet.bounds.x + sheet.bounds.width - 32;
        if (rtl) {
            EXPECT_NEAR(label->bounds.x + label->bounds.width, inner_right, 2);
            EXPECT_LT(chip->bounds.x, label->bounds.x);
        } else {
            EXPECT_NEAR(label->bounds.x, inner_left, 2);
            EXPECT_GT(chip->bounds.x, label->bounds.x);
        }
        testing::save_palette_shots(*h, std::string("shortcuts-") + (rtl ? "ur" : "en"));
    }
}

TEST(ShortcutsSheet, AShortWindowScrollsTheGroupsAndKeepsTheFooter) {
    auto h = testing::show_sheet(sheet_app(UiLanguage::English, 300), shortcuts_sheet, {1000, 300});
    h->render();
    const ui::DumpNode sheet = node(*h, shortcuts_sheet_id);
    EXPECT_LE(sheet.bounds.height, 240.5);
    const ui::DumpNode footer = node(*h, shortcuts_footer_id);
    EXPECT_GT(footer.bounds.height, 0);
    EXPECT_LE(footer.bounds.y + footer.bounds.height, sheet.bounds.y + sheet.bounds.height + 0.5);
    const ui::DumpNode groups = node(*h, shortcuts_scroll_id);
    EXPECT_GT(groups.bounds.height, 0);
    // The scrolling part has to end above the footer, so the groups give up height in a short
    // window and the footer stays whole.
    EXPECT_LT(groups.bounds.y + groups.bounds.height, footer.bounds.y);
    testing::save_palette_shots(*h, "shortcuts-300px");
}

TEST(ShortcutsSheet, CloseButtonTogglesTheSheetAndTheBackdropClosesEverything) {
    auto h = testing::show_sheet(sheet_app(UiLanguage::English), shortcuts_sheet);
    h->render();
    // Kept in a local because sheet and close point into this tree.
    ui::DumpNode root = h->dump();
    const ui::DumpNode* sheet = root.find_id(shortcuts_sheet_id);
    ASSERT_TRUE(sheet);
    const ui::DumpNode* close = sheet->find_kind("button");
    ASSERT_TRUE(close);
    h->clear_log();
    h->click(testing::centre_of(close->bounds));
    // The close button sends the same message that the shortcuts button in the preferences sends,
    // while the backdrop sends CloseOverlays.
    EXPECT_EQ(h->messages(), std::vector<Message>{Message(Message::ShowShortcuts{})});
    h->clear_log();
    h->click({10, 860});
    EXPECT_EQ(h->messages(), std::vector<Message>{Message(Message::CloseOverlays{})});
    h->clear_log();
    // A shortcut row is only for reading: pressing it sends nothing, and the press must not fall
    // through to the backdrop and close the sheet.
    h->click(testing::centre_of(node(*h, row_id(2, 2)).bounds));
    EXPECT_TRUE(h->messages().empty());
}

} // namespace
} // namespace darv::app::overlays
