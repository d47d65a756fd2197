/*
 * Edits a line of text held as a list of grapheme clusters, so indices here count what a reader
 * sees as characters, not bytes. The cursor functions change nothing: they take a cursor and a
 * value and return a new cursor, and those that read a cursor first fit it to the value through
 * effective(). A range keeps its anchor still while its head moves, so it may run backwards. The
 * editor holds one value and one cursor and must keep them in step: it removes a selection first,
 * then edits at the caret that is left, then stores the new caret.
 */
#include "field/value.h"

#include <darv/core/text.h>

#include <algorithm>

namespace darv::app {

namespace {

// Relies on the boundaries including both ends of the text, so n clusters give n + 1 boundaries.
std::size_t grapheme_count(std::string_view text) {
    return core::grapheme_boundaries(text).size() - 1;
}

bool is_white_space_only(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto c = core::decode_utf8(text, i);
        if (!core::is_white_space(c.code_point))
            return false;
        i += c.length;
    }
    return true;
}

} // namespace

FieldValue::FieldValue(std::string_view text) {
    auto bounds = core::grapheme_boundaries(text);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
        m_entries.emplace_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
}

std::string FieldValue::to_text() const {
    std::string text;
    for (const auto& entry : m_entries)
        text += entry;
    return text;
}

// Out-of-range indices are pulled in rather than refused. The start is clamped first because
// std::clamp needs its low bound to be no greater than its high one: slice(7, 2) of five clusters
// becomes 5 to 5, an empty value.
FieldValue FieldValue::slice(std::size_t start, std::size_t end) const {
    FieldValue part;
    start = std::min(start, len());
    end = std::clamp(end, start, len());
    part.m_entries.assign(m_entries.begin() + static_cast<std::ptrdiff_t>(start),
                          m_entries.begin() + static_cast<std::ptrdiff_t>(end));
    return part;
}

// Joins the text and splits it afresh instead of splicing entries, because clusters can merge at
// either seam. Returns the caret's new index: a combining accent inserted at 1 in "ab" joins the
// "a", so the caret stays at 1 and the length at 2.
std::size_t FieldValue::insert_text(std::size_t index, std::string_view text) {
    index = std::min(index, len());
    // The caret belongs after the inserted text, counted in the clusters of the new whole value:
    // a mark that joins the letter before it adds no cluster.
    std::string before = slice(0, index).to_text();
    before += text;
    std::size_t caret = grapheme_count(before);
    *this = FieldValue(before + slice(index, len()).to_text());
    // Text after the insertion may also join the inserted text's last cluster; never go past it.
    return std::min(caret, len());
}

// Splices the clusters in as they are, with no new split, so the length grows by exactly
// other.len(), which paste() counts on. The other value must not be this one, since a container
// cannot insert a range of its own elements.
void FieldValue::insert_value(std::size_t index, const FieldValue& other) {
    index = std::min(index, len());
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(index),
                     other.m_entries.begin(), other.m_entries.end());
}

void FieldValue::remove(std::size_t index) {
    if (index < len())
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void FieldValue::remove_range(std::size_t start, std::size_t end) {
    start = std::min(start, len());
    end = std::clamp(end, start, len());
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(start),
                    m_entries.begin() + static_cast<std::ptrdiff_t>(end));
}

// Walks back over the segments before the index to the first that is not all white space. In "one
// two " from 8, the last space is skipped, "two" has 3 clusters with 1 after it, and 8 - 3 - 1
// gives 4. With only white space behind, the result is 0.
std::size_t FieldValue::previous_word_start(std::size_t index) const {
    index = std::min(index, len());
    std::string text = slice(0, index).to_text();
    auto segments = core::word_segments(text);
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        std::string_view segment = std::string_view(text).substr(it->start, it->end - it->start);
        if (is_white_space_only(segment))
            continue;
        std::size_t after = grapheme_count(std::string_view(text).substr(it->end));
        std::size_t inside = grapheme_count(segment);
        // The pieces are counted apart from the whole, so the test keeps the unsigned subtraction
        // from wrapping.
        return index >= inside + after ? index - inside - after : 0;
    }
    return 0;
}

// Stops at the end of the next word, not at the start of the one after. In "one two" from 3, the
// space counts 1 and "two" counts 3, giving 7. With no word ahead it goes to the end of the value.
std::size_t FieldValue::next_word_end(std::size_t index) const {
    index = std::min(index, len());
    std::string text = slice(index, len()).to_text();
    for (const auto& s : core::word_segments(text)) {
        std::string_view segment = std::string_view(text).substr(s.start, s.end - s.start);
        if (is_white_space_only(segment))
            continue;
        std::size_t before = grapheme_count(std::string_view(text).substr(0, s.start));
        return std::min(index + before + grapheme_count(segment), len());
    }
    return len();
}

// A cursor holds bare indices and can outlast the text it was made for, so both ends are clamped
// here. A range whose ends meet becomes a caret: anchor 4 and head 9 over four clusters give caret
// 4. Callers can therefore take a returned range to be non-empty.
FieldCursor effective(const FieldCursor& cursor, const FieldValue& value) {
    std::size_t n = value.len();
    if (const auto* caret = std::get_if<FieldCaret>(&cursor))
        return FieldCaret{std::min(caret->index, n)};
    const auto& range = std::get<FieldRange>(cursor);
    std::size_t anchor = std::min(range.anchor, n);
    std::size_t head = std::min(range.head, n);
    if (anchor == head)
        return FieldCaret{anchor};
    return FieldRange{anchor, head};
}

// This is the anchor, not the leftmost end: for a selection made backwards it is greater than
// cursor_end(). Use cursor_left() and cursor_right() where text order matters.
std::size_t cursor_start(const FieldCursor& cursor, const FieldValue& value) {
    auto e = effective(cursor, value);
    if (const auto* caret = std::get_if<FieldCaret>(&e))
        return caret->index;
    return std::get<FieldRange>(e).anchor;
}

std::size_t cursor_end(const FieldCursor& cursor, const FieldValue& value) {
    auto e = effective(cursor, value);
    if (const auto* caret = std::get_if<FieldCaret>(&e))
        return caret->index;
    return std::get<FieldRange>(e).head;
}

std::size_t cursor_left(const FieldCursor& cursor, const FieldValue& value) {
    return std::min(cursor_start(cursor, value), cursor_end(cursor, value));
}

std::size_t cursor_right(const FieldCursor& cursor, const FieldValue& value) {
    return std::max(cursor_start(cursor, value), cursor_end(cursor, value));
}

// A selection returned here always has left below right, whichever way it was made.
std::optional<FieldSelection> cursor_selection(const FieldCursor& cursor, const FieldValue& value) {
    auto e = effective(cursor, value);
    if (std::holds_alternative<FieldCaret>(e))
        return std::nullopt;
    return FieldSelection{cursor_left(e, value), cursor_right(e, value)};
}

// The index is not checked against any value; effective() clamps it when the cursor is next read.
FieldCursor field_cursor_move_to(std::size_t index) {
    return FieldCaret{index};
}

FieldCursor field_cursor_move_to_end(const FieldValue& value) {
    return FieldCaret{value.len()};
}

// A selection collapses to its left edge without a further step: 2 to 5 becomes caret 2, while
// caret 2 becomes 1.
FieldCursor field_cursor_left(const FieldCursor& cursor, const FieldValue& value) {
    auto e = effective(cursor, value);
    if (const auto* caret = std::get_if<FieldCaret>(&e))
        return FieldCaret{caret->index == 0 ? 0 : caret->index - 1};
    return FieldCaret{cursor_left(e, value)};
}

FieldCursor field_cursor_right(const FieldCursor& cursor, const FieldValue& value) {
    return field_cursor_right_by(cursor, value, 1);
}

// The count applies to a caret only; a selection just collapses to its right edge.
FieldCursor field_cursor_right_by(const FieldCursor& cursor, const FieldValue& value,
                                  std::size_t count) {
    auto e = effective(cursor, value);
    if (const auto* caret = std::get_if<FieldCaret>(&e))
        return FieldCaret{std::min(caret->index + count, value.len())};
    return FieldCaret{cursor_right(e, value)};
}

// Unlike the single step, this collapses a selection and also moves on by a word from its left
// edge.
FieldCursor field_cursor_word_left(const FieldCursor& cursor, const FieldValue& value) {
    return FieldCaret{value.previous_word_start(cursor_left(cursor, value))};
}

FieldCursor field_cursor_word_right(const FieldCursor& cursor, const FieldValue& value) {
    return FieldCaret{value.next_word_end(cursor_right(cursor, value))};
}

FieldCursor field_cursor_select_range(std::size_t anchor, std::size_t head) {
    if (anchor == head)
        return FieldCaret{anchor};
    return FieldRange{anchor, head};
}

// Only the head moves, so a selection made to the right shrinks before it grows leftwards: anchor
// 2, head 3 becomes caret 2, then anchor 2, head 1. At the start of the text the cursor stays as
// it is.
FieldCursor field_cursor_select_left(const FieldCursor& cursor, const FieldValue& value) {
    auto e = effective(cursor, value);
    if (const auto* caret = std::get_if<FieldCaret>(&e))
        return caret->index > 0 ? FieldCursor{FieldRange{caret->index, caret->index - 1}} : e;
    const auto& range = std::get<FieldRange>(e);
    return range.head > 0 ? field_cursor_select_range(range.anchor, range.head - 1) : e;
}

FieldCursor field_cursor_select_right(const FieldCursor& cursor, const FieldValue& value) {
    auto e = effective(cursor, value);
    std::size_t n = value.len();
    if (const auto* caret = std::get_if<FieldCaret>(&e))
        return caret->index < n ? FieldCursor{FieldRange{caret->index, caret->index + 1}} : e;
    const auto& range = std::get<FieldRange>(e);
    return range.head < n ? field_cursor_select_range(range.anchor, range.head + 1) : e;
}

// The word is sought from the head, not from the selection's left edge, so the head may cross the
// anchor and turn the selection round.
FieldCursor field_cursor_select_word_left(const FieldCursor& cursor, const FieldValue& value) {
    auto e = effective(cursor, value);
    if (const auto* caret = std::get_if<FieldCaret>(&e))
        return field_cursor_select_range(caret->index, value.previous_word_start(caret->index));
    const auto& range = std::get<FieldRange>(e);
    return field_cursor_select_range(range.anchor, value.previous_word_start(range.head));
}

FieldCursor field_cursor_select_word_right(const FieldCursor& cursor, const FieldValue& value) {
    auto e = effective(cursor, value);
    if (const auto* caret = std::get_if<FieldCaret>(&e))
        return field_cursor_select_range(caret->index, value.next_word_end(caret->index));
    const auto& range = std::get<FieldRange>(e);
    return field_cursor_select_range(range.anchor, value.next_word_end(range.head));
}

// The head is put at the end, so extending afterwards moves that end and keeps the start.
FieldCursor field_cursor_select_all(const FieldValue& value) {
    if (value.is_empty())
        return FieldCaret{0};
    return FieldRange{0, value.len()};
}

// Does nothing without a selection. The caret goes to the left edge, the one end whose index the
// removal leaves valid.
void FieldEditor::remove_selection() {
    if (auto selection = cursor_selection(m_cursor, m_value)) {
        m_value.remove_range(selection->left, selection->right);
        m_cursor = FieldCaret{selection->left};
    }
}

void FieldEditor::insert(std::string_view text) {
    remove_selection();
    std::size_t at = cursor_end(m_cursor, m_value);
    m_cursor = FieldCaret{m_value.insert_text(at, text)};
}

// Clusters go in whole, so the caret moves by their number: three pasted at 2 leave it at 5. The
// move comes after the insertion because it is clamped to the value's length, and a caret at the
// old end could not advance before it.
void FieldEditor::paste(const FieldValue& pasted) {
    remove_selection();
    std::size_t at = cursor_end(m_cursor, m_value);
    m_value.insert_value(at, pasted);
    m_cursor = field_cursor_right_by(m_cursor, m_value, pasted.len());
}

// Removes a whole cluster, so a letter goes together with its marks. At the start of the text
// nothing changes.
void FieldEditor::backspace() {
    if (cursor_selection(m_cursor, m_value)) {
        remove_selection();
        return;
    }
    std::size_t start = cursor_start(m_cursor, m_value);
    if (start == 0)
        return;
    m_cursor = FieldCaret{start - 1};
    m_value.remove(start - 1);
}

void FieldEditor::delete_forward() {
    if (cursor_selection(m_cursor, m_value)) {
        remove_selection();
        return;
    }
    std::size_t end = cursor_end(m_cursor, m_value);
    if (end < m_value.len())
        m_value.remove(end);
    // The caret keeps its place as the following text closes up; storing it also replaces an index
    // past the end with the clamped one.
    m_cursor = FieldCaret{end};
}

} // namespace darv::app
