/*
 * Builds a child element from a function and keeps it, together with its last layout, for as long
 * as its key stays the same. The built content is shared between the Lazy object and a LazyState
 * in the widget tree, so a later Lazy with the same key takes it over in diff without calling its
 * own build function. The other methods then work on whatever content diff or state settled on. On
 * an existing tree diff has to run before them, since content() builds at once when nothing has
 * been adopted.
 */
#include "darv/ui/lazy.h"

#include <optional>

namespace darv::ui {

namespace {

struct LazyState {
    std::uint64_t key = 0;
    std::shared_ptr<std::vector<Element>> content;
    // The layout made for these limits and text size, with child positions relative.
    struct Laid {
        Size min;
        Size max;
        float text_size = 0;
        Node node;
    };
    std::optional<Laid> laid;
};

bool same(Size a, Size b) { return a.width == b.width && a.height == b.height; }

} // namespace

Lazy::Lazy(std::uint64_t key, std::function<Element()> build)
    : m_key(key), m_build(std::move(build)) {}

// Builds at most once per object. The vector then holds exactly one Element, empty if there is no
// build function, so content()[0] is valid even when there is nothing to show.
std::vector<Element>& Lazy::content() const {
    if (!m_content) {
        m_content = std::make_shared<std::vector<Element>>();
        m_content->push_back(m_build ? m_build() : Element());
    }
    return *m_content;
}

Length Lazy::width() const { return content()[0] ? content()[0]->width() : Length::shrink(); }
Length Lazy::height() const { return content()[0] ? content()[0]->height() : Length::shrink(); }

std::type_index Lazy::tag() const { return typeid(LazyState); }

State Lazy::state() const {
    LazyState s;
    s.key = m_key;
    // Forces the build, so that the stored pointer is not null and refers to the same element that
    // children() describes.
    content();
    s.content = m_content;
    return State::make(std::move(s));
}

std::vector<Tree> Lazy::children() const {
    std::vector<Tree> out;
    out.push_back(Tree::of(content()[0]));
    return out;
}

void Lazy::diff(Tree& tree) {
    LazyState& s = tree.state_as<LazyState>();
    if (s.content && s.key == m_key) {
        // Unchanged: the widgets and their state stay as the last frame left them.
        m_content = s.content;
        return;
    }
    // The key changed, so content() builds the new element here and the child tree is matched
    // against it.
    tree.diff_children(content());
    s.key = m_key;
    s.content = m_content;
    // The kept layout belongs to the old content and must go with it.
    s.laid.reset();
}

Node Lazy::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    LazyState& s = tree.state_as<LazyState>();
    // A hit needs exact equality of both limits and the text size, and then skips the child's
    // layout altogether.
    if (s.laid && same(s.laid->min, limits.min()) && same(s.laid->max, limits.max()) &&
        s.laid->text_size == context.default_text_size)
        return s.laid->node;
    Element& child = content()[0];
    Node inner = child ? child->layout(tree.children[0], limits, context) : Node();
    Node node(inner.size(), {std::move(inner)});
    s.laid = LazyState::Laid{limits.min(), limits.max(), context.default_text_size, node};
    return node;
}

void Lazy::draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
                const Cursor& cursor) const {
    draw_children(content(), tree, renderer, context, node, cursor);
}

void Lazy::operate(Tree& tree, const Node& node, Operation& operation) {
    operate_children(content(), tree, node, operation);
}

Status Lazy::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                      Shell& shell) {
    return dispatch_children(content(), tree, event, node, cursor, shell);
}

Interaction Lazy::mouse_interaction(const Tree& tree, const Node& node,
                                    const Cursor& cursor) const {
    return children_interaction(content(), tree, node, cursor);
}

void Lazy::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    children_overlays(content(), tree, node, translation, out);
}

bool Lazy::is_opaque_at(const Tree& tree, const Node& node, Point point) const {
    return children_opaque_at(content(), tree, node, point);
}

void Lazy::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    dump_children(content(), tree, node, out);
}

} // namespace darv::ui
