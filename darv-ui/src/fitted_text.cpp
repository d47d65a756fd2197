/*
 * Lays out styled spans as one paragraph and makes it fit its box, either by ending a single line
 * in an ellipsis or by showing only the wrapped lines that fit whole. Layout builds a key from the
 * inputs and keeps the shaped paragraph in the tree's state, so an unchanged text is not shaped
 * again. Draw and dump read that state, so layout has to run first for them to have something to
 * show. The height to show is worked out on every layout, outside the key.
 */
#include "darv/ui/fitted_text.h"

#include "darv/ui/renderer.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace darv::ui {

namespace {

struct FittedState {
    std::string key;
    std::shared_ptr<Paragraph> paragraph;
    std::optional<float> shown_height; // the lines that fit whole, when some do not
    std::string text;
};

// The height of the lines that fit whole within `max_height`, when some do not.
std::optional<float> whole_lines_height(const Paragraph& paragraph, float max_height) {
    // Half a pixel of slack absorbs rounding. With three lines of 20 and a maximum of 50, the
    // total of 60 is over 50.5, the third line ends at 60 and is left out, and the result is 40.
    // If even the first line is too tall the result is 0.
    if (!(paragraph.size().height > max_height + 0.5f))
        return std::nullopt;
    float shown = 0;
    for (const VisualLine& line : paragraph.visual_lines()) {
        if (line.top + line.height > max_height + 0.5f)
            break;
        shown = line.top + line.height;
    }
    return shown;
}

} // namespace

std::type_index FittedText::tag() const {
    return typeid(FittedState);
}
State FittedText::state() const {
    return State::make(FittedState{});
}

Node FittedText::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    Limits own = limits.width(m_width);
    FittedState& state = tree.state_as<FittedState>();
    const float base_size = m_size.value_or(context.default_text_size);
    const float max_width = own.max().width;
    // The key holds every input of the paragraph, numbers by their bits: formatting them
    // through a stream cost more than the rest of a report's layout.
    std::string key;
    const auto put = [&key](auto value) {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        key.append(bytes, sizeof value);
    };
    const auto put_text = [&](std::string_view text) {
        // The length goes first so that neighbouring texts cannot run together: "ab" then "c"
        // gives another key than "a" then "bc".
        put(std::uint64_t{text.size()});
        key += text;
    };
    std::string all;
    std::vector<StyledRun> runs;
    for (const Span& s : m_spans) {
        StyledRun r;
        // Runs are byte ranges into the joined text: spans "ab" and "cde" become 0 to 2 and 2 to
        // 5.
        r.start = all.size();
        all += s.text;
        r.end = all.size();
        if (s.font) {
            r.family = s.font->family.empty() ? std::nullopt : std::optional(s.font->family);
            r.weight = s.font->weight;
            r.style = s.font->style;
        }
        r.size = s.size;
        r.color = s.color;
        put_text(s.text);
        // An absent size is stored as -1, while the flags for font and colour tell whether their
        // fields follow.
        put(s.size.value_or(-1.0f));
        put(bool(s.font));
        if (s.font) {
            put_text(s.font->family);
            put(int(s.font->weight));
            put(int(s.font->style));
        }
        put(bool(s.color));
        if (s.color)
            put_text(s.color->to_hex());
        runs.push_back(std::move(r));
    }
    put(base_size);
    put_text(m_font.family);
    put(int(m_font.weight));
    put(int(m_fit));
    put(max_width);
    put(m_line_height.value);
    put(int(m_line_height.kind));
    if (state.key != key || !state.paragraph) {
        // Only whole-line fitting wraps; the other modes keep the text unwrapped, so its full
        // width can be measured against the limit below.
        const Wrapping wrapping = m_fit == Fit::WholeLines ? Wrapping::Word : Wrapping::None;
        TextSpec spec{all, m_font, base_size, m_line_height, wrapping, max_width};
        std::unique_ptr<Paragraph> paragraph = context.fonts.make_paragraph(spec, runs);
        // The width must be finite and not negative before it is turned into an int; Pango also
        // reads a width of -1 as no limit.
        if (m_fit == Fit::Ellipsis && std::isfinite(max_width) && max_width >= 0 &&
            paragraph->size().width > max_width) {
            // The same layout, given the width and told to end in "…" where it runs over.
            PangoLayout* cut = pango_layout_copy(paragraph->layout());
            // Pango counts in units of 1/1024, so a width of 100 becomes 102400.
            pango_layout_set_width(cut, int(max_width * PANGO_SCALE));
            pango_layout_set_ellipsize(cut, PANGO_ELLIPSIZE_END);
            paragraph = std::make_unique<Paragraph>(cut, all, paragraph->line_height());
        }
        state.paragraph = std::move(paragraph);
        state.key = std::move(key);
        state.text = all;
    }
    // This runs for a reused paragraph too, since the available height may have changed while the
    // key did not.
    Size natural = state.paragraph->size();
    state.shown_height.reset();
    if (m_fit == Fit::WholeLines)
        if ((state.shown_height = whole_lines_height(*state.paragraph, own.max().height)))
            natural.height = *state.shown_height;
    return Node(own.resolve(m_width, Length::shrink(), natural));
}

void FittedText::draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                      const Node& node, const Cursor&) const {
    const FittedState& state = tree.state_as<FittedState>();
    if (!state.paragraph)
        return;
    if (state.shown_height) {
        // Cut below the last whole line only.
        constexpr float reach = 4096;
        // The clip reaches 4096 past the left, right and top, so glyphs that overhang the box stay
        // visible. With the box at y 10 and 40 to show, it starts at -4086, is 4136 high and so
        // ends at 50.
        renderer.push_clip({node.bounds.x - reach, node.bounds.y - reach,
                            node.bounds.width + 2 * reach, *state.shown_height + reach});
    }
    renderer.draw_paragraph(*state.paragraph, node.bounds.position(),
                            m_color.value_or(context.text_color));
    // Popped under the same condition as the push, to keep the renderer's clip stack balanced.
    if (state.shown_height)
        renderer.pop_clip();
}

void FittedText::dump(const Tree& tree, const Node&, DumpNode& out) const {
    const FittedState& state = tree.state_as<FittedState>();
    // This is the joined text in full, even when an ellipsis or the clip hides part of it.
    out.text = state.text;
    if (state.paragraph) {
        out.font = state.paragraph->first_face();
        out.missing_glyphs = state.paragraph->missing_glyphs();
    }
    if (m_color)
        out.colors.emplace_back("color", *m_color);
}

} // namespace darv::ui
