/*
 * Checks a text field's value, its cursor functions and its editor, all counting positions in
 * grapheme clusters, not bytes or code points. A cursor is either a caret or a range whose second
 * end is the one that moves, and it may point past the text until it is clamped against a value.
 * The tests build up in that order: first splitting and word search, then pure cursor moves that
 * return a new cursor, then an editor that changes the caller's value and cursor in place.
 */
#include "field/value.h"

#include <gtest/gtest.h>

namespace darv::app {
namespace {

// The accented b is one entry, so the value holds a, b with its mark, and c. The Urdu word is 8
// bytes in UTF-8 but counts as 4. Slice bounds past the end are clamped: 1 to 99 gives the last
// two entries, and 5 to 9 gives an empty value.
TEST(FieldValue, SplitsIntoGraphemeClusters) {
    FieldValue value("ab\u0301c"); // b with a combining acute
    EXPECT_EQ(value.len(), 3u);
    EXPECT_EQ(value.entries()[1], "b\u0301");
    FieldValue urdu("بارش");
    EXPECT_EQ(urdu.len(), 4u);
    EXPECT_EQ(urdu.to_text(), "بارش");
    EXPECT_EQ(FieldValue("").len(), 0u);
    EXPECT_EQ(value.slice(1, 99).to_text(), "b\u0301c");
    EXPECT_EQ(value.slice(5, 9).len(), 0u);
}

TEST(FieldValue, WordMoves) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::size_t from;
        // Both expected positions are cluster indices: the start of the word before `from`, and
        // the end of the word after it.
        std::size_t previous_start;
        std::size_t next_end;
    };
    // Spaces are skipped and punctuation is a word of its own. In "one, two" the comma fills 3 to
    // 4, so from 4 the move back stops at 3, while the move on skips the space and ends after
    // "two" at 8.
    const Case cases[] = {
        {"empty", "", 0, 0, 0},
        {"spaces only", "    ", 2, 0, 4},
        {"inside a word", "hello world", 8, 6, 11},
        {"start of a word goes to the one before", "hello world", 6, 0, 11},
        {"comma is a word", "one, two", 3, 0, 4},
        {"after the comma", "one, two", 4, 3, 8},
        {"Urdu then Latin", "بارش rain", 5, 0, 9},
        {"Urdu inside", "بارش rain", 2, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldValue value(c.text);
        EXPECT_EQ(value.previous_word_start(c.from), c.previous_start);
        EXPECT_EQ(value.next_word_end(c.from), c.next_end);
    }
}

TEST(FieldCursor, MovesAndSelectionsOnTheClampedState) {
    FieldValue value("ab");
    // The 7 is clamped to the length 2, so both ends meet and the range becomes a caret.
    EXPECT_EQ(effective(FieldRange{7, 2}, value), FieldCursor(FieldCaret{2}));
    // Clamping keeps the direction: the anchor stays the larger end.
    EXPECT_EQ(effective(FieldRange{7, 0}, value), FieldCursor(FieldRange{2, 0}));
    EXPECT_EQ(field_cursor_select_left(FieldRange{3, 4}, FieldValue("abcd")),
              FieldCursor(FieldCaret{3}));
    EXPECT_EQ(field_cursor_left(FieldCaret{0}, value), FieldCursor(FieldCaret{0}));
    EXPECT_EQ(field_cursor_right(FieldCaret{2}, value), FieldCursor(FieldCaret{2}));
    // A plain move with a selection goes to the selection's edge on that side and does not step
    // any further.
    EXPECT_EQ(field_cursor_left(FieldRange{2, 0}, value), FieldCursor(FieldCaret{0}));
    EXPECT_EQ(field_cursor_right(FieldRange{2, 0}, value), FieldCursor(FieldCaret{2}));
    EXPECT_EQ(field_cursor_select_right(FieldCaret{1}, value), FieldCursor(FieldRange{1, 2}));
    EXPECT_EQ(field_cursor_select_right(FieldCaret{2}, value), FieldCursor(FieldCaret{2}));
    EXPECT_EQ(field_cursor_select_all(value), FieldCursor(FieldRange{0, 2}));
    EXPECT_EQ(field_cursor_select_all(FieldValue()), FieldCursor(FieldCaret{0}));
    // The words fill 0 to 3, 4 to 7 and 8 to 13.
    FieldValue words("one two three");
    EXPECT_EQ(field_cursor_select_word_right(FieldCaret{4}, words), FieldCursor(FieldRange{4, 7}));
    EXPECT_EQ(field_cursor_select_word_right(FieldRange{4, 7}, words),
              FieldCursor(FieldRange{4, 13}));
    EXPECT_EQ(field_cursor_select_word_left(FieldRange{4, 7}, words), FieldCursor(FieldCaret{4}));
    // A word move over a selection drops it and still moves by a word: from 8 back to 4 here, and
    // from 5 on to 7 in the next check.
    EXPECT_EQ(field_cursor_word_left(FieldRange{13, 8}, words), FieldCursor(FieldCaret{4}));
    EXPECT_EQ(field_cursor_word_right(FieldRange{0, 5}, words), FieldCursor(FieldCaret{7}));
    // A caret left over from longer text must be clamped to the empty value before the move.
    for (auto cursor : {field_cursor_left(FieldCaret{3}, FieldValue()),
                        field_cursor_word_right(FieldCaret{3}, FieldValue()),
                        field_cursor_select_left(FieldCaret{3}, FieldValue())})
        EXPECT_EQ(cursor, FieldCursor(FieldCaret{0}));
}

TEST(FieldEditor, Edits) {
    struct Case {
        std::string_view name;
        std::string_view text;
        FieldCursor cursor;
        std::string_view insert; // empty: backspace when `backspace`, else delete
        bool backspace;
        std::string_view after;
        FieldCursor cursor_after;
    };
    // The caret after an insert cannot be the old index plus the clusters typed. A combining mark
    // put in at 1 of "ab" merges with the a, so the text still has two clusters and the caret
    // stays at 1.
    const Case cases[] = {
        {"typing replaces the selection", "hello", FieldRange{1, 4}, "a", false, "hao",
         FieldCaret{2}},
        {"several characters at once", "ad", FieldCaret{1}, "bc", false, "abcd", FieldCaret{3}},
        {"a combining mark mid-text joins its letter and the caret stays after it", "ab",
         FieldCaret{1}, "\u0301", false, "a\u0301b", FieldCaret{1}},
        {"an Urdu mark", "بر", FieldCaret{1}, "\u064E", false, "ب\u064Eر", FieldCaret{1}},
        {"backspace at the start", "ab", FieldCaret{0}, "", true, "ab", FieldCaret{0}},
        {"backspace removes the cluster", "a\u0301b", FieldCaret{1}, "", true, "b", FieldCaret{0}},
        {"backspace takes the selection", "abcd", FieldRange{3, 1}, "", true, "ad", FieldCaret{1}},
        {"delete at the end", "ab", FieldCaret{2}, "", false, "ab", FieldCaret{2}},
        {"delete the next", "abc", FieldCaret{1}, "", false, "ac", FieldCaret{1}},
        {"empty value", "", FieldCaret{5}, "", true, "", FieldCaret{0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldValue value(c.text);
        FieldCursor cursor = c.cursor;
        // The editor works on the two locals, which is why the cursor can be read back from
        // `cursor` below.
        FieldEditor editor(value, cursor);
        if (!c.insert.empty())
            editor.insert(c.insert);
        else if (c.backspace)
            editor.backspace();
        else
            editor.delete_forward();
        EXPECT_EQ(editor.contents(), c.after);
        // Comparing through `effective` fixes the clamped position, which matters for the caret at
        // 5 in an empty value.
        EXPECT_EQ(effective(cursor, value), c.cursor_after);
    }
}

// Pasting splices entries without splitting the text again. The pasted value has three entries,
// the lone mark, x and y, so the length is 2 + 3 = 5 and the caret goes from 1 to 4. Splitting the
// same text afresh would give only four clusters, which is how paste differs from insert.
TEST(FieldEditor, PasteKeepsThePastedEntries) {
    FieldValue value("ab");
    FieldCursor cursor = FieldCaret{1};
    FieldValue pasted("\u0301xy");
    FieldEditor(value, cursor).paste(pasted);
    EXPECT_EQ(value.len(), 5u) << "a pasted mark is not joined to the letter before";
    EXPECT_EQ(value.to_text(), "a\u0301xyb");
    EXPECT_EQ(cursor, FieldCursor(FieldCaret{4}));
}

} // namespace
} // namespace darv::app
