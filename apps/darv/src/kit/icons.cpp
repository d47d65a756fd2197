// The icon drawings, one body per icon in icon order.
//
// Most are Lucide drawings (ISC licence, see assets/icons/LICENSE-lucide.txt) redrawn for this
// set: scaled from their 24-unit grid to 20 units, drawn with 1.5-unit strokes, lines and
// polylines written as paths and all of an icon's paths joined into one. A few (align lines,
// note, bars, lines with an arrow) are drawn here on the grid directly. Dots are strokes 0.01
// long that the round caps turn into dots.

#include "kit/icons.h"

#include <array>
#include <cassert>
#include <string>

namespace darv::app {
namespace {

#define DARV_ICON_OPEN                                                                             \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\" fill=\"none\" "              \
    "stroke=\"black\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
#define DARV_ICON_CLOSE "</svg>"

constexpr std::array<std::string_view, icon_count> k_documents{
    // 0 chevron_up: chevron pointing up
    DARV_ICON_OPEN "<path d=\"M15 12.5l-5 -5l-5 5\"/>" DARV_ICON_CLOSE,
    // 1 document_plus: page with a folded corner and a plus
    DARV_ICON_OPEN "<path d=\"M5 18.33a1.67 1.67 0 0 1 -1.67 -1.67V3.33a1.67 1.67 0 0 1 1.67 -1.67h6.67a2 2 0 0 1 1.42 0.59l2.99 2.99A2 2 0 0 1 16.67 6.67v10a1.67 1.67 0 0 1 -1.67 1.67ZM11.67 1.67v4.17a0.83 0.83 0 0 0 0.83 0.83h4.17M7.5 12.5h5M10 15v-5\"/>" DARV_ICON_CLOSE,
    // 2 open_box: square with an arrow leaving its top-right corner
    DARV_ICON_OPEN "<path d=\"M17.5 10.83v5a1.67 1.67 0 0 1 -1.67 1.67H4.17a1.67 1.67 0 0 1 -1.67 -1.67V4.17a1.67 1.67 0 0 1 1.67 -1.67h5M17.5 2.5l-7.5 7.5M12.5 2.5h5v5\"/>" DARV_ICON_CLOSE,
    // 3 sliders: two slider lines with round knobs
    DARV_ICON_OPEN "<circle cx=\"14.17\" cy=\"14.17\" r=\"2.5\"/><circle cx=\"5.83\" cy=\"5.83\" r=\"2.5\"/><path d=\"M11.67 14.17H4.17M15.83 5.83h-7.5\"/>" DARV_ICON_CLOSE,
    // 4 align_lines: a full-width line between two shorter faint lines
    DARV_ICON_OPEN "<path d=\"M3 10h14\"/><path d=\"M5.5 5.5h9M5.5 14.5h9\" opacity=\".45\"/>" DARV_ICON_CLOSE,
    // 5 chevron_down: chevron pointing down
    DARV_ICON_OPEN "<path d=\"M5 7.5l5 5l5 -5\"/>" DARV_ICON_CLOSE,
    // 6 chevron_left: chevron pointing left
    DARV_ICON_OPEN "<path d=\"M12.5 15l-5 -5l5 -5\"/>" DARV_ICON_CLOSE,
    // 7 chevron_right: chevron pointing right
    DARV_ICON_OPEN "<path d=\"M7.5 15l5 -5l-5 -5\"/>" DARV_ICON_CLOSE,
    // 8 sun: sun with eight rays
    DARV_ICON_OPEN "<circle cx=\"10\" cy=\"10\" r=\"3.33\"/><path d=\"M10 1.67v1.67M10 16.67v1.67M4.11 4.11l1.18 1.18M14.72 14.72l1.18 1.18M1.67 10h1.67M16.67 10h1.67M5.28 14.72l-1.18 1.18M15.89 4.11l-1.18 1.18\"/>" DARV_ICON_CLOSE,
    // 9 info: circled i
    DARV_ICON_OPEN "<circle cx=\"10\" cy=\"10\" r=\"8.33\"/><path d=\"M10 13.33v-3.33M10 6.67h0.01\"/>" DARV_ICON_CLOSE,
    // 10 moon: crescent moon
    DARV_ICON_OPEN "<path d=\"M17.49 10.41a7.5 7.5 0 1 1 -7.89 -7.89c0.34 -0.02 0.51 0.38 0.34 0.67a5 5 0 0 0 6.89 6.89c0.29 -0.18 0.69 0 0.67 0.33\"/>" DARV_ICON_CLOSE,
    // 11 note: rounded sheet with two text lines
    DARV_ICON_OPEN "<rect x=\"3.5\" y=\"3\" width=\"13\" height=\"14\" rx=\"2.5\"/><path d=\"M7 8h6M7 11.5h4\"/>" DARV_ICON_CLOSE,
    // 12 folder: folder
    DARV_ICON_OPEN "<path d=\"M16.67 16.67a1.67 1.67 0 0 0 1.67 -1.67V6.67a1.67 1.67 0 0 0 -1.67 -1.67h-6.58a1.67 1.67 0 0 1 -1.41 -0.75L8 3.25A1.67 1.67 0 0 0 6.61 2.5H3.33a1.67 1.67 0 0 0 -1.67 1.67v10.83a1.67 1.67 0 0 0 1.67 1.67Z\"/>" DARV_ICON_CLOSE,
    // 13 plus: plus
    DARV_ICON_OPEN "<path d=\"M4.17 10h11.67M10 4.17v11.67\"/>" DARV_ICON_CLOSE,
    // 14 redo: hooked arrow pointing right
    DARV_ICON_OPEN "<path d=\"M12.5 11.67l4.17 -4.17l-4.17 -4.17M16.67 7.5H7.92A4.58 4.58 0 0 0 3.33 12.08A4.58 4.58 0 0 0 7.92 16.67H10.83\"/>" DARV_ICON_CLOSE,
    // 15 save: floppy disk
    DARV_ICON_OPEN "<path d=\"M12.67 2.5a1.67 1.67 0 0 1 1.17 0.5l3.17 3.17a1.67 1.67 0 0 1 0.5 1.17V15.83a1.67 1.67 0 0 1 -1.67 1.67H4.17a1.67 1.67 0 0 1 -1.67 -1.67V4.17a1.67 1.67 0 0 1 1.67 -1.67ZM14.17 17.5v-5.83a0.83 0.83 0 0 0 -0.83 -0.83H6.67a0.83 0.83 0 0 0 -0.83 0.83v5.83M5.83 2.5v3.33a0.83 0.83 0 0 0 0.83 0.83h5.83\"/>" DARV_ICON_CLOSE,
    // 16 undo: hooked arrow pointing left
    DARV_ICON_OPEN "<path d=\"M7.5 11.67L3.33 7.5l4.17 -4.17M3.33 7.5h8.75a4.58 4.58 0 0 1 4.58 4.58a4.58 4.58 0 0 1 -4.58 4.58H9.17\"/>" DARV_ICON_CLOSE,
    // 17 zoom_in: magnifier with a plus
    DARV_ICON_OPEN "<circle cx=\"9.17\" cy=\"9.17\" r=\"6.67\"/><path d=\"M17.5 17.5L13.88 13.88M9.17 6.67L9.17 11.67M6.67 9.17L11.67 9.17\"/>" DARV_ICON_CLOSE,
    // 18 alert: circled exclamation mark
    DARV_ICON_OPEN "<circle cx=\"10\" cy=\"10\" r=\"8.33\"/><path d=\"M10 6.67L10 10M10 13.33L10.01 13.33\"/>" DARV_ICON_CLOSE,
    // 19 cards: four rounded cards in a grid
    DARV_ICON_OPEN "<rect x=\"2.5\" y=\"2.5\" width=\"5.83\" height=\"5.83\" rx=\"0.83\"/><rect x=\"11.67\" y=\"2.5\" width=\"5.83\" height=\"5.83\" rx=\"0.83\"/><rect x=\"11.67\" y=\"11.67\" width=\"5.83\" height=\"5.83\" rx=\"0.83\"/><rect x=\"2.5\" y=\"11.67\" width=\"5.83\" height=\"5.83\" rx=\"0.83\"/>" DARV_ICON_CLOSE,
    // 20 check: check mark
    DARV_ICON_OPEN "<path d=\"M16.67 5L7.5 14.17l-4.17 -4.17\"/>" DARV_ICON_CLOSE,
    // 21 close: diagonal cross
    DARV_ICON_OPEN "<path d=\"M15 5L5 15M5 5l10 10\"/>" DARV_ICON_CLOSE,
    // 22 flame: flame
    DARV_ICON_OPEN "<path d=\"M10 2.5q0.83 3.33 3.33 5.42t2.5 4.58a0.83 0.83 0 0 1 -11.67 0a4.17 4.17 0 0 1 0.83 -2.5a0.83 0.83 0 0 0 4.17 0c0 -1.67 -1.25 -2.5 -1.25 -4.17q0 -1.67 2.08 -3.33\"/>" DARV_ICON_CLOSE,
    // 23 focus: four corner brackets
    DARV_ICON_OPEN "<path d=\"M2.5 5.83V4.17a1.67 1.67 0 0 1 1.67 -1.67h1.67M14.17 2.5h1.67a1.67 1.67 0 0 1 1.67 1.67v1.67M17.5 14.17v1.67a1.67 1.67 0 0 1 -1.67 1.67h-1.67M5.83 17.5H4.17a1.67 1.67 0 0 1 -1.67 -1.67v-1.67\"/>" DARV_ICON_CLOSE,
    // 24 minus: minus
    DARV_ICON_OPEN "<path d=\"M4.17 10h11.67\"/>" DARV_ICON_CLOSE,
    // 25 document_lines: page with a folded corner and two text lines
    DARV_ICON_OPEN "<path d=\"M5 18.33a1.67 1.67 0 0 1 -1.67 -1.67V3.33a1.67 1.67 0 0 1 1.67 -1.67h6.67a2 2 0 0 1 1.42 0.59l2.99 2.99A2 2 0 0 1 16.67 6.67v10a1.67 1.67 0 0 1 -1.67 1.67ZM11.67 1.67v4.17a0.83 0.83 0 0 0 0.83 0.83h4.17M13.33 10.83H6.67M13.33 14.17H6.67\"/>" DARV_ICON_CLOSE,
    // 26 clapper: clapperboard
    DARV_ICON_OPEN "<path d=\"M10.25 2.89l2.52 3.3M16.83 5L2.5 9.17l-0.75 -2c-0.25 -0.92 0.25 -1.83 1.08 -2.08l11.25 -3.33c0.92 -0.25 1.83 0.25 2.08 1.08ZM2.5 9.17h15v6.67a1.67 1.67 0 0 1 -1.67 1.67H4.17a1.67 1.67 0 0 1 -1.67 -1.67ZM5.15 4.4l2.58 3.25\"/>" DARV_ICON_CLOSE,
    // 27 trash: waste bin
    DARV_ICON_OPEN "<path d=\"M8.33 9.17v5M11.67 9.17v5M15.83 5v11.67a1.67 1.67 0 0 1 -1.67 1.67H5.83a1.67 1.67 0 0 1 -1.67 -1.67V5M2.5 5h15M6.67 5V3.33a1.67 1.67 0 0 1 1.67 -1.67h3.33a1.67 1.67 0 0 1 1.67 1.67v1.67\"/>" DARV_ICON_CLOSE,
    // 28 export: arrow rising out of a tray
    DARV_ICON_OPEN "<path d=\"M10 2.5v10M14.17 6.67l-4.17 -4.17l-4.17 4.17M17.5 12.5v3.33a1.67 1.67 0 0 1 -1.67 1.67H4.17a1.67 1.67 0 0 1 -1.67 -1.67v-3.33\"/>" DARV_ICON_CLOSE,
    // 29 italic: slanted I
    DARV_ICON_OPEN "<path d=\"M15.83 3.33L8.33 3.33M11.67 16.67L4.17 16.67M12.5 3.33L7.5 16.67\"/>" DARV_ICON_CLOSE,
    // 30 person: head and shoulders
    DARV_ICON_OPEN "<circle cx=\"10\" cy=\"5.83\" r=\"3.33\"/><path d=\"M15.83 17.5v-1.67a3.33 3.33 0 0 0 -3.33 -3.33H7.5a3.33 3.33 0 0 0 -3.33 3.33v1.67\"/>" DARV_ICON_CLOSE,
    // 31 pencil: pencil
    DARV_ICON_OPEN "<path d=\"M17.64 5.68a0.83 0.83 0 0 0 -3.32 -3.32L3.2 13.48a1.67 1.67 0 0 0 -0.42 0.69l-1.1 3.63a0.42 0.42 0 0 0 0.52 0.52l3.63 -1.1a1.67 1.67 0 0 0 0.69 -0.41ZM12.5 4.17l3.33 3.33\"/>" DARV_ICON_CLOSE,
    // 32 bars: four vertical bars of different heights
    DARV_ICON_OPEN "<path d=\"M4.5 16v-5M8.5 16V5.5M12.5 16V9M16.5 16V3.5\"/>" DARV_ICON_CLOSE,
    // 33 search: magnifier
    DARV_ICON_OPEN "<circle cx=\"9.17\" cy=\"9.17\" r=\"6.67\"/><path d=\"M17.5 17.5l-3.62 -3.62\"/>" DARV_ICON_CLOSE,
    // 34 comment: speech bubble
    DARV_ICON_OPEN "<path d=\"M18.33 14.17a1.67 1.67 0 0 1 -1.67 1.67H5.69a1.67 1.67 0 0 0 -1.18 0.49l-1.83 1.83A0.59 0.59 0 0 1 1.67 17.74V4.17a1.67 1.67 0 0 1 1.67 -1.67h13.33a1.67 1.67 0 0 1 1.67 1.67Z\"/>" DARV_ICON_CLOSE,
    // 35 lines_arrow: three text lines with a small arrow head at the right
    DARV_ICON_OPEN "<path d=\"M3 5.5h11M3 10h11M3 14.5h7\"/><path d=\"m13.5 12 2.5 2.5-2.5 2.5\"/>" DARV_ICON_CLOSE,
    // 36 history: clock face with a turning arrow
    DARV_ICON_OPEN "<path d=\"M2.5 10a7.5 7.5 0 1 0 7.5 -7.5a8.12 8.12 0 0 0 -5.62 2.28L2.5 6.67M2.5 2.5v4.17h4.17M10 5.83v4.17l3.33 1.67\"/>" DARV_ICON_CLOSE,
    // 37 sidebar: rounded frame with a side column
    DARV_ICON_OPEN "<rect x=\"2.5\" y=\"2.5\" width=\"15\" height=\"15\" rx=\"1.67\"/><path d=\"M7.5 2.5v15\"/>" DARV_ICON_CLOSE,
    // 38 download: arrow dropping into a tray
    DARV_ICON_OPEN "<path d=\"M10 12.5V2.5M17.5 12.5v3.33a1.67 1.67 0 0 1 -1.67 1.67H4.17a1.67 1.67 0 0 1 -1.67 -1.67v-3.33M5.83 8.33l4.17 4.17l4.17 -4.17\"/>" DARV_ICON_CLOSE,
    // 39 bold: bold B
    DARV_ICON_OPEN "<path d=\"M5 10h7.5a3.33 3.33 0 0 1 0 6.67H5.83a0.83 0.83 0 0 1 -0.83 -0.83V4.17a0.83 0.83 0 0 1 0.83 -0.83h5.83a3.33 3.33 0 0 1 0 6.67\"/>" DARV_ICON_CLOSE,
    // 40 copy: two overlapping rounded sheets
    DARV_ICON_OPEN "<rect x=\"6.67\" y=\"6.67\" width=\"11.67\" height=\"11.67\" rx=\"1.67\" ry=\"1.67\"/><path d=\"M3.33 13.33c-0.92 0 -1.67 -0.75 -1.67 -1.67V3.33c0 -0.92 0.75 -1.67 1.67 -1.67h8.33c0.92 0 1.67 0.75 1.67 1.67\"/>" DARV_ICON_CLOSE,
    // 41 external: square with an arrow leaving it
    DARV_ICON_OPEN "<path d=\"M12.5 2.5h5v5M8.33 11.67L17.5 2.5M15 10.83v5a1.67 1.67 0 0 1 -1.67 1.67H4.17a1.67 1.67 0 0 1 -1.67 -1.67V6.67a1.67 1.67 0 0 1 1.67 -1.67h5\"/>" DARV_ICON_CLOSE,
    // 42 keyboard: keyboard with a row of key dots and a space bar
    DARV_ICON_OPEN "<rect x=\"1.67\" y=\"3.33\" width=\"16.67\" height=\"13.33\" rx=\"1.67\"/><path d=\"M8.33 6.67h0.01M10 10h0.01M11.67 6.67h0.01M13.33 10h0.01M15 6.67h0.01M5 6.67h0.01M5.83 13.33h8.33M6.67 10h0.01\"/>" DARV_ICON_CLOSE,
    // 43 language: a character glyph beside a Latin A
    DARV_ICON_OPEN "<path d=\"M4.17 6.67l5 5M3.33 11.67l5 -5l1.67 -2.5M1.67 4.17h10M5.83 1.67h0.83M18.33 18.33l-4.17 -8.33l-4.17 8.33M11.67 15h5\"/>" DARV_ICON_CLOSE,
    // 44 hash: number sign
    DARV_ICON_OPEN "<path d=\"M3.33 7.5L16.67 7.5M3.33 12.5L16.67 12.5M8.33 2.5L6.67 17.5M13.33 2.5L11.67 17.5\"/>" DARV_ICON_CLOSE,
    // 45 pen_line: pen over a base line
    DARV_ICON_OPEN "<path d=\"M10.83 17.5h6.67M17.64 5.68a0.83 0.83 0 0 0 -3.32 -3.32L3.2 13.48a1.67 1.67 0 0 0 -0.42 0.69l-1.1 3.63a0.42 0.42 0 0 0 0.52 0.52l3.63 -1.1a1.67 1.67 0 0 0 0.69 -0.41Z\"/>" DARV_ICON_CLOSE,
    // 46 swap: two arrows in opposite directions
    DARV_ICON_OPEN "<path d=\"M6.67 2.5L3.33 5.83l3.33 3.33M3.33 5.83h13.33M13.33 17.5l3.33 -3.33l-3.33 -3.33M16.67 14.17H3.33\"/>" DARV_ICON_CLOSE,
    // 47 zoom_out: magnifier with a minus
    DARV_ICON_OPEN "<circle cx=\"9.17\" cy=\"9.17\" r=\"6.67\"/><path d=\"M17.5 17.5L13.88 13.88M6.67 9.17L11.67 9.17\"/>" DARV_ICON_CLOSE,
    // 48 underline: underlined U
    DARV_ICON_OPEN "<path d=\"M5 3.33v5a5 5 0 0 0 10 0V3.33M3.33 16.67L16.67 16.67\"/>" DARV_ICON_CLOSE,
};

#undef DARV_ICON_OPEN
#undef DARV_ICON_CLOSE

} // namespace

std::string_view icon_document(IconId id) {
    auto i = static_cast<std::size_t>(id);
    assert(i < icon_count);
    return k_documents[i < icon_count ? i : 0];
}

const ui::SvgHandle& icon(IconId id) {
    static const std::array<ui::SvgHandle, icon_count> handles = [] {
        std::array<ui::SvgHandle, icon_count> out;
        for (std::size_t i = 0; i < icon_count; ++i)
            out[i] = ui::SvgHandle::from_memory(std::string(k_documents[i]));
        return out;
    }();
    auto i = static_cast<std::size_t>(id);
    return handles[i < icon_count ? i : 0];
}

ui::Element ui_icon(const ui::SvgHandle& icon, float size, ui::Color colour) {
    return ui::svg(icon).width(size).height(size).color(colour);
}

const ui::SvgHandle& icon_chevron_up() { return icon(IconId::ChevronUp); }
const ui::SvgHandle& icon_document_plus() { return icon(IconId::DocumentPlus); }
const ui::SvgHandle& icon_open_box() { return icon(IconId::OpenBox); }
const ui::SvgHandle& icon_sliders() { return icon(IconId::Sliders); }
const ui::SvgHandle& icon_align_lines() { return icon(IconId::AlignLines); }
const ui::SvgHandle& icon_chevron_down() { return icon(IconId::ChevronDown); }
const ui::SvgHandle& icon_chevron_left() { return icon(IconId::ChevronLeft); }
const ui::SvgHandle& icon_chevron_right() { return icon(IconId::ChevronRight); }
const ui::SvgHandle& icon_sun() { return icon(IconId::Sun); }
const ui::SvgHandle& icon_info() { return icon(IconId::Info); }
const ui::SvgHandle& icon_moon() { return icon(IconId::Moon); }
const ui::SvgHandle& icon_note() { return icon(IconId::Note); }
const ui::SvgHandle& icon_folder() { return icon(IconId::Folder); }
const ui::SvgHandle& icon_plus() { return icon(IconId::Plus); }
const ui::SvgHandle& icon_redo() { return icon(IconId::Redo); }
const ui::SvgHandle& icon_save() { return icon(IconId::Save); }
const ui::SvgHandle& icon_undo() { return icon(IconId::Undo); }
const ui::SvgHandle& icon_zoom_in() { return icon(IconId::ZoomIn); }
const ui::SvgHandle& icon_alert() { return icon(IconId::Alert); }
const ui::SvgHandle& icon_cards() { return icon(IconId::Cards); }
const ui::SvgHandle& icon_check() { return icon(IconId::Check); }
const ui::SvgHandle& icon_close() { return icon(IconId::Close); }
const ui::SvgHandle& icon_flame() { return icon(IconId::Flame); }
const ui::SvgHandle& icon_focus() { return icon(IconId::Focus); }
const ui::SvgHandle& icon_minus() { return icon(IconId::Minus); }
const ui::SvgHandle& icon_document_lines() { return icon(IconId::DocumentLines); }
const ui::SvgHandle& icon_clapper() { return icon(IconId::Clapper); }
const ui::SvgHandle& icon_trash() { return icon(IconId::Trash); }
const ui::SvgHandle& icon_export() { return icon(IconId::Export); }
const ui::SvgHandle& icon_italic() { return icon(IconId::Italic); }
const ui::SvgHandle& icon_person() { return icon(IconId::Person); }
const ui::SvgHandle& icon_pencil() { return icon(IconId::Pencil); }
const ui::SvgHandle& icon_bars() { return icon(IconId::Bars); }
const ui::SvgHandle& icon_search() { return icon(IconId::Search); }
const ui::SvgHandle& icon_comment() { return icon(IconId::Comment); }
const ui::SvgHandle& icon_lines_arrow() { return icon(IconId::LinesArrow); }
const ui::SvgHandle& icon_history() { return icon(IconId::History); }
const ui::SvgHandle& icon_sidebar() { return icon(IconId::Sidebar); }
const ui::SvgHandle& icon_download() { return icon(IconId::Download); }
const ui::SvgHandle& icon_bold() { return icon(IconId::Bold); }
const ui::SvgHandle& icon_copy() { return icon(IconId::Copy); }
const ui::SvgHandle& icon_external() { return icon(IconId::External); }
const ui::SvgHandle& icon_keyboard() { return icon(IconId::Keyboard); }
const ui::SvgHandle& icon_language() { return icon(IconId::Language); }
const ui::SvgHandle& icon_hash() { return icon(IconId::Hash); }
const ui::SvgHandle& icon_pen_line() { return icon(IconId::PenLine); }
const ui::SvgHandle& icon_swap() { return icon(IconId::Swap); }
const ui::SvgHandle& icon_zoom_out() { return icon(IconId::ZoomOut); }
const ui::SvgHandle& icon_underline() { return icon(IconId::Underline); }

} // namespace darv::app
