#pragma once

// The value of a one-line text field: its text as a list of grapheme clusters, with every position
// a grapheme index (0 ..= len). The cursor is a caret or a selection (anchor stays, head moves).
// Stored indices may run past a value that has since become shorter; every cursor operation
// first clamps them (`effective`), so the view can hand the field a shorter text at any time.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace darv::app {

class FieldValue {
public:
    FieldValue() = default;
    // Splits the text into extended grapheme clusters.
    explicit FieldValue(std::string_view text);

    std::size_t len() const { return m_entries.size(); }
    bool is_empty() const { return m_entries.empty(); }
    std::string to_text() const;
    const std::vector<std::string>& entries() const { return m_entries; }

    // Entries [min(start, len), min(end, len)).
    FieldValue slice(std::size_t start, std::size_t end) const;
    // Inserts the text at the index and splits the whole value again, so a combining mark joins
    // the cluster before it. Returns the grapheme index just past the inserted text.
    std::size_t insert_text(std::size_t index, std::string_view text);
    // Inserts another value's entries as they are, without splitting again.
    void insert_value(std::size_t index, const FieldValue& other);
    void remove(std::size_t index);
    void remove_range(std::size_t start, std::size_t end);

    // Word moves over the default word boundaries; white-space segments are skipped, punctuation
    // counts as a word.
    std::size_t previous_word_start(std::size_t index) const;
    std::size_t next_word_end(std::size_t index) const;

    bool operator==(const FieldValue&) const = default;

private:
    std::vector<std::string> m_entries;
};

struct FieldCaret {
    std::size_t index = 0;
    bool operator==(const FieldCaret&) const = default;
};

struct FieldRange {
    std::size_t anchor = 0;
    std::size_t head = 0;
    bool operator==(const FieldRange&) const = default;
};

using FieldCursor = std::variant<FieldCaret, FieldRange>;

struct FieldSelection {
    std::size_t left = 0;
    std::size_t right = 0;
    bool operator==(const FieldSelection&) const = default;
};

// The clamped cursor: indices at most len, and an empty range as a caret.
FieldCursor effective(const FieldCursor& cursor, const FieldValue& value);
// Where a selection began (the caret, or the anchor).
std::size_t cursor_start(const FieldCursor& cursor, const FieldValue& value);
// The insertion position (the caret, or the head).
std::size_t cursor_end(const FieldCursor& cursor, const FieldValue& value);
std::size_t cursor_left(const FieldCursor& cursor, const FieldValue& value);
std::size_t cursor_right(const FieldCursor& cursor, const FieldValue& value);
std::optional<FieldSelection> cursor_selection(const FieldCursor& cursor, const FieldValue& value);

FieldCursor field_cursor_move_to(std::size_t index);
FieldCursor field_cursor_move_to_end(const FieldValue& value);
FieldCursor field_cursor_left(const FieldCursor& cursor, const FieldValue& value);
FieldCursor field_cursor_right(const FieldCursor& cursor, const FieldValue& value);
FieldCursor field_cursor_right_by(const FieldCursor& cursor, const FieldValue& value,
                                  std::size_t count);
FieldCursor field_cursor_word_left(const FieldCursor& cursor, const FieldValue& value);
FieldCursor field_cursor_word_right(const FieldCursor& cursor, const FieldValue& value);
FieldCursor field_cursor_select_left(const FieldCursor& cursor, const FieldValue& value);
FieldCursor field_cursor_select_right(const FieldCursor& cursor, const FieldValue& value);
FieldCursor field_cursor_select_word_left(const FieldCursor& cursor, const FieldValue& value);
FieldCursor field_cursor_select_word_right(const FieldCursor& cursor, const FieldValue& value);
// Caret(anchor) when both ends are equal, else the range.
FieldCursor field_cursor_select_range(std::size_t anchor, std::size_t head);
FieldCursor field_cursor_select_all(const FieldValue& value);

// One edit of a field's value and cursor.
class FieldEditor {
public:
    FieldEditor(FieldValue& value, FieldCursor& cursor) : m_value(value), m_cursor(cursor) {}

    // Replaces the selection (if any) by the text and puts the caret at the end of what went in:
    // a combining mark typed mid-text leaves the caret right after the letter it joined.
    void insert(std::string_view text);
    // Replaces the selection by the pasted entries as they are; the caret goes past them.
    void paste(const FieldValue& pasted);
    void backspace();
    void delete_forward();
    std::string contents() const { return m_value.to_text(); }

private:
    void remove_selection();

    FieldValue& m_value;
    FieldCursor& m_cursor;
};

} // namespace darv::app
