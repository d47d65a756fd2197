#pragma once

#include "darv/ui/widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace darv::ui {

// A part of the view that is built, diffed and laid out again only when its key changes. The
// view gives a key that stands for everything the part shows (its texts, colours, language);
// while the key and the room given to it stay the same, the part built and laid out for an
// earlier frame is drawn and receives events as it is, and `build` is not called.
//
// `build` runs while the view is taken in, before the next update: it may read the state the
// view was made from. The part's layout is kept too, so it must follow from the key and the
// room alone: a text field, whose layout follows what is typed into it, does not belong in one.
class Lazy : public Widget {
public:
    Lazy(std::uint64_t key, std::function<Element()> build);

    std::string_view kind() const override { return "lazy"; }
    Length width() const override;
    Length height() const override;
    std::type_index tag() const override;
    State state() const override;
    std::vector<Tree> children() const override;
    void diff(Tree& tree) override;
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override;
    void operate(Tree& tree, const Node& node, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                    Shell& shell) override;
    Interaction mouse_interaction(const Tree& tree, const Node& node,
                                  const Cursor& cursor) const override;
    void overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) override;
    bool is_opaque_at(const Tree& tree, const Node& node, Point point) const override;
    void dump(const Tree& tree, const Node& node, DumpNode& out) const override;

private:
    std::vector<Element>& content() const;

    std::uint64_t m_key = 0;
    std::function<Element()> m_build;
    // Built on first need, or taken from the frame before when the key agrees.
    mutable std::shared_ptr<std::vector<Element>> m_content;
};

inline Lazy lazy(std::uint64_t key, std::function<Element()> build) {
    return Lazy(key, std::move(build));
}

} // namespace darv::ui
