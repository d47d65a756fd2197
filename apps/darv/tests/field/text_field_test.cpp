#include "field/text_field.h"

#include "../kit/support/kit_harness.h"

#include <darv/ui/harness.h>
#include <darv/ui/ui.h>

#include <gtest/gtest.h>

namespace darv::app {
namespace {

struct FieldState {
    std::string text;
    FieldAlignment alignment = FieldAlignment::Left;
    bool read_only = false;
    int submitted = 0;
    int edits = 0;
};

struct Edited {
    std::string text;
};
struct Submitted {};
using FieldMessage = std::variant<Edited, Submitted>;

using FieldHarness = ui::Harness<FieldState, FieldMessage>;

constexpr ui::Point inside{240, 16};

std::unique_ptr<FieldHarness> field_harness(std::string text, FieldAlignment alignment,
                                            bool dark = false) {
    ui::Program<FieldState, FieldMessage> program;
    program.boot = [text, alignment] {
        return std::pair{FieldState{text, alignment}, ui::Task<FieldMessage>::none()};
    };
    program.update = [](FieldState& s, FieldMessage m) {
        if (auto* e = std::get_if<Edited>(&m)) {
            s.text = e->text;
            ++s.edits;
        } else {
            ++s.submitted;
        }
        return ui::Task<FieldMessage>::none();
    };
    program.view = [](const FieldState& s) -> ui::Element {
        TextField field("Find", s.text);
        field.id(std::string("f")).alignment(s.alignment).width(ui::Length::fixed(480));
        if (!s.read_only)
            field.on_input([](std::string t) { return FieldMessage{Edited{std::move(t)}}; })
                .on_submit(FieldMessage{Submitted{}});
        return ui::column(std::move(field), ui::space());
    };
    // The palette is program-wide: each frame sets the one this harness shows, so a palette
    // left by an earlier render never leaks into a shot named for the other one.
    program.theme = [dark](const FieldState&) {
        set_palette_index(dark ? PaletteIndex::Dark : PaletteIndex::Light);
        return app_theme();
    };
    ui::HarnessOptions options;
    options.fonts_dir = ui::default_fonts_dir();
    options.fonts = testing::interface_fonts(options.fonts_dir);
    return std::make_unique<FieldHarness>(ui::Size{480, 120}, std::move(program),
                                          std::move(options));
}

void key(FieldHarness& h, ui::NamedKey k, ui::Modifiers m = {}) {
    h.key(ui::Key::named(k), m);
}
void ctrl(FieldHarness& h, char letter) {
    h.key(ui::Key::character(std::string(1, letter)), ui::Modifiers::with_ctrl());
}
void shot(FieldHarness& h, const std::string& name) {
    const char* dir = std::getenv("DARV_SHOTS");
    if (!dir || !*dir)
        return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    (void)h.save_png(std::filesystem::path(dir) / (name + ".png"));
}
std::string text(FieldHarness& h) {
    return h.state().text;
}

TEST(TextField, TypingInsertsEveryPrintableCharacterOfAKey) {
    auto h = field_harness("", FieldAlignment::Left);
    h->click(inside);
    h->type("ab");
    // A dead key sends two characters at once; both go in, control characters do not.
    h->key(ui::Key::character("e"), {}, std::string("e\u0301x\t"));
    EXPECT_EQ(text(*h), "abe\u0301x");
    key(*h, ui::NamedKey::Backspace);
    key(*h, ui::NamedKey::Backspace);
    EXPECT_EQ(text(*h), "ab");
    EXPECT_EQ(h->text_of("f"), "ab");
    key(*h, ui::NamedKey::Enter);
    EXPECT_EQ(h->state().submitted, 1);
}

TEST(TextField, CutCopyAndPaste) {
    auto h = field_harness("one two", FieldAlignment::Left);
    h->click(inside); // caret at the end
    key(*h, ui::NamedKey::Home);
    // Ctrl+X with nothing selected copies nothing and deletes nothing.
    h->clipboard().text = "kept";
    ctrl(*h, 'x');
    EXPECT_EQ(text(*h), "one two");
    EXPECT_EQ(h->clipboard().text, "kept");
    EXPECT_EQ(h->state().edits, 0);
    // Select "one" and cut it.
    key(*h, ui::NamedKey::ArrowRight, ui::Modifiers::of(true, true, false, false));
    ctrl(*h, 'c');
    EXPECT_EQ(h->clipboard().text, "one");
    ctrl(*h, 'x');
    EXPECT_EQ(text(*h), " two");
    // Paste strips a tab and a line break.
    h->clipboard().text = "a\tb\nc";
    ctrl(*h, 'v');
    EXPECT_EQ(text(*h), "abc two");
}

TEST(TextField, EmptyClipboardPasteChangesNothing) {
    auto h = field_harness("keep me", FieldAlignment::Left);
    h->click(inside);
    ctrl(*h, 'a');
    for (std::optional<std::string> clip : {std::optional<std::string>{},
                                            std::optional<std::string>{""},
                                            std::optional<std::string>{"\n\t"}}) {
        h->clipboard().text = clip;
        h->key(ui::Key::character("v"), ui::Modifiers::with_ctrl());
        h->event(ui::KeyReleased{ui::Key::character("v"), {}, 'v'});
        EXPECT_EQ(text(*h), "keep me");
    }
    // The selection was kept too: once Ctrl is let go, typing replaces it.
    h->event(ui::ModifiersChanged{ui::Modifiers{}});
    h->type("z");
    EXPECT_EQ(text(*h), "z");
}

TEST(TextField, HeldPasteReusesTheFirstReading) {
    auto h = field_harness("", FieldAlignment::Left);
    h->click(inside);
    auto held_v = [&](bool repeat) {
        h->event(ui::KeyPressed{ui::Key::character("v"), std::nullopt,
                                ui::Modifiers::with_ctrl(), 'v', repeat});
    };
    h->clipboard().text = "a";
    held_v(false);
    h->clipboard().text = "b";
    held_v(true); // V still held: the same text again
    EXPECT_EQ(text(*h), "aa");
    h->event(ui::KeyReleased{ui::Key::character("v"), {}, 'v'});
    held_v(false);
    EXPECT_EQ(text(*h), "aab");
}

TEST(TextField, ShortcutsFollowThePhysicalLatinKey) {
    auto h = field_harness("سلام", FieldAlignment::Right);
    h->click(inside);
    // Urdu layout: the A key types "ا", and Ctrl on it still selects all.
    h->event(ui::KeyPressed{ui::Key::character("ا"), std::nullopt, ui::Modifiers::with_ctrl(),
                            'a'});
    h->type("x");
    EXPECT_EQ(text(*h), "x");
    // An accented letter is not its bare twin: Ctrl on a key typing "á" (the Q key of this
    // layout) is no Ctrl+A, and the text stays unselected.
    h->event(ui::KeyPressed{ui::Key::character("á"), std::nullopt, ui::Modifiers::with_ctrl(),
                            'q'});
    h->type("y");
    EXPECT_EQ(text(*h), "xy");
}

TEST(TextField, RightAlignedArrowsAndHomeEnd) {
    auto h = field_harness("بارش", FieldAlignment::Right);
    h->click(inside);
    key(*h, ui::NamedKey::Home);
    // ArrowLeft in a right-aligned field moves to the next grapheme (visually left).
    key(*h, ui::NamedKey::ArrowLeft);
    h->type("x");
    EXPECT_EQ(text(*h), "بxارش");
    key(*h, ui::NamedKey::ArrowRight);
    key(*h, ui::NamedKey::ArrowRight);
    h->type("y");
    EXPECT_EQ(text(*h), "yبxارش");
    key(*h, ui::NamedKey::End);
    h->type("z");
    EXPECT_EQ(text(*h), "yبxارشz");
}

TEST(TextField, ClicksLeftOfTheTextFollowItsDirection) {
    struct Case {
        std::string_view name;
        std::string text;
        FieldAlignment alignment;
        std::string expected;
    };
    const Case cases[] = {
        // Left of right-to-left text is its logical end, not index 0.
        {"urdu right-aligned", "بارش", FieldAlignment::Right, "بارشx"},
        {"latin left-aligned", "word", FieldAlignment::Left, "xword"},
        {"latin right-aligned", "word", FieldAlignment::Right, "xword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = field_harness(c.text, c.alignment);
        h->render();
        h->click({8, 16});
        h->type("x");
        EXPECT_EQ(text(*h), c.expected);
    }
}

TEST(TextField, AStoredLineBreakIsShownOnTheOneLine) {
    // A title page keeps a two-line title; the field shows it on its one line, as if the break
    // were a space, and the value keeps the break.
    auto broken = field_harness("The Last Cup\nآخری پیالی", FieldAlignment::Left);
    auto spaced = field_harness("The Last Cup آخری پیالی", FieldAlignment::Left);
    EXPECT_TRUE(broken->render() == spaced->render());
    broken->click(inside);
    key(*broken, ui::NamedKey::End);
    broken->type("!");
    EXPECT_EQ(text(*broken), "The Last Cup\nآخری پیالی!");
}

TEST(TextField, DoubleAndTripleClicks) {
    auto h = field_harness("alpha beta", FieldAlignment::Left);
    h->render();
    h->click({30, 16});
    h->click({30, 16});
    h->type("Z");
    EXPECT_EQ(text(*h), "Z beta");
    h->advance(std::chrono::seconds(1));
    h->click({30, 16});
    h->click({30, 16});
    h->click({30, 16});
    h->type("Q");
    EXPECT_EQ(text(*h), "Q");
}

TEST(TextField, CompositionCommitsWholeAndCombiningMarksKeepTheCaret) {
    auto h = field_harness("", FieldAlignment::Right);
    h->click(inside);
    h->event(ui::ImeOpened{});
    h->event(ui::ImePreedit{"کت", std::pair<std::size_t, std::size_t>{0, 4}});
    (void)h->render();
    EXPECT_EQ(text(*h), "");
    h->event(ui::ImeCommit{"کتاب"});
    h->event(ui::ImeClosed{});
    EXPECT_EQ(text(*h), "کتاب");
    // A mark typed mid-text joins the letter before it and the caret stays right after it.
    key(*h, ui::NamedKey::Home);
    key(*h, ui::NamedKey::ArrowLeft);
    h->key(ui::Key::character("\u064E"), {}, std::string("\u064E"));
    h->type("x");
    EXPECT_EQ(text(*h), "ک\u064Exتاب");
}

TEST(TextField, PastesAndCommitsLeaveTheCaretAfterWhatWentIn) {
    auto h = field_harness("ab", FieldAlignment::Left);
    h->click(inside);
    key(*h, ui::NamedKey::Home);
    key(*h, ui::NamedKey::ArrowRight);
    // A pasted leading mark joins the letter before it once the view shows the new text; the
    // caret still stands after the pasted text, not one cluster further on.
    h->clipboard().text = "\u0301xy";
    ctrl(*h, 'v');
    h->event(ui::ModifiersChanged{ui::Modifiers{}});
    h->type("z");
    EXPECT_EQ(text(*h), "a\u0301xyzb");
    // An input method's commit goes in as a paste does: no line break in a one-line field.
    h->event(ui::ImeCommit{"1\n2"});
    EXPECT_EQ(text(*h), "a\u0301xyz12b");
    // AltGr+V types its character.
    h->event(ui::KeyPressed{ui::Key::character("@"), std::string("@"),
                            ui::Modifiers::of(false, true, true, false), 'v'});
    EXPECT_EQ(text(*h), "a\u0301xyz12@b");
}

TEST(TextField, ReadOnlyIgnoresEditsButSelectsAndCopies) {
    auto h = field_harness("fixed", FieldAlignment::Left);
    h->state().read_only = true;
    h->send(Edited{"fixed"});
    h->click(inside);
    h->type("x");
    key(*h, ui::NamedKey::Backspace);
    ctrl(*h, 'a');
    ctrl(*h, 'x');
    ctrl(*h, 'c');
    EXPECT_EQ(text(*h), "fixed");
    EXPECT_EQ(h->clipboard().text, "fixed");
}

// The x-stretches of a pixel row that differ between two frames, gaps under 3 px closed and
// slivers under 2 px (a caret) dropped.
std::vector<std::pair<int, int>> changed_stretches(const ui::Screenshot& a, const ui::Screenshot& b,
                                                   int y) {
    std::vector<std::pair<int, int>> out;
    for (int x = 0; x < int(a.width); ++x) {
        if (testing::pixel(a, x, y) == testing::pixel(b, x, y))
            continue;
        if (!out.empty() && x - out.back().second <= 3)
            out.back().second = x + 1;
        else
            out.emplace_back(x, x + 1);
    }
    std::erase_if(out, [](const auto& s) { return s.second - s.first < 2; });
    return out;
}

TEST(TextField, ASelectionOverMixedScriptsTintsEachVisualRun) {
    struct Case {
        std::string_view name;
        std::string text;
        std::size_t from, count;
        std::size_t stretches;
    };
    // In "abc چائے" the graphemes 2 to 6 are "c", the space and the first two Urdu letters,
    // which stand at the far (right) end of the Urdu run: two separate stretches on screen.
    const Case cases[] = {
        {"Latin into Urdu", "abc \u0686\u0627\u0626\u06D2", 2, 4, 2},
        {"Latin only", "abc def", 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = field_harness(c.text, FieldAlignment::Left);
        h->click(inside);
        key(*h, ui::NamedKey::Home);
        for (std::size_t i = 0; i < c.from; ++i)
            key(*h, ui::NamedKey::ArrowRight);
        const ui::Screenshot caret = h->render();
        for (std::size_t i = 0; i < c.count; ++i)
            key(*h, ui::NamedKey::ArrowRight, ui::Modifiers::with_shift());
        const ui::Screenshot selected = h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* field = root.find_id("f");
        ASSERT_NE(field, nullptr);
        // A row just inside the top of the text box, above the letters' ink.
        const int y = int(field->bounds.y + 7);
        EXPECT_EQ(changed_stretches(caret, selected, y).size(), c.stretches);
    }
}

TEST(TextField, FocusOperationsAndShots) {
    for (bool dark : {false, true}) {
        for (auto [name, value, alignment] :
             {std::tuple{"en", "Find the scene", FieldAlignment::Left},
              std::tuple{"ur", "گھر کا منظر", FieldAlignment::Right}}) {
            auto h = field_harness(value, alignment, dark);
            h->click(inside);
            key(*h, ui::NamedKey::Home);
            key(*h, ui::NamedKey::End, ui::Modifiers::with_shift());
            (void)h->render();
            shot(*h, std::string("field_") + name + (dark ? "_dark" : "_light"));
        }
    }
    auto h = field_harness("", FieldAlignment::Right);
    EXPECT_EQ(h->text_of("f"), "Find"); // the placeholder while empty
}

} // namespace
} // namespace darv::app
