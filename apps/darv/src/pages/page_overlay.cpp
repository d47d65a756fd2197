/*
 * Turns a PageOverlay, given in page points, into shapes in canvas pixels and cursor positions
 * back into page points, so drawing and hit testing share one set of coordinates. The
 * PageOverlayProgram methods at the end only forward to free functions that take the overlay as an
 * argument. Memory between events lives in PageOverlayState, which overlay_event alone changes. A
 * press is tried against the markers first and becomes a page press only when none is hit, and
 * that page press is what allows later cursor moves to report drags.
 */
#include "pages/page_overlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace darv::app::pages {

namespace {

// Matches and selection share one hue and differ in alpha, so the page image stays readable under
// both and a selected match shows the two tints together.
constexpr ui::Color match_colour{0.79f, 0.39f, 0.26f, 0.12f};
constexpr ui::Color selection_colour{0.79f, 0.39f, 0.26f, 0.26f};
constexpr ui::Color comment_colour{0.79f, 0.39f, 0.26f, 1.0f};
constexpr ui::Color marker_colour{0.56f, 0.54f, 0.50f, 1.0f};
constexpr ui::Color caret_colour{0.12f, 0.11f, 0.10f, 1.0f};

constexpr float hover_reach = 9;       // points around a note or comment marker
constexpr float note_press_reach = 8;  // points around a note marker for a press
constexpr float comment_press_reach = 9;

ui::Rectangle scaled(const PageRect& r, float s) {
    return {r.left * s, r.top * s, (r.right - r.left) * s, (r.bottom - r.top) * s};
}

// The reach is a square, not a circle: with reach 8, a point 7 right and 7 below the centre still
// hits.
bool near(ui::Point p, float x, float y, float reach) {
    return std::fabs(p.x - x) <= reach && std::fabs(p.y - y) <= reach;
}

// The box must follow the spacing in draw_dots: at most 5 dots, 5 points apart. Three versions put
// the outer centres 5 points from the middle, and the added 4.6 makes the half width 9.6.
bool in_alternates_box(ui::Point p, const OverlayAlternates& a) {
    float shown = float(std::min<std::uint64_t>(a.versions, 5));
    float half_width = 2.5f * (shown - 1) + 4.6f;
    return std::fabs(p.x - a.x) <= half_width && std::fabs(p.y - a.y) <= 6;
}

// The cursor in page points when it hovers the page.
std::optional<ui::Point> point_over(const PageOverlay& overlay, ui::Rectangle bounds,
                                    const ui::Cursor& cursor) {
    std::optional<ui::Point> at = cursor.position_over(bounds);
    // Written as a negated comparison so that a NaN scale is turned away along with zero and
    // negative ones before the division.
    if (!at || !(overlay.scale > 0))
        return std::nullopt;
    return ui::Point{(at->x - bounds.x) / overlay.scale, (at->y - bounds.y) / overlay.scale};
}

void draw_note(ui::Geometry& out, float cx, float cy, float s) {
    float u = 6 * s;
    // The stroke follows the zoom but never gets thinner than one pixel: scale 1 gives 1, scale 2
    // gives 1.8.
    float stroke = std::max(0.9f * s, 1.0f);
    out.push_back(ui::shape::StrokeRoundedRect{{cx - u, cy - u, 2 * u, 2 * u}, 0.3f * u,
                                               marker_colour, stroke});
    for (float dy : {-0.35f * u, 0.35f * u})
        out.push_back(ui::shape::Line{{cx - 0.5f * u, cy + dy}, {cx + 0.5f * u, cy + dy},
                                      marker_colour, stroke});
}

void draw_bubble(ui::Geometry& out, float cx, float cy, float s) {
    float u = 6 * s;
    // The corners run clockwise from the top left; the fifth is the tip of the tail, which hangs
    // below the body near its left end.
    out.push_back(ui::shape::Polygon{{{cx - u, cy - 0.8f * u},
                                      {cx + u, cy - 0.8f * u},
                                      {cx + u, cy + 0.55f * u},
                                      {cx - 0.15f * u, cy + 0.55f * u},
                                      {cx - 0.6f * u, cy + 1.05f * u},
                                      {cx - 0.6f * u, cy + 0.55f * u},
                                      {cx - u, cy + 0.55f * u}},
                                     comment_colour,
                                     true,
                                     1});
}

void draw_dots(ui::Geometry& out, const OverlayAlternates& a, float s) {
    std::uint64_t n = std::min<std::uint64_t>(a.versions, 5);
    // Without this return, n - 1 below would wrap around, as the count is unsigned.
    if (n == 0)
        return;
    std::uint64_t k = n - 1;
    // An index past the last dot shown fills the last dot: with 9 versions and number 7 in use, k
    // is 4 and the fifth dot is filled.
    std::uint64_t current = std::min(a.in_use, k);
    for (std::uint64_t j = 0; j < n; ++j) {
        // Right-to-left lines mirror the row, so version 0 gets the rightmost dot.
        std::uint64_t place = a.rtl ? k - j : j;
        ui::Point centre{(a.x - 2.5f * float(k) + 5 * float(place)) * s, a.y * s};
        bool filled = j == current;
        out.push_back(ui::shape::Circle{centre, 1.6f * s, marker_colour, filled,
                                        filled ? 1.0f : std::max(0.8f * s, 1.0f)});
    }
}

} // namespace

bool is_multi_click(ui::Instant now, ui::Point position, ui::Instant previous_time,
                    ui::Point previous_position) {
    auto since = now - previous_time;
    // The lower bound rejects a press stamped earlier than the previous one. Both upper limits are
    // strict: exactly 450 ms or 5 pixels starts a new series.
    return since >= ui::Duration::zero() && since < std::chrono::milliseconds(450) &&
           position.distance(previous_position) < 5.0f;
}

ui::Geometry draw_overlay(const PageOverlay& o) {
    ui::Geometry out;
    if (!o.caret_here && o.selection.empty() && o.matches.empty() && o.notes.empty() &&
        o.comments.empty() && o.alternates.empty())
        return out;
    float s = o.scale;
    // Shapes are added from back to front: match tints, selection, markers, then the caret.
    for (const PageRect& r : o.matches)
        out.push_back(ui::shape::FillRect{scaled(r, s), match_colour});
    for (const PageRect& r : o.selection)
        out.push_back(ui::shape::FillRect{scaled(r, s), selection_colour});
    for (const OverlayMarker& m : o.notes)
        draw_note(out, m.x * s, m.y * s, s);
    for (const OverlayMarker& m : o.comments)
        draw_bubble(out, m.x * s, m.y * s, s);
    for (const OverlayAlternates& a : o.alternates)
        draw_dots(out, a, s);
    if (o.caret_here)
        out.push_back(ui::shape::FillRect{{std::round(o.caret_x * s) - 1, o.caret_top * s, 2,
                                           (o.caret_bottom - o.caret_top) * s},
                                          o.ink.value_or(caret_colour)});
    return out;
}

ui::Interaction overlay_interaction(const PageOverlay& o, ui::Rectangle bounds,
                                    const ui::Cursor& cursor) {
    std::optional<ui::Point> p = point_over(o, bounds, cursor);
    if (!p)
        return ui::Interaction::None;
    for (const OverlayMarker& m : o.notes)
        if (near(*p, m.x, m.y, hover_reach))
            return ui::Interaction::Pointer;
    for (const OverlayMarker& m : o.comments)
        if (near(*p, m.x, m.y, hover_reach))
            return ui::Interaction::Pointer;
    for (const OverlayAlternates& a : o.alternates)
        if (in_alternates_box(*p, a))
            return ui::Interaction::Pointer;
    return ui::Interaction::Text;
}

std::optional<OverlayEvent> overlay_event(const PageOverlay& o, PageOverlayState& state,
                                          const ui::Event& event, ui::Rectangle bounds,
                                          const ui::Cursor& cursor) {
    if (std::holds_alternative<ui::WindowUnfocused>(event)) {
        state.pressed = false;
        return std::nullopt;
    }
    if (std::holds_alternative<ui::CursorMoved>(event)) {
        std::optional<ui::Point> at = cursor.position_in(bounds);
        if (!state.pressed || !at || !(o.scale > 0))
            return std::nullopt;
        return PageDragged{o.page, {at->x / o.scale, at->y / o.scale}};
    }
    // The position is not checked, so a release outside the canvas ends the press too. The time
    // and place of the last press are kept, which lets the next press continue the series.
    if (ui::is_left_release(event)) {
        state.pressed = false;
        return std::nullopt;
    }
    if (!ui::is_left_press(event))
        return std::nullopt;
    std::optional<ui::Point> p = point_over(o, bounds, cursor);
    if (!p)
        return std::nullopt;
    // The first marker hit wins, in the order notes, comments, alternates. These returns leave the
    // state untouched, so a marker press neither starts a drag nor counts in the click series.
    for (const OverlayMarker& m : o.notes)
        if (near(*p, m.x, m.y, note_press_reach))
            return NoteMarkerPressed{m.block};
    for (const OverlayMarker& m : o.comments)
        if (near(*p, m.x, m.y, comment_press_reach))
            return CommentMarkerPressed{m.block};
    for (const OverlayAlternates& a : o.alternates)
        if (in_alternates_box(*p, a))
            return AlternatesMarkerPressed{a.block};

    // std::get throws when the event holds another type, so this must stay behind the
    // is_left_press test.
    ui::Instant now = std::get<ui::ButtonPressed>(event).time;
    // Kept in pixels, unlike p, so the distance allowed between clicks does not change with the
    // zoom.
    ui::Point pixel = *cursor.position_in(bounds);
    bool series = state.last_press_time &&
                  is_multi_click(now, pixel, *state.last_press_time, state.last_press_position);
    // Each press is compared with the one just before it, so presses at 0, 400 and 800 ms count 1,
    // 2, 3; a fourth at 1200 ms gives 3 % 3 + 1 = 1.
    state.click_count = series ? state.click_count % 3 + 1 : 1;
    state.last_press_time = now;
    state.last_press_position = pixel;
    state.pressed = true;
    return PagePressed{state.click_count, o.page, *p};
}

// State, bounds and cursor are ignored: the shapes depend on the stored overlay alone.
ui::Geometry PageOverlayProgram::draw(const PageOverlayState&, ui::Rectangle,
                                      const ui::Cursor&) const {
    return draw_overlay(m_overlay);
}

std::optional<ui::CanvasAction> PageOverlayProgram::update(PageOverlayState& state,
                                                           const ui::Event& event,
                                                           ui::Rectangle bounds,
                                                           const ui::Cursor& cursor) {
    std::optional<OverlayEvent> out = overlay_event(m_overlay, state, event, bounds, cursor);
    if (!out)
        return std::nullopt;
    // Calling an empty std::function throws, so the program must be constructed with a callable
    // m_to_message.
    return ui::CanvasAction{m_to_message(*out), true, std::nullopt};
}

ui::Interaction PageOverlayProgram::mouse_interaction(const PageOverlayState&,
                                                      ui::Rectangle bounds,
                                                      const ui::Cursor& cursor) const {
    return overlay_interaction(m_overlay, bounds, cursor);
}

} // namespace darv::app::pages
