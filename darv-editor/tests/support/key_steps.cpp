/*
 * Turns a compact script of keystrokes into Editor calls, so that a test can state its input as
 * one string. play_keys walks the script from left to right: a step in braces goes to
 * play_special, which picks the editor call by name, and other text is typed one UTF-8 character
 * at a time. A malformed step throws std::invalid_argument, but the steps before it have already
 * been applied. Session ties the editor to the clock that play_keys moves.
 */
#include "support/key_steps.h"

#include "support/marked_text.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace darv::editor::testing {
namespace {

std::size_t parse_number(std::string_view text) {
    std::size_t value = 0;
    // from_chars stops at the first character that is not a digit, so the test on end is what
    // refuses "12x". Empty text and a number too large for size_t come back as an error.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument("bad number in key steps: " + std::string(text));
    }
    return value;
}

TextPos parse_pos(std::string_view text) {
    std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        throw std::invalid_argument("position must read block.byte: " + std::string(text));
    }
    return {parse_number(text.substr(0, dot)), parse_number(text.substr(dot + 1))};
}

void play_special(Editor& editor, FakeClock& clock, std::string_view step) {
    std::string_view name = step.substr(0, step.find(':'));
    // Without a colon the name is the whole step, and the size test keeps substr from starting
    // past the end. Only the first colon splits, so {Paste:a:b} pastes "a:b".
    std::string_view arg = name.size() < step.size() ? step.substr(name.size() + 1) : "";
    if (name == "Enter") {
        editor.enter();
    } else if (name == "S-Enter") {
        editor.insert_line_break();
    } else if (name == "Tab") {
        editor.tab(TabDirection::Forward);
    } else if (name == "S-Tab") {
        editor.tab(TabDirection::Backward);
    } else if (name == "BS") {
        editor.delete_backward();
    } else if (name == "Del") {
        editor.delete_forward();
    } else if (name == "C-BS") {
        editor.delete_word_backward();
    } else if (name == "Undo") {
        editor.undo();
    } else if (name == "Redo") {
        editor.redo();
    } else if (name == "Cut") {
        editor.cut_selection();
    } else if (name == "Paste") {
        editor.insert_multiline(arg);
    } else if (name == "Select") {
        std::size_t dash = arg.find('-');
        editor.set_selection(parse_pos(arg.substr(0, dash)), parse_pos(arg.substr(dash + 1)));
    } else if (name == "Caret") {
        TextPos pos = parse_pos(arg);
        editor.set_caret(pos.block, pos.byte, SelectMode::Move);
    } else if (name == "Wait") {
        clock.advance(std::chrono::milliseconds(parse_number(arg)));
    } else {
        throw std::invalid_argument("unknown key step: " + std::string(step));
    }
}

// The byte length of the UTF-8 character that starts with `lead`.
std::size_t char_length(unsigned char lead) {
    // The lead byte alone decides: "ñ" starts with 0xC3 and gives 2. A stray continuation byte
    // counts as 1, so the caller's loop still moves on.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

} // namespace

void play_keys(Editor& editor, FakeClock& clock, std::string_view steps) {
    for (std::size_t i = 0; i < steps.size();) {
        clock.advance(std::chrono::milliseconds(100));
        if (steps[i] == '{') {
            std::size_t close = steps.find('}', i);
            if (close == std::string_view::npos) {
                throw std::invalid_argument("unclosed key step");
            }
            play_special(editor, clock, steps.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        std::size_t length = char_length(static_cast<unsigned char>(steps[i]));
        editor.type_text(steps.substr(i, length));
        i += length;
    }
}

Session::Session(std::string_view marked) : editor(editor_from_marked(marked)) {
    // clock is declared before editor, so it already exists here and is destroyed after the editor
    // that reads it.
    editor.set_clock(clock.clock());
}

std::string Session::marked() const {
    return print_marked(editor);
}

} // namespace darv::editor::testing
