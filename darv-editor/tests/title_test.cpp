/*
 * Tests edits to title fields and character notes, and how carry_marks moves emphasis from an old
 * value to its replacement. The checks read change_count as well as the contents, because a call
 * that alters nothing must not count as a change. They also show that these edits leave the undo
 * history empty.
 */
#include "darv/editor/editor.h"
#include "darv/editor/title.h"
#include "support/marked_text.h"

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

std::vector<std::string> keys(const Editor& editor) {
    std::vector<std::string> out;
    for (const core::TitleField& field : editor.script().title.fields) {
        out.push_back(field.key);
    }
    return out;
}

Editor with_fields(std::vector<std::string> field_keys) {
    core::Script script;
    for (std::string& key : field_keys) {
        script.title.fields.push_back({std::move(key), "v", {}});
    }
    return Editor(std::move(script));
}

TEST(SetTitleField, PlacesNewFieldsInKeyOrder) {
    Editor editor = with_fields({"Title", "Contact"});
    // The key's place is found without regard to case, but its spelling is stored as given.
    editor.set_title_field("author", "Ali");
    editor.set_title_field("Credit", "by");
    EXPECT_EQ(keys(editor), (std::vector<std::string>{"Title", "Credit", "author", "Contact"}));
    EXPECT_EQ(editor.change_count(), 2u);
    EXPECT_TRUE(editor.history().undo.empty());

    Editor other = with_fields({"Title", "Notes"});
    // Notes does not count as a later field than Contact, so there is nothing to go before and
    // Contact is appended.
    other.set_title_field("Contact", "x");
    EXPECT_EQ(keys(other), (std::vector<std::string>{"Title", "Notes", "Contact"}));
    // Credit now goes before Contact, the first field with a later position.
    other.set_title_field("Credit", "x");
    EXPECT_EQ(keys(other), (std::vector<std::string>{"Title", "Notes", "Credit", "Contact"}));
}

TEST(SetTitleField, ChangesRemovesAndIgnores) {
    Editor editor = with_fields({"Title"});
    editor.set_title_field("title", "New");
    EXPECT_EQ(keys(editor), std::vector<std::string>{"Title"});
    EXPECT_EQ(editor.script().title.fields[0].value, "New");
    // The same value under another spelling of the key is no change, so the count stays at 1.
    editor.set_title_field("TITLE", "New");
    EXPECT_EQ(editor.change_count(), 1u);
    editor.set_title_field("Draft date", "  ");
    EXPECT_EQ(editor.change_count(), 1u);
    // A blank value removes an existing field, while the blank Draft date above added none.
    editor.set_title_field("Title", " \n ");
    EXPECT_TRUE(editor.script().title.fields.empty());
    EXPECT_EQ(editor.change_count(), 2u);
}

TEST(CarryMarks, KeepsTheEmphasisOfTheUnchangedEnds) {
    // Bytes 15 to 19 are "Khan". The new first name is one byte longer, so the mark on the
    // unchanged end moves to 16 to 20.
    std::vector<core::Mark> marks = {{{15, 19}, {true, false, false}}};
    std::vector<core::Mark> carried =
        carry_marks("Written by Ali Khan", marks, "Written by Omar Khan");
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0].range, (core::ByteRange{16, 20}));
    // A shared character at the seam is not counted twice.
    EXPECT_EQ(carry_marks("aa", {{{0, 2}, {true, false, false}}}, "aaa")[0].range,
              (core::ByteRange{0, 3}));
}

TEST(SetCharacterNote, FindsTheProfileIgnoringCase) {
    core::Script script;
    script.profiles.push_back({"ALI", "old"});
    Editor editor(std::move(script));
    // The profile is found although the case differs and the name carries an extension in
    // parentheses.
    editor.set_character_note("Ali (V.O.)", "new");
    EXPECT_EQ(editor.script().profiles[0].note, "new");
    editor.set_character_note("Ali", "new");
    EXPECT_EQ(editor.change_count(), 1u);
    editor.set_character_note("  Sara ", "lead");
    EXPECT_EQ(editor.script().profiles.back().name, "Sara");
    editor.set_character_note("ALI", " ");
    EXPECT_EQ(editor.script().profiles.size(), 1u);
    // Neither call counts: the first has no profile to remove, and the second gives an extension
    // without a name.
    editor.set_character_note("Nobody", "");
    editor.set_character_note("(V.O.)", "x");
    // The three changes are the new note for ALI, the added profile for Sara and the removal of
    // ALI.
    EXPECT_EQ(editor.change_count(), 3u);
    // Outside the history.
    EXPECT_FALSE(editor.undo());
}

} // namespace
} // namespace darv::editor
