#pragma once

// What the one-line text field and the multi-line text area keep alike between rebuilds and
// handle alike: the focus with its blink phase, the click that multi-clicks count from, the
// input method's composition, the shortcut letter of a key under any layout, and the printable
// part of a key's text. The editing itself is text_edit.h's; this is the plumbing around it.

#include <darv/ui/event.h>
#include <darv/ui/geometry.h>
#include <darv/ui/widget.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace darv::app {

// Present while the widget has the focus. The caret blinks from `updated_at`, the instant of the
// last key, click or window focus; `now` is the instant of the redraw being drawn.
struct FieldFocus {
    ui::Instant updated_at{};
    ui::Instant now{};
    bool window_focused = true;
};

// A focus that starts its blink phase at `now`, caret visible.
FieldFocus focus_at(ui::Instant now);

enum class ClickKind : std::uint8_t { Single, Double, Triple };

struct FieldClick {
    ui::Point position;
    ui::Instant time{};
    ClickKind kind = ClickKind::Single;
};

// Whether a press at `at` continues the clicks before it (a double or triple click): near in
// time and in place.
bool continues_click(const std::optional<FieldClick>& last, ui::Point at, ui::Instant now);

// What a press at `at` is: a double click after a single one, a triple after a double, and a
// single click again after a triple or when it continues nothing.
ClickKind next_click_kind(const std::optional<FieldClick>& last, ui::Point at, ui::Instant now);

// The composition in progress, drawn in place at the caret.
struct FieldPreedit {
    std::string text;
    std::optional<std::pair<std::size_t, std::size_t>> selection;
};

constexpr auto caret_blink_period = std::chrono::milliseconds(500);

// 500 ms on, 500 ms off, starting visible at the phase start.
bool caret_visible(const FieldFocus& focus);

// The next instant the caret changes, when the widget asks to be drawn again.
ui::Instant next_blink(const FieldFocus& focus, ui::Instant now);

// Tells the platform where the caret is, so an input method's candidate window sits by it.
void request_caret_input_method(ui::Shell& shell, ui::Rectangle caret,
                                const std::optional<FieldPreedit>& preedit);

// The events both widgets take alike: the input method opening, composing and closing, and the
// window gaining and losing focus. None for any other event; the commit is each widget's own.
std::optional<ui::Status> on_focus_or_composition(const ui::Event& event,
                                                  std::optional<FieldFocus>& focus,
                                                  std::optional<FieldPreedit>& preedit,
                                                  ui::Shell& shell);

// The letter a Ctrl shortcut matches: the key's own Latin letter, else the Latin letter of the
// physical key, so shortcuts work under an Urdu layout.
std::optional<char> shortcut_letter(const ui::KeyPressed& key);

// Whether the code point is a control character: C0, DEL or C1.
bool is_control_character(std::int32_t code_point);

// The text with only the characters `keep` accepts, each whole; a byte that starts no valid
// UTF-8 sequence is offered as a negative code point.
std::string filter_characters(std::string_view text, bool (*keep)(std::int32_t code_point));

// The text with every control character and every broken UTF-8 sequence removed: what a key's
// text puts in (dead keys and input methods send several characters).
std::string printable_text(std::string_view text);

} // namespace darv::app
