#pragma once

// The interface's pictograms: 49 line drawings on a 20 × 20 grid, 1.5-unit strokes with round
// caps and joins, drawn at any size and tinted with one palette colour. The same drawing serves
// every size, every palette and both interface languages; icons are never mirrored.

#include <darv/ui/ui.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace darv::app {

enum class IconId : std::uint8_t {
    ChevronUp = 0,
    DocumentPlus = 1,
    OpenBox = 2,
    Sliders = 3,
    AlignLines = 4,
    ChevronDown = 5,
    ChevronLeft = 6,
    ChevronRight = 7,
    Sun = 8,
    Info = 9,
    Moon = 10,
    Note = 11,
    Folder = 12,
    Plus = 13,
    Redo = 14,
    Save = 15,
    Undo = 16,
    ZoomIn = 17,
    Alert = 18,
    Cards = 19,
    Check = 20,
    Close = 21,
    Flame = 22,
    Focus = 23,
    Minus = 24,
    DocumentLines = 25,
    Clapper = 26,
    Trash = 27,
    Export = 28,
    Italic = 29,
    Person = 30,
    Pencil = 31,
    Bars = 32,
    Search = 33,
    Comment = 34,
    LinesArrow = 35,
    History = 36,
    Sidebar = 37,
    Download = 38,
    Bold = 39,
    Copy = 40,
    External = 41,
    Keyboard = 42,
    Language = 43,
    Hash = 44,
    PenLine = 45,
    Swap = 46,
    ZoomOut = 47,
    Underline = 48,
};

inline constexpr std::size_t icon_count = 49;

// The SVG document of an icon: the common opening, the body, the closing.
std::string_view icon_document(IconId id);
// The parsed image of an icon, made once and shared.
const ui::SvgHandle& icon(IconId id);

// An icon as an element: `size` square, drawn in `colour`.
ui::Element ui_icon(const ui::SvgHandle& icon, float size, ui::Color colour);

const ui::SvgHandle& icon_chevron_up(); // chevron pointing up
const ui::SvgHandle& icon_document_plus(); // page with a folded corner and a plus
const ui::SvgHandle& icon_open_box(); // square with an arrow leaving its top-right corner
const ui::SvgHandle& icon_sliders(); // two slider lines with round knobs
const ui::SvgHandle& icon_align_lines(); // a full-width line between two shorter faint lines
const ui::SvgHandle& icon_chevron_down(); // chevron pointing down
const ui::SvgHandle& icon_chevron_left(); // chevron pointing left
const ui::SvgHandle& icon_chevron_right(); // chevron pointing right
const ui::SvgHandle& icon_sun(); // sun with eight rays
const ui::SvgHandle& icon_info(); // circled i
const ui::SvgHandle& icon_moon(); // crescent moon
const ui::SvgHandle& icon_note(); // rounded sheet with two text lines
const ui::SvgHandle& icon_folder(); // folder
const ui::SvgHandle& icon_plus(); // plus
const ui::SvgHandle& icon_redo(); // hooked arrow pointing right
const ui::SvgHandle& icon_save(); // floppy disk
const ui::SvgHandle& icon_undo(); // hooked arrow pointing left
const ui::SvgHandle& icon_zoom_in(); // magnifier with a plus
const ui::SvgHandle& icon_alert(); // circled exclamation mark
const ui::SvgHandle& icon_cards(); // four rounded cards in a grid
const ui::SvgHandle& icon_check(); // check mark
const ui::SvgHandle& icon_close(); // diagonal cross
const ui::SvgHandle& icon_flame(); // flame
const ui::SvgHandle& icon_focus(); // four corner brackets
const ui::SvgHandle& icon_minus(); // minus
const ui::SvgHandle& icon_document_lines(); // page with a folded corner and two text lines
const ui::SvgHandle& icon_clapper(); // clapperboard
const ui::SvgHandle& icon_trash(); // waste bin
const ui::SvgHandle& icon_export(); // arrow rising out of a tray
const ui::SvgHandle& icon_italic(); // slanted I
const ui::SvgHandle& icon_person(); // head and shoulders
const ui::SvgHandle& icon_pencil(); // pencil
const ui::SvgHandle& icon_bars(); // four vertical bars of different heights
const ui::SvgHandle& icon_search(); // magnifier
const ui::SvgHandle& icon_comment(); // speech bubble
const ui::SvgHandle& icon_lines_arrow(); // three text lines with a small arrow head at the right
const ui::SvgHandle& icon_history(); // clock face with a turning arrow
const ui::SvgHandle& icon_sidebar(); // rounded frame with a side column
const ui::SvgHandle& icon_download(); // arrow dropping into a tray
const ui::SvgHandle& icon_bold(); // bold B
const ui::SvgHandle& icon_copy(); // two overlapping rounded sheets
const ui::SvgHandle& icon_external(); // square with an arrow leaving it
const ui::SvgHandle& icon_keyboard(); // keyboard with a row of key dots and a space bar
const ui::SvgHandle& icon_language(); // a character glyph beside a Latin A
const ui::SvgHandle& icon_hash(); // number sign
const ui::SvgHandle& icon_pen_line(); // pen over a base line
const ui::SvgHandle& icon_swap(); // two arrows in opposite directions
const ui::SvgHandle& icon_zoom_out(); // magnifier with a minus
const ui::SvgHandle& icon_underline(); // underlined U

} // namespace darv::app
