#pragma once

// The editing model of the one-line text field and the multi-line text area: a text with its
// caret and the selection's anchor as byte offsets on grapheme-cluster boundaries, the moves
// over clusters, words and lines, the edits that replace the selection, and which edit each key
// asks for. The two widgets differ only in the rules they pass: a field is one line (a stored
// line break is one more character to step over, Home and End go to the text's ends, Enter
// submits and pastes lose their line breaks); an area has lines and Enter breaks them.

#include "text_input/text_motion.h"

#include <darv/core/urdu_keyboard.h>
#include <darv/ui/event.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace darv::app {

struct EditBuffer {
    std::string text;
    std::size_t cursor = 0;
    // Where the selection began; none, or equal to the cursor, when nothing is selected.
    std::optional<std::size_t> anchor;
    bool operator==(const EditBuffer&) const = default;
};

struct EditRules {
    bool one_line = false;
};

// The selected bytes [start, end).
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const TextRange&) const = default;
};

// One line of a text: bytes [start, end) and the length of its line ending (0 on the last).
// Lines end at line feeds, carriage returns and CR LF pairs, as the text layout splits them.
struct TextLine {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t ending = 0;
    bool operator==(const TextLine&) const = default;
};
std::vector<TextLine> text_lines(std::string_view text);

// The grapheme boundary at or before `offset` (the text's end past it).
std::size_t floor_grapheme(std::string_view text, std::size_t offset);

// The caret and the anchor moved onto grapheme boundaries inside the text, an anchor equal to
// the caret dropped: a text changed by its owner may leave them anywhere.
void clamp_buffer(EditBuffer& buffer);

std::optional<TextRange> edit_selection(const EditBuffer& buffer);
// The same for a caret and an anchor over a text `size` bytes long.
std::optional<TextRange> selection_range(std::size_t cursor, std::optional<std::size_t> anchor,
                                         std::size_t size);
std::string edit_selected_text(const EditBuffer& buffer);

// Word moves over the default word boundaries: runs of white space are stepped over,
// punctuation counts as a word. The word at an offset is the segment holding it (a word, a run
// of spaces or a mark of punctuation); at the very end, the last one.
std::size_t word_left(std::string_view text, std::size_t offset);
std::size_t word_right(std::string_view text, std::size_t offset);
TextRange word_at(std::string_view text, std::size_t offset);

// Where a motion goes from `from` without any layout: up and down keep the byte column, a page
// goes to the text's ends.
std::size_t motion_target(std::string_view text, std::size_t from, TextMotion motion,
                          const EditRules& rules);

// A move, or with `extend` a move of the caret alone, to `at` when a layout found it, else to
// the motion's own target. A plain left or right move collapses a selection to that side.
void edit_move(EditBuffer& buffer, TextMotion motion, bool extend,
               std::optional<std::size_t> at, const EditRules& rules);
void edit_place(EditBuffer& buffer, std::size_t at, bool extend);
void edit_select_all(EditBuffer& buffer);
void edit_select_word(EditBuffer& buffer, std::size_t at);
// From the word a double click found at `origin` to the word at `at`, whole words: the anchor
// stays on the far side of the first word, the caret follows the pointer (and stops at the last
// whole word over spaces or a line's end).
void edit_select_words(EditBuffer& buffer, std::size_t origin, std::size_t at);
void edit_select_line(EditBuffer& buffer, std::size_t at, const EditRules& rules);

// Replaces the selection, or inserts at the caret; the caret goes to the end of what went in,
// also when a combining mark joined the letter before it.
void edit_insert(EditBuffer& buffer, std::string_view text);
// Without a selection, the cluster (or with `word` the word) before or after the caret goes.
void edit_delete_backward(EditBuffer& buffer, bool word);
void edit_delete_forward(EditBuffer& buffer, bool word);

// What a paste or an input method's commit puts in: a one-line text takes printable
// characters only; a text with lines keeps its line breaks and tabs.
std::string paste_text(std::string_view text, const EditRules& rules);

// What a key asks of the text being edited.
// clang-format off
struct KeyEdit {
    struct Move { TextMotion motion = TextMotion::Left; bool extend = false; bool operator==(const Move&) const = default; };
    struct SelectAll { bool operator==(const SelectAll&) const = default; };
    struct Copy { bool operator==(const Copy&) const = default; };
    struct Cut { bool operator==(const Cut&) const = default; };
    // The clipboard's text; `repeat` while the key is held down.
    struct Paste { bool repeat = false; bool operator==(const Paste&) const = default; };
    struct Insert { std::string text; bool operator==(const Insert&) const = default; };
    struct NewLine { bool operator==(const NewLine&) const = default; };
    struct Submit { bool operator==(const Submit&) const = default; };
    struct DeleteBackward { bool word = false; bool operator==(const DeleteBackward&) const = default; };
    struct DeleteForward { bool word = false; bool operator==(const DeleteForward&) const = default; };
    struct Unfocus { bool operator==(const Unfocus&) const = default; };
    using Value = std::variant<Move, SelectAll, Copy, Cut, Paste, Insert, NewLine, Submit,
                               DeleteBackward, DeleteForward, Unfocus>;
};
// clang-format on

struct KeyRules {
    bool one_line = false;
    // The caret's text reads right to left: the left arrow goes on to the next cluster.
    bool right_to_left = false;
    // With a layout, typed Latin letters go in as that phonetic layout's Urdu letters.
    std::optional<core::UrduLayout> urdu_keys;
};

// None for a key the text takes no edit from (a one-line text takes no up, down or page key,
// so a list beside it may).
std::optional<KeyEdit::Value> key_edit(const ui::KeyPressed& key, const KeyRules& rules);

// Whether the edit changes the text, so that a read-only owner refuses it.
bool changes_text(const KeyEdit::Value& edit);

// Ctrl+V held down pastes what its first press read, without asking the clipboard again at
// every repeat.
class PasteHold {
public:
    // The text to paste (empty when there is none), read now unless the key is held.
    std::string read(ui::Shell& shell, bool repeat, const EditRules& rules);

private:
    std::optional<std::string> m_text;
};

} // namespace darv::app
