#include "darv/editor/motion.h"
#include "support/marked_text.h"

#include <darv/layout/locate.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace darv::editor {
namespace {

using testing::editor_from_marked;
using testing::print_marked;

constexpr float advance = 7.1953125f; // Courier Prime at 12 points

layout::Typesetter& typesetter() {
    static layout::Typesetter ts(layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR)),
                                 layout::default_font_settings());
    return ts;
}

// An editor over the marked state and its pages, re-laid after every structural change.
struct Fixture {
    Editor editor;
    layout::PaginatedScript pages;

    explicit Fixture(std::string_view marked, core::Language language = core::Language::English)
        : editor(editor_from_marked(marked)) {
        core::ScriptSettings settings = editor.script().settings;
        settings.language = language;
        editor.set_settings(settings);
        pages = layout::paginate(typesetter(), editor.script());
    }
    std::string state() const { return print_marked(editor); }
    void right(SelectMode mode = SelectMode::Move) {
        move_horizontal(editor, pages, HorizontalDirection::Right, MoveUnit::Cluster, mode);
    }
    void left(SelectMode mode = SelectMode::Move) {
        move_horizontal(editor, pages, HorizontalDirection::Left, MoveUnit::Cluster, mode);
    }
    bool upstream() const { return editor.affinity() && editor.affinity()->upstream; }
};

TEST(Motion, ClusterMovesCrossBlockEdges) {
    struct Case {
        const char* name;
        const char* before;
        HorizontalDirection direction;
        SelectMode mode;
        const char* after;
    };
    using enum HorizontalDirection;
    using enum SelectMode;
    const Case cases[] = {
        {"right", "A: a|bc", Right, Move, "A: ab|c"},
        {"left", "A: ab|c", Left, Move, "A: a|bc"},
        {"end of block to next start", "A: abc|\nA: de", Right, Move, "A: abc\nA: |de"},
        {"start of block to previous end", "A: abc\nA: |de", Left, Move, "A: abc|\nA: de"},
        {"end of last block stays", "A: abc\nA: de|", Right, Move, "A: abc\nA: de|"},
        {"start of first block stays", "A: |abc", Left, Move, "A: |abc"},
        {"collapse to later end", "A: a^bc|d", Right, Move, "A: abc|d"},
        {"collapse to earlier end", "A: a^bc|d", Left, Move, "A: a|bcd"},
        {"shift extends", "A: a^bc|d", Right, Extend, "A: a^bcd|"},
        {"hard break is one step", "A: ab|¶cd", Right, Move, "A: ab¶|cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.before);
        move_horizontal(f.editor, f.pages, c.direction, MoveUnit::Cluster, c.mode);
        EXPECT_EQ(f.state(), c.after);
    }
}

TEST(Motion, RightToLeftBlocksMoveTheWayTheyLook) {
    // An Urdu speech: Left goes forward through the text and on into the next block.
    Fixture f("C: ندیم\nD: |یہ ہے\nA: After.");
    f.left();
    EXPECT_EQ(f.state(), "C: ندیم\nD: ی|ہ ہے\nA: After.");
    const layout::CaretRect after_one = layout::caret_rect(f.pages, 1, 2);
    EXPECT_LT(after_one.x, layout::caret_rect(f.pages, 1, 0).x);
    for (int i = 0; i < 4; ++i) {
        f.left();
    }
    EXPECT_EQ(f.state(), "C: ندیم\nD: یہ ہے|\nA: After.");
    f.left();
    EXPECT_EQ(f.state(), "C: ندیم\nD: یہ ہے\nA: |After.");
    // Right goes backward: from the start of the next block, the end of the Urdu one.
    f.left(); // "A" is left to right: Left from its start goes back
    EXPECT_EQ(f.state(), "C: ندیم\nD: یہ ہے|\nA: After.");
    f.right();
    EXPECT_EQ(f.state(), "C: ندیم\nD: یہ ہ|ے\nA: After.");

    // In an Urdu script an empty block runs right to left too.
    Fixture empty("A: \nA: |", core::Language::Urdu);
    empty.right();
    EXPECT_EQ(empty.state(), "A: |\nA: ");
}

TEST(Motion, MixedLineVisitsEveryPositionOnce) {
    Fixture f("A: |Hi یہ ok");
    std::vector<std::size_t> bytes{0};
    for (int i = 0; i < 20 && bytes.back() != f.editor.script().blocks[0].text.size(); ++i) {
        f.right();
        bytes.push_back(f.editor.selection().caret.byte);
    }
    // Over the Urdu word the caret steps left to right on the page: its text end (3, shown
    // after the space), its middle, then its start (7, before the next space).
    EXPECT_EQ(bytes, (std::vector<std::size_t>{0, 1, 2, 3, 5, 7, 8, 9, 10}));
    std::vector<float> xs;
    for (std::size_t b : bytes) {
        xs.push_back(layout::caret_rect(f.pages, 0, b).x);
    }
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

TEST(Motion, SoftWrapFirstChangesTheSide) {
    const std::string text = std::string(59, 'a') + " bbb";
    Fixture f("A: " + std::string(59, 'a') + "| bbb");
    ASSERT_EQ(f.pages.layouts[0]->lines.size(), 2u);
    f.right();
    EXPECT_EQ(f.editor.selection().caret.byte, 60u);
    EXPECT_TRUE(f.upstream());
    const layout::CaretRect end_of_upper = layout::caret_rect_with_affinity(f.pages, 0, 60, true);
    EXPECT_FLOAT_EQ(end_of_upper.top, 72);
    f.right();
    EXPECT_EQ(f.editor.selection().caret.byte, 60u);
    EXPECT_FALSE(f.upstream());
    EXPECT_FLOAT_EQ(layout::caret_rect(f.pages, 0, 60).top, 84);
    f.right();
    EXPECT_EQ(f.editor.selection().caret.byte, 61u);
    // Back over the wrap: the start of the lower line, then the end of the upper one.
    f.left();
    f.left();
    EXPECT_EQ(f.editor.selection().caret.byte, 60u);
    EXPECT_TRUE(f.upstream());
    // End on the upper line stays on it; Down from there goes to the lower line.
    Fixture g("A: |" + text);
    move_to_line_edge(g.editor, g.pages, Edge::End, SelectMode::Move);
    EXPECT_EQ(g.editor.selection().caret.byte, 60u);
    EXPECT_TRUE(g.upstream());
    move_to_line_edge(g.editor, g.pages, Edge::Start, SelectMode::Move);
    EXPECT_EQ(g.editor.selection().caret.byte, 0u);
    move_to_line_edge(g.editor, g.pages, Edge::End, SelectMode::Move);
    move_vertical(g.editor, g.pages, VerticalDirection::Down, SelectMode::Move);
    EXPECT_EQ(g.editor.selection().caret.byte, text.size());
}

TEST(Motion, HomeAndEndStayInTheBlock) {
    struct Case {
        const char* name;
        const char* before;
        Edge edge;
        const char* after;
        core::Language language = core::Language::English;
    };
    using enum Edge;
    const Case cases[] = {
        {"home", "A: one\nA: tw|o", Start, "A: one\nA: |two"},
        {"end", "A: on|e\nA: two", End, "A: one|\nA: two"},
        {"end at the end", "A: one|\nA: two", End, "A: one|\nA: two"},
        {"home on an empty block", "A: one\nA: |", Start, "A: one\nA: |"},
        {"end on an empty block", "A: |\nA: two", End, "A: |\nA: two"},
        {"end in urdu", "A: |یہ ہے", End, "A: یہ ہے|"},
        {"home in urdu", "A: یہ ہ|ے", Start, "A: |یہ ہے"},
        {"end before a hard break", "A: a|b¶cd", End, "A: ab|¶cd"},
        {"empty urdu block", "A: x\nA: |", End, "A: x\nA: |", core::Language::Urdu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.before, c.language);
        move_to_line_edge(f.editor, f.pages, c.edge, SelectMode::Move);
        EXPECT_EQ(f.state(), c.after);
    }
}

TEST(Motion, WordMoves) {
    Fixture f("A: |one two  three");
    move_horizontal(f.editor, f.pages, HorizontalDirection::Right, MoveUnit::Word, SelectMode::Move);
    EXPECT_EQ(f.state(), "A: one |two  three");
    move_horizontal(f.editor, f.pages, HorizontalDirection::Right, MoveUnit::Word, SelectMode::Extend);
    EXPECT_EQ(f.state(), "A: one ^two  |three");
    move_horizontal(f.editor, f.pages, HorizontalDirection::Left, MoveUnit::Word, SelectMode::Move);
    EXPECT_EQ(f.state(), "A: one |two  three");
}

TEST(Motion, VerticalMovesKeepTheColumnAcrossPages) {
    // 54 lines fill page 1; a short line and a long line follow on page 2.
    std::string filler;
    for (int i = 0; i < 54; ++i) {
        filler += std::string(59, 'a' + i % 26) + (i < 53 ? " " : "");
    }
    Fixture f("A: " + filler + "\nA: ab\nA: " + std::string(40, 'z') + "\nA: end");
    ASSERT_EQ(f.pages.pages.size(), 2u);
    // The caret in the last line of page 1, column 20.
    f.editor.set_caret(0, 53 * 60 + 20, SelectMode::Move);
    move_vertical(f.editor, f.pages, VerticalDirection::Down, SelectMode::Move);
    EXPECT_EQ(f.editor.selection().caret, (TextPos{1, 2})); // the short line, at its end
    EXPECT_EQ(layout::caret_rect(f.pages, 1, 2).page, 1u);
    EXPECT_FLOAT_EQ(*f.editor.preferred_x(), 108 + 20 * advance);
    move_vertical(f.editor, f.pages, VerticalDirection::Down, SelectMode::Move);
    EXPECT_EQ(f.editor.selection().caret, (TextPos{2, 20})); // back in column 20
    move_vertical(f.editor, f.pages, VerticalDirection::Up, SelectMode::Move);
    move_vertical(f.editor, f.pages, VerticalDirection::Up, SelectMode::Move);
    EXPECT_EQ(f.editor.selection().caret, (TextPos{0, 53 * 60 + 20}));
    // Past the last line: the end of the document; before the first: its start.
    f.editor.set_caret(3, 1, SelectMode::Move);
    move_vertical(f.editor, f.pages, VerticalDirection::Down, SelectMode::Move);
    EXPECT_EQ(f.editor.selection().caret, (TextPos{3, 3}));
    f.editor.set_caret(0, 5, SelectMode::Move);
    move_vertical(f.editor, f.pages, VerticalDirection::Up, SelectMode::Extend);
    EXPECT_EQ(f.editor.selection(), (Selection{{0, 5}, {0, 0}}));
}

TEST(Motion, ClicksOnPages) {
    Fixture f("A: one two\nA: thr|ee");
    // Caret line of block 0 is at 72..84; block 1 after a blank line at 96..108.
    click_at_point(f.editor, f.pages, 0, 108 + 1.2f * advance, 80, SelectMode::Move);
    EXPECT_EQ(f.state(), "A: o|ne two\nA: three");
    click_at_point(f.editor, f.pages, 0, 108 + 3 * advance, 100, SelectMode::Extend);
    EXPECT_EQ(f.state(), "A: o^ne two\nA: thr|ee");
    click_at_point(f.editor, f.pages, 0, 108, 400, SelectMode::Move); // below the last line
    EXPECT_EQ(f.state(), "A: one two\nA: |three");
    click_at_point(f.editor, f.pages, 7, 108, 80, SelectMode::Move); // no such page: nothing
    EXPECT_EQ(f.state(), "A: one two\nA: |three");
    select_word_at_point(f.editor, f.pages, 0, 108 + 5.5f * advance, 78);
    EXPECT_EQ(f.state(), "A: one ^two|\nA: three");
    select_block_at_point(f.editor, f.pages, 0, 108, 100);
    EXPECT_EQ(f.state(), "A: one two\nA: ^three|");
    move_to_document_edge(f.editor, Edge::Start, SelectMode::Extend);
    EXPECT_EQ(f.state(), "A: |one two\nA: ^three");
    move_to_document_edge(f.editor, Edge::End, SelectMode::Move);
    EXPECT_EQ(f.state(), "A: one two\nA: three|");
}

TEST(Motion, EveryMoveEndsTheTypingRun) {
    Fixture f("A: abc|");
    f.editor.type_text("d");
    ASSERT_TRUE(f.editor.history().open);
    f.pages = layout::paginate(typesetter(), f.editor.script());
    move_to_line_edge(f.editor, f.pages, Edge::End, SelectMode::Move); // the caret does not move
    EXPECT_FALSE(f.editor.history().open);
    EXPECT_EQ(f.state(), "A: abcd|");
}

} // namespace
} // namespace darv::editor
