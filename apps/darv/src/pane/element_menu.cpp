/*
 * Gives the block kinds their names in two languages and builds the menu that picks one. A single
 * table indexed by the kind's number drives it: element_name reads a name, and the menu walks the
 * same indexes to make its rows, shortcut labels and SetElement messages. The App overload
 * supplies language, caret kind and width to the one that builds, so the menu itself depends on
 * plain values.
 */
#include "pane/element_menu.h"

#include "app/message.h"
#include "app/state.h"
#include "kit/empty_states.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"

#include <array>
#include <string>

namespace darv::app::pane {

namespace {

// The views point at string literals, so names can be handed out without copying and stay valid
// for the whole run.
struct ElementName {
    std::string_view english;
    std::string_view urdu;
};

// In the order of the block kinds, which is also the order of the Ctrl+digit shortcuts.
constexpr std::array<ElementName, 9> element_names{{
    {"Scene Heading", "منظر"},
    {"Action", "ایکشن"},
    {"Character", "کردار"},
    {"Parenthetical", "قوسین"},
    {"Dialogue", "مکالمہ"},
    {"Transition", "منتقلی"},
    {"Shot", "شاٹ"},
    {"Centered", "درمیان"},
    {"Lyric", "گیت"},
}};

} // namespace

// Relies on the table following the enum's numeric values; a kind inserted in the enum needs its
// entry at the same position.
std::string_view element_name(bool urdu, core::BlockKind kind) {
    auto index = static_cast<std::size_t>(kind);
    // A value past the table is shown as Action instead of reading beyond the array.
    if (index >= element_names.size())
        index = static_cast<std::size_t>(core::BlockKind::Action);
    return urdu ? element_names[index].urdu : element_names[index].english;
}

ui::Element element_menu(bool urdu, core::BlockKind current, float view_width) {
    const Palette& p = palette();
    std::vector<ui::Element> rows;
    for (std::size_t i = 0; i < element_names.size(); ++i) {
        // The index is the kind, so the rows appear in enum order and the message below carries
        // the right kind without a second table.
        const auto kind = static_cast<core::BlockKind>(i);
        const bool selected = kind == current;
        const std::string_view name = element_name(urdu, kind);
        ui::Element label =
            ui::container(nudge_text(name, bilingual_text_str(name, 13)
                                               .color(selected ? p.text : p.text_muted)))
                .width(ui::Length::fill())
                .align_x(urdu ? ui::Alignment::End : ui::Alignment::Start);
        std::vector<ui::Element> kids;
        kids.push_back(std::move(label));
        // Shortcuts count from one while kinds count from zero: index 0 shows Ctrl 1 and index 8
        // shows Ctrl 9. The element id below keeps the zero-based index.
        kids.push_back(keycap("Ctrl " + std::to_string(i + 1)));
        ui::Row row = reading_row(urdu, std::move(kids));
        row.spacing(12).align_y(ui::Alignment::Center);
        rows.push_back(ui::button(ui::container(std::move(row))
                                      .height(ui::Length::fill())
                                      .align_y(ui::Alignment::Center))
                           .id("element-" + std::to_string(i))
                           .width(ui::Length::fill())
                           .height(34)
                           .padding(ui::Padding(0, 10))
                           .style(style_list_row(selected))
                           .on_press(Message(Message::SetElement{kind})));
    }
    ui::Element menu = ui::container(ui::column(std::move(rows)).spacing(1))
                           .id("element-menu")
                           .width(240)
                           .padding(6)
                           .style(style_popover);
    // Centred over the centred toolbar of a wide pane; otherwise above the element button at
    // the start of the bottom bar.
    const ui::Alignment across = view_width >= wide_pane_width ? ui::Alignment::Center
                                 : urdu                        ? ui::Alignment::End
                                                               : ui::Alignment::Start;
    // The bottom padding clears the format toolbar: its margin of 18 and height of 44 make 62, and
    // 70 leaves a gap of 8. A change to either constant has to be followed here.
    ui::Element placed = ui::container(std::move(menu))
                             .width(ui::Length::fill())
                             .height(ui::Length::fill())
                             .padding(ui::Padding(22, 22, 70, 22))
                             .align_x(across)
                             .align_y(ui::Alignment::End);
    // The backdrop goes in first and so lies beneath the menu; in the other order it would take
    // the presses meant for the rows.
    return ui::stack(click_backdrop(Message(Message::CloseOverlays{})), std::move(placed))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

ui::Element element_menu(const App& app) {
    return element_menu(app.prefs.ui_language == UiLanguage::Urdu, app.editor.current_kind(),
                        app.pages.viewport_width);
}

} // namespace darv::app::pane
