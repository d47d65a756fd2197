#pragma once

// The one-line text field: a toolkit widget over the editing model it shares with the text area
// (text_input/text_edit.h), laid out as script runs (Urdu in Gulzar at the bumped size, other
// runs in the field's font), with carets and hit tests read from the laid-out glyphs so
// right-to-left text behaves. The field never owns its text: every edit publishes the complete
// new text, and the next view shows it; the caret and the selection are the field's own.

#include "text_input/caret.h"
#include "text_input/focus.h"
#include "text_input/text_edit.h"

#include <darv/core/urdu_keyboard.h>
#include <darv/ui/builder.h>
#include <darv/ui/event.h>
#include <darv/ui/font.h>
#include <darv/ui/style.h>
#include <darv/ui/widget.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace darv::app {

using TextInputStyleFn = std::function<ui::TextInputStyle(const ui::Theme&, ui::InputStatus)>;

struct FieldParagraph {
    std::shared_ptr<const ui::Paragraph> paragraph;
    std::vector<ui::VisualLine> lines;
    bool has_rtl = false;
};

// Kept by the toolkit between rebuilds.
struct TextFieldState {
    FieldParagraph value;
    FieldParagraph placeholder;
    // The value with the composition in progress drawn in place at the caret, underlined.
    FieldParagraph composed;
    std::optional<FieldFocus> focus;
    enum class Drag : std::uint8_t { None, Select, SelectWords } drag = Drag::None;
    std::size_t drag_origin = 0; // the offset a double click found, while it drags
    PasteHold paste;
    std::optional<FieldPreedit> preedit;
    std::optional<FieldClick> last_click;
    // Byte offsets into the text, on grapheme boundaries once clamped to the text shown.
    std::size_t cursor = 0;
    std::optional<std::size_t> anchor;
    ui::Modifiers modifiers;
    FieldAlignment alignment = FieldAlignment::Left;
    bool hovered = false;
};

class TextField : public ui::Widget {
public:
    TextField(std::string placeholder, std::string_view value)
        : m_placeholder(std::move(placeholder)), m_text(value) {}

    std::string_view kind() const override { return "text_field"; }
    ui::Length width() const override { return m_width; }
    ui::Length height() const override { return ui::Length::shrink(); }
    std::type_index tag() const override { return typeid(TextFieldState); }
    ui::State state() const override { return ui::State::make(TextFieldState{}); }
    std::optional<std::string> id() const override { return m_id; }
    ui::Node layout(ui::Tree& tree, const ui::Limits& limits, ui::LayoutContext& context) override;
    void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::DrawContext& context,
              const ui::Node& node, const ui::Cursor& cursor) const override;
    void operate(ui::Tree& tree, const ui::Node& node, ui::Operation& operation) override;
    ui::Status on_event(ui::Tree& tree, const ui::Event& event, const ui::Node& node,
                        const ui::Cursor& cursor, ui::Shell& shell) override;
    ui::Interaction mouse_interaction(const ui::Tree& tree, const ui::Node& node,
                                      const ui::Cursor& cursor) const override;
    void dump(const ui::Tree& tree, const ui::Node& node, ui::DumpNode& out) const override;

    DARV_UI_SET(TextField, id, std::optional<std::string>, m_id)
    DARV_UI_SET(TextField, font, ui::Font, m_font)
    DARV_UI_SET(TextField, width, ui::Length, m_width)
    DARV_UI_SET(TextField, padding, ui::Padding, m_padding)
    DARV_UI_SET(TextField, size, std::optional<float>, m_size)
    DARV_UI_SET(TextField, line_height, ui::LineHeight, m_line_height)
    DARV_UI_SET(TextField, alignment, FieldAlignment, m_alignment)
    DARV_UI_SET(TextField, style, TextInputStyleFn, m_style)
    // With a layout, typed Latin letters go in as that phonetic layout's Urdu letters, as they
    // do on the page; pasted text and input-method commits go in as they are.
    DARV_UI_SET(TextField, urdu_keys, std::optional<core::UrduLayout>, m_urdu_keys)
    DARV_UI_MAPPER(TextField, on_input, std::string, m_on_input)
    DARV_UI_MESSAGE(TextField, on_submit, m_on_submit)

private:
    float text_size(float fallback) const { return m_size.value_or(fallback); }
    std::size_t hit(const TextFieldState& state, const ui::Rectangle& area, float x,
                    bool shortcut) const;
    float alignment_offset(const FieldParagraph& p, float area_width) const;
    CaretMeasure caret_of(const TextFieldState& state, float area_width, std::size_t byte) const;
    // The text with the field's caret and selection, clamped to it.
    EditBuffer buffer(const TextFieldState& state) const;
    // Keeps the edited caret and selection, and publishes the text when it changed.
    void apply_edit(TextFieldState& state, EditBuffer edited, ui::Shell& shell);
    ui::Status handle_key(TextFieldState& state, const ui::KeyPressed& key, ui::Shell& shell);

    std::string m_placeholder;
    std::string m_text;
    std::optional<std::string> m_id;
    ui::Font m_font = ui::Font::with_family("Inter");
    ui::Length m_width = ui::Length::fill();
    ui::Padding m_padding = ui::Padding(5);
    std::optional<float> m_size;
    ui::LineHeight m_line_height = ui::LineHeight::relative(1.3f);
    FieldAlignment m_alignment = FieldAlignment::Left;
    std::function<std::any(std::string)> m_on_input;
    std::optional<std::any> m_on_submit;
    TextInputStyleFn m_style;
    std::optional<core::UrduLayout> m_urdu_keys;
    float m_default_size = 16;
};

inline TextField text_field(std::string placeholder, std::string_view value) {
    return TextField(std::move(placeholder), value);
}

// Right for text that reads right to left, left for left to right, and the interface's own
// side for text without a strong character.
FieldAlignment field_alignment_for(std::string_view text, bool urdu_interface);

} // namespace darv::app
