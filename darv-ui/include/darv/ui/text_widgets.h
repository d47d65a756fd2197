/*
 * Declares two text widgets and the free functions that build them. Text shows one string in one
 * base font, with optional styled byte ranges, while RichText shows a list of Span values that
 * each carry their own look and may carry a message. Callers build a widget, chain setters on it,
 * and then layout, draw and dump work from the stored fields. Text holds its laid-out paragraph as
 * a member, whereas RichText has no such member and overrides tag, state and the event methods
 * instead.
 */
#pragma once

// Text and rich text. Plain paragraphs come from the font system's cache, so rebuilding a view
// with the same texts lays out nothing again.

#include "darv/ui/builder.h"
#include "darv/ui/font.h"
#include "darv/ui/widget.h"

namespace darv::ui {

class Text : public Widget {
public:
    explicit Text(std::string content) : m_content(std::move(content)) {}

    std::string_view kind() const override { return "text"; }
    Length width() const override { return m_width; }
    Length height() const override { return m_height; }
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override;
    void dump(const Tree& tree, const Node& node, DumpNode& out) const override;

    // The font setter replaces the whole of m_font, whereas family, weight and style each change
    // one part of it. Call font first in a chain, or it discards what those three have set.
    DARV_UI_SET(Text, size, float, m_size)
    DARV_UI_SET(Text, font, Font, m_font)
    DARV_UI_SET(Text, line_height, LineHeight, m_line_height)
    DARV_UI_SET(Text, color, std::optional<Color>, m_color)
    DARV_UI_SET(Text, wrapping, Wrapping, m_wrapping)
    DARV_UI_SET(Text, align_x, Alignment, m_align_x)
    DARV_UI_SET(Text, align_y, Alignment, m_align_y)
    DARV_UI_SET(Text, width, Length, m_width)
    DARV_UI_SET(Text, height, Length, m_height)
    // Byte ranges of the content drawn in another face or size than the rest (digits of a
    // script whose face draws them small, say); their line height stays the text's.
    DARV_UI_SET(Text, runs, std::vector<StyledRun>, m_runs)
    Text& family(std::string family) & {
        m_font.family = std::move(family);
        return *this;
    }
    // Inside the body *this is an lvalue, so the inner call picks the & overload and does not
    // recurse. The result refers to the same object, which keeps a chain such as
    // text(s).weight(w).family(f) movable, but a reference to it must not outlive the temporary.
    Text&& family(std::string family) && { return std::move(this->family(std::move(family))); }
    Text& weight(Weight weight) & {
        m_font.weight = weight;
        return *this;
    }
    Text&& weight(Weight weight) && { return std::move(this->weight(weight)); }
    Text& style(FontStyle style) & {
        m_font.style = style;
        return *this;
    }
    Text&& style(FontStyle style) && { return std::move(this->style(style)); }
    const std::string& content() const { return m_content; }

private:
    std::string m_content;
    std::optional<float> m_size;
    Font m_font;
    LineHeight m_line_height;
    std::optional<Color> m_color;
    Wrapping m_wrapping = Wrapping::Word;
    Alignment m_align_x = Alignment::Start;
    Alignment m_align_y = Alignment::Start;
    Length m_width = Length::shrink();
    Length m_height = Length::shrink();
    // Ranges count bytes of m_content, not characters: in UTF-8 "é1" the digit starts at byte 2,
    // since a precomposed é takes bytes 0 and 1.
    std::vector<StyledRun> m_runs;
    // Null in a newly built Text. Copying the widget shares the paragraph instead of duplicating
    // it.
    std::shared_ptr<const Paragraph> m_paragraph; // from the last layout
};

inline Text text(std::string content) {
    return Text(std::move(content));
}

// One run of rich text. A span with a message publishes it when pressed.
struct Span {
    std::string text;
    std::optional<float> size;
    std::optional<Font> font;
    std::optional<Color> color;
    std::optional<Color> background;
    bool underline = false;
    bool strikethrough = false;
    // Type-erased because Span is not a template on the program's message type; empty means the
    // span has no message to publish.
    std::optional<std::any> link;

    // Left implicit so a std::string converts to a Span. A bare string literal in a braced list of
    // spans does not, as that would need two user-defined conversions.
    Span(std::string t) : text(std::move(t)) {}
    DARV_UI_SET(Span, with_size, std::optional<float>, size)
    DARV_UI_SET(Span, with_font, std::optional<Font>, font)
    DARV_UI_SET(Span, with_color, std::optional<Color>, color)
    DARV_UI_SET(Span, with_background, std::optional<Color>, background)
    DARV_UI_SET(Span, with_underline, bool, underline)
    DARV_UI_SET(Span, with_strikethrough, bool, strikethrough)
    DARV_UI_MESSAGE(Span, with_link, link)
};

class RichText : public Widget {
public:
    explicit RichText(std::vector<Span> spans) : m_spans(std::move(spans)) {}

    std::string_view kind() const override { return "rich_text"; }
    Length width() const override { return m_width; }
    // Fixed at shrink: unlike Text, there is no height field or setter.
    Length height() const override { return Length::shrink(); }
    std::type_index tag() const override;
    State state() const override;
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override;
    Status on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                    Shell& shell) override;
    Interaction mouse_interaction(const Tree& tree, const Node& node,
                                  const Cursor& cursor) const override;
    void dump(const Tree& tree, const Node& node, DumpNode& out) const override;

    DARV_UI_SET(RichText, size, float, m_size)
    DARV_UI_SET(RichText, font, Font, m_font)
    DARV_UI_SET(RichText, line_height, LineHeight, m_line_height)
    DARV_UI_SET(RichText, color, std::optional<Color>, m_color)
    DARV_UI_SET(RichText, wrapping, Wrapping, m_wrapping)
    DARV_UI_SET(RichText, width, Length, m_width)

private:
    // Gives an index into m_spans, or nothing. Index 0 is a real span, so test the optional itself
    // and not the number.
    std::optional<std::size_t> span_at(const Tree& tree, const Node& node,
                                       const Cursor& cursor) const;
    std::vector<Span> m_spans;
    std::optional<float> m_size;
    Font m_font;
    LineHeight m_line_height;
    std::optional<Color> m_color;
    Wrapping m_wrapping = Wrapping::Word;
    Length m_width = Length::shrink();
};

inline RichText rich_text(std::vector<Span> spans) {
    return RichText(std::move(spans));
}

} // namespace darv::ui
