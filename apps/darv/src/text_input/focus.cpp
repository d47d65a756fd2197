/*
 * Free functions over focus, click and composition values that the caller owns; nothing is kept
 * here between calls. Blinking is worked out from the time since `updated_at`, so a new phase
 * starts by storing a new instant there, as a window focus event does. A press is classified
 * against the last click passed in, and recording the new one is left to the caller.
 */
#include "text_input/focus.h"

#include "kit/text.h"

#include <unicode/utf8.h>

#include <cctype>
#include <cmath>

namespace darv::app {

namespace {

// The toolkit's usual click counting: presses within 300 ms and 6 px of each other.
constexpr auto multi_click_time = std::chrono::milliseconds(300);
constexpr float multi_click_distance = 6;

std::int64_t blink_elapsed_ms(const FieldFocus& focus, ui::Instant now) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - focus.updated_at).count();
}

} // namespace

FieldFocus focus_at(ui::Instant now) {
    return FieldFocus{now, now, true};
}

bool continues_click(const std::optional<FieldClick>& last, ui::Point at, ui::Instant now) {
    // The time limit is inclusive and the distance limit is not: a press 300 ms later and 5 px
    // away continues the clicks, one exactly 6 px away does not.
    return last && now - last->time <= multi_click_time &&
           std::hypot(at.x - last->position.x, at.y - last->position.y) < multi_click_distance;
}

ClickKind next_click_kind(const std::optional<FieldClick>& last, ui::Point at, ui::Instant now) {
    if (!continues_click(last, at, now))
        return ClickKind::Single;
    switch (last->kind) {
    case ClickKind::Single:
        return ClickKind::Double;
    case ClickKind::Double:
        return ClickKind::Triple;
    case ClickKind::Triple:
        break;
    }
    return ClickKind::Single;
}

bool caret_visible(const FieldFocus& focus) {
    const std::int64_t elapsed = blink_elapsed_ms(focus, focus.now);
    // A redraw stamped before the phase start belongs to the moment of the key: visible.
    return elapsed < 0 || (elapsed / caret_blink_period.count()) % 2 == 0;
}

ui::Instant next_blink(const FieldFocus& focus, ui::Instant now) {
    const std::int64_t period = caret_blink_period.count();
    const std::int64_t since = blink_elapsed_ms(focus, now);
    // The remainder is folded into 0..499 even when `since` is negative, so the wait is 1 to 500
    // ms and the result is later than `now`: 1200 ms gives a wait of 300, and -200 gives 200, the
    // phase start itself.
    return now + std::chrono::milliseconds(period - (since % period + period) % period);
}

void request_caret_input_method(ui::Shell& shell, ui::Rectangle caret,
                                const std::optional<FieldPreedit>& preedit) {
    ui::InputMethodRequest request;
    request.caret = caret;
    if (preedit)
        request.preedit = preedit->text;
    shell.request_input_method(request);
}

std::optional<ui::Status> on_focus_or_composition(const ui::Event& event,
                                                  std::optional<FieldFocus>& focus,
                                                  std::optional<FieldPreedit>& preedit,
                                                  ui::Shell& shell) {
    if (std::holds_alternative<ui::ImeOpened>(event)) {
        preedit = FieldPreedit{};
        shell.request_redraw();
        return ui::Status::Ignored;
    }
    if (std::holds_alternative<ui::ImeClosed>(event)) {
        // The composition is drawn within the text, so dropping it needs a new layout as well as a
        // redraw.
        preedit.reset();
        shell.invalidate_layout();
        shell.request_redraw();
        return ui::Status::Ignored;
    }
    if (const auto* pre = std::get_if<ui::ImePreedit>(&event)) {
        if (!focus)
            return ui::Status::Ignored;
        preedit = FieldPreedit{pre->text, pre->selection};
        shell.invalidate_layout();
        shell.request_redraw();
        return ui::Status::Captured;
    }
    if (std::holds_alternative<ui::WindowFocused>(event)) {
        if (focus) {
            focus->window_focused = true;
            focus->updated_at = shell.now();
            shell.request_redraw();
        }
        return ui::Status::Ignored;
    }
    if (std::holds_alternative<ui::WindowUnfocused>(event)) {
        if (focus)
            focus->window_focused = false;
        return ui::Status::Ignored;
    }
    // Unlike Ignored, this tells the caller that the event is still its own to handle.
    return std::nullopt;
}

std::optional<char> shortcut_letter(const ui::KeyPressed& key) {
    if (const std::string* c = key.key.as_character()) {
        std::u32string cps = code_points(*c);
        // The ASCII test comes before `isalpha`, whose argument must fit an unsigned char; a
        // digit, an Urdu letter or a longer text goes on to `key.latin`.
        if (cps.size() == 1 && cps[0] < 0x80 && std::isalpha(static_cast<int>(cps[0])))
            return static_cast<char>(std::tolower(static_cast<int>(cps[0])));
    }
    return key.latin;
}

bool is_control_character(std::int32_t c) {
    // A negative value, which stands for a broken sequence, is no control character here, so
    // `printable_text` tests for it separately.
    return (c >= 0 && c <= 0x1F) || (c >= 0x7F && c <= 0x9F);
}

std::string filter_characters(std::string_view text, bool (*keep)(std::int32_t code_point)) {
    std::string out;
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (i < n) {
        const std::int32_t start = i;
        UChar32 c;
        // Moves `i` past one whole sequence, or past the broken bytes with `c` negative, so the
        // loop advances on each pass and the bytes kept are copied unchanged.
        U8_NEXT(text.data(), i, n, c);
        if (keep(c))
            out.append(text.substr(std::size_t(start), std::size_t(i - start)));
    }
    return out;
}

std::string printable_text(std::string_view text) {
    return filter_characters(text, [](std::int32_t c) { return c >= 0 && !is_control_character(c); });
}

} // namespace darv::app
