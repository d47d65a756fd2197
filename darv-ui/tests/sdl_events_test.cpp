/*
 * Feeds hand-built SDL events to the translator and checks the toolkit events that come out. One
 * SDL event need not give one result: a key down and the text after it become a single press,
 * while a modifier key gives both a press and a change of modifiers. The translator remembers
 * modifiers between calls, so a test either keeps using one instance to continue a sequence or
 * makes a new one to start clean.
 */
#include "sdl_events.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace darv::ui;

namespace {

SDL_Event key_down(SDL_Keycode sym, SDL_Scancode scan, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    return e;
}

// The event is zeroed first and at most size - 1 bytes are copied, so the text stays terminated
// even when it is cut. A cut counts bytes and could split a UTF-8 character.
SDL_Event text_input(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

std::vector<Event> feed(EventTranslator& t, std::vector<SDL_Event> events) {
    std::vector<Event> out;
    for (const SDL_Event& e : events)
        for (Event& x : t.translate(e, Instant{}))
            out.push_back(std::move(x));
    // A key down may still be waiting for text that could follow it. Flushing at the end brings it
    // out, so each call returns everything its input leads to.
    for (Event& x : t.flush())
        out.push_back(std::move(x));
    return out;
}

} // namespace

TEST(EventTranslator, MergesKeyDownWithItsTextAndKeepsTheLatinKey) {
    EventTranslator t;
    // An Urdu layout: the key under "k" types "ک".
    std::vector<Event> out = feed(t, {key_down(0x06a9, SDL_SCANCODE_K), text_input("ک"),
                                      key_down(SDLK_RETURN, SDL_SCANCODE_RETURN)});
    ASSERT_EQ(out.size(), 2u);
    auto& k = std::get<KeyPressed>(out[0]);
    EXPECT_TRUE(k.key.is("ک"));
    EXPECT_EQ(k.text, "ک");
    // The symbol is the Urdu letter, so the Latin letter has to come from the physical key's
    // scancode.
    EXPECT_EQ(k.latin, 'k');
    auto& enter = std::get<KeyPressed>(out[1]);
    EXPECT_TRUE(enter.key.is(NamedKey::Enter));
    EXPECT_EQ(enter.text, std::nullopt);
}

TEST(EventTranslator, TextWithoutAKeyIsAnInputMethodCommit) {
    EventTranslator t;
    std::vector<Event> out = feed(t, {text_input("یہ")});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::get<ImeCommit>(out[0]).text, "یہ");
}

TEST(EventTranslator, ModifierChangesComeFromComparingState) {
    EventTranslator t;
    std::vector<Event> out =
        feed(t, {key_down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
                 key_down(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT), text_input("A")});
    ASSERT_EQ(out.size(), 3u);
    // The change of modifiers comes before the press that caused it. The "A" press carries the
    // same modifiers and brings no second change, hence three events in all.
    EXPECT_EQ(std::get<ModifiersChanged>(out[0]).modifiers.bits, 4u);
    EXPECT_TRUE(std::get<KeyPressed>(out[1]).key.is(NamedKey::Shift));
    auto& a = std::get<KeyPressed>(out[2]);
    EXPECT_TRUE(a.key.is("A"));
    EXPECT_TRUE(a.modifiers.shift());
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_LSHIFT;
    up.key.keysym.mod = 0;
    // The same translator is used because it must remember that Shift was down. On release the
    // order turns round: first the key, then the change. Refilling the vector ends the life of the
    // references taken from it above.
    out = feed(t, {up});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<KeyReleased>(out[0]));
    EXPECT_TRUE(std::get<ModifiersChanged>(out[1]).modifiers.is_empty());
}

TEST(EventTranslator, PreeditSelectionIsInBytes) {
    EventTranslator t;
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strncpy(e.edit.text, "یہa", sizeof e.edit.text - 1);
    e.edit.start = 1;
    e.edit.length = 2;
    std::vector<Event> out = feed(t, {e});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ImeOpened>(out[0]));
    auto& p = std::get<ImePreedit>(out[1]);
    // The input selects two characters after the first. The Urdu letters take 2 bytes each in
    // UTF-8 and "a" takes 1, so the range starts at byte 2 and ends at 2 + 2 + 1 = 5.
    EXPECT_EQ(p.selection, (std::pair<std::size_t, std::size_t>(2, 5)));
}

TEST(EventTranslator, KeypadPlusAndMinusAreTheirCharacters) {
    EventTranslator t;
    // With Ctrl held no text arrives: the key alone must carry the character for the shortcut.
    std::vector<Event> out = feed(t, {key_down(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_LCTRL),
                                      key_down(SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_LCTRL)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<ModifiersChanged>(out[0]));
    EXPECT_TRUE(std::get<KeyPressed>(out[1]).key.is("+"));
    EXPECT_TRUE(std::get<KeyPressed>(out[2]).key.is("-"));
    // Without Ctrl the key still types its text.
    EventTranslator plain;
    out = feed(plain, {key_down(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS), text_input("+")});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::get<KeyPressed>(out[0]).key.is("+"));
    EXPECT_EQ(std::get<KeyPressed>(out[0]).text, "+");
}

// The window's close button is a close request the program may answer with a question; SDL's quit
// event comes from SIGTERM or SIGINT (the last window's close sends none), when no one may be
// there to answer.
TEST(EventTranslator, TheWindowsCloseAsksAndTheSystemsQuitEnds) {
    EventTranslator t;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    std::vector<Event> out = feed(t, {close, quit});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<WindowCloseRequested>(out[0]));
    EXPECT_TRUE(std::holds_alternative<EndRequested>(out[1]));
}
