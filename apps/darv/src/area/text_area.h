#pragma once

// The multi-line text area: a toolkit widget that shows an `AreaContent` kept on the App and
// turns every gesture into an `AreaAction` for its owner, never changing the content itself.
// Each line is drawn in runs by script (Latin in the area's face, Urdu in Gulzar), and the caret
// and the selection are read from the laid-out glyphs so mixed Urdu and English lines behave.
// The area keeps its own scroll, blink phase, click count and input-method composition, and
// its text laid out in blocks of whole lines, only those near the view (area_blocks.h).

#include "app/state.h"
#include "area/area_blocks.h"
#include "panels/messages.h"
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
#include <tuple>
#include <utility>
#include <vector>

namespace darv::app {

using TextEditorStyleFn = std::function<ui::TextEditorStyle(const ui::Theme&, ui::InputStatus)>;

// Kept by the toolkit between rebuilds.
struct AreaState {
    std::optional<FieldFocus> focus;
    std::optional<FieldClick> last_click;
    std::optional<ClickKind> drag;
    std::optional<std::size_t> word_origin; // the offset a double click found, while it drags
    PasteHold paste;
    float scroll = 0;          // pixels of text scrolled off the top
    float scroll_fraction = 0; // of a line, waiting for the next wheel event
    std::optional<FieldPreedit> preedit;
    std::string shown; // the content's text with the composition in progress at the cursor
    std::optional<std::pair<std::size_t, std::string>> composed; // where it sits in `shown`
    std::vector<area::AreaBlock> blocks; // the shown text in blocks of whole lines
    float text_height = 0;
    // What the view last scrolled the caret into view for (the caret, the anchor, the shown
    // text's size and the layout width): it follows the caret again when one of them changes,
    // and until then the wheel may take it elsewhere.
    using Followed = std::tuple<std::size_t, std::optional<std::size_t>, std::size_t, float>;
    std::optional<Followed> followed;
    std::optional<area::AreaLayoutKey> key;
    // The fonts of the last layout, for blocks an event reaches before any layout showed them.
    ui::FontSystem* fonts = nullptr;
    std::shared_ptr<const ui::Paragraph> placeholder;
    ui::Modifiers modifiers;
    bool hovered = false;
};

class TextArea : public ui::Widget {
public:
    explicit TextArea(AreaContent content) : m_content(std::move(content)) {}

    std::string_view kind() const override { return "text_area"; }
    ui::Length width() const override { return m_width; }
    ui::Length height() const override { return m_height; }
    std::type_index tag() const override { return typeid(AreaState); }
    ui::State state() const override { return ui::State::make(AreaState{}); }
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

    DARV_UI_SET(TextArea, id, std::optional<std::string>, m_id)
    DARV_UI_SET(TextArea, placeholder, std::string, m_placeholder)
    DARV_UI_SET(TextArea, font, std::optional<ui::Font>, m_font)
    DARV_UI_SET(TextArea, size, std::optional<float>, m_size)
    DARV_UI_SET(TextArea, line_height, ui::LineHeight, m_line_height)
    DARV_UI_SET(TextArea, width, ui::Length, m_width)
    DARV_UI_SET(TextArea, height, ui::Length, m_height)
    DARV_UI_SET(TextArea, min_height, float, m_min_height)
    DARV_UI_SET(TextArea, max_height, float, m_max_height)
    DARV_UI_SET(TextArea, padding, ui::Padding, m_padding)
    DARV_UI_SET(TextArea, wrapping, ui::Wrapping, m_wrapping)
    // Right to left: the placeholder sits at the right, and the left arrow goes on through the
    // text as it does in a right-aligned field.
    DARV_UI_SET(TextArea, rtl, bool, m_rtl)
    DARV_UI_SET(TextArea, style, TextEditorStyleFn, m_style)
    // With a layout, typed Latin letters go in as that phonetic layout's Urdu letters, as they
    // do on the page; pasted text and input-method commits go in as they are.
    DARV_UI_SET(TextArea, urdu_keys, std::optional<core::UrduLayout>, m_urdu_keys)
    DARV_UI_MAPPER(TextArea, on_edit, panels::AreaAction, m_on_edit)

private:
    float text_size(const ui::LayoutContext& context) const;
    float line_pixels() const;
    void split_text(AreaState& state, ui::FontSystem& fonts, float width) const;
    bool lay_out_block(AreaState& state, std::size_t index) const;
    bool lay_out_around(AreaState& state, float box_height) const;
    std::size_t offset_at(AreaState& state, ui::Point local) const;
    std::size_t vertical_target(AreaState& state, bool down, float lines) const;
    std::size_t caret_byte(const AreaState& state) const;
    ui::Point caret_point(const AreaState& state) const;
    void send(AreaState& state, ui::Shell& shell, panels::AreaAction action);
    AreaState::Followed followed_now(const AreaState& state) const;
    bool follows_caret(const AreaState& state) const;
    void keep_caret_in_view(AreaState& state, float view_height) const;
    ui::Status handle_key(AreaState& state, const ui::KeyPressed& key, const ui::Rectangle& box,
                          ui::Shell& shell);

    AreaContent m_content;
    std::optional<std::string> m_id;
    std::string m_placeholder;
    std::optional<ui::Font> m_font;
    std::optional<float> m_size;
    ui::LineHeight m_line_height = ui::LineHeight::relative(1.5f);
    ui::Length m_width = ui::Length::fill();
    ui::Length m_height = ui::Length::shrink();
    float m_min_height = 0;
    float m_max_height = ui::unbounded;
    ui::Padding m_padding = ui::Padding(8);
    ui::Wrapping m_wrapping = ui::Wrapping::Word;
    bool m_rtl = false;
    TextEditorStyleFn m_style;
    std::optional<core::UrduLayout> m_urdu_keys;
    std::function<std::any(panels::AreaAction)> m_on_edit;
    float m_resolved_size = 13;
};

inline TextArea text_area(const AreaContent& content) { return TextArea(content); }

// The area with its on-edit callback replaced.
TextArea area_set_on_edit(TextArea area, std::function<std::any(panels::AreaAction)> on_edit);

} // namespace darv::app
