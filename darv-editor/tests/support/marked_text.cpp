/*
 * Converts editor states to and from marked text, the notation in which the tests write documents
 * and expected results. parse_marked takes the marks out while it builds each block and records
 * their byte offsets; print_marked puts them back from a Selection. Both directions share
 * kind_letters and line_break, so a change to either affects what is read and what is printed.
 */
#include "support/marked_text.h"

#include <cassert>
#include <stdexcept>

namespace darv::editor::testing {
namespace {

// A letter's index is the numeric value of its core::BlockKind: 'H' is 0 and kind 2 prints as 'C'.
// The order must therefore match the enum.
constexpr std::string_view kind_letters = "HACPDTSXL";
constexpr std::string_view line_break = "¶";

core::BlockKind kind_of(char letter) {
    std::size_t at = kind_letters.find(letter);
    if (at == std::string_view::npos) {
        throw std::invalid_argument("unknown kind letter in marked text");
    }
    return static_cast<core::BlockKind>(at);
}

} // namespace

MarkedState parse_marked(std::string_view marked) {
    MarkedState state;
    std::optional<TextPos> caret;
    std::optional<TextPos> anchor;
    std::size_t line_start = 0;
    // With <=, empty input and text that ends in a line feed still yield an empty last line, which
    // the prefix check then refuses.
    while (line_start <= marked.size()) {
        std::size_t line_end = marked.find('\n', line_start);
        if (line_end == std::string_view::npos) {
            line_end = marked.size();
        }
        std::string_view line = marked.substr(line_start, line_end - line_start);
        if (line.size() < 2 || line[1] != ':') {
            throw std::invalid_argument("marked text line must start with a kind letter and ':'");
        }
        core::Block block = core::make_block(kind_of(line[0]));
        std::string_view body = line.substr(2);
        // Only one space belongs to the notation; further ones are text, so "A:    |x" holds three
        // spaces before the x.
        if (!body.empty() && body[0] == ' ') {
            body.remove_prefix(1);
        }
        std::size_t index = state.blocks.size();
        for (std::size_t i = 0; i < body.size();) {
            if (body[i] == '|') {
                // The offset is the length of the text built so far, so marks take up no room:
                // "a^bc|d" puts the anchor at byte 1 and the caret at byte 3. A repeated mark
                // replaces the earlier one.
                caret = TextPos{index, block.text.size()};
                ++i;
            } else if (body[i] == '^') {
                anchor = TextPos{index, block.text.size()};
                ++i;
            } else if (body.substr(i).starts_with(line_break)) {
                block.text += '\n';
                i += line_break.size();
            } else {
                block.text += body[i];
                ++i;
            }
        }
        state.blocks.push_back(std::move(block));
        line_start = line_end + 1;
    }
    // Without "^" the anchor falls on the caret, which makes the selection empty.
    TextPos at = caret.value_or(TextPos{});
    state.selection = {anchor.value_or(at), at};
    return state;
}

std::string print_marked(const std::vector<core::Block>& blocks, const Selection& selection) {
    std::string out;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (b > 0) {
            out += '\n';
        }
        out += kind_letters[static_cast<std::size_t>(blocks[b].kind)];
        out += ": ";
        const std::string& text = blocks[b].text;
        // Runs one step past the last byte so that a mark at the end of the text, or in an empty
        // block, is printed too.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (!selection.is_empty() && selection.anchor == TextPos{b, i}) {
                out += '^';
            }
            if (selection.caret == TextPos{b, i}) {
                out += '|';
            }
            if (i < text.size()) {
                if (text[i] == '\n') {
                    out += line_break;
                } else {
                    out += text[i];
                }
            }
        }
    }
    return out;
}

std::string print_marked(const Editor& editor) {
    return print_marked(editor.script().blocks, editor.selection());
}

core::Script script_from_marked(std::string_view marked) {
    core::Script script;
    script.blocks = parse_marked(marked).blocks;
    return script;
}

Editor editor_from_marked(std::string_view marked) {
    MarkedState state = parse_marked(marked);
    core::Script script;
    script.blocks = std::move(state.blocks);
    Editor editor(std::move(script));
    editor.set_selection(state.selection);
    return editor;
}

} // namespace darv::editor::testing
