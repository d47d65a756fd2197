#pragma once

// Turns SDL events into toolkit events. SDL sends a key press and the text it types as two
// events; the translator holds the press until the next event shows whether text follows, so
// widgets see one key event with its text. Text without a key before it is an input-method
// commit. Modifier changes are found by comparing each event's modifier state with the last.

#include "darv/ui/event.h"

#include <SDL.h>

#include <optional>
#include <vector>

namespace darv::ui {

class EventTranslator {
public:
    // The events that `event` completes, in order.
    std::vector<Event> translate(const SDL_Event& event, Instant now);
    // The held key press, when no more SDL events are queued.
    std::vector<Event> flush();

    static Key key_of(SDL_Keycode code);
    static std::optional<char> latin_of(SDL_Scancode code);
    static Modifiers modifiers_of(Uint16 mod);

private:
    void modifiers(Uint16 mod, std::vector<Event>& out);
    std::optional<KeyPressed> m_pending;
    Modifiers m_modifiers;
    bool m_composing = false;
};

} // namespace darv::ui
