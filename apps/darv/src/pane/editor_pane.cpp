/*
 * Builds the element tree for the writing area from the App, which it reads and does not change.
 * editor_pane decides which layers exist and pushes them from bottom to top, while the helpers
 * above it build single buttons and rows whose presses send a Message for other code to act on.
 * The format toolbar has one home at a time: the bottom bar in a narrow pane, a centred layer of
 * its own in a wide one. The visibility tests and status text stand as plain functions of the App,
 * separate from the drawing.
 */
#include "pane/editor_pane.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "editing/completion.h"
#include "find/find_bar.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/tooltips.h"
#include "kit/ui_text.h"
#include "kit/word_count.h"
#include "pages/app_pages.h"
#include "pages/geometry.h"
#include "pages/scrolling.h"
#include "pane/completion_popup.h"
#include "pane/element_menu.h"

#include <algorithm>
#include <cmath>

namespace darv::app::pane {

namespace {

// These are positions in the text table that texts() picks by language, so a number has to mean
// the same text in both tables.
constexpr std::size_t slot_separator = 13;
// format_buttons reaches the next two tips as slot_bold + 1 and slot_bold + 2, so 182, 183 and 184
// must stay together and in this order.
constexpr std::size_t slot_bold = 182; // then italic, underline
constexpr std::size_t slot_return = 451;
constexpr std::size_t slot_urdu_keyboard = 470;

bool is_urdu(const App& app) { return app.prefs.ui_language == UiLanguage::Urdu; }

const UiText& texts(const App& app) { return ui_text(app.prefs.ui_language); }

// The space inside has nothing to draw; the line is the container's own styled background, which
// is why both its sizes are fixed here.
ui::Element vertical_rule(float height) {
    return ui::container(ui::space()).width(1).height(height).style(style_divider);
}

// Callers list the children in the same order for both languages and leave the direction to
// reading_row. Centring matters because the rows mix children of different heights, such as rules
// and buttons.
ui::Row direction_row(bool urdu, float spacing, std::vector<ui::Element> kids) {
    ui::Row row = reading_row(urdu, std::move(kids));
    row.spacing(spacing).align_y(ui::Alignment::Center);
    return row;
}

// The buttons that use this have a fixed height. Filling it gives align_y the full height to
// centre in, rather than the height of the text alone.
ui::Element filling_height(ui::Element content) {
    return ui::container(std::move(content))
        .height(ui::Length::fill())
        .align_y(ui::Alignment::Center);
}

// Shows the kind of the paragraph at the caret and toggles the element menu. The name comes from
// element_name, as in the menu's rows, so the two cannot disagree.
ui::Element element_button(const App& app) {
    const bool urdu = is_urdu(app);
    const std::string_view name = element_name(urdu, app.editor.current_kind());
    std::vector<ui::Element> kids;
    kids.push_back(nudge_text(name, bilingual_text_str(name, 12).color(palette().text)));
    // U+21E5 is the arrow commonly printed on the Tab key.
    kids.push_back(keycap("\u21E5"));
    return ui::button(filling_height(direction_row(urdu, 8, std::move(kids))))
        .id("element-button")
        .height(28)
        .padding(ui::Padding(0, 10))
        .style(style_icon_toggle(false))
        .on_press(Message(Message::ToggleElementMenu{}));
}

// Two settings meet here: the interface language decides the direction and the tooltip, while
// prefs.urdu_keys decides the label and colours. An English interface with Urdu keys on therefore
// shows the Urdu label in a left-to-right row.
ui::Element urdu_keys_switch(const App& app) {
    const bool urdu = is_urdu(app);
    const bool on = app.prefs.urdu_keys;
    const Palette& p = palette();
    // The label names the state that holds now, not the one a press would bring.
    const std::string_view label = on ? "اردو" : "EN";
    std::vector<ui::Element> kids;
    kids.push_back(ui_icon(icon_keyboard(), 15, on ? p.accent_text : p.text_faint));
    kids.push_back(nudge_text(label, bilingual_text_str(label, 12)
                                         .color(on ? p.accent_text : p.text_muted)));
    ui::Button b = ui::button(filling_height(direction_row(urdu, 6, std::move(kids))));
    b.id("urdu-keys")
        .height(28)
        .padding(ui::Padding(0, 10))
        .style(style_icon_toggle(on))
        .on_press(Message(Message::ToggleUrduKeys{}));
    return with_tooltip(urdu, std::move(b), texts(app).get(slot_urdu_keyboard), "\u21E7U",
                        TooltipPosition::Top);
}

// One entry of the table in format_buttons. The entries are filled by position, so reordering the
// fields means reordering the table too. The letter and id point at string literals and own
// nothing.
struct FormatButton {
    // The three flags stand for bold, italic and underline in that order, and a button sets
    // exactly one of them.
    editing::ToggleEmphasis message;
    std::string_view letter;
    ui::Font face;
    // Underline is drawn by the text span and not by a font face, so it needs a flag beside the
    // face.
    bool underline = false;
    const char* id;
    std::size_t tooltip_slot;
};

// `state` is whether the emphasis is on now. It colours the letter and selects the pressed look,
// but the message sent is the same either way because it asks for a toggle.
ui::Element format_button(const App& app, const FormatButton& f, bool state) {
    const Palette& p = palette();
    ui::Span span{std::string(f.letter)};
    span.with_size(15.0f)
        .with_font(f.face)
        .with_color(state ? p.accent_text : p.text_muted)
        .with_underline(f.underline);
    ui::Button b = ui::button(ui::container(ui::rich_text({std::move(span)})).center());
    b.width(28).height(28).padding(0).style(style_icon_toggle(state)).on_press(
        Message(f.message));
    ui::Element wrapped = ui::container(std::move(b)).id(f.id);
    // The letter is passed a second time, as the key shown with the tip.
    return with_tooltip_button(is_urdu(app), std::move(wrapped), texts(app).get(f.tooltip_slot),
                               f.letter, TooltipPosition::Top);
}

std::vector<ui::Element> format_buttons(const App& app) {
    // Read once for the three buttons, so they show the same moment of the selection.
    const core::Emphasis e = app.editor.emphasis_state();
    ui::Font italic = inter(ui::Weight::Medium);
    italic.style = ui::FontStyle::Italic;
    const FormatButton buttons[] = {
        {{true, false, false}, "B", inter(ui::Weight::Bold), false, "format-bold", slot_bold},
        {{false, true, false}, "I", italic, false, "format-italic", slot_bold + 1},
        {{false, false, true}, "U", inter(ui::Weight::Medium), true, "format-underline",
         slot_bold + 2},
    };
    std::vector<ui::Element> out;
    // The table entries and the emphasis flags are paired by hand; a new order in the table has to
    // be followed here, or a button would light up for another emphasis.
    out.push_back(format_button(app, buttons[0], e.bold));
    out.push_back(format_button(app, buttons[1], e.italic));
    out.push_back(format_button(app, buttons[2], e.underline));
    return out;
}

ui::Element square_icon_button(const ui::SvgHandle& icon, Message message, const char* id) {
    return ui::button(ui::container(ui_icon(icon, 15, palette().text_muted)).center())
        .id(id)
        .width(28)
        .height(28)
        .padding(0)
        .style(style_icon_toggle(false))
        .on_press(std::move(message));
}

// Holds the zoom controls and, while the rail is hidden, the page and word status before them.
ui::Element status_group(const App& app) {
    const bool urdu = is_urdu(app);
    const Palette& p = palette();
    std::vector<ui::Element> kids;
    if (!app.main.rail_visible) {
        // The rule is pushed inside this test as well, so with no pages the group starts at the
        // zoom buttons without a stray line before them.
        if (std::optional<std::string> status = status_text(app)) {
            kids.push_back(
                ui::container(bilingual_text(std::move(*status), 12).color(p.text_muted))
                    .id("pane-status")
                    .padding(ui::Padding(0, 10)));
            kids.push_back(vertical_rule(16));
        }
    }
    // 0.9090909 is 1 / 1.1, the inverse of the zoom-in step: 100% goes to about 91% and one step
    // in brings it back to 100%.
    kids.push_back(
        square_icon_button(icon_minus(), Message(Message::ZoomBy{0.9090909f}), "zoom-out"));
    // The fixed width of 44 keeps the plus and minus buttons still under the pointer when the
    // number grows from two digits to three.
    ui::Element percent =
        ui::container(bilingual_text(percent_label(urdu, std::uint64_t(zoom_percent(app))), 12)
                          .color(p.text_muted))
            .width(44)
            .height(ui::Length::fill())
            .align_x(ui::Alignment::Center)
            .align_y(ui::Alignment::Center);
    // The percentage doubles as a button: pressing the number resets the zoom.
    kids.push_back(ui::button(std::move(percent))
                       .id("zoom-reset")
                       .height(28)
                       .padding(0)
                       .style(style_icon_toggle(false))
                       .on_press(Message(Message::ZoomReset{})));
    kids.push_back(square_icon_button(icon_plus(), Message(Message::ZoomBy{1.1f}), "zoom-in"));
    return ui::container(direction_row(urdu, 2, std::move(kids)))
        .id("pane-status-group")
        .height(36)
        .padding(ui::Padding(0, 4))
        .align_y(ui::Alignment::Center)
        .style(style_tooltip);
}

// Built after shows_return_button has said yes, so the caret is out of view here and lies either
// below or above.
ui::Element return_button(const App& app) {
    const bool urdu = is_urdu(app);
    const Palette& p = palette();
    // Whatever is not Below gets the upward arrow. That suits Above, and it relies on the caller
    // having ruled out a visible caret.
    const bool below =
        pages::caret_visibility(app.pages, app.editor) == pages::CaretVisibility::Below;
    const std::string_view label = texts(app).get(slot_return);
    std::vector<ui::Element> kids;
    kids.push_back(ui_icon(below ? icon_chevron_down() : icon_chevron_up(), 14, p.text_muted));
    kids.push_back(nudge_text(label, bilingual_text_str(label, 12).color(p.text)));
    ui::Element b = ui::button(filling_height(direction_row(urdu, 6, std::move(kids))))
                        .id("return-to-caret")
                        .height(36)
                        .padding(ui::Padding(0, 12))
                        .style(style_pill_button)
                        .on_press(Message(Message::ReturnToCaret{}));
    // The container covers the pane so that the button can be centred across it, 14 px below the
    // top edge and clear of the bottom bar.
    return ui::container(std::move(b))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .padding(ui::Padding(14, 0, 0, 0))
        .align_x(ui::Alignment::Center);
}

// Shared by the bottom bar and the wide pane's toolbar, so both stand at the same height above the
// edge. The content keeps its own size and `across` places it between the side margins of 22.
ui::Element bottom_layer(ui::Element content, ui::Alignment across) {
    return ui::container(std::move(content))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .padding(ui::Padding(bottom_bar_margin, 22, bottom_bar_margin, 22))
        .align_x(across)
        .align_y(ui::Alignment::End);
}

} // namespace

std::optional<std::string> status_text(const App& app) {
    const std::vector<layout::LaidPage>& laid = app.pages.paginated.pages;
    // Without pages there is no position to show (rather than page -1).
    if (laid.empty())
        return std::nullopt;
    const bool urdu = is_urdu(app);
    // The pitch is the distance from one page's top to the next. With a pitch of 1000, a gap of 20
    // and a view 900 high scrolled to 2000, (300 + 2000 - 20) / 1000 gives 2.28, so index 2, the
    // third page.
    const pages::PageGeometry g = pages::page_geometry(app.pages);
    // The page under the line a third of the way down the view.
    const float at =
        g.pitch > 0 ? std::floor((app.pages.viewport_height / 3 + app.pages.scroll_y -
                                  pages::page_gap) /
                                 g.pitch)
                    : 0;
    // The lower bound comes before the cast because converting a negative float to an unsigned
    // type is undefined; the upper bound holds the last page when the line falls beneath it. The
    // subtraction cannot wrap, as an empty list has already returned.
    const std::size_t current =
        std::min(std::size_t(std::max(at, 0.0f)), laid.size() - 1);
    // A page that carries the number 0 is shown as page 1.
    const std::uint64_t number = laid[current].number == 0 ? 1 : laid[current].number;
    // The total counts the pages flagged as numbered and not the whole list, so it can be smaller
    // than the number of pages laid out.
    const auto numbered = std::uint64_t(
        std::count_if(laid.begin(), laid.end(), [](const layout::LaidPage& p) { return p.numbered; }));
    return page_of_label(urdu, number, numbered) + std::string(texts(app).get(slot_separator)) +
           word_count_label(app);
}

// Rounds to the nearest whole number, so a zoom of 0.909 reads 91. The lower bound also keeps the
// result positive, which status_group needs when it casts it to an unsigned type.
long zoom_percent(const App& app) {
    const pages::PageGeometry g = pages::page_geometry(app.pages);
    return std::lround(std::max(g.zoom, pages::min_zoom) * 100);
}

// The tests run from cheap to dear: a remembered place, no gesture under way, and last the
// geometry of the caret.
bool shows_return_button(const App& app) {
    const std::optional<editor::TextPos>& kept = app.pages.caret_before_scroll;
    // The remembered place counts only while the caret is still there. Once the caret moves, there
    // is no longer a place to return to and the button goes.
    if (!kept || *kept != app.editor.selection().caret)
        return false;
    // During a scene drag or a press on the pages the button stays away, so no layer appears under
    // the pointer in the middle of a gesture.
    if (app.main.scene_drag || app.pages.press.phase != pages::PressPhase::None)
        return false;
    return pages::caret_visibility(app.pages, app.editor) != pages::CaretVisibility::Visible;
}

ui::Element format_toolbar(const App& app) {
    const bool urdu = is_urdu(app);
    std::vector<ui::Element> kids;
    kids.push_back(element_button(app));
    kids.push_back(vertical_rule(18));
    kids.push_back(urdu_keys_switch(app));
    kids.push_back(vertical_rule(18));
    // The loop keeps the returned vector alive until it ends, so its elements can be moved out one
    // by one.
    for (ui::Element& b : format_buttons(app))
        kids.push_back(std::move(b));
    return ui::container(direction_row(urdu, 4, std::move(kids)))
        .id("format-toolbar")
        .height(format_toolbar_height)
        .padding(ui::Padding(0, 8))
        .align_y(ui::Alignment::Center)
        .style(style_floating_panel);
}

// The flag tells whether the toolbar belongs in this row; editor_pane passes false when it gives
// the toolbar its own layer.
ui::Element bottom_bar(const App& app, bool with_toolbar) {
    std::vector<ui::Element> kids;
    if (with_toolbar)
        kids.push_back(format_toolbar(app));
    // The space takes up what is left of the row, which keeps the status group at the far end even
    // when no toolbar precedes it.
    kids.push_back(ui::horizontal_space());
    kids.push_back(status_group(app));
    ui::Row row = direction_row(is_urdu(app), 8, std::move(kids));
    // Without the full width there would be no room left over for the space to take.
    row.width(ui::Length::fill());
    return bottom_layer(ui::container(std::move(row)).id("bottom-bar").width(ui::Length::fill()),
                        ui::Alignment::Start);
}

ui::Element editor_pane(const App& app) {
    // element_menu tests the same constant against the same width, so the menu opens over the
    // toolbar wherever that stands.
    const bool wide = app.pages.viewport_width >= wide_pane_width;
    ui::Stack layers;
    layers.width(ui::Length::fill()).height(ui::Length::fill());
    layers.push(pages::pages_screen(app), "pages");
    // Focus mode removes the bar and the toolbar alone. The menu, completion list, find bar and
    // return button below have their own conditions.
    if (!app.main.focus_mode) {
        layers.push(bottom_bar(app, !wide), "bottom-bar");
        if (wide)
            layers.push(bottom_layer(format_toolbar(app), ui::Alignment::Center), "toolbar");
    }
    if (app.overlays.element_picker_open)
        layers.push(element_menu(app), "element-menu");
    // No environment means no list to show. When there is one it is moved into the layer, since
    // nothing here needs it afterwards.
    if (std::optional<editing::CompletionEnvironment> env = editing::completion_environment(app))
        layers.push(completion_layer(std::move(*env)), "completion");
    if (app.find.open)
        layers.push(find::find_bar(find::find_bar_input(app)), "find");
    // Pushed last, so it lies above the other layers.
    if (shows_return_button(app))
        layers.push(return_button(app), "return");
    return ui::container(std::move(layers))
        .id("editor-pane")
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(style_window);
}

} // namespace darv::app::pane
