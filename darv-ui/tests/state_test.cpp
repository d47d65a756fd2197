/*
 * Checks that what a widget remembers, such as typed text and focus, survives a rebuild of the
 * view, and that operations reach widgets by id. The first tests change a shared flag that the
 * view function reads, then press something, because it is the resulting update that rebuilds the
 * tree. The others apply operations to the interface directly or return one from update, and then
 * read back focus, text or selection.
 */
#include "support/probe.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

// These flags live outside the application state, and the view function shares them with the test
// through a shared_ptr. Setting one has no effect until a message causes the next rebuild.
struct View {
    bool notice = false;
    bool extra_row = false;
};

} // namespace

TEST(WidgetState, LayerKeysKeepAFieldsTextWhenALayerAppearsBeneathIt) {
    auto v = std::make_shared<View>();
    Harness<AppState, Message> h({400, 300}, program_with([v](const AppState&) {
                                     Stack s;
                                     s.push(mouse_area(space(Length::fill(), Length::fill()))
                                                .on_press(Message(Pressed{"base"})),
                                            "base");
                                     // The notice goes in between the other layers, which moves
                                     // the command bar from index 1 to index 2. Its key lets it be
                                     // recognised there; by index it would be compared with the
                                     // notice.
                                     if (v->notice)
                                         s.push(container(text("Saved")).padding(4), "notice");
                                     s.push(container(Probe("command-input")).padding(100),
                                            "command-bar");
                                     return Element(std::move(s));
                                 }),
                                 options());
    // The padding of 100 places the field's corner at (100, 100), so this click lands in it and
    // gives it the keys.
    h.click({150, 110});
    h.type("ab");
    v->notice = true;
    h.click({395, 295}); // a press on the base: an update, so the view is rebuilt
    h.click({150, 110});
    h.type("c");
    DumpNode d = h.dump();
    ASSERT_NE(d.find_text("Saved"), nullptr);
    // The letters from before and after the rebuild stand together, so the field kept its old text
    // and went on taking keys.
    EXPECT_EQ(d.find_id("command-input")->text, "abc");
}

TEST(WidgetState, MatchedByIdWhenSiblingsShiftAndByPositionOtherwise) {
    auto v = std::make_shared<View>();
    Harness<AppState, Message> h({400, 300}, program_with([v](const AppState&) {
                                     Column c;
                                     if (v->extra_row)
                                         c.push(text("new first row"));
                                     c.push(Probe("field"));
                                     c.push(button(text("go")).on_press(Message(Pressed{"go"})));
                                     return Element(std::move(c));
                                 }),
                                 options());
    h.click({10, 10});
    h.type("xy");
    // Once the rebuild happens, the new text takes index 0 and the field moves to index 1. Its id
    // is what ties it to the state holding "xy".
    v->extra_row = true;
    h.click({10, 30}); // press lands on the button row, rebuilding with the new row
    DumpNode d = h.dump();
    EXPECT_EQ(d.find_id("field")->text, "xy");
}

TEST(Operations, FocusByIdNextPreviousAndSelectAll) {
    Harness<AppState, Message> h({400, 300}, program_with([](const AppState&) {
                                     return Element(column(Probe("a"), Probe("b"), Probe("c")));
                                 }),
                                 options());
    UserInterface& ui = h.ui();
    ui.apply(WidgetOperation::focus("b"));
    EXPECT_EQ(ui.focused(), "b");
    ui.apply(WidgetOperation::focus_next());
    EXPECT_EQ(ui.focused(), "c");
    // Focus moves in tree order and wraps: after "c", the last field, comes "a", and going back
    // from "a" gives "c" again.
    ui.apply(WidgetOperation::focus_next());
    EXPECT_EQ(ui.focused(), "a");
    ui.apply(WidgetOperation::focus_previous());
    EXPECT_EQ(ui.focused(), "c");
    ui.apply(WidgetOperation::unfocus());
    EXPECT_EQ(ui.focused(), std::nullopt);
    // Selecting a field's text does not focus it, which the key typed next confirms.
    ui.apply(WidgetOperation::select_all("a"));
    h.type("q"); // nothing focused: no text lands anywhere
    EXPECT_EQ(h.dump().find_id("a")->text, "");
}

// The reported focus alone would not show that the old field let go, so a different letter is
// typed after each move. The texts then tell which field took each key.
TEST(Operations, FocusNextMovesTheKeysWhenWidgetsAnswerThroughShortLivedTargets) {
    using T = Probe::Target;
    Harness<AppState, Message> h({400, 300}, program_with([](const AppState&) {
                                     return Element(column(Probe("a", T::ShortLived),
                                                           Probe("b", T::ShortLived),
                                                           Probe("c", T::ShortLived)));
                                 }),
                                 options());
    UserInterface& ui = h.ui();
    ui.apply(WidgetOperation::focus("a"));
    h.type("x");
    ui.apply(WidgetOperation::focus_next());
    EXPECT_EQ(ui.focused(), "b");
    h.type("y");
    // Two steps back from "b" pass "a" and wrap to "c".
    ui.apply(WidgetOperation::focus_previous());
    ui.apply(WidgetOperation::focus_previous());
    EXPECT_EQ(ui.focused(), "c");
    h.type("z");
    EXPECT_EQ(h.text_of("a"), "x") << "the field left takes no more keys";
    EXPECT_EQ(h.text_of("b"), "y");
    EXPECT_EQ(h.text_of("c"), "z");
}

TEST(Operations, SelectRangeAndTextReachTheWidgetWithTheId) {
    Harness<AppState, Message> h({400, 300}, program_with([](const AppState&) {
                                     return Element(column(Probe("a"), Probe("b")));
                                 }),
                                 options());
    h.ui().apply(WidgetOperation::focus("b"));
    h.type("hi");
    h.ui().apply(WidgetOperation::select_range("b", 1, 2));
    EXPECT_EQ(h.text_of("b"), "hi");
    EXPECT_EQ(h.text_of("a"), "");
    // A missing id gives nullopt, while an existing empty field gives an empty string, so the two
    // can be told apart.
    EXPECT_EQ(h.text_of("missing"), std::nullopt);
    // The harness offers the text but not the selection here, so a custom operation visits the
    // text inputs and copies it out. The static_cast is unchecked and relies on the target with id
    // "b" being a ProbeState.
    struct Reader : Operation {
        void text_input(TextInputTarget& t, const WidgetId& id) override {
            if (id == "b")
                selected = static_cast<ProbeState&>(t).selected;
        }
        std::pair<std::size_t, std::size_t> selected;
    } reader;
    h.ui().operate(reader);
    // The range is half open: 1 to 2 covers just the "i" of "hi".
    EXPECT_EQ(reader.selected, (std::pair<std::size_t, std::size_t>{1, 2}));
    // A task built by the factory must carry the very operation that was applied directly above,
    // so that both routes do the same.
    auto ops = Task<int>::select_range("b", 1, 2).widget_operations();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0], WidgetOperation::select_range("b", 1, 2));
}

TEST(Operations, TasksFromUpdateReachTheNewTree) {
    Program<AppState, Message> p = program_with([](const AppState& s) {
        Column c;
        // The field does not exist until the first press has been counted. The focus task returned
        // by that same update therefore has to run after the tree is rebuilt, or it would find no
        // "late" to focus.
        if (s.presses > 0)
            c.push(Probe("late"));
        c.push(button(text("open")).on_press(Message(Pressed{"open"})));
        return Element(std::move(c));
    });
    // Replacing update also replaces any counting of presses it did, so the counter is raised
    // here.
    p.update = [](AppState& s, Message) {
        ++s.presses;
        return Task<Message>::focus("late");
    };
    Harness<AppState, Message> h({400, 300}, p, options());
    h.click({10, 10});
    EXPECT_EQ(h.ui().focused(), "late");
    std::vector<Task<Message>> tasks = h.tasks();
    ASSERT_EQ(tasks.size(), 2u); // boot, then the press
    EXPECT_EQ(tasks[1].widget_operations(),
              std::vector<WidgetOperation>{WidgetOperation::focus("late")});
}
