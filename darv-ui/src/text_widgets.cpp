/*
 * Lays out, draws and describes two text widgets: one with a single style, and one made of spans
 * that can carry their own style and link. Layout must come first, because it makes the paragraph
 * that drawing, hit testing and dumping read; without one they draw or find nothing. The plain
 * widget holds its paragraph itself, while the rich one keeps it in tree state beside a key, and
 * shapes again only when the key changes.
 */
#include "darv/ui/text_widgets.h"

#include "darv/ui/renderer.h"

#include <sstream>

namespace darv::ui {

namespace {

Point text_origin(const Node& node, Size paragraph, Alignment ax, Alignment ay) {
    return {node.bounds.x + align_offset(ax, node.bounds.width, paragraph.width),
            node.bounds.y + align_offset(ay, node.bounds.height, paragraph.height)};
}

} // namespace

// --- Text ---------------------------------------------------------------------------------

Node Text::layout(Tree&, const Limits& limits, LayoutContext& context) {
    Limits own = limits.width(m_width).height(m_height);
    TextSpec spec{m_content,     m_font,     m_size.value_or(context.default_text_size),
                  m_line_height, m_wrapping, own.max().width,
                  m_align_x};
    // The paragraph is made before the node, since its measured size is what resolve() needs for
    // lengths that follow the content.
    m_paragraph = context.fonts.paragraph(spec, m_runs);
    return Node(own.resolve(m_width, m_height, m_paragraph->size()));
}

void Text::draw(const Tree&, Renderer& renderer, const DrawContext& context, const Node& node,
                const Cursor&) const {
    if (!m_paragraph)
        return;
    // The color is chosen at draw time, so a new default text color needs no new layout.
    renderer.draw_paragraph(*m_paragraph,
                            text_origin(node, m_paragraph->size(), m_align_x, m_align_y),
                            m_color.value_or(context.text_color));
}

void Text::dump(const Tree&, const Node&, DumpNode& out) const {
    out.text = m_content;
    if (m_paragraph) {
        out.font = m_paragraph->first_face();
        out.missing_glyphs = m_paragraph->missing_glyphs();
    }
    if (m_color)
        out.colors.emplace_back("color", *m_color);
}

// --- RichText -----------------------------------------------------------------------------

namespace {

// Kept in the widget tree between layouts. The three fields are replaced together, so the offsets
// always belong to the paragraph's text.
struct RichState {
    std::string key;
    std::shared_ptr<const Paragraph> paragraph;
    std::vector<std::size_t> starts; // byte offset of each span, plus the end
};

} // namespace

std::type_index RichText::tag() const {
    return typeid(RichState);
}
State RichText::state() const {
    return State::make(RichState{});
}

// Joins the spans into one text and builds a key from the inputs of the layout. A paragraph is
// requested only when that key differs from the stored one or none is stored yet. Links are not in
// the key: events read them from the current spans.
Node RichText::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    Limits own = limits.width(m_width);
    RichState& state = tree.state_as<RichState>();
    float base_size = m_size.value_or(context.default_text_size);
    std::ostringstream key;
    std::string all;
    // Spans "ab", "" and "cde" give the offsets 0, 2, 2, 5. The extra last entry lets span i
    // always end at starts[i + 1], even for the last one.
    std::vector<std::size_t> starts;
    for (const Span& s : m_spans) {
        starts.push_back(all.size());
        all += s.text;
        // The separators keep span borders in the key: "ab" + "c" and "a" + "bc" join to the same
        // text but need different runs. An unset size is written as -1. A font weight of 700 adds
        // the character '7'.
        key << s.text << '\x1f' << s.size.value_or(-1) << '\x1f'
            << (s.font ? s.font->family + char('0' + int(s.font->weight) / 100) +
                             char('0' + int(s.font->style))
                       : "")
            << '\x1f' << (s.color ? s.color->to_hex() : "") << '\x1f'
            << (s.background ? s.background->to_hex() : "") << s.underline << s.strikethrough
            << '\x1e';
    }
    starts.push_back(all.size());
    // The available width is part of the key because it decides where lines wrap, so a resize lays
    // the text out again.
    key << base_size << m_font.family << int(m_font.weight) << int(m_wrapping) << own.max().width
        << m_line_height.value << int(m_line_height.kind);
    if (state.key != key.str() || !state.paragraph) {
        TextSpec spec{all, m_font, base_size, m_line_height, m_wrapping, own.max().width};
        std::vector<StyledRun> runs;
        for (std::size_t i = 0; i < m_spans.size(); ++i) {
            const Span& sp = m_spans[i];
            StyledRun r;
            r.start = starts[i];
            r.end = starts[i + 1];
            if (sp.font) {
                // An empty family is passed on as none rather than as a family with an empty name.
                r.family = sp.font->family.empty() ? std::nullopt : std::optional(sp.font->family);
                r.weight = sp.font->weight;
                r.style = sp.font->style;
            }
            r.size = sp.size;
            r.color = sp.color;
            r.background = sp.background;
            r.underline = sp.underline;
            r.strikethrough = sp.strikethrough;
            runs.push_back(std::move(r));
        }
        // From the shared cache: rows that move in a filtered list find their text laid out.
        state.paragraph = context.fonts.paragraph(spec, runs);
        state.key = key.str();
        // Moved only now, because the loop above still reads the offsets for its runs.
        state.starts = std::move(starts);
    }
    return Node(own.resolve(m_width, Length::shrink(), state.paragraph->size()));
}

void RichText::draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                    const Node& node, const Cursor&) const {
    const RichState& state = tree.state_as<RichState>();
    if (state.paragraph)
        renderer.draw_paragraph(*state.paragraph, node.bounds.position(),
                                m_color.value_or(context.text_color));
}

// Maps the cursor to a span through the byte offset hit in the paragraph. The point is first made
// relative to the node, matching draw(), which puts the paragraph at the node's top left corner.
std::optional<std::size_t> RichText::span_at(const Tree& tree, const Node& node,
                                             const Cursor& cursor) const {
    const RichState& state = tree.state_as<RichState>();
    auto p = cursor.position_over(node.bounds);
    if (!p || !state.paragraph)
        return std::nullopt;
    std::size_t index = state.paragraph->hit_test({p->x - node.bounds.x, p->y - node.bounds.y});
    // Ranges are half open, so a border belongs to the later span and an empty span never matches:
    // with offsets 0, 2, 2, 5, index 2 finds span 2. Index 5, the end of the text, finds none.
    for (std::size_t i = 0; i + 1 < state.starts.size(); ++i)
        if (index >= state.starts[i] && index < state.starts[i + 1])
            return i;
    return std::nullopt;
}

Status RichText::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                          Shell& shell) {
    if (!is_left_press(event))
        return Status::Ignored;
    auto span = span_at(tree, node, cursor);
    // The index comes from the offsets of the last layout, so it is checked against the current
    // spans before use. A press on a span without a link stays ignored and is left for others to
    // handle.
    if (span && *span < m_spans.size() && m_spans[*span].link) {
        shell.publish(*m_spans[*span].link);
        return Status::Captured;
    }
    return Status::Ignored;
}

Interaction RichText::mouse_interaction(const Tree& tree, const Node& node,
                                        const Cursor& cursor) const {
    auto span = span_at(tree, node, cursor);
    // Uses the same test as on_event(), so the pointer shows exactly where a left press would
    // publish a link.
    return span && *span < m_spans.size() && m_spans[*span].link ? Interaction::Pointer
                                                                 : Interaction::None;
}

void RichText::dump(const Tree& tree, const Node&, DumpNode& out) const {
    for (const Span& s : m_spans) {
        out.text += s.text;
        // Struck spans appear in both texts: once in the full text, and again here, joined without
        // separators.
        if (s.strikethrough)
            out.struck_text += s.text;
    }
    const RichState& state = tree.state_as<RichState>();
    if (state.paragraph) {
        out.font = state.paragraph->first_face();
        out.missing_glyphs = state.paragraph->missing_glyphs();
    }
}

} // namespace darv::ui
