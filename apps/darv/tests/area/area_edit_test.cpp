/*
 * Runs editing actions on small texts in which the cursor and the selection's anchor are written
 * as marks. marked turns such a string into content, apply_area_action changes that content in
 * place, and print writes it back with its marks, so that text, cursor and anchor are compared as
 * one string. Two further tests cover the helpers that cut a line into script runs and a text into
 * lines. Offsets are counted in bytes of UTF-8, so an Urdu letter takes two.
 */
#include "area/area_edit.h"

#include <gtest/gtest.h>

namespace darv::app::area {
namespace {

using panels::AreaAction;
using panels::AreaMotion;

// Content written as marked text: "|" is the cursor and "{" the selection anchor.
AreaContent marked(std::string_view text) {
    // Marks are not stored, so the text's size when one is met is its offset: "a{bc|d" gives
    // "abcd" with the anchor at 1 and the cursor at 3. Going byte by byte can't split a letter
    // wrongly, since no byte of a multi-byte UTF-8 character equals an ASCII mark.
    AreaContent c;
    std::optional<std::size_t> anchor;
    for (char ch : text) {
        if (ch == '|')
            c.cursor = c.text.size();
        else if (ch == '{')
            anchor = c.text.size();
        else
            c.text += ch;
    }
    c.anchor = anchor;
    return c;
}

std::string print(const AreaContent& c) {
    std::string out;
    // Runs one step past the last byte, where a mark at the end of the text belongs.
    for (std::size_t i = 0; i <= c.text.size(); ++i) {
        // The anchor is printed even where it meets the cursor, so an empty selection left behind
        // shows as "{|" and fails against a plain "|".
        if (c.anchor && *c.anchor == i)
            out += '{';
        if (c.cursor == i)
            out += '|';
        if (i < c.text.size())
            out += c.text[i];
    }
    return out;
}

// An action with no offset, so the result has to come from the text alone.
AreaAction act(AreaAction::Value value) { return AreaAction{std::move(value), std::nullopt}; }

// An action with the offset a layout would have found for it. The points in these cases are all
// {0, 0}; the offset decides where the cursor lands.
AreaAction at(AreaAction::Value value, std::size_t offset) {
    return AreaAction{std::move(value), offset};
}

TEST(AreaEdit, ActionsOnMarkedText) {
    struct Case {
        std::string_view name;
        std::string_view before;
        AreaAction action;
        std::string_view after;
    };
    // Some cases turn on a detail. A paste with nothing left after its control characters are
    // dropped keeps the selection instead of deleting it. Down without a layout counts the column
    // within the line: offset 2 in "abc" becomes offset 6, two into "xyz". In the drag after a
    // double click, 5 lies in "chai" and the pointer's offset 1 in "tea", so both words are
    // selected whole; as the drag goes backward, the anchor moves to the end of "chai", 8, and the
    // cursor to 0.
    const Case cases[] = {
        {"insert replaces the selection", "a{bc|d", act(AreaAction::Insert{"X"}), "aX|d"},
        {"a harakat goes in and the caret follows it", "ک|تاب", act(AreaAction::Insert{"\u064E"}),
         "ک\u064E|تاب"},
        {"paste keeps line breaks and drops other controls", "|", act(AreaAction::Paste{"a\x01\nb\tc"}),
         "a\nb\tc|"},
        {"a paste of nothing changes nothing", "a{b|", act(AreaAction::Paste{"\x02"}), "a{b|"},
        {"new line", "ab|cd", act(AreaAction::NewLine{}), "ab\n|cd"},
        {"backspace takes a whole cluster", "ک\u064E|ا", act(AreaAction::DeleteBackward{}), "|ا"},
        {"delete takes a CR LF at once", "a|\r\nb", act(AreaAction::DeleteForward{}), "a|b"},
        {"delete takes the selection", "a{bc|d", act(AreaAction::DeleteForward{}), "a|d"},
        {"backspace at the start does nothing", "|ab", act(AreaAction::DeleteBackward{}), "|ab"},
        {"left collapses a selection to its start", "a{bc|d", act(AreaAction::Move{AreaMotion::Left}),
         "a|bcd"},
        {"right moves by grapheme", "|ک\u064Eا", act(AreaAction::Move{AreaMotion::Right}),
         "ک\u064E|ا"},
        {"shift+right extends", "a|bc", act(AreaAction::Extend{AreaMotion::Right}), "a{b|c"},
        {"extending back to the anchor leaves a caret", "a{b|c",
         act(AreaAction::Extend{AreaMotion::Left}), "a|bc"},
        {"word left over Urdu after English", "tea چائے|", act(AreaAction::Move{AreaMotion::WordLeft}),
         "tea |چائے"},
        {"word right skips spaces", "|tea  چائے", act(AreaAction::Move{AreaMotion::WordRight}),
         "tea|  چائے"},
        {"line start and end stay on the line", "one\ntw|o\nthree",
         act(AreaAction::Move{AreaMotion::LineStart}), "one\n|two\nthree"},
        {"line end", "one\nt|wo\nthree", act(AreaAction::Move{AreaMotion::LineEnd}), "one\ntwo|\nthree"},
        {"down without a layout keeps the column", "ab|c\nxyz", act(AreaAction::Move{AreaMotion::Down}),
         "abc\nxy|z"},
        {"up from the first line goes to the start", "ab|c", act(AreaAction::Move{AreaMotion::Up}),
         "|abc"},
        {"document end", "|ab\ncd", act(AreaAction::Move{AreaMotion::DocumentEnd}), "ab\ncd|"},
        {"select all", "a|b", act(AreaAction::SelectAll{}), "{ab|"},
        {"select word at the cursor", "tea ch|ai", act(AreaAction::SelectWord{}), "tea {chai|"},
        {"select line", "one\ntw|o", act(AreaAction::SelectLine{}), "one\n{two|"},
        {"a click lands where the area found", "ab|cd", at(AreaAction::Click{{0, 0}}, 1), "a|bcd"},
        {"a double click selects the word there", "|tea chai",
         at(AreaAction::DoubleClick{{0, 0}}, 5), "tea {chai|"},
        {"a triple click selects its line", "|one\ntwo", at(AreaAction::TripleClick{{0, 0}}, 1),
         "{one|\ntwo"},
        {"a drag extends from the caret", "a|bcd", at(AreaAction::Drag{{0, 0}}, 3), "a{bc|d"},
        {"a drag from a double click selects whole words", "tea {chai|",
         at(AreaAction::Drag{{0, 0}, 5}, 1), "|tea chai{"},
        {"ctrl+backspace takes the word", "tea chai|", act(AreaAction::DeleteBackward{true}),
         "tea |"},
        {"a vertical move found by the layout", "abc|", at(AreaAction::Move{AreaMotion::Up}, 1),
         "a|bc"},
        {"an offset past the end is clamped", "ab|", at(AreaAction::Click{{0, 0}}, 99), "ab|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaContent content = marked(c.before);
        apply_area_action(content, c.action);
        EXPECT_EQ(print(content), c.after);
    }
}

TEST(AreaEdit, ScriptRuns) {
    struct Case {
        std::string_view name;
        std::string line;
        std::vector<ScriptRun> runs;
    };
    // A std::string, so that + can join it to the Urdu literal.
    const std::string tea = "tea ";
    // The numbers of a run are its start, its end and 1 for Latin or 0 for Urdu. A space goes with
    // the run before it: three Urdu letters of two bytes and a space make 0 to 7, and "TV" follows
    // as 7 to 9.
    const Case cases[] = {
        // The space after the Latin word stays in the Latin run.
        {"latin word, space, urdu word", tea + "چائے", {{0, 4, 1}, {4, 4 + 8, 0}}},
        {"digits alone are Latin", "1234", {{0, 4, 1}}},
        {"punctuation alone is one Latin run", "...!", {{0, 4, 1}}},
        {"an empty line has no run", "", {}},
        {"urdu first, then latin", "گھر TV", {{0, 7, 0}, {7, 9, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(script_runs(c.line), c.runs);
    }
}

TEST(AreaEdit, LinesSplitAtEveryKindOfEnding) {
    // The numbers are a line's start, its end without the ending, and the ending's length, so the
    // next line starts at the end plus that length: "b" ends at 3, its CR LF takes 2, and "c"
    // starts at 5. The last line has no ending and gets 0.
    EXPECT_EQ(area_lines("a\nb\r\nc\rd"),
              (std::vector<AreaLine>{{0, 1, 1}, {2, 3, 2}, {5, 6, 1}, {7, 8, 0}}));
    // Empty text still has one line, so a cursor in it has a line to stand on.
    EXPECT_EQ(area_lines(""), (std::vector<AreaLine>{{0, 0, 0}}));
    EXPECT_EQ(line_byte_of("ab\r\ncd", 5), (LineByte{1, 1}));
}

} // namespace
} // namespace darv::app::area
