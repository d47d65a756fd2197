/*
 * Puts custom drawing, icons and page pictures into the widget tree. A canvas forwards its state
 * tag and first state to its program, so the state lives outside the widget and comes back as a
 * type-erased `State` on later calls. The typed adapter turns that `State` back into the program's
 * own type before it calls the program's drawing, update or pointer code. This works only while
 * tag, first state and casts name the same type, which the adapter ensures by deriving all of them
 * from one template parameter. The icon and page widgets carry just their source and the size they
 * ask for.
 */
#pragma once

// Drawing widgets: the canvas with a program and per-widget state, SVG icons, and the page
// primitive widget.

#include "darv/ui/builder.h"
#include "darv/ui/page.h"
#include "darv/ui/shape.h"
#include "darv/ui/svg.h"
#include "darv/ui/widget.h"

namespace darv::ui {

// What a canvas program answers to an event.
struct CanvasAction {
    // Holds exactly the type given to `publish`, and reading it back with `std::any_cast` needs
    // that same type: `publish("x")` stores a `const char*`, not a `std::string`.
    std::optional<std::any> message;
    bool capture = false;
    // A point on the steady clock, not a delay: for a redraw in 100 ms, add that to the current
    // instant.
    std::optional<Instant> redraw_at;

    // `M` must be copyable, because `std::any` demands it even though the message is moved in.
    template <typename M>
    static CanvasAction publish(M message) {
        return CanvasAction{std::any(std::move(message)), false, std::nullopt};
    }
    static CanvasAction captured() { return CanvasAction{std::nullopt, true, std::nullopt}; }
    // Callable on temporaries only, and returns a reference to that same temporary. Use the result
    // within the expression, as in `return CanvasAction::publish(m).and_capture();`; a reference
    // kept longer would dangle.
    CanvasAction&& and_capture() && {
        capture = true;
        return std::move(*this);
    }
    // `std::any` has no equality, so two actions cannot be compared.
    bool operator==(const CanvasAction&) const = delete;
};

// A canvas program with its own state type, kept by the toolkit per canvas.
class CanvasProgram {
public:
    virtual ~CanvasProgram() = default;
    virtual std::type_index state_tag() const = 0;
    virtual State initial_state() const = 0;
    virtual Geometry draw_any(const State& state, Rectangle bounds, const Cursor& cursor) const = 0;
    // The one call that gets the state, and the program itself, as mutable; drawing and the
    // pointer query see both as const.
    virtual std::optional<CanvasAction> update_any(State& state, const Event& event,
                                                   Rectangle bounds, const Cursor& cursor) = 0;
    virtual Interaction interaction_any(const State& state, Rectangle bounds,
                                        const Cursor& cursor) const = 0;
};

// Programs derive from this and work with a plain `S`. The type-erased overrides are final, so a
// program cannot change the tag without the casts or the other way round.
template <typename S>
class CanvasProgramFor : public CanvasProgram {
public:
    using StateType = S;
    virtual Geometry draw(const S& state, Rectangle bounds, const Cursor& cursor) const = 0;
    virtual std::optional<CanvasAction> update(S& state, const Event& event, Rectangle bounds,
                                               const Cursor& cursor) {
        (void)state, (void)event, (void)bounds, (void)cursor;
        // No action by default, so a program that only draws needs to override just `draw`.
        return std::nullopt;
    }
    virtual Interaction mouse_interaction(const S& state, Rectangle bounds,
                                          const Cursor& cursor) const {
        (void)state, (void)bounds, (void)cursor;
        return Interaction::None;
    }

    std::type_index state_tag() const final { return typeid(S); }
    // `S` needs a default constructor. `S{}` also zeroes plain values, so an `int` state starts at
    // 0.
    State initial_state() const final { return State::make(S{}); }
    Geometry draw_any(const State& state, Rectangle bounds, const Cursor& cursor) const final {
        // The cast relies on the state having been made by `initial_state` of a program with the
        // same `S`.
        return draw(state.get<S>(), bounds, cursor);
    }
    std::optional<CanvasAction> update_any(State& state, const Event& event, Rectangle bounds,
                                           const Cursor& cursor) final {
        return update(state.get<S>(), event, bounds, cursor);
    }
    Interaction interaction_any(const State& state, Rectangle bounds,
                                const Cursor& cursor) const final {
        return mouse_interaction(state.get<S>(), bounds, cursor);
    }
};

// Shapes are drawn relative to the canvas's corner; `bounds` passed to the program is the
// canvas's rectangle in window coordinates.
class Canvas : public Widget {
public:
    // The program must not be null: the tag and state calls dereference it unchecked.
    explicit Canvas(std::shared_ptr<CanvasProgram> program) : m_program(std::move(program)) {}

    std::string_view kind() const override { return "canvas"; }
    Length width() const override { return m_width; }
    Length height() const override { return m_height; }
    // Names the state type, not the program type, so two different programs with the same `S`
    // report the same tag.
    std::type_index tag() const override { return m_program->state_tag(); }
    State state() const override { return m_program->initial_state(); }
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override;
    Status on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                    Shell& shell) override;
    Interaction mouse_interaction(const Tree& tree, const Node& node,
                                  const Cursor& cursor) const override;
    void dump(const Tree& tree, const Node& node, DumpNode& out) const override;

    DARV_UI_SET(Canvas, width, Length, m_width)
    DARV_UI_SET(Canvas, height, Length, m_height)
    CanvasProgram& program() const { return *m_program; }

private:
    // Shared, so whatever `update` changes in the program's own members is seen by every holder.
    // Data that belongs to one canvas goes into `S` instead.
    std::shared_ptr<CanvasProgram> m_program;
    Length m_width = Length::fill();
    Length m_height = Length::fill();
};

// `P` must derive from `CanvasProgram`. It is taken by value and moved to the heap, so the
// caller's copy is not the one that runs.
template <typename P>
Canvas canvas(P program) {
    return Canvas(std::make_shared<P>(std::move(program)));
}

// An SVG icon, optionally tinted with one colour (its alpha used as a mask).
class Svg : public Widget {
public:
    explicit Svg(SvgHandle handle) : m_handle(std::move(handle)) {}

    std::string_view kind() const override { return "svg"; }
    Length width() const override { return m_width; }
    Length height() const override { return m_height; }
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override;
    void dump(const Tree& tree, const Node& node, DumpNode& out) const override;

    DARV_UI_SET(Svg, width, Length, m_width)
    DARV_UI_SET(Svg, height, Length, m_height)
    DARV_UI_SET(Svg, color, std::optional<Color>, m_color)

private:
    SvgHandle m_handle;
    Length m_width = Length::fixed(16);
    Length m_height = Length::fixed(16);
    std::optional<Color> m_color;
};

inline Svg svg(SvgHandle handle) {
    return Svg(std::move(handle));
}

// A page picture from its raster, drawn through the page primitive.
class PageWidget : public Widget {
public:
    // The size is the caller's to choose and is asked for as fixed on both axes; it has no setter,
    // so another size means another widget.
    PageWidget(PagePrimitive primitive, float width, float height)
        : m_primitive(std::move(primitive)), m_width(width), m_height(height) {}

    std::string_view kind() const override { return "page"; }
    Length width() const override { return Length::fixed(m_width); }
    Length height() const override { return Length::fixed(m_height); }
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override;
    void dump(const Tree& tree, const Node& node, DumpNode& out) const override;

private:
    // Mutable so that the const `draw` can still change or hand over the primitive.
    mutable PagePrimitive m_primitive;
    float m_width;
    float m_height;
};

inline PageWidget page(PagePrimitive primitive, float width, float height) {
    return PageWidget(std::move(primitive), width, height);
}

} // namespace darv::ui
