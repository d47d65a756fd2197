/*
 * Builds the rail's scrollable list of scenes, making elements only for the rows in the current
 * scroll window and putting plain spacers in place of the rest. For each built row, scene_list
 * copies what the row needs out of the App into a RowInput, mixes it into a key and gives ui::lazy
 * a closure that calls scene_row when the row has to be built. Headings, labels and heights are
 * parallel lists indexed by a scene's ordinal, while a block index points into the script. Rows
 * change nothing themselves: presses, hovering, drags and scrolling leave as Messages. The
 * functions that make a row's title and details depend only on their arguments.
 */
#include "panels/scene_list.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "kit/chips.h"
#include "kit/count_labels.h"
#include "kit/headers.h"
#include "kit/hover_actions.h"
#include "kit/icons.h"
#include "kit/key_names.h"
#include "kit/palette.h"
#include "kit/scene_colour_picker.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/tooltips.h"
#include "kit/ui_text.h"
#include "kit/view_key.h"
#include "panels/rail.h"
#include "panels/report_tables.h"

#include <darv/core/heading.h>
#include <darv/core/lang.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>
#include <darv/layout/locate.h>
#include <darv/ui/flow.h>
#include <darv/ui/lazy.h>

namespace darv::app::panels {

namespace {

bool heading_reads_rtl(std::string_view text) {
    return core::text_direction(text) == core::Direction::Rtl;
}

// Everything one scene row shows and every state that decides its look and its messages, copied
// out of the App: the row is built from this alone (and the interface language), so its key is
// this record mixed whole.
struct RowInput {
    // Position among the headings. Pressing, hovering and moving a scene send this number.
    std::uint64_t ordinal = 0;
    // Index into script.blocks. The colour picker and the note editor are addressed by this
    // number, so it must not be swapped with the ordinal: the third scene has ordinal 2 but may
    // start at block 40.
    std::size_t block = 0;
    std::string heading; // the heading's text, for the title and the second line
    std::uint8_t tag = 5; // 5 for none
    bool has_note = false;
    std::string label;
    // In pages, as a fraction.
    float length = 0;
    std::string page;
    // The row proper, without the strip an open colour picker adds below it.
    float height = 48;
    bool current = false;
    bool last = false;
    bool picker_open = false;
    std::uint8_t hovered_swatch = 6; // meaningful only while the picker is open
    bool dragged = false;            // this row, lifted by a drag that has moved
    bool drag_moved = false;         // any row: the pointer shows a grabbing hand
    bool hovered = false;
};

// The key arrives by value, so mixing here leaves the caller's shared key as it was for the next
// row. A field added to RowInput must be mixed in too, or a change in it would leave the old row
// on screen. The ordinal belongs in the key because the row's messages carry it: after a scene is
// inserted, later rows get new keys even when their text is the same. The hovered swatch counts as
// 6 while the picker is closed, so moving over one row's picker does not rebuild the others.
std::uint64_t scene_row_key(ViewKey key, const RowInput& in) {
    key.mix(in.ordinal)
        .mix(std::uint64_t{in.block})
        .mix(in.heading)
        .mix(std::uint64_t{in.tag})
        .mix(in.has_note)
        .mix(in.label)
        .mix(in.length)
        .mix(in.page)
        .mix(in.height)
        .mix(in.current)
        .mix(in.last)
        .mix(in.picker_open)
        .mix(std::uint64_t{in.picker_open ? in.hovered_swatch : std::uint8_t{6}})
        .mix(in.dragged)
        .mix(in.drag_moved)
        .mix(in.hovered);
    return key.value();
}

// The value of down, 0 or 1, picks the id, the shortcut shown and the direction sent in the
// message, so the three agree.
ui::Element move_scene_button(bool rtl, std::uint64_t ordinal, const ui::SvgHandle& chevron,
                              std::uint8_t down, bool enabled, std::string_view tooltip) {
    if (enabled)
        return ui::container(icon_button(rtl, chevron, tooltip, false,
                                         Message(Message::MoveSceneAt{ordinal, down}),
                                         down ? move_scene_down_keys : move_scene_up_keys))
            .id((down ? "rail-move-down-" : "rail-move-up-") + std::to_string(ordinal));
    // A bare icon that sends nothing. At 15 pixels with 5 of padding on each side it takes up 25,
    // as much as the colour button in the same group.
    return ui::container(ui_icon(chevron, 15, palette().border_strong)).padding(5);
}

// A slot is 2 pixels high whether marked or not, so rows do not shift as the target moves. Slot n
// lies above row n, and the slot numbered with the count of scenes lies below the last row.
ui::Element scene_drop_slot(bool targeting, std::uint64_t target, std::uint64_t slot) {
    ui::Container box = ui::container(ui::space()).width(ui::Length::fill()).height(2.0f);
    if (targeting && target == slot)
        box.style(style_accent_marker(true));
    return box;
}

// Runs inside ui::lazy, so it may be skipped while the key holds. Anything new that it comes to
// depend on has to enter through RowInput and scene_row_key.
ui::Element scene_row(UiLanguage language, const RowInput& in) {
    const bool rtl = language == UiLanguage::Urdu;
    const UiText& t = ui_text(language);
    const Palette& p = palette();
    const std::uint8_t tag = in.tag;

    std::string title = scene_row_title(in.heading);
    // A blank heading has no place and no text to fall back on, so a fixed interface text stands
    // in.
    if (title.empty())
        title = std::string(t.get(468));
    // The prefix and the time give way, each whole, to the length, which always shows. The
    // pieces run in the heading's direction, each separator an item of its own between two of
    // them (a separator inside a piece's text would sit where that text's direction puts it,
    // at the far end of the line when the interface reads the other way); the line keeps to
    // the interface's side.
    const bool heading_rtl = heading_reads_rtl(core::trim_white_space(in.heading));
    const std::string separator(scene_row_detail_separator(in.heading));
    // The length is the last piece even when the heading does not parse. keeps_last below and the
    // placing of the note icon both rely on that order.
    std::vector<std::string> pieces = scene_row_detail_parts(in.heading, in.length, rtl);
    std::vector<ui::Element> second;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // Separators go only between pieces, so three pieces make five items and a lone length
        // makes one. The list therefore starts and ends with a piece.
        if (k > 0) {
            // "·" stands clear of both words; the Urdu comma follows its word, a space after it.
            const ui::Padding room = !heading_rtl ? ui::Padding(0, 6, 0, 6)
                                                  : ui::Padding(0, 0, 0, 4);
            second.push_back(ui::container(bilingual_label(separator, 11, p.text_faint, false))
                                 .padding(room));
        }
        ui::Element piece = bilingual_label(pieces[k], 11, p.text_faint, false);
        // The icon is joined with the length into a single item, so it stays when the prefix and
        // the time give way. Its 6 pixels of padding lie on the side facing the length.
        if (k + 1 == pieces.size() && in.has_note) {
            std::vector<ui::Element> with_note;
            with_note.push_back(ui::container(ui_icon(icon_note(), 12, p.text_faint))
                                    .padding(heading_rtl ? ui::Padding(0, 0, 0, 6)
                                                         : ui::Padding(0, 6, 0, 0)));
            with_note.push_back(std::move(piece));
            piece = reading_row(heading_rtl, std::move(with_note)).align_y(ui::Alignment::Center);
        }
        second.push_back(std::move(piece));
    }
    ui::Element text = ui::column(align_start_end(rtl, bilingual_label(title, 13,
                                                                      in.current ? p.text : p.text_muted,
                                                                      in.current)),
                                  ui::container(ui::flow(std::move(second))
                                                    .separated(true)
                                                    .max_lines(1)
                                                    .keeps_last(true)
                                                    .reversed(heading_rtl)
                                                    .align_y(ui::Alignment::Center)
                                                    .width(ui::Length::shrink()))
                                      .width(ui::Length::fill())
                                      .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start))
                           .spacing(2)
                           .width(ui::Length::fill());
    // A heading longer than the rail is cut at its column, the row's full height, so it never
    // runs over the scene-number pill or the page label beside it, and tall Nastaliq ink keeps
    // the whole row to rise into.
    text = ui::container(std::move(text))
               .id("rail-row-text-" + std::to_string(in.ordinal))
               .width(ui::Length::fill())
               .height(ui::Length::fill())
               .align_y(ui::Alignment::Center)
               .clip(true);
    std::vector<ui::Element> parts;
    // A 48 pixel row gets a 32 pixel stripe, which centring leaves 8 pixels short of the row at
    // the top and at the bottom.
    parts.push_back(tag_stripe(tag, in.height - 16));
    parts.push_back(count_badge(rtl, in.label, in.current));
    parts.push_back(std::move(text));
    parts.push_back(bilingual_text(page_ref_label(rtl, in.page), 11).color(p.text_faint));
    ui::Element row = ui::container(reading_row(rtl, std::move(parts))
                                        .spacing(10)
                                        .align_y(ui::Alignment::Center)
                                        .width(ui::Length::fill())
                                        .height(ui::Length::fill()))
                          .height(in.height)
                          .width(ui::Length::fill())
                          .padding(ui::Padding(0, 8))
                          .align_y(ui::Alignment::Center);

    const bool picker_open = in.picker_open;
    ui::Column content;
    content.width(ui::Length::fill());
    content.push(std::move(row));
    // This strip is 32 pixels high, the same 32 that scene_list takes off the row's height while
    // the picker is open. Change one without the other and the drawn row no longer matches the
    // height that the scroll window was worked out from.
    if (picker_open) {
        std::vector<ui::Element> line;
        line.push_back(ui::space(ui::Length(45.0f), ui::Length(32.0f)));
        line.push_back(scene_colour_picker_panel(
            rtl, tag, in.hovered_swatch, in.block,
            {[](std::size_t scene, std::uint8_t colour) {
                 return std::any(Message(Message::SetSceneColour{scene, colour}));
             },
             [](std::uint8_t colour) { return std::any(Message(Message::HoverColour{colour})); }}));
        content.push(reading_row(rtl, std::move(line)).height(32.0f).align_y(ui::Alignment::Center));
    }
    const bool dragged = in.dragged;
    // An open picker keeps the row in its hovered look after the pointer has left it.
    const bool hovered = in.hovered || picker_open;
    // Being dragged outranks being current: a current row that is lifted is styled as dragged
    // only.
    ui::Element box = ui::container(std::move(content))
                          .width(ui::Length::fill())
                          .style(style_rail_row(dragged, in.current && !dragged, hovered))
                          .id("rail-row-" + std::to_string(in.ordinal));
    ui::Element area = ui::mouse_area(std::move(box))
                           .on_press(Message(Message::SceneRowPressed{in.ordinal}))
                           .on_enter(Message(Message::HoverCard{in.ordinal}))
                           .on_exit(Message(Message::HoverCard{std::nullopt}))
                           .interaction(in.drag_moved ? ui::Interaction::Grabbing
                                                      : ui::Interaction::Pointer);
    std::vector<ui::Element> actions;
    actions.push_back(with_tooltip_below(
        rtl,
        ui::button(ui::container(colour_square(tag, 11)).center())
            .width(25.0f)
            .height(25.0f)
            .padding(0)
            .style(style_button_ghost)
            .on_press(Message(Message::ToggleColourPicker{in.block})),
        t.get(62), std::nullopt));
    actions.push_back(icon_button(rtl, icon_note(), t.get(190), false,
                                  Message(Message::EditSceneNote{in.block})));
    // The first scene cannot go up and the last cannot go down; a lone scene has both buttons
    // disabled. They are still added, so the group keeps its four entries.
    actions.push_back(move_scene_button(rtl, in.ordinal, icon_chevron_up(), 0, in.ordinal != 0, t.get(204)));
    actions.push_back(move_scene_button(rtl, in.ordinal, icon_chevron_down(), 1, !in.last, t.get(205)));
    return hover_actions(rtl, std::move(area), std::move(actions));
}

} // namespace

// Uses the place alone when the heading parses and has one, otherwise the whole trimmed heading. A
// place read as "old house" gives "OLD HOUSE".
std::string scene_row_title(std::string_view heading) {
    const std::string_view trimmed = core::trim_white_space(heading);
    auto parts = core::parse_scene_heading(trimmed);
    if (parts && !parts->place.empty())
        return core::to_upper(parts->place);
    return core::to_upper(trimmed);
}

std::vector<std::string> scene_row_detail_parts(std::string_view heading, float pages,
                                                bool urdu_interface) {
    const std::string_view trimmed = core::trim_white_space(heading);
    std::string length = page_eighths_label(urdu_interface, pages);
    auto parts = core::parse_scene_heading(trimmed);
    // Without a parse there is neither prefix nor time, and the length is returned as it is, with
    // no direction marks.
    if (!parts)
        return {length};
    if (heading_reads_rtl(trimmed)) {
        // Going byte by byte does not break UTF-8, since the byte of an ordinary space does not
        // occur inside a longer character. Each such space becomes an en space.
        std::string spaced;
        for (char c : length)
            spaced += c == ' ' ? std::string("\u2002") : std::string(1, c);
        // U+2066 and U+2069 isolate the length as left-to-right text, so that right-to-left text
        // around it cannot reorder its parts.
        length = "\u2066" + spaced + "\u2069";
    }
    std::vector<std::string> out;
    // Keeps the order prefix, time, length and leaves out what is empty: "int" and "day" give INT,
    // DAY and the length, while a heading without a time gives INT and the length.
    for (const std::string& part : {core::to_upper(parts->prefix),
                                    parts->time ? core::to_upper(*parts->time) : std::string()})
        if (!part.empty())
            out.push_back(part);
    out.push_back(std::move(length));
    return out;
}

// Both results are string literals, so the view stays valid after the call. No spaces are included
// because scene_row sets the gaps with padding.
std::string_view scene_row_detail_separator(std::string_view heading) {
    return heading_reads_rtl(core::trim_white_space(heading)) ? "،" : "·";
}

// The same parts as one plain string. With no padding to rely on, the separators here carry their
// own spaces, as in "INT  ·  DAY  ·  " followed by the length.
std::string scene_row_details(std::string_view heading, float pages, bool urdu_interface) {
    const std::string_view separator =
        heading_reads_rtl(core::trim_white_space(heading)) ? "، " : "  ·  ";
    std::string out;
    for (const std::string& part : scene_row_detail_parts(heading, pages, urdu_interface)) {
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

ui::Element scene_list(const App& app) {
    const core::Script& script = app.editor.script();
    // The headings and their labels as the index keeps them with each edit: a key in a long
    // script walks none of its blocks here.
    const ScriptIndex& index = script_index(app);
    const std::vector<std::size_t>& headings = index.headings;
    const std::vector<float> heights = rail_row_heights(app);
    // While the rail's own height is still 0, the page area's height stands in, so the window is
    // not worked out for a list of no height.
    const float viewport = app.main.rail_viewport_height > 0 ? app.main.rail_viewport_height
                                                             : app.pages.viewport_height;
    const RailWindow window = rail_window(heights, headings.size(), app.main.rail_scroll_y, viewport);
    const std::optional<std::uint64_t> current = current_rail_scene(app);
    const std::vector<std::string>& labels = index.labels;
    const auto& drag = app.main.scene_drag;
    // A drop marker needs a drag in its targeting phase that has moved, has a target and did not
    // start from the board.
    const bool targeting = drag && drag->phase == SceneDrag::Phase::Targeting && drag->moved &&
                           drag->target && !drag->from_board;
    // The 0 used without a target is also a real slot number, which is why scene_drop_slot tests
    // targeting before it compares.
    const std::uint64_t target = targeting ? *drag->target : 0;

    // The built rows' headings and the one after them, where the last built scene ends.
    std::vector<std::uint64_t> built;
    // With a window from 3 up to but not including 6 in a script of ten scenes, this collects
    // headings 3, 4, 5 and 6. When the window reaches the last scene there is no further heading
    // to add.
    for (std::size_t j = window.first; j < window.end + 1 && j < headings.size(); ++j)
        built.push_back(headings[j]);
    const std::vector<float> lengths = layout::scene_page_lengths(app.pages.paginated, built);

    const ViewKey shared = interface_view_key(app);
    const UiLanguage language = app.prefs.ui_language;
    ui::Column column;
    column.width(ui::Length::fill()).padding(ui::Padding(0, 8));
    // This spacer and the one after the rows stand in for the rows not built, so the scrollable
    // content keeps its full height and the built rows sit at their true offset.
    if (window.before > 0)
        column.push(ui::space(ui::Length::fill(), ui::Length(window.before)));
    for (std::size_t j = window.first; j < window.end; ++j) {
        column.push(scene_drop_slot(targeting, target, j));
        const core::Block& heading = script.blocks[headings[j]];
        RowInput in;
        in.ordinal = j;
        in.block = headings[j];
        in.heading = heading.text;
        // 5 stands for no tag, and tag_stripe leaves an empty space for it.
        in.tag = heading.tag ? static_cast<std::uint8_t>(*heading.tag) : 5;
        // A note of nothing but white space counts as none.
        in.has_note = !core::trim_white_space(heading.note).empty();
        in.label = j < labels.size() ? labels[j] : std::string();
        // The lengths start at the window's first row, not at the first scene: with a window from
        // 3, scene 5 reads entry 2.
        in.length = j - window.first < lengths.size() ? lengths[j - window.first] : 0.0f;
        // A block for which the pagination has no page label shows page 1.
        in.page = layout::page_label_of_block(app.pages.paginated, headings[j]).value_or("1");
        // The listed height includes the open picker's strip, so an entry of 80 gives a row of 48.
        // The strip's 32 pixels are added back when scene_row appends it.
        in.height = j < heights.size() ? heights[j] - (app.overlays.tag_picker == headings[j] ? 32 : 0)
                                       : 48;
        // An empty optional equals no number, so without a current scene no row is marked.
        in.current = current == j;
        in.last = j + 1 == headings.size();
        in.picker_open = app.overlays.tag_picker == headings[j];
        in.hovered_swatch = app.overlays.hovered_tag_swatch;
        // A press alone does not lift the row; the drag must have moved.
        in.dragged = drag && drag->source == j && drag->moved;
        // The same for each row, so the built rows all get new keys when a drag begins to move and
        // again when it ends. That is what changes the pointer's shape over them.
        in.drag_moved = drag && drag->moved;
        in.hovered = app.main.hovered_scene == j;
        // A row whose key holds is drawn as the last frame built it: typing in one scene
        // rebuilds that scene's row (its title, length or page moved) and no other.
        const std::uint64_t key = scene_row_key(shared, in);
        // The key has to be taken before this line, which moves the record away. The closure owns
        // its record, heading text included, so it does not refer back to the script when it runs.
        column.push(ui::lazy(key, [language, in = std::move(in)] { return scene_row(language, in); }));
    }
    // The slot below the last scene is added only when the window reaches the end, since otherwise
    // the last built row is followed by unbuilt ones.
    if (window.end == headings.size())
        column.push(scene_drop_slot(targeting, target, headings.size()));
    if (window.after > 0)
        column.push(ui::space(ui::Length::fill(), ui::Length(window.after)));

    // The area wraps the whole column, spacers and drop slots included, so pointer moves are
    // reported between rows as well. Both messages are sent whether or not a drag is under way, so
    // their handler has to cope with there being none.
    ui::Element area = ui::mouse_area(std::move(column))
                           .on_move([](ui::Point point) {
                               return Message(Message::RailPointerMoved{point});
                           })
                           .on_exit(Message(Message::DragOutside{}));
    ui::Scrollbar bar;
    bar.width = 6;
    bar.margin = 3;
    bar.scroller_width = 6;
    // Scrolling only sends a message. Which rows are built depends on rail_scroll_y, so the window
    // moves once that value has been updated and the list is built again.
    return ui::scrollable(std::move(area))
        .id(rail_scenes_id)
        .vertical_scrollbar(bar)
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(style_scrollable)
        .on_scroll([](const ui::Viewport& v) { return Message(Message::RailScrolled{v}); });
}

} // namespace darv::app::panels
