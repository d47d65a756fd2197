/*
 * Turns keys into edits and applies edits to a buffer of text, caret and anchor. `key_edit` names
 * the edit a key asks for without touching a buffer; the `edit_` functions then change the one
 * they are given. Insertions and deletions share one path: clamp the offsets, settle what is
 * selected, then replace it. Motions and selections work on byte offsets that are brought onto
 * grapheme boundaries, and an anchor equal to the caret is dropped so that it doesn't pass for a
 * selection. `PasteHold` alone keeps state between calls.
 */
#include "text_input/text_edit.h"

#include "kit/text.h"
#include "text_input/focus.h"

#include <darv/core/text.h>
#include <darv/ui/widget.h>

#include <algorithm>

namespace darv::app {

namespace {

// True for an empty string as well, so the empty range `word_at` gives for an empty text counts as
// blank.
bool is_white_space_only(std::string_view s) {
    for (char32_t c : code_points(s))
        if (!is_white_space(c))
            return false;
    return true;
}

// The grapheme boundary at or after `offset`.
std::size_t ceil_grapheme(std::string_view text, std::size_t offset) {
    // An offset inside a cluster goes on to the cluster's end: in an "e" followed by a two-byte
    // combining accent, offset 1 floors to 0 and then moves to 3.
    const std::size_t floor = floor_grapheme(text, offset);
    return floor == offset ? offset : core::next_grapheme_boundary(text, floor);
}

std::vector<TextLine> lines_of(std::string_view text, const EditRules& rules) {
    // The whole text is one line, stored line breaks included, so line starts and ends become the
    // text's own.
    if (rules.one_line)
        return {TextLine{0, text.size(), 0}};
    return text_lines(text);
}

// Takes the first line whose end is not before `offset`: in "ab\ncd" offset 2 is on the first line
// and 3 on the second. An offset past the text gets the last line. The result points into `lines`,
// which must be non-empty and outlive it.
const TextLine& line_of(const std::vector<TextLine>& lines, std::size_t offset) {
    for (const TextLine& l : lines)
        if (offset <= l.end)
            return l;
    return lines.back();
}

void replace_selection(EditBuffer& b, std::string_view with) {
    std::size_t start = b.cursor;
    std::size_t end = b.cursor;
    if (std::optional<TextRange> sel = edit_selection(b)) {
        start = sel->start;
        end = sel->end;
    }
    // Without a selection this inserts at the caret, which must lie inside the text or `replace`
    // throws; callers clamp the buffer first. Replacing bytes 1 to 4 of "hello" with "x" gives
    // "hxo" and a caret at 2.
    b.text.replace(start, end - start, with);
    // A combining mark typed after a letter joins it and the caret stays after the pair; text
    // after the insertion that joins its last cluster keeps the caret past that cluster too.
    b.cursor = ceil_grapheme(b.text, start + with.size());
    b.anchor.reset();
}

} // namespace

// There is at least one line, even for an empty text, and a text that ends in a line break has an
// empty last line. "a\r\nb" gives {0, 1, 2} and {3, 4, 0}.
std::vector<TextLine> text_lines(std::string_view text) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        std::size_t ending = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        lines.push_back({start, i, ending});
        // Steps over the line feed of a CR LF pair, which would otherwise end a second, empty
        // line.
        i += ending - 1;
        start = i + 1;
    }
    lines.push_back({start, text.size(), 0});
    return lines;
}

std::size_t floor_grapheme(std::string_view text, std::size_t offset) {
    if (offset >= text.size())
        return text.size();
    if (offset == 0)
        return 0;
    offset = core::floor_char_boundary(text, offset);
    // Going one boundary back and one forward again returns to `offset` exactly when it is a
    // boundary itself; otherwise `before` is the start of the cluster around it.
    const std::size_t before = core::previous_grapheme_boundary(text, offset);
    return core::next_grapheme_boundary(text, before) == offset ? offset : before;
}

void clamp_buffer(EditBuffer& b) {
    b.cursor = floor_grapheme(b.text, b.cursor);
    if (b.anchor)
        b.anchor = floor_grapheme(b.text, *b.anchor);
    // Compared after both have moved, since two different offsets inside one cluster end up at the
    // same boundary.
    if (b.anchor == b.cursor)
        b.anchor.reset();
}

std::optional<TextRange> selection_range(std::size_t cursor, std::optional<std::size_t> anchor,
                                         std::size_t size) {
    if (!anchor || *anchor == cursor)
        return std::nullopt;
    const std::size_t a = std::min(*anchor, size);
    const std::size_t c = std::min(cursor, size);
    // Clamping can make two different offsets meet: with a size of 5, an anchor at 9 and a caret
    // at 7 both become 5 and select nothing.
    if (a == c)
        return std::nullopt;
    return TextRange{std::min(a, c), std::max(a, c)};
}

std::optional<TextRange> edit_selection(const EditBuffer& b) {
    return selection_range(b.cursor, b.anchor, b.text.size());
}

std::string edit_selected_text(const EditBuffer& b) {
    std::optional<TextRange> sel = edit_selection(b);
    return sel ? b.text.substr(sel->start, sel->end - sel->start) : std::string();
}

// Only the text before `offset` is split, so a caret inside a word finds that word's start: in
// "one two", 5 goes to 4, and 4 skips the space and goes to 0. `offset` must not exceed the text's
// size, or `substr` throws.
std::size_t word_left(std::string_view text, std::size_t offset) {
    std::size_t best = 0;
    for (const core::WordSegment& s : core::word_segments(text.substr(0, offset)))
        if (!is_white_space_only(text.substr(s.start, s.end - s.start)))
            best = s.start;
    return best;
}

// Stops at the end of a word, not at the start of the next: in "one two", 0 goes to 3, and 3 skips
// the space and goes to 7.
std::size_t word_right(std::string_view text, std::size_t offset) {
    for (const core::WordSegment& s : core::word_segments(text)) {
        if (s.end <= offset)
            continue;
        if (!is_white_space_only(text.substr(s.start, s.end - s.start)))
            return s.end;
    }
    return text.size();
}

TextRange word_at(std::string_view text, std::size_t offset) {
    const std::vector<core::WordSegment> all = core::word_segments(text);
    for (const core::WordSegment& s : all)
        if (offset >= s.start && offset < s.end)
            return {s.start, s.end};
    if (!all.empty() && offset == text.size())
        return {all.back().start, all.back().end};
    // An empty range, for an empty text or an offset past the end.
    return {offset, offset};
}

// `from` should be on a grapheme boundary. CR LF is one cluster, so such an offset is not between
// its two bytes, where the column taken from `here.start` would underflow.
std::size_t motion_target(std::string_view text, std::size_t from, TextMotion motion,
                          const EditRules& rules) {
    const std::vector<TextLine> lines = lines_of(text, rules);
    const TextLine& here = line_of(lines, from);
    switch (motion) {
    case TextMotion::Left:
        return core::previous_grapheme_boundary(text, from);
    case TextMotion::Right:
        return core::next_grapheme_boundary(text, from);
    case TextMotion::WordLeft:
        return word_left(text, from);
    case TextMotion::WordRight:
        return word_right(text, from);
    case TextMotion::LineStart:
        return here.start;
    case TextMotion::LineEnd:
        return here.end;
    case TextMotion::DocumentStart:
    case TextMotion::PageUp:
        return 0;
    case TextMotion::DocumentEnd:
    case TextMotion::PageDown:
        return text.size();
    case TextMotion::Up:
    case TextMotion::Down: {
        // Works because `here` refers to an element of `lines` itself, not to a copy.
        const auto index = std::size_t(&here - lines.data());
        if (motion == TextMotion::Up && index == 0)
            return 0;
        if (motion == TextMotion::Down && index + 1 == lines.size())
            return text.size();
        const TextLine& to = lines[motion == TextMotion::Up ? index - 1 : index + 1];
        // The column is in bytes, so it is cut to the target line's length and may still fall
        // inside a cluster, hence the floor. In "abcd\nef", down from 3 aims at 8 and stops at 7.
        return floor_grapheme(text, std::min(to.start + (from - here.start), to.end));
    }
    }
    return from;
}

void edit_place(EditBuffer& b, std::size_t at, bool extend) {
    at = floor_grapheme(b.text, at);
    if (extend) {
        // The anchor is set from the old caret before the caret moves; an existing anchor stays,
        // so repeated extensions grow or shrink one selection.
        if (!b.anchor)
            b.anchor = b.cursor;
    } else {
        b.anchor.reset();
    }
    b.cursor = at;
    if (b.anchor == b.cursor)
        b.anchor.reset();
}

void edit_move(EditBuffer& b, TextMotion motion, bool extend, std::optional<std::size_t> at,
               const EditRules& rules) {
    clamp_buffer(b);
    // A target found by a layout goes ahead of the collapse. Without one, a plain left move over a
    // selection from 2 to 5 puts the caret at 2, not one cluster further.
    if (!extend && !at) {
        if (std::optional<TextRange> sel = edit_selection(b)) {
            if (motion == TextMotion::Left)
                return edit_place(b, sel->start, false);
            if (motion == TextMotion::Right)
                return edit_place(b, sel->end, false);
        }
    }
    edit_place(b, at ? *at : motion_target(b.text, b.cursor, motion, rules), extend);
}

void edit_select_all(EditBuffer& b) {
    b.anchor = 0;
    b.cursor = b.text.size();
    if (b.text.empty())
        b.anchor.reset();
}

void edit_select_word(EditBuffer& b, std::size_t at) {
    const TextRange w = word_at(b.text, floor_grapheme(b.text, at));
    b.anchor = w.start;
    b.cursor = w.end;
    if (w.start == w.end)
        b.anchor.reset();
}

// In "one two three" with the origin in "two" (4 to 7), dragging to "three" selects 4 to 13 with
// the caret at 13, and dragging to "one" puts the anchor at 7 and the caret at 0.
void edit_select_words(EditBuffer& b, std::size_t origin, std::size_t at) {
    const TextRange first = word_at(b.text, floor_grapheme(b.text, origin));
    const TextRange here = word_at(b.text, floor_grapheme(b.text, at));
    // Over spaces or a line's end the selection stops at the last whole word.
    const bool blank = is_white_space_only(
        std::string_view(b.text).substr(here.start, here.end - here.start));
    if (here.start < first.start) {
        b.anchor = first.end;
        b.cursor = blank ? here.end : here.start;
    } else {
        b.anchor = first.start;
        // The first word's end is the least the caret may take, so the word first clicked stays
        // selected whole.
        b.cursor = std::max(first.end, blank ? here.start : here.end);
    }
    if (b.anchor == b.cursor)
        b.anchor.reset();
}

void edit_select_line(EditBuffer& b, std::size_t at, const EditRules& rules) {
    const std::vector<TextLine> lines = lines_of(b.text, rules);
    // The range leaves out the line ending, so an empty line selects nothing.
    const TextLine& l = line_of(lines, std::min(at, b.text.size()));
    b.anchor = l.start;
    b.cursor = l.end;
    if (l.start == l.end)
        b.anchor.reset();
}

void edit_insert(EditBuffer& b, std::string_view text) {
    // An owner may have changed the text since the last edit, so the offsets are put right before
    // they are used. The inserted text is taken as it is; filtering belongs to `key_edit` and
    // `paste_text`.
    clamp_buffer(b);
    replace_selection(b, text);
}

void edit_delete_backward(EditBuffer& b, bool word) {
    clamp_buffer(b);
    // A deletion selects what is to go and replaces it with nothing. An existing selection goes
    // instead, whatever `word` says, and where the boundary found is the caret itself the text
    // stays as it was.
    if (!edit_selection(b))
        b.anchor = word ? word_left(b.text, b.cursor)
                        : core::previous_grapheme_boundary(b.text, b.cursor);
    replace_selection(b, "");
}

void edit_delete_forward(EditBuffer& b, bool word) {
    clamp_buffer(b);
    // By word this also takes the spaces before the next word: in "one two", from 3 it removes "
    // two".
    if (!edit_selection(b))
        b.anchor = word ? word_right(b.text, b.cursor)
                        : core::next_grapheme_boundary(b.text, b.cursor);
    replace_selection(b, "");
}

std::string paste_text(std::string_view text, const EditRules& rules) {
    // Line breaks are dropped, not turned into spaces: "a\nb" becomes "ab".
    if (rules.one_line)
        return printable_text(text);
    return filter_characters(text, [](std::int32_t c) {
        return !is_control_character(c) || c == '\n' || c == '\r' || c == '\t';
    });
}

std::optional<KeyEdit::Value> key_edit(const ui::KeyPressed& key, const KeyRules& rules) {
    const ui::Modifiers mods = key.modifiers;
    const bool shift = mods.shift();
    const bool ctrl = mods.control();
    const std::optional<char> letter = shortcut_letter(key);
    // Every printable character of the key's text goes in, as one insertion (a dead key sends
    // several at once).
    auto typed = [&]() -> std::optional<KeyEdit::Value> {
        // Reads `key.text` unchecked, so each call below first tests that there is one.
        std::string text = printable_text(*key.text);
        if (rules.urdu_keys)
            text = core::urdu_key_text(*rules.urdu_keys, text);
        if (text.empty())
            return std::nullopt;
        return KeyEdit::Insert{std::move(text)};
    };
    if (letter && ctrl) {
        switch (*letter) {
        case 'a':
            return KeyEdit::SelectAll{};
        case 'c':
            return KeyEdit::Copy{};
        case 'x':
            return KeyEdit::Cut{};
        case 'v':
            // With Alt held too, the key goes on to the typing test at the end.
            if (!mods.alt())
                return KeyEdit::Paste{key.repeat};
            break;
        default:
            break;
        }
    }
    if (std::optional<ui::NamedKey> named = key.key.as_named()) {
        ui::NamedKey k = *named;
        // Motions follow the text's order, not the screen's, so under right-to-left text the
        // arrows are swapped before the switch, which makes Ctrl with an arrow follow the same
        // direction.
        if (rules.right_to_left && k == ui::NamedKey::ArrowLeft)
            k = ui::NamedKey::ArrowRight;
        else if (rules.right_to_left && k == ui::NamedKey::ArrowRight)
            k = ui::NamedKey::ArrowLeft;
        auto move = [&](TextMotion motion) -> std::optional<KeyEdit::Value> {
            return KeyEdit::Move{motion, shift};
        };
        auto vertical = [&](TextMotion motion) -> std::optional<KeyEdit::Value> {
            if (rules.one_line)
                return std::nullopt;
            return move(motion);
        };
        switch (k) {
        case ui::NamedKey::Enter:
            if (rules.one_line)
                return KeyEdit::Submit{};
            return KeyEdit::NewLine{};
        case ui::NamedKey::Backspace:
            return KeyEdit::DeleteBackward{ctrl};
        case ui::NamedKey::Delete:
            // A Delete key that types a character (a keypad's) types it.
            if (!key.text || printable_text(*key.text).empty())
                return KeyEdit::DeleteForward{ctrl};
            // Leaves the switch for the typing test below. Text made up of control characters
            // alone, such as DEL, counts as none and deletes.
            break;
        case ui::NamedKey::Escape:
            return KeyEdit::Unfocus{};
        case ui::NamedKey::ArrowLeft:
            return move(ctrl ? TextMotion::WordLeft : TextMotion::Left);
        case ui::NamedKey::ArrowRight:
            return move(ctrl ? TextMotion::WordRight : TextMotion::Right);
        case ui::NamedKey::ArrowUp:
            return vertical(TextMotion::Up);
        case ui::NamedKey::ArrowDown:
            return vertical(TextMotion::Down);
        case ui::NamedKey::PageUp:
            return vertical(TextMotion::PageUp);
        case ui::NamedKey::PageDown:
            return vertical(TextMotion::PageDown);
        case ui::NamedKey::Home:
            return move(ctrl ? TextMotion::DocumentStart : TextMotion::LineStart);
        case ui::NamedKey::End:
            return move(ctrl ? TextMotion::DocumentEnd : TextMotion::LineEnd);
        default:
            break;
        }
    }
    if (key.text && !ctrl && !mods.logo())
        return typed();
    // AltGr+V types its character instead of pasting.
    if (key.text && mods.alt() && ctrl && letter == 'v')
        return typed();
    return std::nullopt;
}

// An edit missing from this list passes as one a read-only owner may accept, so a new kind that
// alters the text must be added here.
bool changes_text(const KeyEdit::Value& edit) {
    return std::holds_alternative<KeyEdit::Cut>(edit) ||
           std::holds_alternative<KeyEdit::Paste>(edit) ||
           std::holds_alternative<KeyEdit::Insert>(edit) ||
           std::holds_alternative<KeyEdit::NewLine>(edit) ||
           std::holds_alternative<KeyEdit::DeleteBackward>(edit) ||
           std::holds_alternative<KeyEdit::DeleteForward>(edit);
}

std::string PasteHold::read(ui::Shell& shell, bool repeat, const EditRules& rules) {
    // An empty clipboard is held as an empty text, so repeats don't ask again. Held text keeps the
    // filtering of the rules it was read with; `rules` is not applied to it again.
    if (!repeat || !m_text)
        m_text = paste_text(shell.clipboard().read().value_or(""), rules);
    return *m_text;
}

} // namespace darv::app
