#pragma once

// Bilingual text: every text the interface draws goes through these builders. They look at the
// characters of the text, not at the interface language, and pick face, size and line height so
// that Urdu (Nastaliq, in Gulzar) and Latin text (in Inter) sit well side by side: Urdu a little
// larger, with a taller line, drawn a few pixels higher. Texts mixing both scripts become rich
// text of one span per script run. The file also holds the small layout pieces the rest of the
// toolkit leans on: key chips, dividers, start/end alignment and a row of key chips.

#include <darv/ui/ui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app {

// The interface's text styles, by size and Latin weight.
enum class TextStyle : std::uint8_t {
    Caption = 0,    // 11 px, Inter Medium
    Small = 1,      // 12 px, Inter Regular
    Body = 2,       // 13 px, Inter Regular
    BodyStrong = 3, // 13 px, Inter SemiBold
    Subheading = 4, // 15 px, Inter SemiBold
    Heading = 5,    // 18 px, Inter SemiBold
    Title = 6,      // 22 px, Inter SemiBold
};
float text_style_size(TextStyle style);

// Faces, named by family and weight only; the files are registered at start-up.
ui::Font inter(ui::Weight weight = ui::Weight::Normal);
ui::Font gulzar();

// Character classes.
bool is_arabic_script(char32_t c);
bool is_arabic_indic_digit(char32_t c);
bool has_arabic_script(std::string_view text);
// Unicode alphabetic or numeric, and Unicode White_Space.
bool is_alphanumeric(char32_t c);
bool is_white_space(char32_t c);
// The characters of a UTF-8 text; malformed bytes read as U+FFFD.
std::u32string code_points(std::string_view text);
bool has_latin_letter(std::string_view text);

// The size an Urdu text is drawn at for a requested size: +3 up to 12, +2 above.
float urdu_size(float size);

// Plain text: Gulzar for right-to-left text (behind a THIN SPACE, at the Urdu size, line height
// 2.1, its Urdu digits larger), Gulzar for Arabic-Indic numbers alone (at the size of those
// digits, see readable_digits.h), Inter otherwise (1.3).
ui::Text bilingual_text(std::string text, float size);
ui::Text bilingual_text_str(std::string_view text, float size);
// The same in a colour; Latin text turns Inter SemiBold (Urdu, its digits included, has no bold
// face here).
ui::Text bilingual_strong_text(std::string text, float size, ui::Color colour);
ui::Text bilingual_strong_text_str(std::string_view text, float size, ui::Color colour);
// The style's size, and its Latin weight for Latin text.
ui::Text styled_text(TextStyle style, std::string_view text, ui::Color colour);

// A one-line label; mixed-script text becomes rich text.
ui::Element bilingual_label(std::string_view text, float size, ui::Color colour, bool strong);
// A label that wraps at words within `width`; Urdu holding Latin words is pre-wrapped.
ui::Element bilingual_wrapped_label(std::string_view text, float size, ui::Color colour,
                                    float width);
// A label for a table's cell: it wraps only between words, and a word longer than the cell is
// shortened with "…" rather than broken, so that no time of day or name reads as two.
ui::Element whole_words_label(std::string_view text, float size, ui::Color colour);
// Rich text of one span per script run, in one colour.
ui::Element mixed_script_text(std::string_view text, float size, ui::Color colour,
                              ui::Font latin_face, ui::Wrapping wrapping);
std::vector<ui::Span> script_spans(std::string_view text, float size, const ui::Font& latin_face);
// Breaks Urdu text holding Latin words into lines by estimated advances, each line behind a
// RIGHT-TO-LEFT MARK; a word wider than the width stands alone and is never broken.
std::string wrap_bilingual_lines(std::string_view text, float width, float size);

// Raises Urdu text 3.5 px and Arabic-Indic numbers 1.5 px so they sit level with Latin text;
// any other text is returned without the wrapper.
ui::Element nudge_text(std::string_view text, ui::Text widget);
ui::Element nudge_element(std::string_view text, ui::Element element);

// A key chip: the text at 11 px in Inter Medium, muted, in the key-chip style.
ui::Element keycap(std::string_view text);
// A shortcut shown as separate keys: pieces split at two spaces, one chip each.
ui::Row split_row_rtl(std::string_view text, bool rtl);

ui::Element ui_divider_h();
ui::Element ui_divider_v();

// The element held at the start edge of the reading direction (the end edge when `rtl`),
// filling the width.
ui::Element align_start_end(bool rtl, ui::Element element);

// Rows are built in English reading order; for the Urdu interface the whole row is reversed
// here, in one place.
std::vector<ui::Element> in_reading_order(bool rtl, std::vector<ui::Element> children);
ui::Row reading_row(bool rtl, std::vector<ui::Element> children);

// The face of a text area's content by language: 1 gives Inter, every other value Gulzar.
ui::Font font_for_language(std::uint8_t language);

// Moves its child by an offset when drawing; layout and hit-testing stay where they were.
class Nudge : public ui::Widget {
public:
    Nudge(ui::Element child, ui::Vector offset) : m_child(std::move(child)), m_offset(offset) {}

    std::string_view kind() const override { return "nudge"; }
    ui::Length width() const override { return m_child->width(); }
    ui::Length height() const override { return m_child->height(); }
    std::type_index tag() const override { return m_child->tag(); }
    ui::State state() const override { return m_child->state(); }
    std::vector<ui::Tree> children() const override { return m_child->children(); }
    void diff(ui::Tree& tree) override { m_child->diff(tree); }
    std::optional<std::string> id() const override { return m_child->id(); }
    ui::Node layout(ui::Tree& tree, const ui::Limits& limits, ui::LayoutContext& context) override;
    void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::DrawContext& context,
              const ui::Node& node, const ui::Cursor& cursor) const override;
    void operate(ui::Tree& tree, const ui::Node& node, ui::Operation& operation) override;
    ui::Status on_event(ui::Tree& tree, const ui::Event& event, const ui::Node& node,
                        const ui::Cursor& cursor, ui::Shell& shell) override;
    ui::Interaction mouse_interaction(const ui::Tree& tree, const ui::Node& node,
                                      const ui::Cursor& cursor) const override;
    bool is_opaque_at(const ui::Tree& tree, const ui::Node& node, ui::Point point) const override;
    void dump(const ui::Tree& tree, const ui::Node& node, ui::DumpNode& out) const override;

    ui::Vector offset() const { return m_offset; }

private:
    ui::Element m_child;
    ui::Vector m_offset;
};

} // namespace darv::app
