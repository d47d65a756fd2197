#pragma once

// Text that fits a box it may not wholly fit in, without being cut through a line or a letter.

#include "darv/ui/text_widgets.h"

namespace darv::ui {

// Runs of text (as rich text has them) shown in less room than they need:
// - `WholeLines` wraps at words and, given less height than it needs, shows only the lines
//   that fit whole, never a line cut through the middle (card excerpts);
// - `Ellipsis` keeps one line and, where it is wider than the room, ends it with "…" (titles).
// Ink that reaches out of the line boxes at the sides and above (Nastaliq) stays drawn.
class FittedText : public Widget {
public:
    enum class Fit : std::uint8_t { WholeLines, Ellipsis };
    FittedText(std::vector<Span> spans, Fit fit) : m_spans(std::move(spans)), m_fit(fit) {}

    std::string_view kind() const override { return "fitted_text"; }
    Length width() const override { return m_width; }
    std::type_index tag() const override;
    State state() const override;
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override;
    void dump(const Tree& tree, const Node& node, DumpNode& out) const override;

    DARV_UI_SET(FittedText, size, float, m_size)
    DARV_UI_SET(FittedText, font, Font, m_font)
    DARV_UI_SET(FittedText, line_height, LineHeight, m_line_height)
    DARV_UI_SET(FittedText, color, std::optional<Color>, m_color)
    DARV_UI_SET(FittedText, width, Length, m_width)

private:
    std::vector<Span> m_spans;
    Fit m_fit;
    std::optional<float> m_size;
    Font m_font;
    LineHeight m_line_height;
    std::optional<Color> m_color;
    Length m_width = Length::shrink();
};

inline FittedText fitted_text(std::vector<Span> spans, FittedText::Fit fit) {
    return FittedText(std::move(spans), fit);
}

} // namespace darv::ui
