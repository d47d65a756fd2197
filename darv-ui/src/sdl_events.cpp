/*
 * Turns SDL events into the toolkit's own, giving none, one or several for each. SDL sends a key
 * press and the text it types as separate events, so translate holds a press back until the next
 * event shows whether text belongs to it. The caller therefore has to call flush once no more
 * events are waiting, or the last press stays held. Whether a composition is open and which
 * modifiers were last seen are also kept between calls, so that changes are reported once.
 */
#include "sdl_events.h"

#include <darv/core/text.h>

namespace darv::ui {

// Named keys are looked up first, then the function keys, then anything that stands for a
// character; the rest becomes Unidentified.
Key EventTranslator::key_of(SDL_Keycode code) {
    switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::named(NamedKey::Enter);
    case SDLK_TAB:
        return Key::named(NamedKey::Tab);
    // The keypad's plus and minus are the same characters as the main keys', so shortcuts
    // such as Ctrl++ work from either.
    case SDLK_KP_PLUS:
        return Key::character("+");
    case SDLK_KP_MINUS:
        return Key::character("-");
    case SDLK_SPACE:
        return Key::named(NamedKey::Space);
    case SDLK_UP:
        return Key::named(NamedKey::ArrowUp);
    case SDLK_DOWN:
        return Key::named(NamedKey::ArrowDown);
    case SDLK_LEFT:
        return Key::named(NamedKey::ArrowLeft);
    case SDLK_RIGHT:
        return Key::named(NamedKey::ArrowRight);
    case SDLK_HOME:
        return Key::named(NamedKey::Home);
    case SDLK_END:
        return Key::named(NamedKey::End);
    case SDLK_PAGEUP:
        return Key::named(NamedKey::PageUp);
    case SDLK_PAGEDOWN:
        return Key::named(NamedKey::PageDown);
    case SDLK_BACKSPACE:
        return Key::named(NamedKey::Backspace);
    case SDLK_DELETE:
        return Key::named(NamedKey::Delete);
    case SDLK_ESCAPE:
        return Key::named(NamedKey::Escape);
    case SDLK_INSERT:
        return Key::named(NamedKey::Insert);
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return Key::named(NamedKey::Shift);
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return Key::named(NamedKey::Control);
    case SDLK_LALT:
    case SDLK_RALT:
        return Key::named(NamedKey::Alt);
    case SDLK_LGUI:
    case SDLK_RGUI:
        return Key::named(NamedKey::Super);
    case SDLK_CAPSLOCK:
        return Key::named(NamedKey::CapsLock);
    default:
        break;
    }
    // Relies on F1 to F12 being consecutive in NamedKey as they are in SDL: F5 is F1 + 4 in both.
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return Key::named(static_cast<NamedKey>(int(NamedKey::F1) + (code - SDLK_F1)));
    // SDL uses the Unicode code point as the keycode of a key that has a character and sets the
    // mask bit for the others, so 97 becomes "a" and codes with the bit stay out.
    if (code > 0 && code < SDLK_SCANCODE_MASK) {
        std::string s;
        core::append_utf8(s, char32_t(code));
        return Key::character(std::move(s));
    }
    return Key::named(NamedKey::Unidentified);
}

// Goes by the key's position, not the layout: the key that is Q on a US keyboard gives 'q' even
// where it types another letter. Keys other than letters and main-row digits give nothing.
std::optional<char> EventTranslator::latin_of(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return char('a' + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return char('1' + (code - SDL_SCANCODE_1));
    // SDL numbers 0 after 9, so the arithmetic above does not cover it.
    if (code == SDL_SCANCODE_0)
        return '0';
    return std::nullopt;
}

// Each mask covers the left and right key; other bits, such as Caps Lock, are dropped.
Modifiers EventTranslator::modifiers_of(Uint16 mod) {
    return Modifiers::of(mod & KMOD_SHIFT, mod & KMOD_CTRL, mod & KMOD_ALT, mod & KMOD_GUI);
}

void EventTranslator::modifiers(Uint16 mod, std::vector<Event>& out) {
    Modifiers m = modifiers_of(mod);
    if (m != m_modifiers) {
        m_modifiers = m;
        out.push_back(ModifiersChanged{m});
    }
}

// Releases the held press without text. The reset is needed because moving out of an optional
// leaves it engaged, and the press would be sent again.
std::vector<Event> EventTranslator::flush() {
    std::vector<Event> out;
    if (m_pending) {
        out.push_back(std::move(*m_pending));
        m_pending.reset();
    }
    return out;
}

std::vector<Event> EventTranslator::translate(const SDL_Event& e, Instant now) {
    std::vector<Event> out;
    // Handled before the flush below, which would send the held press without its text.
    if (e.type == SDL_TEXTINPUT) {
        std::string text = e.text.text;
        if (m_pending) {
            KeyPressed key = std::move(*m_pending);
            m_pending.reset();
            // Shift and 1 arrive as "1" and become "!" here, while Space keeps its name and gets "
            // " only as text.
            if (!key.key.as_named())
                key.key = Key::character(text); // the layout's shifted or composed character
            key.text = std::move(text);
            out.push_back(std::move(key));
        } else {
            // Text without a held press is taken as an input method's result. An open composition
            // is closed before the commit.
            if (m_composing) {
                m_composing = false;
                out.push_back(ImeClosed{});
            }
            out.push_back(ImeCommit{std::move(text)});
        }
        return out;
    }
    // Any other event means that no text followed the held press, so it goes out first and the
    // order is kept.
    out = flush();
    switch (e.type) {
    case SDL_KEYDOWN: {
        // Sent ahead of the press, so receivers already know the modifiers when the key arrives;
        // on release the change follows the key.
        modifiers(e.key.keysym.mod, out);
        m_pending =
            KeyPressed{key_of(e.key.keysym.sym), std::nullopt, modifiers_of(e.key.keysym.mod),
                       latin_of(e.key.keysym.scancode), e.key.repeat != 0};
        break;
    }
    case SDL_KEYUP:
        out.push_back(KeyReleased{key_of(e.key.keysym.sym), modifiers_of(e.key.keysym.mod),
                                  latin_of(e.key.keysym.scancode)});
        modifiers(e.key.keysym.mod, out);
        break;
    case SDL_TEXTEDITING: {
        std::string text = e.edit.text;
        // Opens only on the first text that is not empty, so an empty edit outside a composition
        // produces nothing.
        if (!m_composing && !text.empty()) {
            m_composing = true;
            out.push_back(ImeOpened{});
        }
        if (m_composing) {
            // SDL counts the selection in characters; widgets use bytes.
            auto byte_at = [&](int chars) {
                // Walks whole characters and stops at the end of the text: in "éa" one character
                // is 2 bytes. A negative count gives 0.
                std::size_t i = 0;
                for (int c = 0; c < chars && i < text.size(); ++c)
                    i += core::decode_utf8(text, i).length;
                return i;
            };
            std::size_t start = byte_at(e.edit.start);
            std::size_t end = byte_at(e.edit.start + e.edit.length);
            out.push_back(ImePreedit{text, std::pair(start, end)});
            // An empty text ends the composition; the empty preedit sent just before lets
            // receivers drop what they showed.
            if (text.empty()) {
                m_composing = false;
                out.push_back(ImeClosed{});
            }
        }
        break;
    }
    case SDL_MOUSEMOTION:
        out.push_back(CursorMoved{{float(e.motion.x), float(e.motion.y)}});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton b = e.button.button == SDL_BUTTON_LEFT     ? MouseButton::Left
                        : e.button.button == SDL_BUTTON_RIGHT  ? MouseButton::Right
                        : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                        : e.button.button == SDL_BUTTON_X1     ? MouseButton::Back
                        : e.button.button == SDL_BUTTON_X2     ? MouseButton::Forward
                                                               : MouseButton::Other;
        // Puts the pointer where the button event happened, even if no motion event reported that
        // position.
        out.push_back(CursorMoved{{float(e.button.x), float(e.button.y)}});
        if (e.type == SDL_MOUSEBUTTONDOWN)
            out.push_back(ButtonPressed{b, now});
        else
            out.push_back(ButtonReleased{b, now});
        break;
    }
    case SDL_MOUSEWHEEL: {
        // SDL reverses the values when the system's scroll direction is flipped; the sign undoes
        // that.
        float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.push_back(WheelScrolled{
            {ScrollDelta::Unit::Lines, sign * e.wheel.preciseX, sign * e.wheel.preciseY}});
        break;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_ENTER:
            out.push_back(CursorEntered{});
            break;
        case SDL_WINDOWEVENT_LEAVE:
            out.push_back(CursorLeft{});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back(WindowFocused{});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.push_back(WindowUnfocused{});
            break;
        // SDL sends this for every change of size, including those made by the program, with width
        // and height in the two data fields.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.push_back(WindowResized{{float(e.window.data1), float(e.window.data2)}});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back(WindowCloseRequested{});
            break;
        default:
            break;
        }
        break;
    case SDL_QUIT:
        out.push_back(EndRequested{});
        break;
    default:
        break;
    }
    return out;
}

} // namespace darv::ui
