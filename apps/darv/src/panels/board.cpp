/*
 * Lays the scenes out as a grid of index cards and turns pointer positions back into scene
 * positions. board_view wraps the grid in a responsive element, so the width becomes a
 * BoardGeometry that both drawing and board_drop_index use. board_grid then builds the rows near
 * the view, with plain spaces for the rest, and gathers their cards and lengths in one shared
 * GridInput. Each built row is lazy: board_row_key sums up what it shows, and board_row runs again
 * when that key changes. What a card shows and what the key mixes must therefore change together.
 */
#include "panels/board.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "kit/chips.h"
#include "kit/count_labels.h"
#include "kit/headers.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/scene_colour_picker.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/tooltips.h"
#include "kit/ui_text.h"
#include "kit/view_key.h"
#include "panels/board_handlers.h"
#include "panels/rail.h"

#include <darv/core/lang.h>
#include <darv/core/scene_card.h>
#include <darv/core/scene_labels.h>
#include <darv/core/stats.h>
#include <darv/core/text.h>
#include <darv/layout/locate.h>
#include <darv/layout/scene_lengths.h>
#include <darv/ui/fitted_text.h>
#include <darv/ui/lazy.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace darv::app::panels {

namespace {

// Converting a floating value outside the target's range is undefined, so the ends are handled
// first: NaN, zero and negatives give 0, and very large values give the maximum. Callers can pass
// in unchecked geometry.
std::uint64_t saturated(double value) {
    if (std::isnan(value) || value <= 0)
        return 0;
    // The limit lies a little below 2^64, about 1.8447e19, so whatever gets past it fits.
    if (value >= 1.8e19)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

bool reads_rtl(std::string_view text) { return core::text_direction(text) == core::Direction::Rtl; }

} // namespace

// A column costs its card plus a slot of 16, and one more slot closes the row. A width of 1000
// leaves 964 usable; 964 / 232 floors to 4 columns, and 964 / 4 - 16 gives cards 225 wide.
BoardGeometry board_geometry(float width, bool right_to_left) {
    const float usable = width - 20 - 16;
    const float raw = std::floor(usable / 232);
    // At least one column remains however narrow the board is, which also keeps the division below
    // away from zero.
    std::uint64_t columns = std::isnan(raw) ? 1 : std::max<std::uint64_t>(1, saturated(raw));
    // The card stays between 120 and 288. At a width of 480 there is one column and 428 px for it,
    // so the upper limit applies; the remainder stays empty.
    const float card = std::min(288.0f, std::max(120.0f, usable / static_cast<float>(columns) - 16));
    return {columns, card, right_to_left};
}

// Returns the gap nearest to the pointer as an insertion index from 0 to count, where count means
// after the last scene. The point is in the grid's own coordinates, including its padding.
std::uint64_t board_drop_index(const BoardGeometry& geometry, float x, float y, std::uint64_t count) {
    const std::uint64_t columns = std::max<std::uint64_t>(geometry.columns, 1);
    const float pitch = geometry.card_width + 16;
    // Mirrors the point across the full width of the row of cards and slots, so the arithmetic
    // below can count from the left in both directions. The width must match box_width in
    // board_grid.
    if (geometry.right_to_left)
        x = pitch * static_cast<float>(columns) + 16 - x;
    // The 8 is the grid's top padding. A point above the first row gives a negative value, which
    // saturates to row 0.
    const std::uint64_t row = saturated(std::floor((y - 8) / board_row_pitch));
    // Gaps are centred at 8, 8 + pitch and so on, so rounding finds the nearest. With a pitch of
    // 241, x = 300 gives 292 / 241 = 1.21, gap 1; in row 1 of four columns that is index 5. The
    // gap after the last column is allowed and equals the first gap of the next row.
    const std::uint64_t column =
        std::min<std::uint64_t>(columns, saturated(std::round((x - 8) / pitch)));
    // Tests by division whether row * columns + column would overflow. Such a row lies far past
    // the end, so the answer is the end.
    if (row > (std::numeric_limits<std::uint64_t>::max() - column) / columns)
        return count;
    return std::min(count, row * columns + column);
}

// Numbers the stretch of scrolling that a position falls in. Within one stretch the number stays
// the same, and so does the range that board_rows derives from it.
float board_build_stretch_of(float scroll_y) { return std::floor(scroll_y / board_build_stretch); }

// Returns the half-open range of rows to build, first included and end not. It covers the whole
// current stretch, one viewport beyond it and a margin on both sides, so small scrolls need no
// other rows.
BoardRows board_rows(std::size_t rows, float scroll_y, float viewport_height) {
    constexpr float margin = 600;
    BoardRows window{0, rows};
    // With a position or height that is not finite no sensible range exists, so the full range set
    // above is returned: slower, but nothing goes missing.
    if (!std::isfinite(scroll_y) || !std::isfinite(viewport_height))
        return window;
    // Uses the start of the stretch instead of the exact scroll position; otherwise the range
    // could shift with each pixel scrolled.
    const float from = board_build_stretch_of(scroll_y) * board_build_stretch;
    const float top = from - margin - 8;
    const float bottom = from + board_build_stretch + std::max(viewport_height, 0.0f) + margin;
    // Finite inputs can still overflow in the sums above, so the results are tested as well.
    if (!std::isfinite(top) || !std::isfinite(bottom))
        return window;
    // Row r spans [8 + r * pitch, 8 + r * pitch + card_height].
    const float first = std::floor((top - card_height) / board_row_pitch) + 1;
    // One past the last row that starts above the bottom line. Leaving out the 8 px offset can add
    // a row but cannot lose one.
    const float end = std::floor(bottom / board_row_pitch) + 1;
    // Near the top the value is negative and saturates to 0; past the end it stops at `rows`.
    window.first = std::min<std::size_t>(rows, saturated(first));
    // The outer maximum keeps the range from running backwards, so a caller can subtract first
    // from end.
    window.end = std::max(window.first, std::min<std::size_t>(rows, saturated(end)));
    return window;
}

// Cuts to at most n code points, then back to the last space so that no word is broken, and adds
// an ellipsis. "one two three" with n = 9 first gives "one two t" and then "one two…". A prefix
// with no space is cut where it stands.
std::string excerpt_chars(std::string_view text, std::size_t n) {
    std::size_t seen = 0;
    std::size_t cut = 0;
    while (cut < text.size() && seen < n) {
        ++cut;
        // UTF-8 continuation bytes have the form 10xxxxxx. Stepping over them keeps the cut on a
        // character boundary.
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            ++cut;
        ++seen;
    }
    // The text ran out before the limit was passed, so it is returned whole, without an ellipsis.
    if (cut >= text.size())
        return std::string(text);
    std::string_view prefix = text.substr(0, cut);
    if (auto space = prefix.rfind(' '); space != std::string_view::npos)
        prefix = prefix.substr(0, space);
    return std::string(core::trim_white_space_end(prefix)) + "\u2026";
}

// True when the text holds both Arabic-script characters and basic Latin letters. Digits, spaces
// and punctuation count for neither, so an Urdu line with a number in it is not mixed.
bool has_mixed_script(std::string_view text) {
    bool arabic = false;
    bool latin = false;
    for (char32_t c : code_points(text)) {
        // The Unicode blocks for Arabic, its supplement and the two sets of presentation forms.
        arabic = arabic || (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
                 (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
        latin = latin || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    return arabic && latin;
}

namespace {

// What card_view needs for one scene. The two pointers are borrowed from the GridInput and the
// script and have to stay valid while the card is built.
struct CardInput {
    std::uint64_t index = 0;
    // Holds what was gathered from the scene's blocks, including its summary and characters.
    const core::SceneCard* card = nullptr;
    const core::Block* heading = nullptr;
    std::string label;
    float length = 0;
    bool current = false;
};

// Wraps the messages in std::any, the form the colour picker takes, so the picker need not know
// the board's Message type.
SceneColourMessages colour_messages() {
    return {[](std::size_t scene, std::uint8_t colour) {
                return std::any(Message(Message::SetSceneColour{scene, colour}));
            },
            [](std::uint8_t colour) { return std::any(Message(Message::HoverColour{colour})); }};
}

// An untagged block gives 5, so that swatches can be drawn from a plain number. The row key mixes
// in whether a tag exists as well, to tell the two cases apart.
std::uint8_t tag_of(const core::Block& block) {
    return block.tag ? static_cast<std::uint8_t>(*block.tag) : 5;
}

// Follows the direction of the text and not of the interface, so an Urdu heading sits at the right
// on an English board too.
ui::Element aligned_by_direction(bool text_rtl, ui::Element element) {
    ui::Container box = ui::container(std::move(element)).width(ui::Length::fill());
    if (text_rtl)
        box.align_x(ui::Alignment::End).padding(ui::Padding(0, 4, 0, 0));
    return box;
}

ui::Element card_heading(const UiText& t, const core::Block& heading) {
    const Palette& p = palette();
    const std::string text = core::to_upper(core::trim_white_space(heading.text));
    // Trimming comes first, so a heading of spaces also gets the faint placeholder.
    if (text.empty())
        return bilingual_text_str(t.get(468), 13).color(p.text_faint);
    // Text in both scripts takes a separate route that is given the Latin face; text in one script
    // uses the ordinary bilingual label.
    ui::Element shown = has_mixed_script(text)
                            ? mixed_script_text(text, 13, p.text, inter(ui::Weight::Semibold),
                                                ui::Wrapping::Word)
                            : ui::Element(bilingual_strong_text(text, 13, p.text));
    return aligned_by_direction(reads_rtl(text), std::move(shown));
}

// The card has room for a few lines of its excerpt; those that do not fit whole are left out
// rather than cut through the middle. Each script run in its own face, as labels draw them.
ui::Element excerpt_text(std::string_view excerpt, ui::Color colour) {
    const bool opens_rtl = reads_rtl(excerpt);
    std::string content = opens_rtl ? std::string("\u2009") + std::string(excerpt) : std::string(excerpt);
    std::vector<ui::Span> spans = script_spans(content, 12, inter());
    // One run in the Gulzar face is enough to raise the line height of the whole excerpt: 12 px
    // text gets lines of 25.2 px in place of 15.6, because Nastaliq letters reach much further up
    // and down.
    bool has_urdu = false;
    for (ui::Span& span : spans) {
        span.color = colour;
        has_urdu = has_urdu || (span.font && span.font->family == gulzar().family);
    }
    return ui::fitted_text(std::move(spans), ui::FittedText::Fit::WholeLines)
        .size(12)
        .font(inter())
        .color(colour)
        .line_height(ui::LineHeight::relative(has_urdu ? 2.1f : 1.3f));
}

// The writer's note takes the place of the summary when it holds more than white space, and a
// stronger colour tells it apart.
ui::Element card_excerpt(const core::Block& heading, const core::SceneCard& card, float width) {
    const Palette& p = palette();
    const std::string_view note = core::trim_white_space(heading.note);
    const std::string_view source = note.empty() ? std::string_view(card.summary) : note;
    const ui::Color colour = note.empty() ? p.text_faint : p.text_muted;
    const bool rtl = reads_rtl(source);
    // Right-to-left text gets fewer characters, 110 against 200, in keeping with its taller lines.
    std::string excerpt = excerpt_chars(source, rtl ? 110 : 200);
    // Nothing to show leaves a space of 16 px, so the card keeps an element in this position.
    if (excerpt.empty())
        return ui::space(ui::Length::fill(), ui::Length(16.0f));
    // The width is what remains inside the card: frame 2, padding 23, tag bar 4, gap 10 and
    // alignment padding 4 make 43, and 47 leaves 4 to spare. A change to those sizes in card_view
    // must be carried over here.
    if (has_mixed_script(excerpt) && rtl)
        excerpt = wrap_bilingual_lines(excerpt, width - 47, 12);
    return aligned_by_direction(rtl, excerpt_text(excerpt, colour));
}

// Joins the names into a single line and clips what does not fit. Without characters a space of 14
// px holds the line's place.
ui::Element card_cast_line(bool rtl, const core::SceneCard& card) {
    const Palette& p = palette();
    if (card.characters.empty())
        return ui::space(ui::Length::fill(), ui::Length(14.0f));
    // The first name decides the comma for the whole list, which is then either Arabic or Latin
    // throughout.
    const std::string_view separator = reads_rtl(card.characters.front()) ? "، " : ", ";
    std::string joined;
    for (std::size_t i = 0; i < card.characters.size(); ++i)
        joined += (i > 0 ? std::string(separator) : std::string()) + card.characters[i];
    ui::Container box = ui::container(bilingual_label(joined, 11, p.text_faint, false))
                            .width(ui::Length::fill())
                            .clip(true);
    if (rtl)
        box.align_x(ui::Alignment::End);
    return box;
}

// Builds the card, its pointer handling and the buttons laid over it. Anything read here that can
// change between frames must also be mixed into board_row_key, or the card would keep showing the
// old value.
ui::Element card_view(const App& app, const BoardGeometry& geometry, const CardInput& in) {
    const bool rtl = geometry.right_to_left;
    const UiText& t = ui_text(app.prefs.ui_language);
    const Palette& p = palette();
    const core::Block& heading = *in.heading;
    // The block number identifies the heading in the script, while in.index is the scene's place
    // on the board. The messages below use one or the other, and the two are not interchangeable.
    const std::uint64_t block = in.card->block;
    const auto& drag = app.main.scene_drag;
    // A press alone does not lift the card; the pointer must have moved, and the drag must have
    // begun on the board.
    const bool dragged = drag && drag->source == in.index && drag->from_board && drag->moved;
    const bool hovered = app.main.hovered_scene == in.index;
    const bool picker_open = app.overlays.tag_picker == block;

    std::vector<ui::Element> head;
    head.push_back(count_badge(rtl, in.label, in.current));
    head.push_back(ui::horizontal_space());
    if (!core::trim_white_space(heading.note).empty())
        head.push_back(ui_icon(icon_note(), 13, p.text_faint));
    head.push_back(bilingual_text(page_eighths_label(rtl, in.length), 11).color(p.text_faint));

    // The colour picker takes the place of the cast line, so opening it adds no further line to
    // the card.
    ui::Element last = picker_open ? scene_colour_picker(rtl, tag_of(heading),
                                                         app.overlays.hovered_tag_swatch, block,
                                                         colour_messages())
                                   : card_cast_line(rtl, *in.card);
    ui::Element column = ui::column(reading_row(rtl, std::move(head)).spacing(8).align_y(ui::Alignment::Center),
                                    card_heading(t, heading),
                                    ui::container(card_excerpt(heading, *in.card, geometry.card_width))
                                        .height(ui::Length::fill())
                                        .width(ui::Length::fill())
                                        .clip(true)
                                        .id("card-excerpt-" + std::to_string(in.index)),
                                    std::move(last))
                             .spacing(8)
                             .width(ui::Length::fill())
                             .height(ui::Length::fill());
    std::vector<ui::Element> inner;
    // A tagged scene has a coloured bar and an untagged one a space of the same size, so the text
    // starts at the same distance from the edge on both.
    if (heading.tag)
        inner.push_back(ui::container(ui::space())
                            .width(4.0f)
                            .height(164.0f)
                            .style(style_tag_bar(static_cast<std::size_t>(*heading.tag))));
    else
        inner.push_back(ui::space(ui::Length(4.0f), ui::Length(164.0f)));
    inner.push_back(std::move(column));
    ui::Element box =
        ui::container(ui::container(reading_row(rtl, std::move(inner)).spacing(10).height(ui::Length::fill()))
                          .padding(rtl ? ui::Padding(13, 9, 13, 14) : ui::Padding(13, 14, 13, 9))
                          .width(ui::Length::fill())
                          .height(ui::Length::fill()))
            .width(geometry.card_width)
            .height(card_height)
            .padding(1)
            .clip(true)
            .style(style_index_card(dragged, hovered, in.current))
            .id("card-" + std::to_string(in.index));
    // Tests for a drag in general, not for this card being dragged, so the grabbing cursor stays
    // as the pointer crosses other cards.
    const bool grabbing = drag && drag->moved;
    ui::Element area = ui::mouse_area(std::move(box))
                           .on_press(Message(Message::CardPressed{in.index}))
                           .on_double_click(Message(Message::OpenCard{in.index}))
                           .on_enter(Message(Message::HoverCard{in.index}))
                           .on_exit(Message(Message::HoverCard{std::nullopt}))
                           .interaction(grabbing ? ui::Interaction::Grabbing : ui::Interaction::Pointer);

    std::vector<ui::Element> buttons;
    buttons.push_back(with_tooltip_below(
        rtl,
        ui::button(ui::container(colour_square(tag_of(heading), 11)).center())
            .width(25.0f)
            .height(25.0f)
            .padding(0)
            .style(style_button_ghost)
            .on_press(Message(Message::ToggleColourPicker{block})),
        t.get(62), std::nullopt));
    buttons.push_back(icon_button(rtl, icon_note(), t.get(190), false,
                                  Message(Message::EditSceneNote{block})));
    buttons.push_back(icon_button(rtl, icon_open_box(), t.get(24), false,
                                  Message(Message::OpenCard{in.index})));
    ui::ContainerStyle pill;
    pill.background = p.surface;
    pill.text_color = p.text;
    pill.border = {p.border_strong, 1, 999};
    pill.shadow = {alpha_times(p.shadow, 0.5f), {0, 2}, 8};
    // The frame has the card's width, so the buttons can be placed at its far top corner: right in
    // English and left in Urdu, away from the scene's number.
    ui::Element top = ui::container(ui::container(reading_row(rtl, std::move(buttons)).spacing(2))
                                        .padding(2)
                                        .style(pill))
                          .width(geometry.card_width)
                          .padding(8)
                          .align_x(rtl ? ui::Alignment::Start : ui::Alignment::End)
                          .align_y(ui::Alignment::Start);
    // The buttons are a layer over the card and take no room in its column, so the text does not
    // shift when they show.
    return ui::hover(std::move(area), std::move(top));
}

// The slot between cards, and the place of the drop marker. Lit or not, it measures the same, so
// cards stay put as the target moves; its width of 16 is the gap counted in board_geometry and
// board_drop_index.
ui::Element insertion_slot(bool lit) {
    ui::Element marker = lit ? ui::Element(ui::container(ui::space())
                                               .width(3.0f)
                                               .height(168.0f)
                                               .style(style_accent_marker(true)))
                             : ui::Element(ui::space(ui::Length(3.0f), ui::Length(168.0f)));
    return ui::container(std::move(marker))
        .width(16.0f)
        .height(card_height)
        .align_x(ui::Alignment::Center)
        .align_y(ui::Alignment::Center);
}

} // namespace

namespace {

// What one row of cards is built from, shared by the rows of one view: the row's own part is
// built again only when its key changes, during the frame the view was made for.
struct GridInput {
    // Borrowed: the App must outlive this input, which the lazy rows keep alive through a shared
    // pointer.
    const App* app = nullptr;
    BoardGeometry geometry;
    // The number of scenes, and the label of each (the script index's, which outlives the view).
    std::size_t count = 0;
    // Points into the script index and is read through label(), which checks the range.
    const std::vector<std::string>* labels = nullptr;
    // The place of the current scene among the headings, or empty. Comparing an empty value with
    // an index gives false, so then no card is marked.
    std::optional<std::uint64_t> current;
    bool targeting = false;
    // Has a meaning only while `targeting` is true; otherwise it is 0, which would read as the
    // first gap.
    std::uint64_t target = 0;
    // The cards and lengths of the scenes from `first_length` on, those of the rows built.
    std::size_t first_length = 0;
    // Filled from first_length upwards without gaps, so scene i sits at i - first_length.
    std::vector<core::SceneCard> cards;
    std::vector<float> lengths;

    // Takes the scene's index on the whole board. It has to lie in the built range, as there is no
    // check here.
    const core::SceneCard& card(std::size_t i) const { return cards[i - first_length]; }
    // A scene without a label in the index gets an empty one.
    std::string_view label(std::size_t i) const {
        return i < labels->size() ? std::string_view((*labels)[i]) : std::string_view();
    }
};

// Places a slot before each card and one after the last. `first` and `end` are scene indexes, and
// `end` is not included.
ui::Element board_row(const GridInput& in, std::size_t first, std::size_t end) {
    const core::Script& script = in.app->editor.script();
    std::vector<ui::Element> row;
    for (std::size_t i = first; i < end; ++i) {
        row.push_back(insertion_slot(in.targeting && in.target == i));
        CardInput card;
        card.index = i;
        // The address stays valid because board_grid has filled the vector before any row is built
        // from it.
        card.card = &in.card(i);
        card.heading = &script.blocks[in.card(i).block];
        card.label = std::string(in.label(i));
        // A scene for which the layout gave no length shows 0. The row key applies the same
        // fallback.
        card.length = i - in.first_length < in.lengths.size() ? in.lengths[i - in.first_length] : 0.0f;
        card.current = in.current == i;
        row.push_back(card_view(*in.app, in.geometry, card));
    }
    // The closing slot lights up only for a drop after the last scene. A target between two rows
    // equals the first scene of the lower row and is shown there, so one drop does not light two
    // markers.
    row.push_back(insertion_slot(in.targeting && end == in.count && in.target == in.count));
    return reading_row(in.geometry.right_to_left, std::move(row));
}

// Everything a row of cards shows or sends: each card's texts, colour, length and place, and
// the hover, drag, picker and current scene as they touch it.
std::uint64_t board_row_key(const GridInput& in, std::size_t first, std::size_t end) {
    const App& app = *in.app;
    const core::Script& script = app.editor.script();
    const auto& drag = app.main.scene_drag;
    // The key starts from what the interface shares and then takes in this row's part. A value
    // left out here would leave the row unchanged on screen when it changes.
    ViewKey key = interface_view_key(app);
    key.mix(in.geometry.card_width).mix(std::uint64_t{in.geometry.columns}).mix(in.geometry.right_to_left);
    key.mix(std::uint64_t{first}).mix(std::uint64_t{end}).mix(std::uint64_t{in.count});
    // Only this changes the cursor over the cards, so all rows are rebuilt when a drag starts to
    // move and again when it ends.
    key.mix(drag && drag->moved);
    key.mix(in.targeting && end == in.count && in.target == in.count);
    for (std::size_t i = first; i < end; ++i) {
        const core::SceneCard& card = in.card(i);
        const core::Block& heading = script.blocks[card.block];
        key.mix(std::uint64_t{card.block}).mix(heading.text).mix(heading.note);
        key.mix(heading.tag.has_value()).mix(std::uint64_t{tag_of(heading)});
        // The number of names goes in before the names, so that the end of the list is fixed and a
        // name cannot be confused with the label that follows.
        key.mix(card.summary).mix(std::uint64_t{card.characters.size()});
        for (const std::string& name : card.characters)
            key.mix(name);
        key.mix(in.label(i));
        key.mix(i - in.first_length < in.lengths.size() ? in.lengths[i - in.first_length] : 0.0f);
        key.mix(in.current == i).mix(in.targeting && in.target == i);
        key.mix(bool(drag && drag->source == i && drag->from_board && drag->moved));
        // Only the row holding the hovered scene gets a different value, so moving between cards
        // leaves the other rows as they were.
        key.mix(app.main.hovered_scene == i);
        const bool picker_open = app.overlays.tag_picker == card.block;
        key.mix(picker_open);
        // The hovered swatch matters to the card with the open picker alone; mixing it in
        // elsewhere would rebuild rows that do not show it.
        if (picker_open)
            key.mix(std::uint64_t{app.overlays.hovered_tag_swatch});
    }
    return key.value();
}

} // namespace

ui::Element board_grid(const App& app, const BoardGeometry& geometry,
                       const std::vector<std::uint64_t>& headings) {
    const core::Script& script = app.editor.script();
    // Shared and not local, because the row functions below hold on to it and may run after this
    // function has returned.
    auto in = std::make_shared<GridInput>();
    in->app = &app;
    in->geometry = geometry;
    const ScriptIndex& index = script_index(app);
    in->count = headings.size();
    in->labels = &index.labels;
    in->current = current_scene_ordinal(app.editor);
    const auto& drag = app.main.scene_drag;
    // The drop target is read only when this says there is one, so the optional is not opened
    // while empty.
    in->targeting = drag && drag->phase == SceneDrag::Phase::Targeting && drag->from_board &&
                    drag->moved && drag->target;
    in->target = in->targeting ? *drag->target : 0;
    const std::size_t count = in->count;
    // Keeps the division for the row count away from zero.
    const std::uint64_t columns = std::max<std::uint64_t>(geometry.columns, 1);

    // A hover or a key rebuilds the board: only the rows near the view are built, and the rows
    // above and below stand in as one space each of their height, so every card keeps its place.
    const std::size_t rows = (count + columns - 1) / columns;
    // A board height that is not positive gives no usable measure, so the pages' height stands in
    // for it.
    const float viewport = app.main.board_viewport_height > 0 ? app.main.board_viewport_height
                                                              : app.pages.viewport_height;
    // A scroll asked for by a handler may lie past the end, where the view stops it.
    const float content = static_cast<float>(rows) * board_row_pitch - 16 + 48;
    // The content is the rows with 16 px between them and 48 px of padding, 8 above and 40 below.
    // When it is shorter than the view the upper bound becomes 0, since std::clamp needs bounds in
    // order.
    const float scroll_y = std::clamp(app.main.board_scroll_y, 0.0f, std::max(content - viewport, 0.0f));
    const BoardRows window = board_rows(rows, scroll_y, viewport);
    // The column puts 16 px after the space, as after a row, so the last gap is left out. Three
    // skipped rows measure three pitches less 16, and the next row lands where it would have been.
    // Callers pass at least one row.
    const auto rows_space = [](std::size_t n) {
        return ui::space(ui::Length::fill(), ui::Length(static_cast<float>(n) * board_row_pitch - 16));
    };
    // Only the built cards and their lengths: each reads the blocks between its heading and the
    // next, and asks where they lie.
    in->first_length = std::min<std::size_t>(window.first * columns, count);
    // The last row may be short, so the end is limited by the number of scenes.
    const std::size_t built_end = std::min<std::size_t>(window.end * columns, count);
    in->lengths = layout::scene_page_lengths_between(app.pages.paginated, headings, in->first_length,
                                                      built_end);
    in->cards.reserve(built_end - in->first_length);
    // A scene runs from its heading to the next one, or to the end of the script for the last
    // scene.
    for (std::size_t i = in->first_length; i < built_end; ++i)
        in->cards.push_back(core::scene_card(script, headings[i],
                                             i + 1 < count ? headings[i + 1] : script.blocks.size()));

    ui::Column grid;
    grid.spacing(16).padding(ui::Padding(8, 0, 40, 0));
    if (window.first > 0)
        grid.push(rows_space(window.first));
    // Steps through the built rows by the index of their first scene. The loop stops at the scene
    // count, so no empty row is made.
    for (std::size_t first = window.first * columns; first < std::min(count, window.end * columns);
         first += columns) {
        const std::size_t end = std::min<std::size_t>(first + columns, count);
        // A row whose key holds is drawn as the last frame built it: a pointer crossing the
        // cards rebuilds the rows it left and entered. The id keeps each row's part with its
        // row when scrolling changes which rows are built.
        ui::Element row = ui::lazy(board_row_key(*in, first, end),
                                   [in, first, end] { return board_row(*in, first, end); });
        grid.push(ui::mouse_area(std::move(row)).id("board-row-" + std::to_string(first / columns)));
    }
    if (window.end < rows)
        grid.push(rows_space(rows - window.end));
    // The cards with a slot each, plus the closing slot. board_drop_index mirrors its x over this
    // same width in Urdu.
    const float box_width = (geometry.card_width + 16) * static_cast<float>(columns) + 16;
    ui::Element box = ui::container(std::move(grid))
                          .width(box_width)
                          .align_x(geometry.right_to_left ? ui::Alignment::End : ui::Alignment::Start);
    // Pointer moves matter only to a drag begun on a card: without one, a move that changes
    // no card's hover sends nothing, and the window neither builds nor lays out a thing.
    ui::MouseArea area = ui::mouse_area(std::move(box));
    if (drag && drag->from_board)
        area.on_move([geometry](ui::Point point) {
            return Message(Message::BoardPointerMoved{point, geometry});
        });
    area.on_exit(Message(Message::DragOutside{}));
    ui::Scrollbar bar;
    bar.width = 6;
    bar.margin = 3;
    bar.scroller_width = 6;
    return ui::scrollable(ui::Element(std::move(area)))
        .id(board_id)
        .vertical_scrollbar(bar)
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(style_scrollable)
        .on_scroll([](const ui::Viewport& v) { return Message(Message::BoardScrolled{v}); });
}

// Shows a header line above the grid, or a centred message when the script has no scenes.
ui::Element board_view(const App& app) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const UiText& t = ui_text(app.prefs.ui_language);
    const Palette& p = palette();
    const std::vector<std::uint64_t>& headings = script_index(app).headings;
    if (headings.empty()) {
        ui::Element column =
            ui::column(ui_icon(icon_cards(), 28, p.text_faint),
                       bilingual_strong_text_str(t.get(1), 15, p.text),
                       ui::container(bilingual_text_str(t.get(2), 13)
                                         .color(p.text_muted)
                                         .wrapping(ui::Wrapping::Word)
                                         .align_x(ui::Alignment::Center))
                           .max_width(380)
                           .align_x(ui::Alignment::Center))
                .spacing(10)
                .align_x(ui::Alignment::Center);
        return ui::container(std::move(column)).center().style(style_window).id("board-empty");
    }
    const std::uint32_t minutes = minutes_estimate(app);
    std::vector<ui::Element> parts;
    parts.push_back(bilingual_strong_text(scenes_label(rtl, headings.size()), 13, p.text));
    // An estimate of 0 minutes gives an empty text in place of a label saying zero.
    parts.push_back(bilingual_text(minutes > 0 ? minutes_estimate_label(rtl, minutes) : std::string(), 12)
                        .color(p.text_faint));
    parts.push_back(ui::horizontal_space());
    parts.push_back(bilingual_text_str(t.get(467), 12).color(p.text_faint));
    ui::Element header = ui::container(reading_row(rtl, std::move(parts))
                                           .spacing(14)
                                           .align_y(ui::Alignment::Center)
                                           .width(ui::Length::fill()))
                             .padding(ui::Padding(14, 26))
                             .width(ui::Length::fill())
                             .id("board-header");
    // The function below runs once the layout knows the available width, after this one has
    // returned. It therefore holds a pointer to the App and its own copy of the headings, and the
    // App has to live as long as the view.
    const App* shown = &app;
    ui::Element grid = ui::responsive([shown, rtl, headings](ui::Size size) {
        return board_grid(*shown, board_geometry(size.width, rtl), headings);
    });
    return ui::container(ui::column(std::move(header), std::move(grid))
                             .width(ui::Length::fill())
                             .height(ui::Length::fill()))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(style_window);
}

} // namespace darv::app::panels
