#pragma once

// PageOverlay: the program of the transparent canvas laid over every page image. It draws what
// changes while the writer works (caret, selection, find matches and the margin markers for
// scene notes, comments and alternates), picks the pointer shape, and turns presses, multi-clicks
// and drags on the page into page events. Coordinates are page points; `scale` converts them to
// the canvas's pixels.
//
// The click series lives in the canvas's state: quick presses at one spot count 1, 2, 3, then 1
// again. Only the canvas that saw the press reports drags, and any left-button release or loss
// of the window's focus ends the press.

#include <darv/ui/canvas.h>

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace darv::app::pages {

// A rectangle on a page in points.
struct PageRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    bool operator==(const PageRect&) const = default;
};

// A scene-note icon or a comment bubble, at its centre point.
struct OverlayMarker {
    float x = 0;
    float y = 0;
    std::uint64_t block = 0;

    bool operator==(const OverlayMarker&) const = default;
};

// A row of dots for a line with alternates, centred at (x, y).
struct OverlayAlternates {
    std::uint64_t block = 0;
    std::uint64_t versions = 0;
    std::uint64_t in_use = 0;
    float x = 0;
    float y = 0;
    bool rtl = false;

    bool operator==(const OverlayAlternates&) const = default;
};

struct PageOverlay {
    std::vector<PageRect> selection;
    std::vector<PageRect> matches;
    std::vector<OverlayMarker> notes;
    std::vector<OverlayMarker> comments;
    std::vector<OverlayAlternates> alternates;
    bool caret_here = false;
    float caret_x = 0;
    float caret_top = 0;
    float caret_bottom = 0;
    std::uint64_t page = 0;
    std::optional<ui::Color> ink;
    float scale = 1;

    bool operator==(const PageOverlay&) const = default;
};

struct PageOverlayState {
    std::optional<ui::Instant> last_press_time;
    ui::Point last_press_position; // pixels from the page's corner
    int click_count = 0;
    bool pressed = false;
};

// What the overlay reports. A press counted `count` times (1 click, 2 double, 3 triple).
struct PagePressed {
    int count = 1;
    std::uint64_t page = 0;
    ui::Point point; // page points

    bool operator==(const PagePressed&) const = default;
};
struct PageDragged {
    std::uint64_t page = 0;
    ui::Point point; // page points; may lie outside the page

    bool operator==(const PageDragged&) const = default;
};
struct NoteMarkerPressed {
    std::uint64_t block = 0;
    bool operator==(const NoteMarkerPressed&) const = default;
};
struct CommentMarkerPressed {
    std::uint64_t block = 0;
    bool operator==(const CommentMarkerPressed&) const = default;
};
struct AlternatesMarkerPressed {
    std::uint64_t block = 0;
    bool operator==(const AlternatesMarkerPressed&) const = default;
};
using OverlayEvent = std::variant<PagePressed, PageDragged, NoteMarkerPressed,
                                  CommentMarkerPressed, AlternatesMarkerPressed>;

// Two presses belong to one series when less than 450 ms lie between them and they are less
// than 5 pixels apart.
bool is_multi_click(ui::Instant now, ui::Point position, ui::Instant previous_time,
                    ui::Point previous_position);

// The shapes of one frame, in the canvas's pixels; empty when nothing is to be drawn.
ui::Geometry draw_overlay(const PageOverlay& overlay);
// The pointer over the page: a hand over a marker, the text cursor elsewhere on the page, no
// preference outside it.
ui::Interaction overlay_interaction(const PageOverlay& overlay, ui::Rectangle bounds,
                                    const ui::Cursor& cursor);
// Handles one window event; only mouse events and the loss of focus are looked at.
std::optional<OverlayEvent> overlay_event(const PageOverlay& overlay, PageOverlayState& state,
                                          const ui::Event& event, ui::Rectangle bounds,
                                          const ui::Cursor& cursor);

// The canvas program: the overlay with the function that turns its events into the
// application's messages.
class PageOverlayProgram : public ui::CanvasProgramFor<PageOverlayState> {
public:
    using ToMessage = std::function<std::any(const OverlayEvent&)>;

    PageOverlayProgram(PageOverlay overlay, ToMessage to_message)
        : m_overlay(std::move(overlay)), m_to_message(std::move(to_message)) {}

    const PageOverlay& overlay() const { return m_overlay; }

    ui::Geometry draw(const PageOverlayState& state, ui::Rectangle bounds,
                      const ui::Cursor& cursor) const override;
    std::optional<ui::CanvasAction> update(PageOverlayState& state, const ui::Event& event,
                                           ui::Rectangle bounds,
                                           const ui::Cursor& cursor) override;
    ui::Interaction mouse_interaction(const PageOverlayState& state, ui::Rectangle bounds,
                                      const ui::Cursor& cursor) const override;

private:
    PageOverlay m_overlay;
    ToMessage m_to_message;
};

} // namespace darv::app::pages
