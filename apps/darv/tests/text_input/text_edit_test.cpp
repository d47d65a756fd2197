/*
 * Exercises the editing functions for plain text buffers: word moves, caret and selection changes,
 * inserts and deletions, clamping, paste filtering and the mapping from key presses to edits. Most
 * tests are tables in which a buffer is written as marked text, run through one function and
 * printed back in the same notation, so text, caret and anchor are compared in one string. Offsets
 * are bytes while expected carets sit on grapheme cluster boundaries, which is why Urdu letters
 * and combining marks recur in the tables. The key tests stop at the edit a key asks for and apply
 * it to no buffer.
 */
#include "text_input/text_edit.h"

#include <gtest/gtest.h>

#include <functional>

namespace darv::app {
namespace {

// A buffer written as marked text: "|" is the caret and "{" the selection's anchor.
EditBuffer marked(std::string_view text) {
    // The marks are left out of the text, so each offset is the byte length collected so far:
    // "a{b|" gives the text "ab" with anchor 1 and cursor 2. Text without "|" keeps the buffer's
    // default cursor, which suits only edits that set the caret themselves. A literal "|" or "{"
    // cannot be part of a test text.
    EditBuffer b;
    for (char ch : text) {
        if (ch == '|')
            b.cursor = b.text.size();
        else if (ch == '{')
            b.anchor = b.text.size();
        else
            b.text += ch;
    }
    return b;
}

// The inverse of marked(). An anchor equal to the cursor prints as "{|", so a case that expects a
// bare "|" also checks that an empty selection has dropped its anchor.
std::string print(const EditBuffer& b) {
    std::string out;
    // Runs one step past the last byte so that a caret or anchor at the very end is printed. An
    // offset beyond that prints no mark at all, which makes an unclamped caret fail the
    // comparison.
    for (std::size_t i = 0; i <= b.text.size(); ++i) {
        if (b.anchor && *b.anchor == i)
            out += '{';
        if (b.cursor == i)
            out += '|';
        if (i < b.text.size())
            out += b.text[i];
    }
    return out;
}

// The flag says whether the text counts as a single line. With "ab\ncd" and the caret at 5,
// LineStart goes to 0 under one_line and to 3 under lines.
constexpr EditRules one_line{true};
constexpr EditRules lines{false};

TEST(TextEdit, WordMoves) {
    struct Case {
        std::string_view name;
        std::string_view from;
        std::string_view left;
        std::string_view right;
    };
    // A run of punctuation stops the caret just as a word does, and spaces are passed over. In
    // "one, two" with the caret at 4, left stops at 3, before the comma, and right goes to 8, past
    // the space and the word.
    const Case cases[] = {
        {"empty", "|", "|", "|"},
        {"spaces only", "  |  ", "|    ", "    |"},
        {"inside a word", "hello wo|rld", "hello |world", "hello world|"},
        {"start of a word goes to the one before", "hello |world", "|hello world",
         "hello world|"},
        {"comma is a word", "one|, two", "|one, two", "one,| two"},
        {"after the comma", "one,| two", "one|, two", "one, two|"},
        {"Urdu then Latin", "بارش |rain", "|بارش rain", "بارش rain|"},
        {"Urdu inside", "با|رش rain", "|بارش rain", "بارش| rain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer b = marked(c.from);
        // Both directions start from their own copy, so the move to the left cannot shift the
        // start of the move to the right.
        EditBuffer left = b;
        left.cursor = word_left(b.text, b.cursor);
        EditBuffer right = b;
        right.cursor = word_right(b.text, b.cursor);
        EXPECT_EQ(print(left), c.left);
        EXPECT_EQ(print(right), c.right);
    }
}

// One edit on marked text: moves, selections and edits, under a field's or an area's rules.
TEST(TextEdit, EditsOnMarkedText) {
    using Edit = std::function<void(EditBuffer&)>;
    // These helpers build the edits for the table. They capture by value because the returned
    // function runs after the helper's parameters are gone.
    auto move = [](TextMotion m, EditRules rules = one_line) -> Edit {
        return [=](EditBuffer& b) { edit_move(b, m, false, std::nullopt, rules); };
    };
    auto extend = [](TextMotion m) -> Edit {
        return [=](EditBuffer& b) { edit_move(b, m, true, std::nullopt, one_line); };
    };
    // An insert may join its neighbours into one cluster, and the caret must not end inside it.
    // Typing "a" before a stored U+0301 would leave the caret at 1, within a three-byte cluster,
    // so the expected caret is 3.
    auto insert = [](std::string text) -> Edit {
        return [=](EditBuffer& b) { edit_insert(b, text); };
    };
    auto backspace = [](bool word = false) -> Edit {
        return [=](EditBuffer& b) { edit_delete_backward(b, word); };
    };
    auto del = [](bool word = false) -> Edit {
        return [=](EditBuffer& b) { edit_delete_forward(b, word); };
    };
    // The edit takes just the buffer, so functions of that shape, such as edit_select_all, go into
    // the table directly, while those needing more arguments are wrapped in a lambda.
    struct Case {
        std::string_view name;
        std::string_view before;
        Edit edit;
        std::string_view after;
    };
    // The numbers given to edit_select_words are the byte where the drag began and the byte it has
    // reached. In "alpha beta gamma", 8 lies in "beta" (6 to 10) and 2 in "alpha": dragging back
    // puts the anchor at 10, the far end of the first word, and the caret at 0, so the word first
    // clicked stays selected whichever way the drag goes.
    const Case cases[] = {
        // Moves and selections by grapheme cluster.
        {"left at the start stays", "|ab", move(TextMotion::Left), "|ab"},
        {"right at the end stays", "ab|", move(TextMotion::Right), "ab|"},
        {"right steps over a letter with its mark", "a|b\u0301c", move(TextMotion::Right),
         "ab\u0301|c"},
        {"Urdu letters one at a time", "|بارش", move(TextMotion::Right), "ب|ارش"},
        {"left collapses a selection to its start", "|ab{", move(TextMotion::Left), "|ab"},
        {"right collapses a selection to its end", "|ab{", move(TextMotion::Right), "ab|"},
        {"shift+right selects", "a|b", extend(TextMotion::Right), "a{b|"},
        {"shift+right at the end selects nothing", "ab|", extend(TextMotion::Right), "ab|"},
        {"extending back to the anchor leaves a caret", "abc{d|", extend(TextMotion::Left),
         "abc|d"},
        {"select all", "a|b", edit_select_all, "{ab|"},
        {"select all of nothing", "|", edit_select_all, "|"},
        {"a word more", "one |two three", extend(TextMotion::WordRight), "one {two| three"},
        {"and another", "one {two| three", extend(TextMotion::WordRight), "one {two three|"},
        {"a word back to the anchor", "one {two| three", extend(TextMotion::WordLeft),
         "one |two three"},
        {"word left goes from the caret", "one two |three{", move(TextMotion::WordLeft),
         "one |two three"},
        {"word right goes from the caret", "{one t|wo three", move(TextMotion::WordRight),
         "one two| three"},
        {"one line: home goes to the start past a stored line break", "ab\ncd|",
         move(TextMotion::LineStart), "|ab\ncd"},
        {"lines: home goes to the line's start", "ab\ncd|",
         move(TextMotion::LineStart, lines), "ab\n|cd"},
        {"one line: end goes to the end", "a|b\ncd", move(TextMotion::LineEnd), "ab\ncd|"},
        {"select the line of a one-line text", "ab\nc|d",
         [](EditBuffer& b) { edit_select_line(b, b.cursor, one_line); }, "{ab\ncd|"},
        // Words by pointer: the word a click is on, and a drag from it by whole words.
        {"a word from its first letter", "alpha |beta",
         [](EditBuffer& b) { edit_select_word(b, b.cursor); }, "alpha {beta|"},
        {"words dragged back", "alpha beta gamma",
         [](EditBuffer& b) { edit_select_words(b, 8, 2); }, "|alpha beta{ gamma"},
        {"words dragged on", "alpha beta gamma",
         [](EditBuffer& b) { edit_select_words(b, 8, 13); }, "alpha {beta gamma|"},
        {"words dragged onto a space stop before it", "alpha beta gamma",
         [](EditBuffer& b) { edit_select_words(b, 2, 10); }, "{alpha beta| gamma"},
        {"words dragged past a line's end stop at it", "alpha beta\ngamma",
         [](EditBuffer& b) { edit_select_words(b, 2, 10); }, "{alpha beta|\ngamma"},
        {"a drag inside the first word keeps it", "alpha beta gamma",
         [](EditBuffer& b) { edit_select_words(b, 8, 7); }, "alpha {beta| gamma"},
        // Edits.
        {"typing replaces the selection", "h{ell|o", insert("a"), "ha|o"},
        {"several characters at once", "a|d", insert("bc"), "abc|d"},
        {"a combining mark mid-text joins its letter and the caret stays after it", "a|b",
         insert("\u0301"), "a\u0301|b"},
        {"an Urdu mark", "ب|ر", insert("\u064E"), "ب\u064E|ر"},
        {"a letter typed before a mark takes the mark and the caret goes past both",
         "|\u0301b", insert("a"), "a\u0301|b"},
        {"a pasted leading mark and the caret after the paste", "a|b", insert("\u0301xy"),
         "a\u0301xy|b"},
        {"backspace at the start", "|ab", backspace(), "|ab"},
        {"backspace removes the cluster", "a\u0301|b", backspace(), "|b"},
        {"backspace takes the selection", "a|bc{d", backspace(), "a|d"},
        {"delete at the end", "ab|", del(), "ab|"},
        {"delete the next", "a|bc", del(), "a|c"},
        {"delete takes a CR LF at once", "a|\r\nb", del(), "a|b"},
        {"ctrl+backspace takes the word before", "one two|", backspace(true), "one |"},
        {"ctrl+backspace over spaces takes the word before them", "one two  |",
         backspace(true), "one |"},
        {"ctrl+delete takes the word after", "one| two three", del(true), "one| three"},
        {"ctrl+backspace with a selection takes only the selection", "one t{w|o",
         backspace(true), "one t|o"},
        {"Urdu word", "گھر کا| منظر", backspace(true), "گھر | منظر"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer b = marked(c.before);
        c.edit(b);
        EXPECT_EQ(print(b), c.after);
    }
}

// These buffers are built from raw offsets because marked() can only produce offsets within the
// text.
TEST(TextEdit, CaretAndAnchorAreClampedOntoTheText) {
    struct Case {
        std::string_view name;
        EditBuffer before;
        std::string_view after;
    };
    // An anchor of 7 in "ab" is pulled back to 2; with the cursor also at 2 nothing is selected
    // and the anchor goes. In the last case "a" takes one byte and U+0301 two, so byte 2 is inside
    // the cluster and the caret falls back to 0, unlike after an insert, where it moves on to the
    // cluster's end.
    const Case cases[] = {
        {"an anchor past the end meets the caret", {"ab", 2, 7}, "ab|"},
        {"an anchor past the end stays at the end", {"ab", 0, 7}, "|ab{"},
        {"a caret past the end of nothing", {"", 3, std::nullopt}, "|"},
        {"a caret inside a cluster goes to its start", {"a\u0301b", 2, std::nullopt},
         "|a\u0301b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer b = c.before;
        clamp_buffer(b);
        EXPECT_EQ(print(b), c.after);
    }
    // Every move and edit works on the clamped state.
    for (auto edit : std::initializer_list<std::function<void(EditBuffer&)>>{
             [](EditBuffer& b) { edit_move(b, TextMotion::Left, false, std::nullopt, one_line); },
             [](EditBuffer& b) {
                 edit_move(b, TextMotion::WordRight, false, std::nullopt, one_line);
             },
             [](EditBuffer& b) { edit_move(b, TextMotion::Left, true, std::nullopt, one_line); },
             [](EditBuffer& b) { edit_delete_backward(b, false); }}) {
        // A caret at 3 in an empty text is out of range, so an edit that used it before clamping
        // would read or cut past the end.
        EditBuffer b{"", 3, std::nullopt};
        edit(b);
        EXPECT_EQ(print(b), "|");
    }
}

// Tabs survive along with line breaks under the rules for lines, and a CR LF pair is kept as it
// is. Other control characters such as \x01 go under both rules, so a paste into a field can come
// out empty.
TEST(TextEdit, PastesKeepLineBreaksOnlyWhereThereAreLines) {
    EXPECT_EQ(paste_text("a\tb\nc\x01", one_line), "abc");
    EXPECT_EQ(paste_text("a\tb\r\nc\x01", lines), "a\tb\r\nc");
    EXPECT_EQ(paste_text("\n\t", one_line), "");
}

// A key press without text by default; the Delete cases pass one because the text decides what
// that key does.
ui::KeyPressed named(ui::NamedKey k, ui::Modifiers m = {}, std::optional<std::string> text = {}) {
    return ui::KeyPressed{ui::Key::named(k), std::move(text), m, std::nullopt};
}

// The latin argument is the letter by which shortcuts are matched, separate from the character the
// layout gives: Ctrl with "ا" and latin 'a' still selects all. The repeat flag marks a held key
// and comes back in Paste.
ui::KeyPressed typed(std::string key, std::optional<std::string> text, ui::Modifiers m = {},
                     std::optional<char> latin = {}, bool repeat = false) {
    return ui::KeyPressed{ui::Key::character(std::move(key)), std::move(text), m, latin, repeat};
}

// An empty result means the key asks for no edit here, so arrow up in a field yields nothing while
// an area turns it into a move.
TEST(TextEdit, WhatEachKeyAsks) {
    using E = KeyEdit;
    using V = std::optional<KeyEdit::Value>;
    const ui::Modifiers ctrl = ui::Modifiers::with_ctrl();
    const ui::Modifiers shift = ui::Modifiers::with_shift();
    // Ctrl combined this way must not count as a shortcut: the key with latin 'v' inserts its "@"
    // instead of pasting.
    const ui::Modifiers alt_gr = ui::Modifiers::of(false, true, true, false);
    // The first flag makes Enter submit instead of breaking the line. The second swaps left and
    // right for right-to-left text, so arrow left moves on to the next character. The last picks a
    // built-in Urdu layout, if there is one.
    const KeyRules field{true, false, std::nullopt};
    const KeyRules urdu_field{true, true, std::nullopt};
    const KeyRules area{false, false, std::nullopt};
    struct Case {
        std::string_view name;
        ui::KeyPressed key;
        KeyRules rules;
        V edit;
    };
    const Case cases[] = {
        {"enter submits a field", named(ui::NamedKey::Enter), field, E::Submit{}},
        {"enter breaks an area's line", named(ui::NamedKey::Enter), area, E::NewLine{}},
        {"a field leaves up to others", named(ui::NamedKey::ArrowUp), field, std::nullopt},
        {"a field leaves page down to others", named(ui::NamedKey::PageDown), field,
         std::nullopt},
        {"an area moves up", named(ui::NamedKey::ArrowUp, shift), area,
         E::Move{TextMotion::Up, true}},
        {"left in right-to-left text goes on", named(ui::NamedKey::ArrowLeft), urdu_field,
         E::Move{TextMotion::Right, false}},
        {"ctrl+right in right-to-left text goes a word back",
         named(ui::NamedKey::ArrowRight, ctrl), urdu_field, E::Move{TextMotion::WordLeft, false}},
        {"shift+home", named(ui::NamedKey::Home, shift), field,
         E::Move{TextMotion::LineStart, true}},
        {"ctrl+end", named(ui::NamedKey::End, ctrl), area,
         E::Move{TextMotion::DocumentEnd, false}},
        {"ctrl+backspace takes a word", named(ui::NamedKey::Backspace, ctrl), area,
         E::DeleteBackward{true}},
        {"delete", named(ui::NamedKey::Delete, {}, "\x7F"), field, E::DeleteForward{false}},
        {"a keypad's delete that types", named(ui::NamedKey::Delete, {}, "."), area,
         E::Insert{"."}},
        {"escape", named(ui::NamedKey::Escape), field, E::Unfocus{}},
        {"ctrl on the A key of an Urdu layout", typed("ا", "ا", ctrl, 'a'), field,
         E::SelectAll{}},
        {"ctrl+c", typed("c", std::nullopt, ctrl, 'c'), field, E::Copy{}},
        {"ctrl+x", typed("x", std::nullopt, ctrl, 'x'), area, E::Cut{}},
        {"ctrl+v", typed("v", std::nullopt, ctrl, 'v'), field, E::Paste{false}},
        {"ctrl+v held", typed("v", std::nullopt, ctrl, 'v', true), area, E::Paste{true}},
        {"altgr+v types its character", typed("@", "@", alt_gr, 'v'), field, E::Insert{"@"}},
        {"an accented letter is no shortcut and ctrl types nothing", typed("á", "á", ctrl, 'q'),
         field, std::nullopt},
        {"a dead key's characters go in, controls do not", typed("e", "e\u0301\x01"), area,
         E::Insert{"e\u0301"}},
        {"a tab types nothing", typed("\t", "\t"), field, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(key_edit(c.key, c.rules), c.edit);
    }
    // With a layout set, the Latin letter is replaced before it becomes an insert, so "b" arrives
    // as "ب".
    const KeyRules phonetic{true, false, core::UrduLayout::Crulp};
    EXPECT_EQ(key_edit(typed("b", "b"), phonetic), V(E::Insert{"ب"}));
}

} // namespace
} // namespace darv::app
