/*
 * Shows content larger than its own box: the single child is laid out with unlimited room along
 * the scrolling axes, then drawn shifted by an offset and clipped to the box. Sizes, offset and
 * drag state live in ScrollState inside the tree; layout writes the sizes and axes there, and
 * drawing and event handling depend on them, so layout has to come first. An event goes to a
 * running auto-scroll, then to the bars, then to the content, and the wheel moves the view only if
 * the content ignored it. Bar geometry is recomputed from the state wherever it is needed, so hit
 * tests agree with what is drawn.
 */
#include "darv/ui/scrollable.h"

#include "darv/ui/renderer.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace darv::ui {

// Gives the offset as a fraction of the distance that can be scrolled: content 1000 wide in a view
// 400 wide at offset 150 gives 150 / 600 = 0.25. An axis whose content fits gives 0 instead of
// dividing by zero.
RelativeOffset Viewport::relative_offset() const {
    float mx = content_bounds.width - bounds.width, my = content_bounds.height - bounds.height;
    return {mx > 0 ? offset.x / mx : 0.0f, my > 0 ? offset.y / my : 0.0f};
}

namespace {

enum class Axis : std::uint8_t { X, Y };

// Auto-scrolling, started by a middle-button press: the view moves towards the pointer, the
// faster the farther the pointer is from where the press was. A press held while the pointer
// moves away ends with its release; a click leaves it running until the next press or Escape.
struct AutoScroll {
    Point origin;
    Point pointer;
    // Time of the latest frame or pointer move; the next step covers the time since then.
    Instant last;
    bool dragged = false; // the pointer left the dead zone while the button was held
    bool held = true;
};

// Within this distance of the origin the view stands still.
constexpr float auto_scroll_dead_zone = 8;
// Pixels a second per pixel of distance beyond the dead zone.
constexpr float auto_scroll_gain = 8;
// Half the side of the square behind the icon, whose arrows reach 9 from the centre.
constexpr float auto_scroll_radius = 14;
// Only the wait until the next frame is asked for. The distance moved comes from measured time, so
// a late frame does not slow the scrolling.
constexpr auto auto_scroll_frame = std::chrono::milliseconds(16);

// Returns signed pixels a second, rising from 0 at the edge of the dead zone so that the view
// starts without a jump. A distance of -20 is 12 beyond the zone and gives -96.
float auto_scroll_speed(float distance) {
    float beyond = std::abs(distance) - auto_scroll_dead_zone;
    return beyond > 0 ? std::copysign(beyond * auto_scroll_gain, distance) : 0;
}

// Arrows around a dot, pointing the ways the view can move, centred on (0, 0).
Geometry auto_scroll_icon(bool vertical, bool horizontal, Color colour) {
    Geometry g;
    g.push_back(shape::Circle{{0, 0}, 1.5f, colour});
    auto arrow = [&](Point tip, Point a, Point b) { g.push_back(shape::Polygon{{tip, a, b}, colour}); };
    if (vertical) {
        arrow({0, -9}, {-3.5f, -5}, {3.5f, -5});
        arrow({0, 9}, {-3.5f, 5}, {3.5f, 5});
    }
    if (horizontal) {
        arrow({-9, 0}, {-5, -3.5f}, {-5, 3.5f});
        arrow({9, 0}, {5, -3.5f}, {5, 3.5f});
    }
    return g;
}

// Scroll offsets are kept from the anchored edge, so a bar anchored to the end stays at the
// end while the content grows.
struct ScrollState : ScrollTarget {
    // May exceed the present range after the content shrinks. It is clamped when read, not here,
    // so the old position returns if the content grows back before the next scroll.
    Vector stored;
    Size bounds;
    Size content;
    Alignment anchor_x = Alignment::Start;
    Alignment anchor_y = Alignment::Start;
    bool allow_x = false;
    bool allow_y = true;
    std::optional<Axis> dragging;
    float grab = 0; // pointer offset inside the scroller while dragging
    // The viewport last passed to m_on_scroll, kept so that an unchanged one is not published
    // again.
    std::optional<Viewport> reported;
    bool hovered = false;
    std::optional<AutoScroll> auto_scroll;
    // The content builds only what is near the view (it said so through the port).
    bool follows_offset = false;
    // A row asked for by an operation, handed to the content when it is next laid out.
    std::optional<std::size_t> pending_row;

    // The farthest offset on this axis. Zero means that the axis is off or the content fits, and
    // the rest of the code takes it as the sign that no bar is needed.
    float max_x() const { return allow_x ? std::max(0.0f, content.width - bounds.width) : 0; }
    float max_y() const { return allow_y ? std::max(0.0f, content.height - bounds.height) : 0; }
    // Converts the stored distance to one from the top left. Anchored to the end with stored 0, a
    // range of 600 gives 600, and when the content grows by 100 the same stored 0 gives 700.
    Vector offset() const {
        float x = std::clamp(stored.x, 0.0f, max_x()), y = std::clamp(stored.y, 0.0f, max_y());
        return {anchor_x == Alignment::End ? max_x() - x : x,
                anchor_y == Alignment::End ? max_y() - y : y};
    }
    // Takes offsets from the top left and leaves an axis without a value as it was. The range is
    // that of the last layout, so sizes must be up to date before this is called.
    void set_offset(std::optional<float> x, std::optional<float> y) {
        if (x) {
            // Non-finite input is dealt with before the clamp, because std::clamp does not stop a
            // NaN.
            float v = std::clamp(finite_or_zero(*x), 0.0f, max_x());
            stored.x = anchor_x == Alignment::End ? max_x() - v : v;
        }
        if (y) {
            float v = std::clamp(finite_or_zero(*y), 0.0f, max_y());
            stored.y = anchor_y == Alignment::End ? max_y() - v : v;
        }
    }
    void snap_to(RelativeOffset r) override {
        set_offset(r.x ? std::optional(*r.x * max_x()) : std::nullopt,
                   r.y ? std::optional(*r.y * max_y()) : std::nullopt);
    }
    void scroll_to(AbsoluteOffset a) override { set_offset(a.x, a.y); }
    // Starts from the clamped offset, not the stored one, so an excess left over from larger
    // content does not swallow the first steps.
    void scroll_by(AbsoluteOffset d) override {
        Vector o = offset();
        set_offset(d.x ? std::optional(o.x + *d.x) : std::nullopt,
                   d.y ? std::optional(o.y + *d.y) : std::nullopt);
    }
    // Dropped when vertical scrolling is off, since layout then gives the content no port to read
    // the row from.
    void scroll_to_row(std::size_t row) override {
        if (allow_y)
            pending_row = row;
    }
    bool needs_layout() const override { return follows_offset; }
};

// A rail and its scroller are set together, so testing the rail is enough before dereferencing the
// scroller.
struct Bars {
    std::optional<Rectangle> v_rail, v_scroller, h_rail, h_scroller;
};

// Places the bars for the current offset. With a view 200 high, content 800 high and only a
// vertical bar, the scroller is 200 * 200 / 800 = 50 long; at offset 300 of 600 it starts 150 *
// 0.5 = 75 below the top of the rail.
Bars bars_of(const ScrollState& s, Rectangle b, const Scrollbar& vs, const Scrollbar& hs) {
    Bars bars;
    Vector o = s.offset();
    bool has_v = s.max_y() > 0, has_h = s.max_x() > 0;
    if (has_v) {
        // Leaves the corner free when both bars show, so that the rails do not cross.
        float h = b.height - (has_h ? hs.width + 2 * hs.margin : 0);
        Rectangle rail{b.right() - vs.margin - vs.width, b.y, vs.width, std::max(0.0f, h)};
        // At least 12 long so that it can still be grabbed in very long content, but no longer
        // than a rail that is itself shorter than 12.
        float len = std::max(std::min(rail.height, 12.0f),
                             rail.height * b.height / std::max(s.content.height, 1.0f));
        float y = rail.y + (rail.height - len) * (o.y / s.max_y());
        bars.v_rail = rail;
        bars.v_scroller =
            Rectangle{rail.x + (rail.width - vs.scroller_width) / 2, y, vs.scroller_width, len};
    }
    if (has_h) {
        float w = b.width - (has_v ? vs.width + 2 * vs.margin : 0);
        Rectangle rail{b.x, b.bottom() - hs.margin - hs.width, std::max(0.0f, w), hs.width};
        float len = std::max(std::min(rail.width, 12.0f),
                             rail.width * b.width / std::max(s.content.width, 1.0f));
        float x = rail.x + (rail.width - len) * (o.x / s.max_x());
        bars.h_rail = rail;
        bars.h_scroller =
            Rectangle{x, rail.y + (rail.height - hs.scroller_width) / 2, len, hs.scroller_width};
    }
    return bars;
}

// Children keep their unscrolled positions, so the pointer is moved instead: at y 50 with offset
// 300 the content sees 350. The bounds are in outer coordinates and must be tested with the
// original cursor; a pointer outside them could otherwise land on content that is clipped away.
Cursor content_cursor(const Cursor& cursor, Rectangle bounds, Vector offset) {
    Cursor c = cursor.translated(offset);
    if (!cursor.is_over(bounds))
        c.levitating = true;
    return c;
}

} // namespace

// Must name the same type that state() creates, since the other methods read the state back as
// ScrollState.
std::type_index Scrollable::tag() const {
    return typeid(ScrollState);
}
State Scrollable::state() const {
    return State::make(ScrollState{});
}
std::vector<Tree> Scrollable::children() const {
    return {Tree::of(m_content[0])};
}
void Scrollable::diff(Tree& tree) {
    tree.diff_children(m_content);
}

Node Scrollable::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    ScrollState& state = tree.state_as<ScrollState>();
    // Axes and anchors are set before the offset is read below, because offset() depends on them.
    state.allow_x = m_direction != ScrollDirection::Vertical;
    state.allow_y = m_direction != ScrollDirection::Horizontal;
    state.anchor_x = m_horizontal.anchor;
    state.anchor_y = m_vertical.anchor;
    Limits own = limits.width(m_width).height(m_height);
    Size max = own.max();
    // A scrolling axis has no upper limit, so the content takes its full length there; on the
    // other axis it must fit the room this widget has.
    Limits content_limits(
        {0, 0}, {state.allow_x ? unbounded : max.width, state.allow_y ? unbounded : max.height});
    ScrollPort port;
    // Still based on the sizes of the previous layout, as the new content size is not known yet.
    port.offset = state.offset().y;
    port.extent = max.height;
    // Taking the row out of the state hands it over once; later layouts do not jump back to it.
    port.row = std::exchange(state.pending_row, std::nullopt);
    // The content sees this port, or none if there is no vertical scrolling, so that it does not
    // follow an enclosing scrollable's offset by mistake. The outer port is put back right after
    // the child's layout.
    ScrollPort* outer = std::exchange(context.scroll, state.allow_y ? &port : nullptr);
    Node content = m_content[0]->layout(tree.children[0], content_limits, context);
    context.scroll = outer;
    Size size = own.resolve(m_width, m_height, content.size());
    state.bounds = size;
    state.content = content.size();
    state.follows_offset = port.follows_offset;
    // The content may ask for a new vertical offset. This has to follow the size updates above,
    // because set_offset clamps to the new range and converts by it for an end anchor.
    if (port.request)
        state.set_offset(std::nullopt, *port.request);
    std::vector<Node> kids;
    kids.push_back(std::move(content));
    return Node(size, std::move(kids));
}

void Scrollable::draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                      const Node& node, const Cursor& cursor) const {
    const ScrollState& state = tree.state_as<ScrollState>();
    Vector offset = state.offset();
    Rectangle b = node.bounds;
    Bars bars = bars_of(state, b, m_vertical, m_horizontal);
    bool over_bar = (bars.v_rail && cursor.is_over(*bars.v_rail)) ||
                    (bars.h_rail && cursor.is_over(*bars.h_rail));
    // Dragging comes first because the pointer may leave the bounds while the bar is held.
    ScrollableStatus status = state.dragging                  ? ScrollableStatus::Dragged
                              : cursor.is_over(b) || over_bar ? ScrollableStatus::Hovered
                                                              : ScrollableStatus::Active;
    ScrollableStyle style =
        m_style ? m_style(context.theme, status) : default_scrollable_style(context.theme, status);
    // Drawn before the clip is pushed, so that a shadow can reach past the bounds.
    renderer.fill_quad(
        b, Quad{style.container.background, style.container.border, style.container.shadow});
    renderer.push_clip(b);
    renderer.push_translation(-offset);
    DrawContext inner = context;
    if (style.container.text_color)
        inner.text_color = *style.container.text_color;
    // The visible area in the content's coordinates: a view from 0 to 200 at offset 300 becomes
    // 300 to 500, cut further by what the parent shows.
    inner.viewport = context.viewport.translated(offset).intersection(b.translated(offset));
    draw_children(m_content, tree, renderer, inner, node, content_cursor(cursor, b, offset));
    renderer.pop_translation();
    // Called after the translation is popped, so the bars stay in place over the moving content
    // while still being clipped.
    auto draw_bar = [&](const std::optional<Rectangle>& rail,
                        const std::optional<Rectangle>& scroller, const RailStyle& rs) {
        if (!rail)
            return;
        renderer.fill_quad(*rail, Quad{rs.background, rs.border, {}});
        renderer.fill_quad(*scroller, Quad{rs.scroller_color, rs.scroller_border, {}});
    };
    draw_bar(bars.v_rail, bars.v_scroller, style.vertical_rail);
    draw_bar(bars.h_rail, bars.h_scroller, style.horizontal_rail);
    if (state.auto_scroll) {
        const AutoScrollStyle& a = style.auto_scroll;
        Point o = state.auto_scroll->origin;
        float r = auto_scroll_radius;
        renderer.fill_quad(Rectangle{o.x - r, o.y - r, 2 * r, 2 * r},
                           Quad{a.background, a.border, a.shadow});
        // Uses the ranges, not the allowed axes, so arrows appear only where there is something to
        // scroll.
        renderer.draw_geometry(
            auto_scroll_icon(state.max_y() > 0, state.max_x() > 0, a.icon), o);
    }
    renderer.pop_clip();
}

void Scrollable::operate(Tree& tree, const Node& node, Operation& operation) {
    ScrollState& state = tree.state_as<ScrollState>();
    operation.scrollable(state, m_id, node.bounds,
                         Rectangle::of(node.bounds.position(), state.content));
    operate_children(m_content, tree, node, operation);
}

// Compares the offset before and after handling, which catches wheel, bar and auto-scroll alike.
// Content that builds only the part near the view needs a new layout then; for other content a
// redraw is enough.
Status Scrollable::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                            Shell& shell) {
    ScrollState& state = tree.state_as<ScrollState>();
    const Vector before = state.offset();
    Status status = handle_event(tree, event, node, cursor, shell);
    if (state.follows_offset && state.offset() != before)
        shell.invalidate_layout();
    return status;
}

Status Scrollable::handle_event(Tree& tree, const Event& event, const Node& node,
                                const Cursor& cursor, Shell& shell) {
    ScrollState& state = tree.state_as<ScrollState>();
    Rectangle b = node.bounds;
    Status status = Status::Ignored;
    Bars bars = bars_of(state, b, m_vertical, m_horizontal);
    auto over = [&](const std::optional<Rectangle>& r) { return r && cursor.is_over(*r); };
    // Comes before the early returns of auto-scrolling, so the hover state stays current while it
    // runs. A cursor that left the window counts as outside whatever position it still carries.
    if (is_mouse_event(event))
        track_hover(state.hovered,
                    !std::holds_alternative<CursorLeft>(event) &&
                        (cursor.is_over(b) || over(bars.v_rail) || over(bars.h_rail)),
                    shell);

    if (state.auto_scroll) {
        AutoScroll& a = *state.auto_scroll;
        auto stop = [&] {
            state.auto_scroll.reset();
            shell.request_redraw();
            return Status::Captured;
        };
        // Does not return, so the content also gets the frame and the new offset is reported at
        // the end.
        if (auto* frame = std::get_if<RedrawRequested>(&event)) {
            // A pointer move can set the last time later than this frame's, hence the floor at
            // zero.
            float seconds =
                std::max(0.0f, std::chrono::duration<float>(frame->now - a.last).count());
            a.last = frame->now;
            float vx = state.allow_x ? auto_scroll_speed(a.pointer.x - a.origin.x) : 0;
            float vy = state.allow_y ? auto_scroll_speed(a.pointer.y - a.origin.y) : 0;
            // With the pointer 20 below the origin the speed is 96, about 1.5 pixels for a 16 ms
            // frame. Inside the dead zone no further frame is asked for; the next pointer move
            // starts them again.
            if (vx != 0 || vy != 0) {
                Vector o = state.offset();
                state.set_offset(vx != 0 ? std::optional(o.x + vx * seconds) : std::nullopt,
                                 vy != 0 ? std::optional(o.y + vy * seconds) : std::nullopt);
                shell.request_redraw_at(frame->now + auto_scroll_frame);
            }
        } else if (auto* moved = std::get_if<CursorMoved>(&event)) {
            a.pointer = moved->position;
            // Measured in a straight line, while speed is taken per axis: 7 right and 7 down is
            // 9.9 away and counts as dragged, although neither axis moves yet.
            if (a.held && std::hypot(a.pointer.x - a.origin.x, a.pointer.y - a.origin.y) >
                              auto_scroll_dead_zone)
                a.dragged = true;
            // Frames start again from now, not from when the pointer stood still.
            a.last = shell.now();
            shell.request_redraw();
            return Status::Captured;
        } else if (std::holds_alternative<ButtonPressed>(event)) {
            return stop();
        } else if (auto* released = std::get_if<ButtonReleased>(&event);
                   released && released->button == MouseButton::Middle) {
            if (a.dragged)
                return stop();
            // The press was a click, so scrolling goes on without the button and later moves no
            // longer set dragged.
            a.held = false;
            return Status::Captured;
        } else if (auto* key = std::get_if<KeyPressed>(&event);
                   key && key->key.is(NamedKey::Escape)) {
            return stop();
        } else if (is_mouse_event(event)) {
            return Status::Captured;
        }
    }

    if (state.dragging && std::holds_alternative<CursorMoved>(event) && cursor.point) {
        Point p = *cursor.point;
        if (*state.dragging == Axis::Y && bars.v_rail) {
            // The distance the scroller can travel. With a rail of 200, a scroller of 50 and a
            // grab of 10, a pointer 85 below the rail's top gives (85 - 10) / 150 = 0.5, half the
            // range. A scroller that fills its rail gives 0.
            float span = bars.v_rail->height - bars.v_scroller->height;
            float t = span > 0 ? (p.y - bars.v_rail->y - state.grab) / span : 0;
            state.set_offset(std::nullopt, std::clamp(t, 0.0f, 1.0f) * state.max_y());
        } else if (*state.dragging == Axis::X && bars.h_rail) {
            float span = bars.h_rail->width - bars.h_scroller->width;
            float t = span > 0 ? (p.x - bars.h_rail->x - state.grab) / span : 0;
            state.set_offset(std::clamp(t, 0.0f, 1.0f) * state.max_x(), std::nullopt);
        }
        shell.request_redraw();
        status = Status::Captured;
    } else if (state.dragging && is_left_release(event)) {
        state.dragging.reset();
        shell.request_redraw();
        status = Status::Captured;
    } else if (is_left_press(event) && (over(bars.v_rail) || over(bars.h_rail))) {
        Point p = *cursor.point;
        if (over(bars.v_rail)) {
            state.dragging = Axis::Y;
            // A press on the rail beside the scroller centres the scroller on the pointer, as far
            // as the rail allows, and the drag goes on from there.
            if (!bars.v_scroller->contains(p)) {
                float span = bars.v_rail->height - bars.v_scroller->height;
                float t =
                    span > 0 ? (p.y - bars.v_rail->y - bars.v_scroller->height / 2) / span : 0;
                state.set_offset(std::nullopt, std::clamp(t, 0.0f, 1.0f) * state.max_y());
                // The scroller has moved, and the grab below must be measured from its new place
                // or the next move would make it jump.
                bars = bars_of(state, b, m_vertical, m_horizontal);
            }
            state.grab = p.y - bars.v_scroller->y;
        } else {
            state.dragging = Axis::X;
            if (!bars.h_scroller->contains(p)) {
                float span = bars.h_rail->width - bars.h_scroller->width;
                float t = span > 0 ? (p.x - bars.h_rail->x - bars.h_scroller->width / 2) / span : 0;
                state.set_offset(std::clamp(t, 0.0f, 1.0f) * state.max_x(), std::nullopt);
                bars = bars_of(state, b, m_vertical, m_horizontal);
            }
            state.grab = p.x - bars.h_scroller->x;
        }
        shell.request_redraw();
        status = Status::Captured;
    } else {
        // The content comes first, so a nested scrollable can take the wheel or the middle button
        // before this one does.
        Vector offset = state.offset();
        status = dispatch_children(m_content, tree, event, node, content_cursor(cursor, b, offset),
                                   shell);
        auto* wheel = std::get_if<WheelScrolled>(&event);
        auto* press = std::get_if<ButtonPressed>(&event);
        if (status == Status::Ignored && press && press->button == MouseButton::Middle &&
            !state.auto_scroll && cursor.is_over(b) && cursor.point &&
            (state.max_x() > 0 || state.max_y() > 0)) {
            state.auto_scroll = AutoScroll{*cursor.point, *cursor.point, shell.now()};
            shell.request_redraw();
            status = Status::Captured;
        } else if (status == Status::Ignored && wheel && cursor.is_over(b)) {
            // A positive wheel delta lowers the offset, hence the minus signs; line deltas become
            // pixels through line_height.
            float unit = wheel->delta.unit == ScrollDelta::Unit::Lines ? line_height : 1;
            float dx = -wheel->delta.x * unit, dy = -wheel->delta.y * unit;
            // Lets a plain vertical wheel move a view that scrolls only sideways.
            if (m_direction == ScrollDirection::Horizontal && dx == 0)
                std::swap(dx, dy);
            state.set_offset(state.allow_x ? std::optional(offset.x + dx) : std::nullopt,
                             state.allow_y ? std::optional(offset.y + dy) : std::nullopt);
            shell.request_redraw();
            // Captured even at the end of the range, so an enclosing scrollable does not start
            // moving instead.
            status = Status::Captured;
        }
    }
    if (m_on_scroll) {
        Viewport v{state.offset(), b, Rectangle::of(b.position(), state.content)};
        // The first event reports too, as nothing is stored yet. A size changed by layout is
        // noticed here at a later event.
        if (!state.reported || *state.reported != v) {
            state.reported = v;
            shell.publish(m_on_scroll(v));
        }
    }
    return status;
}

// The bars lie over the content, so they and a running drag decide before the content is asked.
Interaction Scrollable::mouse_interaction(const Tree& tree, const Node& node,
                                          const Cursor& cursor) const {
    const ScrollState& state = tree.state_as<ScrollState>();
    Bars bars = bars_of(state, node.bounds, m_vertical, m_horizontal);
    if ((bars.v_rail && cursor.is_over(*bars.v_rail)) ||
        (bars.h_rail && cursor.is_over(*bars.h_rail)) || state.dragging)
        return Interaction::Idle;
    if (state.auto_scroll)
        return Interaction::Grabbing;
    return children_interaction(m_content, tree, node,
                                content_cursor(cursor, node.bounds, state.offset()));
}

void Scrollable::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    // Subtracting the offset keeps the children's overlays beside the content as it appears on
    // screen.
    children_overlays(m_content, tree, node, translation - tree.state_as<ScrollState>().offset(),
                      out);
}

bool Scrollable::is_opaque_at(const Tree& tree, const Node& node, Point point) const {
    if (!node.bounds.contains(point))
        return false;
    const ScrollState& state = tree.state_as<ScrollState>();
    return children_opaque_at(m_content, tree, node, point + state.offset());
}

void Scrollable::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    Vector o = tree.state_as<ScrollState>().offset();
    // The casts cut off fractions, so 12.9 shows as 12.
    out.text = "offset " + std::to_string(int(o.x)) + "," + std::to_string(int(o.y));
    if (tree.state_as<ScrollState>().auto_scroll)
        out.text += " auto-scroll";
    dump_children(m_content, tree, node, out);
}

} // namespace darv::ui
