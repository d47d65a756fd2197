/*
 * Carries widget state from one build of the interface to the next and walks elements together
 * with their state and layout. Elements are rebuilt while a Tree holds what must last, so
 * diff_children has to pair old trees with new elements before the walking helpers run. Those
 * helpers match element, tree and layout node by index and stop at the shorter of the element and
 * node lists. The dump functions turn the same three structures into a searchable, printable
 * description.
 */
#include "darv/ui/widget.h"

#include <sstream>
#include <unordered_map>

namespace darv::ui {

// Builds the tree of an element seen for the first time, with its initial state; nothing is
// carried over.
Tree Tree::of(const Element& element) {
    Tree t;
    t.tag = element->tag();
    t.state = element->state();
    t.children = element->children();
    t.key = element->id();
    return t;
}

void Tree::diff_children(std::vector<Element>& elements) {
    diff_children(elements, {});
}

// Pairs by identity first: a layer key, or else the element's own id. With old ids a, b and new
// ids b, a, each state follows its id to the new place. An element without identity can only take
// the unkeyed old tree at its own index, so inserting one before it may cost it its state.
void Tree::diff_children(std::vector<Element>& elements, const std::vector<std::string>& keys) {
    std::vector<Tree> old = std::move(children);
    children.clear();
    std::vector<bool> used(old.size(), false);
    std::unordered_map<std::string, std::size_t> by_key;
    // With duplicate ids emplace keeps the first, so a later old tree of that id is never matched
    // and its state is dropped.
    for (std::size_t i = 0; i < old.size(); ++i)
        if (old[i].key)
            by_key.emplace(*old[i].key, i);
    children.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        Element& element = elements[i];
        std::optional<std::string> identity;
        // The prefix keeps layer keys from matching plain element ids in by_key. An empty key
        // falls back to the id.
        if (i < keys.size() && !keys[i].empty())
            identity = "layer:" + keys[i];
        else if (auto id = element->id())
            identity = *id;
        std::optional<std::size_t> match;
        if (identity) {
            auto found = by_key.find(*identity);
            if (found != by_key.end() && !used[found->second])
                match = found->second;
        } else if (i < old.size() && !used[i] && !old[i].key) {
            match = i;
        }
        // State is reused only for the same kind of state, since the new widget will read it as
        // its own type. Old trees left unclaimed are destroyed with the old list on return.
        if (match && old[*match].tag == element->tag()) {
            used[*match] = true;
            Tree t = std::move(old[*match]);
            // The element updates the old tree in place, so its own children are paired in turn.
            element->diff(t);
            t.key = identity;
            children.push_back(std::move(t));
        } else {
            Tree t = Tree::of(element);
            // Tree::of stored the plain id; the layer key has to replace it for the next diff to
            // find this tree.
            t.key = identity;
            children.push_back(std::move(t));
        }
    }
}

Status dispatch_children(std::vector<Element>& children, Tree& tree, const Event& event,
                         const Node& node, const Cursor& cursor, Shell& shell) {
    Status status = Status::Ignored;
    // A captured event still goes on to the remaining children; merge folds their answers into one
    // status. The tree must have an entry for each child visited, as its size is not checked.
    for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i)
        status = merge(status, children[i]->on_event(tree.children[i], event, node.children[i],
                                                     cursor, shell));
    return status;
}

void draw_children(const std::vector<Element>& children, const Tree& tree, Renderer& renderer,
                   const DrawContext& context, const Node& node, const Cursor& cursor) {
    for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i) {
        const Node& child = node.children[i];
        // Children outside the viewport are skipped, but one of zero size is still drawn, since
        // its empty bounds say nothing about where it may paint.
        if (!child.bounds.intersects(context.viewport) &&
            !(child.bounds.width == 0 && child.bounds.height == 0))
            continue;
        children[i]->draw(tree.children[i], renderer, context, child, cursor);
    }
}

void operate_children(std::vector<Element>& children, Tree& tree, const Node& node,
                      Operation& operation) {
    for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i)
        children[i]->operate(tree.children[i], node.children[i], operation);
}

Interaction children_interaction(const std::vector<Element>& children, const Tree& tree,
                                 const Node& node, const Cursor& cursor) {
    Interaction best = Interaction::None;
    for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i) {
        Interaction it = children[i]->mouse_interaction(tree.children[i], node.children[i], cursor);
        // The enum's order is its priority: the greatest value among the children wins, and on a
        // tie the result is unchanged.
        if (it > best)
            best = it;
    }
    return best;
}

void children_overlays(std::vector<Element>& children, Tree& tree, const Node& node,
                       Vector translation, OverlayList& out) {
    for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i)
        children[i]->overlay(tree.children[i], node.children[i], translation, out);
}

bool children_opaque_at(const std::vector<Element>& children, const Tree& tree, const Node& node,
                        Point point) {
    for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i)
        if (children[i]->is_opaque_at(tree.children[i], node.children[i], point))
            return true;
    return false;
}

DumpNode dump_element(const Element& element, const Tree& tree, const Node& node) {
    DumpNode out;
    out.kind = std::string(element->kind());
    out.bounds = node.bounds;
    if (auto id = element->id())
        out.id = *id;
    // The common fields are filled in first; the widget then adds its own details and its children
    // to the same node.
    element->dump(tree, node, out);
    return out;
}

void dump_children(const std::vector<Element>& children, const Tree& tree, const Node& node,
                   DumpNode& out) {
    for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i)
        out.children.push_back(dump_element(children[i], tree.children[i], node.children[i]));
}

// Searches depth first, the node itself before its children, and returns the first exact match.
// The pointer refers into this dump, so it is valid only while the dump lives unchanged.
const DumpNode* DumpNode::find_id(std::string_view wanted) const {
    if (id == wanted)
        return this;
    for (const DumpNode& c : children)
        if (const DumpNode* f = c.find_id(wanted))
            return f;
    return nullptr;
}

const DumpNode* DumpNode::find_text(std::string_view wanted) const {
    if (text == wanted)
        return this;
    for (const DumpNode& c : children)
        if (const DumpNode* f = c.find_text(wanted))
            return f;
    return nullptr;
}

const DumpNode* DumpNode::find_kind(std::string_view wanted) const {
    if (kind == wanted)
        return this;
    for (const DumpNode& c : children)
        if (const DumpNode* f = c.find_kind(wanted))
            return f;
    return nullptr;
}

// Writes one line per node, indented two spaces a level, so indent 2 starts with four spaces.
// Empty fields and a zero glyph count are left out, and children follow their parent one level
// deeper.
std::string DumpNode::to_string(int indent) const {
    std::ostringstream s;
    s << std::string(std::size_t(indent) * 2, ' ') << kind << " [" << bounds.x << ',' << bounds.y
      << ' ' << bounds.width << 'x' << bounds.height << ']';
    if (!id.empty())
        s << " id=" << id;
    if (!text.empty())
        s << " text=\"" << text << '"';
    if (!font.empty())
        s << " font=\"" << font << '"';
    if (missing_glyphs > 0)
        s << " missing=" << missing_glyphs;
    for (const auto& [name, color] : colors)
        s << ' ' << name << '=' << color.to_hex();
    if (!struck_text.empty())
        s << " struck=\"" << struck_text << '"';
    s << '\n';
    for (const DumpNode& c : children)
        s << c.to_string(indent + 1);
    return s.str();
}

} // namespace darv::ui
