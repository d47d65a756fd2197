/*
 * Composes the whole window as nested stacks, rebuilt from the app state. window_view sets the
 * palette, puts page_column at the bottom, lays scene_rail over it when shown, and then adds
 * whatever open_layers returns. The rail is stacked over the page column and not placed in a row
 * with it, so page_column pads its own side by rail_room. Both decide by rail_shown, and the two
 * must agree. Inside the column, main_area stacks the board, compare view or report over the
 * editor pane.
 */
#include "window/arrangement.h"

#include "app/message.h"
#include "app/state.h"
#include "kit/chips.h"
#include "kit/empty_states.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/tooltips.h"
#include "kit/ui_text.h"
#include "pane/editor_pane.h"
#include "panels/board.h"
#include "panels/report.h"
#include "panels/side_rail.h"
#include "serial/compare_view.h"
#include "window/elements.h"
#include "window/layers.h"
#include "window/toolbar.h"

#include <vector>

namespace darv::app::window {

namespace {

// Slot numbers for UiText::get; the language is settled by which UiText is asked, so one number
// serves both.
constexpr std::size_t slot_open_rail = 159;
constexpr std::size_t slot_new_script = 171;
constexpr std::size_t slot_open = 24;
constexpr std::size_t slot_search = 170;

bool rtl_of(const App& app) {
    return app.prefs.ui_language == UiLanguage::Urdu;
}

ui::Element editor_pane_of(const App& app) {
    return pane::editor_pane(app);
}

// The main area's layers over the pages; each is added here once its view exists.
std::optional<ui::Element> board_block(const App& app) { return panels::board_view(app); }
// An empty result from one of these blocks means there is nothing to show, and the caller then
// leaves the layer out.
std::optional<ui::Element> compare_block(const App& app) { return serial::compare_view(app); }
std::optional<ui::Element> report_block(const App& app) { return panels::report_page(app); }
std::optional<ui::Element> side_panel(const App& app) { return panels::side_rail(app); }

// Has the toolbar's height so that it lines up with the toolbar across the divider. The flexible
// space pushes the toggle to the far end in reading order.
ui::Element rail_header(const App& app) {
    const bool rtl = rtl_of(app);
    const UiText& t = ui_text(app.prefs.ui_language);
    ui::Element toggle = with_tooltip(rtl, icon_only_button(icon_sidebar(), 0, Message(Message::ToggleRail{})),
                                      t.get(slot_open_rail), "\\", TooltipPosition::Bottom);
    ui::Element strip = ui::container(reading_row(rtl, elements(ui::horizontal_space(), std::move(toggle)))
                                          .width(ui::Length::fill())
                                          .align_y(ui::Alignment::Center))
                            .id("rail-header")
                            .width(ui::Length::fill())
                            .height(ui::Length::fixed(toolbar_height))
                            .align_y(ui::Alignment::Center)
                            .padding(ui::Padding(0, 8));
    // The mouse area wraps the full-width strip, so the part beside the toggle serves as a handle
    // for moving the window.
    return ui::mouse_area(std::move(strip))
        .on_press(Message(Message::DragWindow{}))
        .on_double_click(Message(Message::ToggleMaximize{}));
}

ui::Element rail_commands(const App& app) {
    const bool rtl = rtl_of(app);
    const UiText& t = ui_text(app.prefs.ui_language);
    return ui::column(row_icon_title(rtl, icon_document_plus(), t.get(slot_new_script), "Ctrl N",
                                     Message(Message::NewScript{})),
                      row_icon_title(rtl, icon_folder(), t.get(slot_open), "Ctrl O",
                                     Message(Message::OpenFile{})),
                      row_icon_title(rtl, icon_search(), t.get(slot_search), "Ctrl K",
                                     Message(Message::ToggleCommandBar{})))
        .spacing(1)
        .padding(ui::Padding(0, 8, 14, 8));
}

} // namespace

// Focus mode only masks the preference and does not clear it, so the rail comes back when focus
// mode ends. Test this and not rail_visible alone, or the padding and the rail can disagree.
bool rail_shown(const App& app) {
    return app.main.rail_visible && !app.main.focus_mode;
}

ui::Element main_area(const App& app) {
    ui::Stack layers;
    layers.width(ui::Length::fill()).height(ui::Length::fill());
    // The editor pane is pushed in every mode, even when another view covers it, and is the bottom
    // layer.
    layers.push(editor_pane_of(app), "pane");
    // Focus mode hides the board, but the compare view and the report below are not tied to it.
    if (app.main.main_mode != BoardMode::Pages && !app.main.focus_mode)
        if (auto board = board_block(app))
            layers.push(std::move(*board), "board");
    // Compare takes precedence over the report. The choice depends on compare_view being set, not
    // on what compare_block returns: if it returns nothing, the report stays hidden even when
    // report_open is true.
    if (app.document.compare_view) {
        if (auto compare = compare_block(app))
            layers.push(std::move(*compare), "compare");
    } else if (app.main.report_open) {
        if (auto report = report_block(app))
            layers.push(std::move(*report), "report");
    }
    return layers;
}

ui::Element page_column(const App& app) {
    const bool shown = rail_shown(app);
    const bool rtl = rtl_of(app);
    // In focus mode an element of no size takes the toolbar's place, so the column keeps two
    // children and the main area gets the full height.
    ui::Element toolbar = ui::space(ui::Length::fixed(0), ui::Length::fixed(0));
    if (!app.main.focus_mode) {
        // The toolbar is built at layout time, from the width it is given.
        ToolbarInput input = toolbar_input(app);
        // The callback runs after this function has returned, so it captures input and shown by
        // value; a reference to either local would dangle. The width it receives already excludes
        // the rail's room, because the padding is on the container outside.
        toolbar = ui::container(ui::responsive([input, shown](ui::Size size) {
                                    return toolbar_from(input, size.width, shown);
                                }))
                      .width(ui::Length::fill())
                      .height(ui::Length::fixed(toolbar_height));
    }
    ui::Padding room;
    // The conditional picks which side to assign: right for Urdu, left otherwise. The 289 is the
    // 288 of the rail plus its divider, so the page starts where the divider ends.
    if (shown)
        (rtl ? room.right : room.left) = rail_room;
    return ui::container(ui::column(std::move(toolbar), main_area(app))
                             .width(ui::Length::fill())
                             .height(ui::Length::fill()))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .padding(room)
        .style(style_window);
}

// Returns an element as large as the window, with the rail aligned to the reading start, ready to
// be stacked over page_column. It does not test rail_shown itself; window_view does.
ui::Element scene_rail(const App& app) {
    const bool rtl = rtl_of(app);
    std::vector<ui::Element> parts;
    parts.push_back(rail_header(app));
    parts.push_back(rail_commands(app));
    // Without a side panel, a flexible space fills the rest of the column below the commands.
    if (auto panel = side_panel(app))
        parts.push_back(std::move(*panel));
    else
        parts.push_back(ui::vertical_space());
    ui::Element rail = ui::container(ui::column(std::move(parts)).width(ui::Length::fill()).height(ui::Length::fill()))
                           .id("rail")
                           .width(ui::Length::fixed(rail_width))
                           .height(ui::Length::fill())
                           .style([](const ui::Theme&) {
                               // The palette is read when the style is asked for, not when the
                               // rail is built.
                               ui::ContainerStyle s;
                               s.background = palette().input_background;
                               s.text_color = palette().text;
                               return s;
                           });
    // Reading order puts the divider after the rail, which is the edge facing the page in both
    // directions.
    ui::Element side = reading_row(rtl, elements(std::move(rail), ui_divider_v())).height(ui::Length::fill());
    return ui::container(std::move(side))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start);
}

ui::Element window_view(const App& app) {
    // This has to come before any building: many builders copy colours out of palette() as they
    // run, so a later call would leave them with the previous appearance. It also means that
    // building the view changes shared state.
    apply_appearance(app.prefs.appearance, app.prefs.system_light);
    ui::Stack window;
    window.width(ui::Length::fill()).height(ui::Length::fill());
    // The page and the rail form one layer of their own, so showing or hiding the rail does not
    // change the number of layers in the outer stack.
    ui::Stack base;
    base.width(ui::Length::fill()).height(ui::Length::fill());
    base.push(page_column(app), "column");
    if (rail_shown(app))
        base.push(scene_rail(app), "rail");
    window.push(std::move(base), "base");
    // The vector belongs to this loop alone, so its elements and keys can be moved out. Pushing in
    // the order given keeps later layers on top.
    for (Layer& layer : open_layers(app))
        window.push(std::move(layer.element), std::move(layer.key));
    return window;
}

} // namespace darv::app::window
