/*
 * Checks where a key press ends up, given what is open and what has the focus. The main test is a
 * table: each case prepares a fresh sample app, sends one key through the app's update, and looks
 * at the changed app and the returned task, which carries clipboard and widget work. The order in
 * which overlays, suggestions, the board and the pages get to see a key is what most of its cases
 * pin down. Smaller tests cover the template grid, the table of Ctrl shortcuts and the filter for
 * typed text.
 */
#include "input/key_handler.h"

#include "app/message.h"
#include "input/support/app_fixture.h"

#include <darv/core/urdu_keyboard.h>

#include <gtest/gtest.h>

#include <functional>

namespace darv::app::input {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;
using ui::Key;
using ui::Modifiers;
using ui::NamedKey;

const Modifiers none{};
const Modifiers shift = Modifiers::with_shift();
const Modifiers ctrl_held = Modifiers::with_ctrl();
// The first three flags are shift, ctrl and alt, in that order.
const Modifiers ctrl_shift = Modifiers::of(true, true, false, false);
const Modifiers ctrl_alt = Modifiers::of(false, true, true, false);

// A named key carries no text unless it is given, so Space has to be passed its " " to type
// anything. The last member is false here because no text field has taken the key.
EditorKey named(NamedKey key, Modifiers m = none, std::optional<std::string> text = {}) {
    return EditorKey{Key::named(key), std::move(text), m, false};
}
// The text defaults to the character itself. Passing `std::nullopt` is the same as leaving it out,
// so such a key still carries its character; only a given text, such as "@" for AltGr with q,
// replaces it.
EditorKey character(std::string c, Modifiers m = none, std::optional<std::string> text = {}) {
    return EditorKey{Key::character(c), text ? text : std::optional<std::string>(c), m, false};
}

// Finds the first action of one type in a task that may hold several, or null. The pointer refers
// into the task, which must outlive it.
template <typename Leaf>
const Leaf* leaf(const Task& task) {
    for (const auto* action : task.leaves())
        if (const Leaf* l = std::get_if<Leaf>(action))
            return l;
    return nullptr;
}

// Throws when the block does not exist, so a wrong index fails the test.
std::string text_of(const App& app, std::size_t block) {
    return app.editor.script().blocks.at(block).text;
}

// The offsets in the cases depend on these texts: block 1 is 15 bytes long with "Zara" at 0 to 4,
// and block 3 is 13 bytes long.
core::Script sample() {
    return script_of({{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
                      {BlockKind::Action, "Zara pours tea."},
                      {BlockKind::Character, "ZARA"},
                      {BlockKind::Dialogue, "One more cup."}});
}

// One key handed to the handler in a prepared state, and what must hold afterwards.
struct Case {
    const char* name;
    // Runs on a new app before the key is sent, so what it types or opens is not part of the step
    // being tested.
    std::function<void(App&)> setup;
    EditorKey key;
    // Gets the task as well as the app, since clipboard and scrolling cases leave their result
    // only there.
    std::function<void(const App&, const Task&)> check;
};

// Puts down a bare caret, with no selection left over.
void at(App& app, std::size_t block, std::size_t byte) {
    app.editor.set_caret(block, byte, editor::SelectMode::Move);
}

TEST(KeyHandler, RoutesEachKeyByTheState) {
    // The numbers say what a suggestion replaces: bytes 0 to 3 of block 0. The setups capture the
    // list by reference, so it has to live as long as the cases.
    editor::CompletionList prefixes{{"INT. ", "EXT. ", "I/E. "}, 0, 0, 3};
    const Case cases[] = {
        {"a typed letter goes in at the caret", [](App& a) { at(a, 1, 4); }, character("x"),
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "Zarax pours tea."); }},
        {"AltGr (Ctrl+Alt) types its character", [](App& a) { at(a, 1, 4); },
         character("q", ctrl_alt, "@"),
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "Zara@ pours tea."); }},
        {"Ctrl alone types nothing", [](App& a) { at(a, 1, 4); }, character("j", ctrl_held),
         [](const App& a, const Task& t) {
             EXPECT_EQ(text_of(a, 1), "Zara pours tea.");
             // An unused shortcut must also return no work, not just leave the text alone.
             EXPECT_TRUE(t.is_none());
         }},
        {"a text holding a control character inserts nothing", [](App& a) { at(a, 1, 4); },
         EditorKey{Key::named(NamedKey::Unidentified), std::string("a\x7f"), none, false},
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "Zara pours tea."); }},
        {"an input-method commit inserts its whole text", [](App& a) { at(a, 1, 0); },
         EditorKey{Key::named(NamedKey::Unidentified), std::string("چائے "), none, false},
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "چائے Zara pours tea."); }},
        {"the phonetic keyboard turns Latin letters into Urdu",
         [](App& a) {
             at(a, 1, 0);
             // With this on, the typed k has to be mapped before it goes into the script.
             a.prefs.urdu_keys = true;
         },
         character("k"),
         [](const App& a, const Task&) {
             std::string urdu = core::urdu_key_text(core::UrduLayout::Crulp, "k");
             // The expected letter is computed, not written out, so this guards against a mapping
             // that returns its input and would make the check below prove nothing.
             ASSERT_NE(urdu, "k");
             EXPECT_EQ(text_of(a, 1), urdu + "Zara pours tea.");
         }},
        {"a key a text field took never edits the script", [](App& a) { at(a, 1, 4); },
         EditorKey{Key::character("x"), std::string("x"), none, true},
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "Zara pours tea."); }},
        {"a captured Backspace deletes nothing either", [](App& a) { at(a, 1, 4); },
         EditorKey{Key::named(NamedKey::Backspace), std::nullopt, none, true},
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "Zara pours tea."); }},
        {"Enter with suggestions accepts the highlighted one, no new block",
         [&](App& a) {
             at(a, 0, 3);
             // The highlight is at index 1, so "EXT. " is the suggestion to be accepted.
             a.completion.completions = prefixes;
             a.completion.completion_highlight = 1;
         },
         named(NamedKey::Enter),
         [](const App& a, const Task&) {
             // Enter must be used up by the suggestions; had it also reached the editor there
             // would be a fifth block.
             EXPECT_EQ(a.editor.script().blocks.size(), 4u);
             // Only "INT" is replaced, by "EXT. " with its own full stop and space, so the old ".
             // " stays behind it.
             EXPECT_EQ(text_of(a, 0), "EXT. . TEA STALL - DAY");
         }},
        {"ArrowUp on the first suggestion highlights the last",
         [&](App& a) { a.completion.completions = prefixes; }, named(NamedKey::ArrowUp),
         [](const App& a, const Task&) { EXPECT_EQ(a.completion.completion_highlight, 2u); }},
        {"Space types a space while suggestions show",
         [&](App& a) {
             at(a, 1, 4);
             a.completion.completions = prefixes;
         },
         named(NamedKey::Space, none, " "),
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "Zara  pours tea."); }},
        {"Ctrl+Enter starts a new block past the suggestions",
         [&](App& a) {
             // Byte 15 is the end of the block. Ctrl makes Enter pass the suggestions by, and the
             // block count goes from 4 to 5.
             at(a, 1, 15);
             a.completion.completions = prefixes;
         },
         named(NamedKey::Enter, ctrl_held),
         [](const App& a, const Task&) { EXPECT_EQ(a.editor.script().blocks.size(), 5u); }},
        {"Escape drops the suggestions", [&](App& a) { a.completion.completions = prefixes; },
         named(NamedKey::Escape),
         [](const App& a, const Task&) { EXPECT_FALSE(a.completion.completions); }},
        {"Shift+Enter breaks the line inside the block", [](App& a) { at(a, 1, 4); },
         named(NamedKey::Enter, shift),
         [](const App& a, const Task&) {
             // The break is a newline character within the text, so the number of blocks stays the
             // same.
             EXPECT_EQ(a.editor.script().blocks.size(), 4u);
             EXPECT_EQ(text_of(a, 1), "Zara\n pours tea.");
         }},
        {"Ctrl+5 makes the caret's block dialogue", [](App& a) { at(a, 1, 0); },
         character("5", ctrl_held, std::nullopt),
         [](const App& a, const Task&) {
             EXPECT_EQ(a.editor.script().blocks[1].kind, BlockKind::Dialogue);
         }},
        {"Ctrl+C with nothing selected writes an empty text", [](App& a) { at(a, 1, 2); },
         character("c", ctrl_held),
         [](const App&, const Task& t) {
             const auto* w = leaf<Task::WriteClipboard>(t);
             // The write is still made with nothing selected; it carries an empty text.
             ASSERT_TRUE(w);
             EXPECT_EQ(w->text, "");
         }},
        {"Ctrl+X cuts and writes the cut text",
         [](App& a) {
             // The selection takes in the space after the name, so the clipboard gets "Zara " and
             // the block starts with "pours".
             a.editor.set_selection(editor::TextPos{1, 0}, editor::TextPos{1, 5});
         },
         character("x", ctrl_held),
         [](const App& a, const Task& t) {
             const auto* w = leaf<Task::WriteClipboard>(t);
             ASSERT_TRUE(w);
             EXPECT_EQ(w->text, "Zara ");
             EXPECT_EQ(text_of(a, 1), "pours tea.");
         }},
        {"Ctrl+V asks for the clipboard", [](App&) {}, character("v", ctrl_held),
         [](const App&, const Task& t) { EXPECT_TRUE(leaf<Task::ReadClipboard>(t)); }},
        {"Ctrl+Z undoes with the preferences sheet open",
         [](App& a) {
             at(a, 1, 0);
             // Gives undo something to take back; without it the unchanged text would prove
             // nothing.
             a.editor.type_text("So ");
             a.overlays.preferences_open = true;
         },
         character("z", ctrl_held),
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "Zara pours tea."); }},
        {"Ctrl+Z does nothing with the title-page editor open",
         [](App& a) {
             at(a, 1, 0);
             a.editor.type_text("So ");
             // Same edit as in the case before, but this editor blocks the undo, so "So " has to
             // stay.
             a.overlays.title_page_open = true;
         },
         character("z", ctrl_held),
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "So Zara pours tea."); }},
        {"letters reach only the command bar's input",
         [](App& a) {
             at(a, 1, 0);
             // Setting the query, even to an empty string, is what makes the command bar count as
             // open.
             a.overlays.command_query = "";
         },
         character("x"),
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "Zara pours tea."); }},
        {"Ctrl+Alt+ArrowRight without alternates moves by word", [](App& a) { at(a, 1, 0); },
         named(NamedKey::ArrowRight, ctrl_alt),
         [](const App& a, const Task&) { EXPECT_GT(a.editor.selection().caret.byte, 1u); }},
        {"Home goes to the line's start", [](App& a) { at(a, 1, 5); }, named(NamedKey::Home),
         [](const App& a, const Task&) {
             EXPECT_EQ(a.editor.selection().caret, (editor::TextPos{1, 0}));
         }},
        {"Ctrl+Home goes to the script's start", [](App& a) { at(a, 3, 4); },
         named(NamedKey::Home, ctrl_held),
         [](const App& a, const Task&) {
             EXPECT_EQ(a.editor.selection().caret, (editor::TextPos{0, 0}));
         }},
        {"Ctrl+End goes to the script's end", [](App& a) { at(a, 1, 0); },
         named(NamedKey::End, ctrl_held),
         [](const App& a, const Task&) {
             // Block 3 is the last one, and 13 is the length of its text in bytes.
             EXPECT_EQ(a.editor.selection().caret, (editor::TextPos{3, 13}));
         }},
        {"Ctrl+Shift+End selects to the script's end", [](App& a) { at(a, 1, 0); },
         named(NamedKey::End, ctrl_shift),
         [](const App& a, const Task&) {
             // Shift keeps the anchor where the caret was and moves only the caret.
             EXPECT_EQ(a.editor.selection().anchor, (editor::TextPos{1, 0}));
             EXPECT_EQ(a.editor.selection().caret, (editor::TextPos{3, 13}));
         }},
        {"Escape collapses a selection",
         [](App& a) {
             a.editor.set_selection(editor::TextPos{1, 0}, editor::TextPos{1, 5});
         },
         named(NamedKey::Escape),
         [](const App& a, const Task&) {
             EXPECT_TRUE(a.editor.selection().is_empty());
             // The selection collapses to its caret end at 5, not to its start.
             EXPECT_EQ(a.editor.selection().caret, (editor::TextPos{1, 5}));
         }},
        {"Shift+ArrowRight extends from the anchor", [](App& a) { at(a, 1, 0); },
         named(NamedKey::ArrowRight, shift),
         [](const App& a, const Task&) {
             EXPECT_EQ(a.editor.selection().anchor, (editor::TextPos{1, 0}));
             EXPECT_EQ(a.editor.selection().caret, (editor::TextPos{1, 1}));
         }},
        {"Tab in the focused find bar moves the focus on",
         [](App& a) {
             a.find.open = true;
             // The focus matters as well as the bar being open: it makes Tab a move between
             // widgets and not a key for the script.
             a.find.focused = true;
         },
         named(NamedKey::Tab, shift),
         [](const App& a, const Task& t) {
             ASSERT_EQ(t.widget_operations().size(), 1u);
             // Shift is held in this case, so the focus goes backwards.
             EXPECT_EQ(t.widget_operations()[0], ui::WidgetOperation::focus_previous());
             EXPECT_EQ(text_of(a, 0), "INT. TEA STALL - DAY");
         }},
        {"Space in the report scrolls it by the view less 120",
         [](App& a) {
             a.main.report_open = true;
             // The step is the view's height less 120, so 800 scrolls by 680 and keeps a strip of
             // the old view in sight.
             a.pages.viewport_height = 800;
         },
         named(NamedKey::Space, none, " "),
         [](const App&, const Task& t) {
             ASSERT_EQ(t.widget_operations().size(), 1u);
             EXPECT_EQ(t.widget_operations()[0],
                       ui::WidgetOperation::scroll_by("report", {0, 680}));
         }},
        {"a short report view still scrolls 120",
         [](App& a) {
             a.main.report_open = true;
             // 150 less 120 would leave a step of only 30, so the lower limit of 120 applies; Page
             // Up makes it negative.
             a.pages.viewport_height = 150;
         },
         named(NamedKey::PageUp),
         [](const App&, const Task& t) {
             EXPECT_EQ(t.widget_operations().at(0),
                       ui::WidgetOperation::scroll_by("report", {0, -120}));
         }},
        {"plain letters on the board never reach the pages",
         [](App& a) {
             at(a, 1, 0);
             // The caret is still in the script behind the board, so the letter has to be stopped
             // by the mode.
             a.main.main_mode = BoardMode::Board;
         },
         character("x"),
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "Zara pours tea."); }},
        {"Ctrl+Z on the board undoes",
         [](App& a) {
             at(a, 1, 0);
             a.editor.type_text("So ");
             // Undo is one of the shortcuts that work on the board as well, unlike bold in the
             // next case.
             a.main.main_mode = BoardMode::Board;
         },
         character("z", ctrl_held),
         [](const App& a, const Task&) { EXPECT_EQ(text_of(a, 1), "Zara pours tea."); }},
        {"Ctrl+B does not make bold on the board",
         [](App& a) {
             // The selection is there so that bold would have something to mark if the key got
             // through.
             a.editor.set_selection(editor::TextPos{1, 0}, editor::TextPos{1, 4});
             a.main.main_mode = BoardMode::Board;
         },
         character("b", ctrl_held),
         [](const App& a, const Task&) { EXPECT_TRUE(a.editor.script().blocks[1].marks.empty()); }},
        {"Ctrl+B makes bold on the pages",
         [](App& a) {
             a.editor.set_selection(editor::TextPos{1, 0}, editor::TextPos{1, 4});
         },
         character("b", ctrl_held),
         [](const App& a, const Task&) {
             // The same key and selection as on the board; only the mode differs.
             ASSERT_EQ(a.editor.script().blocks[1].marks.size(), 1u);
             EXPECT_TRUE(a.editor.script().blocks[1].marks[0].emphasis.bold);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = app_with(sample());
        c.setup(app);
        // The key goes in as a message, so the app's own dispatch is tested along with the
        // handler.
        Task task = app.update(Message(c.key));
        c.check(app, task);
    }
}

// The templates lie in two rows of three, counted from zero, so moving down from 1 gives 1 + 3 =
// 4. Left and right change the index by one, with the sign turned round in Urdu: from 2, the right
// arrow gives 3 in English and 1 in Urdu. Right from 2 in English thus runs on into the lower row.
// The other cases press against an edge and must leave the selection alone.
TEST(KeyHandler, TheNewScriptChooserMovesOverItsGridMirroredInUrdu) {
    struct Case {
        const char* name;
        UiLanguage language;
        std::uint64_t from;
        NamedKey key;
        std::uint64_t to;
    };
    const Case cases[] = {
        {"right in English", UiLanguage::English, 2, NamedKey::ArrowRight, 3},
        {"right in Urdu", UiLanguage::Urdu, 2, NamedKey::ArrowRight, 1},
        {"down from the lower row stays", UiLanguage::English, 4, NamedKey::ArrowDown, 4},
        {"up from the upper row stays", UiLanguage::English, 1, NamedKey::ArrowUp, 1},
        {"down from the upper row", UiLanguage::English, 1, NamedKey::ArrowDown, 4},
        {"left from the first stays", UiLanguage::English, 0, NamedKey::ArrowLeft, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = app_with(sample());
        app.overlays.new_script_open = true;
        // Set directly, so each case can start from any place in the grid.
        app.overlays.template_selection = c.from;
        app.prefs.ui_language = c.language;
        app.update(Message(named(c.key)));
        EXPECT_EQ(app.overlays.template_selection, c.to);
    }
}

TEST(KeyHandler, CtrlShortcutsNameTheirMessages) {
    struct Case {
        std::string_view text;
        bool shift;
        bool alt;
        // Empty where the combination has no shortcut.
        std::optional<Message> message;
    };
    // Shift and alt are part of the shortcut, so one letter can name up to four messages, as s
    // does. Plain r and l name none, while l with either modifier keeps an alternate. Digits 1 to
    // 9 pick an element, a leading plus is accepted as in "+9", 0 resets the zoom, and "10" is
    // refused. Zooming out uses 1 / 1.1, so one step out undoes one step in.
    const Case cases[] = {
        {"s", false, false, Message::Save{}},
        {"s", true, false, Message::SaveDocumentAs{}},
        {"s", false, true, Message::SaveVersion{}},
        {"s", true, true, Message::ShowVersions{}},
        {"n", false, false, Message::NewScript{}},
        {"n", true, true, Message::EditSceneNote{}},
        {"f", false, false, Message::ShowFind{false}},
        {"f", false, true, Message::ShowFind{true}},
        {"f", true, false, Message::ToggleFocusMode{}},
        {"g", true, false, Message::FindNext{-1}},
        {"z", true, false, Message::Redo{}},
        {"y", false, false, Message::Redo{}},
        {"b", true, false, Message::ShowBoard{}},
        {"u", false, false, Message::ToggleEmphasis{false, false, true}},
        {"u", true, false, Message::ToggleUrduKeys{}},
        {"r", false, false, std::nullopt},
        {"r", true, false, Message::ShowReport{}},
        {"l", false, false, std::nullopt},
        {"l", false, true, Message::KeepAlternate{}},
        {"l", true, false, Message::KeepAlternate{}},
        {"[", false, true, Message::GoToEpisodeOffset{-1}},
        {"=", false, false, Message::ZoomBy{1.1f}},
        {"+", false, false, Message::ZoomBy{1.1f}},
        {"-", false, false, Message::ZoomBy{1.0f / 1.1f}},
        {"1", false, false, Message::SetElement{BlockKind::SceneHeading}},
        {"+9", false, false, Message::SetElement{BlockKind::Lyric}},
        {"0", false, false, Message::ZoomReset{}},
        {"10", false, false, std::nullopt},
        {"j", false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.shift ? " shift" : "") + (c.alt ? " alt" : ""));
        // Compares the message with its values, so a step in the wrong direction or a wrong
        // element fails as well.
        EXPECT_EQ(ctrl_shortcut(c.text, c.shift, c.alt), c.message);
    }
}

// One control character anywhere refuses the whole text; nothing is stripped out to save the rest.
// The check goes by decoded characters, since the bytes of the Urdu word lie above the ASCII range
// and must still pass. A key without any text gives no text either.
TEST(KeyHandler, PrintableTextRefusesControlCharacters) {
    EXPECT_EQ(printable_text(std::string("tea")), "tea");
    EXPECT_EQ(printable_text(std::string("چائے")), "چائے");
    EXPECT_FALSE(printable_text(std::string("\r")));
    EXPECT_FALSE(printable_text(std::string("a\xc2\x85"))); // U+0085, a C1 control
    EXPECT_FALSE(printable_text(std::nullopt));
}

} // namespace
} // namespace darv::app::input
