/*
 * Runs a small program holding one text area in a UI harness, and checks the area by the state its
 * edits leave and by the pixels it draws. Input events go to the area, which turns edits and caret
 * moves into actions; the program's update logs them and applies them to the content in its state,
 * from which the view is built. Tests that type click first, because the area takes keys only with
 * the focus. Time moves only when a test advances it, which decides how clicks are counted and
 * whether the caret is showing. Places in the area are worked out from a line height of 24 and 8
 * of padding.
 */
#include "area/text_area.h"

#include "area/area_edit.h"
#include "kit/palette.h"
#include "../kit/support/fonts.h"

#include <darv/ui/harness.h>
#include <darv/ui/ui.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace darv::app {
namespace {

using panels::AreaAction;

// The whole state of the test program. Tests read the results of their input here and also write
// to it directly, as with the placeholder.
struct AreaTestState {
    AreaContent content;
    bool enabled = true;
    bool rtl = false;
    bool dark = false;
    std::string placeholder = "Write a note";
    // What the update received, in order. It stays empty when the area handles input by itself, as
    // the wheel does, or ignores it.
    std::vector<AreaAction> actions;
};

using AreaHarness = ui::Harness<AreaTestState, AreaAction>;

constexpr float area_width = 360;

std::unique_ptr<AreaHarness> area_harness(std::string text, bool enabled = true,
                                          bool rtl = false, bool dark = false) {
    ui::Program<AreaTestState, AreaAction> program;
    // Captures by copy, since the program is moved into the harness and outlives this function's
    // parameters.
    program.boot = [=] {
        AreaTestState s;
        s.content.text = text;
        // The cursor is a byte offset into UTF-8, so it starts after the last byte: 8 for the four
        // letters of "بارش".
        s.content.cursor = text.size();
        s.enabled = enabled;
        s.rtl = rtl;
        s.dark = dark;
        return std::pair{std::move(s), ui::Task<AreaAction>::none()};
    };
    program.update = [](AreaTestState& s, AreaAction a) {
        // Logged before it is applied, so an action that changes nothing still leaves a trace.
        s.actions.push_back(a);
        area::apply_area_action(s.content, a);
        return ui::Task<AreaAction>::none();
    };
    program.view = [](const AreaTestState& s) -> ui::Element {
        TextArea area(s.content);
        // The id is how tests find the area's bounds in a dump. The absolute line height keeps
        // Urdu and Latin lines equally tall, and the height of 24 * 4 + 16 = 112 shows four lines
        // with 8 above and below. The tests' coordinates depend on these numbers: change them and
        // the clicks land on other lines.
        area.id(std::string("note"))
            .placeholder(s.placeholder)
            .size(14.0f)
            .line_height(ui::LineHeight::absolute(24))
            .width(ui::Length::fixed(area_width))
            .height(ui::Length::fixed(24 * 4 + 16))
            .rtl(s.rtl);
        // The handler passes the action on unchanged. Leaving it out is all that disables the
        // area.
        if (s.enabled)
            area.on_edit([](AreaAction a) { return a; });
        return ui::column(std::move(area), ui::space());
    };
    program.theme = [](const AreaTestState& s) {
        // Comes before app_theme(), which takes no argument and so can learn of dark or light only
        // from the palette set here.
        set_palette_index(s.dark ? PaletteIndex::Dark : PaletteIndex::Light);
        return app_theme();
    };
    ui::HarnessOptions options;
    options.fonts_dir = ui::default_fonts_dir();
    options.fonts = testing::interface_fonts(options.fonts_dir);
    return std::make_unique<AreaHarness>(ui::Size{400, 200}, std::move(program),
                                         std::move(options));
}

// Saves a picture for people to look at, and only when DARV_SHOTS names a folder; unset and empty
// count alike. A failure to make the folder or save the file does not fail the test.
void shot(AreaHarness& h, const std::string& name) {
    const char* dir = std::getenv("DARV_SHOTS");
    if (!dir || !*dir)
        return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    (void)h.save_png(std::filesystem::path(dir) / (name + ".png"));
}

const AreaContent& content(AreaHarness& h) { return h.state().content; }

// Sends a shortcut without any typed text. The key's character and the last field are both
// `letter` here; the clipboard test sends events where they differ, as on an Urdu layout.
void ctrl(AreaHarness& h, char letter, ui::Modifiers mods = ui::Modifiers::with_ctrl()) {
    h.event(ui::KeyPressed{ui::Key::character(std::string(1, letter)), std::nullopt, mods, letter});
}
void named(AreaHarness& h, ui::NamedKey k, ui::Modifiers mods = {}) {
    h.event(ui::KeyPressed{ui::Key::named(k), std::nullopt, mods, std::nullopt});
}

// A click here gives the area the focus. Where the caret lands depends on the text, so tests that
// need a certain place press Home or End afterwards.
constexpr ui::Point inside{100, 30};

TEST(TextArea, TypingAndLineBreaksBecomeEdits) {
    auto h = area_harness("");
    h->click(inside);
    h->type("Rain");
    named(*h, ui::NamedKey::Enter);
    h->type("بارش");
    EXPECT_EQ(content(*h).text, "Rain\nبارش");
    // Takes the whole letter "ش", which is two bytes; removing one byte would leave broken UTF-8.
    named(*h, ui::NamedKey::Backspace);
    EXPECT_EQ(content(*h).text, "Rain\nبار");
    // A dead key's two characters both go in; control characters do not.
    h->event(ui::KeyPressed{ui::Key::character("e"), std::string("e\u0301\x01"), {}, 'e'});
    EXPECT_EQ(content(*h).text, "Rain\nبارe\u0301");
    // Typing ignored until the area has the focus: Escape lets it go.
    named(*h, ui::NamedKey::Escape);
    h->type("x");
    EXPECT_EQ(content(*h).text, "Rain\nبارe\u0301");
}

TEST(TextArea, Clipboard) {
    auto h = area_harness("one two");
    h->click(inside);
    // Ctrl+X with nothing selected copies nothing and deletes nothing.
    h->clipboard().text = "kept";
    ctrl(*h, 'x');
    EXPECT_EQ(content(*h).text, "one two");
    EXPECT_EQ(h->clipboard().text, "kept");
    ctrl(*h, 'c');
    EXPECT_EQ(h->clipboard().text, "kept");
    // An empty clipboard, or one without text, changes nothing and keeps the selection.
    ctrl(*h, 'a');
    for (std::optional<std::string> clip : {std::optional<std::string>{},
                                            std::optional<std::string>{""}}) {
        // All the text is selected, so a paste that went ahead with nothing to insert would empty
        // the area.
        h->clipboard().text = clip;
        ctrl(*h, 'v');
        EXPECT_EQ(content(*h).text, "one two");
        EXPECT_TRUE(area::area_selection(content(*h)));
    }
    // The selection made before the loop is still there, and the clipboard last held an empty
    // string, so the text found below can only come from this copy.
    ctrl(*h, 'c');
    EXPECT_EQ(h->clipboard().text, "one two");
    ctrl(*h, 'x');
    EXPECT_EQ(content(*h).text, "");
    h->clipboard().text = "line one\nline two";
    ctrl(*h, 'v');
    EXPECT_EQ(content(*h).text, "line one\nline two");
    // Under an Urdu layout the V key still pastes; with AltGr it types instead.
    h->event(ui::KeyPressed{ui::Key::character("ط"), std::string("ط"),
                            ui::Modifiers::with_ctrl(), 'v'});
    // The paste left the clipboard as it was and the caret after "two", so the second paste joins
    // straight on to it.
    EXPECT_EQ(content(*h).text, "line one\nline twoline one\nline two");
    // The last field is still 'v', as in the paste above; with these two modifiers set the text
    // "@" goes in instead.
    h->event(ui::KeyPressed{ui::Key::character("@"), std::string("@"),
                            ui::Modifiers::of(false, true, true, false), 'v'});
    EXPECT_EQ(content(*h).text, "line one\nline twoline one\nline two@");
}

TEST(TextArea, ClicksCountAndFindTheirOffset) {
    auto h = area_harness("alpha beta\ngamma");
    h->render();
    // Kept in a variable because `note` points into this tree.
    const ui::DumpNode root = h->dump();
    const ui::DumpNode* note = root.find_id("note");
    ASSERT_TRUE(note);
    // 10 from the left edge is 2 past the padding, at the start of the first letter; 8 + 12 down
    // is the middle of the first line.
    const ui::Point first_line{note->bounds.x + 10, note->bounds.y + 8 + 12};
    h->click(first_line);
    named(*h, ui::NamedKey::End); // to the end of the first line, which the click picked
    h->type("!");
    EXPECT_EQ(content(*h).text, "alpha beta!\ngamma");
    // Lets the earlier click expire, so that the next one starts a new count.
    h->advance(std::chrono::seconds(1));
    h->click(first_line);
    h->click(first_line);
    EXPECT_EQ(area::area_selected_text(content(*h)), "alpha");
    // A third click in the same run takes the whole line, without its line break.
    h->click(first_line);
    EXPECT_EQ(area::area_selected_text(content(*h)), "alpha beta!");
    // Down moves to the next line through the layout.
    h->advance(std::chrono::seconds(1));
    h->click(first_line);
    named(*h, ui::NamedKey::ArrowDown);
    // The caret was at the line's start, so it lands at the start of "gamma", offset 12: eleven
    // characters and the break.
    EXPECT_EQ(content(*h).cursor, std::string("alpha beta!\n").size());
    // There is no line below, so Down goes to the end of the text and selects from 12 to 17.
    named(*h, ui::NamedKey::ArrowDown, ui::Modifiers::with_shift());
    EXPECT_EQ(area::area_selected_text(content(*h)), "gamma");
}

TEST(TextArea, WheelScrollsWholeLines) {
    std::string text;
    // Thirty lines and an empty last one, where four fit.
    for (int i = 0; i < 30; ++i)
        text += "line " + std::to_string(i) + "\n";
    auto h = area_harness(text);
    // The area is not clicked: the wheel needs only the cursor over it.
    h->move_cursor(inside);
    const ui::Screenshot top = h->render();
    // A notch of one line scrolls four lines; the area scrolls itself and sends nothing.
    h->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, 0, -1});
    EXPECT_TRUE(h->state().actions.empty());
    EXPECT_NE(h->render().rgba, top.rgba);
    shot(*h, "area_scrolled");
    // Two pixels of touchpad are half a line: nothing moves until a whole line gathers.
    auto touch = area_harness(text);
    touch->render();
    touch->move_cursor(inside);
    const ui::Screenshot before = touch->render();
    touch->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Pixels, 0, -2});
    EXPECT_EQ(touch->render().rgba, before.rgba);
    // The same event moved nothing a moment ago. Now the two halves make a line, which works only
    // if the area keeps the remainder between events.
    touch->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Pixels, 0, -2});
    EXPECT_NE(touch->render().rgba, before.rgba);
}

TEST(TextArea, CaretBlinksAndShowsAfterEveryKey) {
    auto h = area_harness("");
    h->click(inside);
    const ui::Screenshot on = h->render();
    // The caret changes every 500 milliseconds. Starting with 520 puts the looks at 520, 1020 and
    // 1520, each a little past a change instead of right on it.
    h->advance(std::chrono::milliseconds(520));
    const ui::Screenshot off = h->render();
    EXPECT_NE(on.rgba, off.rgba);
    h->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(h->render().rgba, on.rgba);
    h->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(h->render().rgba, off.rgba);
    // A key (here one that changes nothing) restarts the phase: the caret shows at once.
    named(*h, ui::NamedKey::ArrowLeft);
    EXPECT_EQ(h->render().rgba, on.rgba);
}

TEST(TextArea, WithoutAnOwnerItIsDisabled) {
    auto h = area_harness("fixed", false);
    h->render();
    h->move_cursor(inside);
    EXPECT_EQ(h->dump().find_id("note")->text, "fixed");
    h->click(inside);
    h->type("x");
    EXPECT_EQ(content(*h).text, "fixed");
    // Not even the click's caret move reached the update.
    EXPECT_TRUE(h->state().actions.empty());
}

TEST(TextArea, RightToLeftPlaceholderSitsAtTheRightAndShots) {
    for (bool dark : {false, true}) {
        auto rtl = area_harness("", true, true, dark);
        // Both areas show the same Urdu words, so only the rtl flag can tell their pictures apart.
        rtl->state().placeholder = "نوٹ لکھیں";
        auto ltr = area_harness("", true, false, dark);
        ltr->state().placeholder = "نوٹ لکھیں";
        // Ink of the placeholder: its leftmost column differs by most of the area's width.
        auto leftmost_ink = [](const ui::Screenshot& s, std::uint32_t background) {
            // Columns are the outer loop, so the first pixel that differs gives the leftmost
            // column. Rows 10 to 33 cover the first line, and a picture without ink gives its full
            // width.
            for (std::uint32_t x = 12; x < s.width; ++x)
                for (std::uint32_t y = 10; y < 34; ++y) {
                    // Four bytes a pixel, row by row: in a picture 400 wide, x 14 and y 20 start
                    // at byte (20 * 400 + 14) * 4 = 32056. The fourth byte is not compared.
                    const std::uint8_t* p = &s.rgba[(y * s.width + x) * 4];
                    const std::uint32_t rgb = (std::uint32_t(p[0]) << 16) |
                                              (std::uint32_t(p[1]) << 8) | p[2];
                    if (rgb != background)
                        return x;
                }
            return s.width;
        };
        const ui::Screenshot r = rtl->render();
        const ui::Screenshot l = ltr->render();
        // Sampled near the left end of the right-to-left area, where its placeholder leaves the
        // line empty. Both areas have the same theme, so the colour serves for both.
        const std::uint8_t* bg = &r.rgba[(20 * r.width + 14) * 4];
        const std::uint32_t background =
            (std::uint32_t(bg[0]) << 16) | (std::uint32_t(bg[1]) << 8) | bg[2];
        EXPECT_GT(leftmost_ink(r, background), leftmost_ink(l, background) + 150);
        shot(*rtl, std::string("area_placeholder_ur") + (dark ? "_dark" : "_light"));
        // Only for the picture, with everything selected across both directions; nothing about it
        // is asserted.
        auto mixed = area_harness("Zara at the stall: چائے والا\nدوسری سطر with English",
                                  true, false, dark);
        mixed->click(inside);
        ctrl(*mixed, 'a');
        shot(*mixed, std::string("area_mixed") + (dark ? "_dark" : "_light"));
    }
}

TEST(TextArea, KeysEditAsInTheField) {
    // Ctrl+Backspace and Ctrl+Delete take whole words.
    auto h = area_harness("tea چائے والا");
    h->click(inside);
    named(*h, ui::NamedKey::End, ui::Modifiers::with_ctrl());
    // Takes "والا" but leaves the space before it; Ctrl+Delete below likewise takes "tea" and
    // leaves the space after it.
    named(*h, ui::NamedKey::Backspace, ui::Modifiers::with_ctrl());
    EXPECT_EQ(content(*h).text, "tea چائے ");
    named(*h, ui::NamedKey::Home);
    named(*h, ui::NamedKey::Delete, ui::Modifiers::with_ctrl());
    EXPECT_EQ(content(*h).text, " چائے ");
    // In an area that reads right to left the left arrow goes on through the text.
    auto urdu = area_harness("بارش", true, true);
    urdu->click(inside);
    named(*urdu, ui::NamedKey::Home);
    // Home put the caret before "ب", so going on one letter puts it after, where the "x" goes in.
    named(*urdu, ui::NamedKey::ArrowLeft);
    urdu->type("x");
    EXPECT_EQ(content(*urdu).text, "بxارش");
    // The right arrow goes back through the text, over the "x" just typed.
    named(*urdu, ui::NamedKey::ArrowRight, ui::Modifiers::with_shift());
    EXPECT_EQ(area::area_selected_text(content(*urdu)), "x");
}

TEST(TextArea, ShiftClickExtendsAndADoubleClickDragSelectsWholeWords) {
    auto h = area_harness("alpha beta gamma\nsecond line");
    h->render();
    const ui::DumpNode root = h->dump();
    const ui::DumpNode* note = root.find_id("note");
    ASSERT_TRUE(note);
    const float y = note->bounds.y + 8 + 12;
    // Lies in the padding, left of the text, and must still find the line's start, as `far_right`,
    // beyond the last word, must find its end.
    const ui::Point start{note->bounds.x + 2, y};
    const ui::Point in_alpha{note->bounds.x + 8 + 12, y};
    const ui::Point far_right{note->bounds.x + note->bounds.width - 4, y};
    h->click(start);
    // The click carries no modifiers of its own, so Shift is held through this event and let go
    // afterwards; otherwise the later clicks would extend the selection too.
    h->event(ui::ModifiersChanged{ui::Modifiers::with_shift()});
    h->click(far_right);
    h->event(ui::ModifiersChanged{ui::Modifiers{}});
    EXPECT_EQ(area::area_selected_text(content(*h)), "alpha beta gamma");
    // A double click on "alpha" dragged to the line's end selects the words between.
    h->advance(std::chrono::seconds(1));
    h->click(in_alpha);
    h->move_cursor(in_alpha);
    // The second press of a double click, left down so that the moves until the release are a
    // drag.
    h->press();
    EXPECT_EQ(area::area_selected_text(content(*h)), "alpha");
    // Still inside "alpha": a small move must not cut the selection down to letters.
    h->move_cursor({in_alpha.x + 2, y});
    EXPECT_EQ(area::area_selected_text(content(*h)), "alpha");
    h->move_cursor(far_right);
    h->release();
    EXPECT_EQ(area::area_selected_text(content(*h)), "alpha beta gamma");
}

// A fresh focused area showing `c`, to hold against one that got there by editing.
std::unique_ptr<AreaHarness> fresh_focused(const AreaContent& c) {
    auto h = area_harness(c.text);
    h->click(inside);
    // Set after the click, which moves the caret and would undo the cursor and selection taken
    // from `c`.
    h->state().content = c;
    h->send(AreaAction{AreaAction::Scroll{0}, std::nullopt}); // redraws the view; changes nothing
    return h;
}

TEST(TextArea, EditsAtALineBreakDrawAsAFreshAreaDoes) {
    const std::string two = "Rain on the roof\nبارش چھت پر";
    auto h = area_harness(two);
    h->click(inside);
    named(*h, ui::NamedKey::Home, ui::Modifiers::with_ctrl());
    named(*h, ui::NamedKey::End);
    // Compares the edited area with one that was given the same content whole, so anything an edit
    // leaves behind in the layout shows up as a pixel. Both carets are in the visible part of
    // their blink, because no time passes after the last key or click.
    auto as_fresh = [&](const std::string& text) {
        EXPECT_EQ(content(*h).text, text);
        EXPECT_EQ(h->render().rgba, fresh_focused(content(*h))->render().rgba);
    };
    named(*h, ui::NamedKey::Enter);
    as_fresh("Rain on the roof\n\nبارش چھت پر");
    h->type("ہوا");
    as_fresh("Rain on the roof\nہوا\nبارش چھت پر");
    // Three letters and then the break of the line they stood on.
    for (int i = 0; i < 4; ++i)
        named(*h, ui::NamedKey::Backspace);
    as_fresh(two);
    // The caret stands before the remaining break, at offset 16, so Delete joins the two lines.
    named(*h, ui::NamedKey::Delete);
    as_fresh("Rain on the roofبارش چھت پر");
    named(*h, ui::NamedKey::Enter);
    as_fresh(two);
    // Enter left the caret at the start of the second line, so four steps back take the break and
    // then "f", "o" and "o".
    for (int i = 0; i < 4; ++i)
        named(*h, ui::NamedKey::ArrowLeft, ui::Modifiers::with_shift());
    EXPECT_EQ(area::area_selected_text(content(*h)), "oof\n");
    as_fresh(two);
    shot(*h, "area_selection_across_lines");
}

TEST(TextArea, AClickInALineOfTheOtherDirectionFindsThatLinesEnds) {
    // The line's own direction decides, not the area's. An Urdu line ends at its left, so in the
    // first case the far left gives the text's size and the far right gives 17, where the second
    // line starts; the second case is the mirror of it.
    const struct {
        std::string text;
        bool rtl;
        std::size_t at_left;  // what a click at the far left of the second line finds
        std::size_t at_right; // and at the far right
    } cases[] = {
        {"Rain on the roof\nبارش چھت پر", false, std::string("Rain on the roof\nبارش چھت پر").size(),
         std::string("Rain on the roof\n").size()},
        {"بارش چھت پر\nRain on the roof", true, std::string("بارش چھت پر\n").size(),
         std::string("بارش چھت پر\nRain on the roof").size()},
    };
    for (const auto& c : cases) {
        auto h = area_harness(c.text, true, c.rtl);
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* note = root.find_id("note");
        ASSERT_TRUE(note);
        // Past the padding and the first line, to the middle of the second: 8 + 24 + 12 = 44 down.
        const float second_line = note->bounds.y + 8 + 24 + 12;
        h->click({note->bounds.x + 2, second_line});
        EXPECT_EQ(content(*h).cursor, c.at_left) << c.text;
        h->advance(std::chrono::seconds(1));
        h->click({note->bounds.x + note->bounds.width - 2, second_line});
        EXPECT_EQ(content(*h).cursor, c.at_right) << c.text;
    }
}

TEST(TextArea, ACompositionInALaterLineDrawsAsInAFirstLine) {
    auto two = area_harness("Rain\nبارش");
    auto one = area_harness("بارش");
    for (AreaHarness* h : {two.get(), one.get()}) {
        h->click(inside);
        named(*h, ui::NamedKey::End, ui::Modifiers::with_ctrl());
        // Text still being composed, placed after "بارش" in both areas and not committed.
        h->event(ui::ImePreedit{"ہوا", std::nullopt});
    }
    const ui::Screenshot a = two->render();
    const ui::Screenshot b = one->render();
    const ui::DumpNode root = one->dump();
    // Both areas have the same fixed size and place, so one box serves for both pictures.
    const ui::Rectangle box = root.find_id("note")->bounds;
    // The second line of the one, row by row, is the first line of the other.
    const auto row = [](const ui::Screenshot& s, std::uint32_t y, std::uint32_t x0,
                        std::uint32_t x1) {
        return std::vector<std::uint8_t>(s.rgba.begin() + (y * s.width + x0) * 4,
                                         s.rgba.begin() + (y * s.width + x1) * 4);
    };
    // Leaves out the padding on both sides, so only the text's part of a row is compared.
    const auto x0 = std::uint32_t(box.x + 8);
    const auto x1 = std::uint32_t(box.x + box.width - 8);
    const auto top = std::uint32_t(box.y + 8);
    for (std::uint32_t y = 0; y < 24; ++y)
        EXPECT_EQ(row(a, top + 24 + y, x0, x1), row(b, top + y, x0, x1)) << "row " << y;
    shot(*two, "area_composing_second_line");
}

// Lines `from` to `to` of a long note, English and Urdu taking turns, each wrapping.
std::string scenes(int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) {
        if (i > from)
            text += '\n';
        // The number alone decides the language and the words: one Urdu line, then two English
        // ones. So scenes(290, 300) is exactly the last ten lines of scenes(0, 300), which the
        // comparison of long and short texts relies on.
        text += i % 3 == 0 ? "منظر " + std::to_string(i) + ": زارا رات گئے تک چائے کا کھوکھا کھلا رکھتی ہے"
                           : "Scene " + std::to_string(i) + ": Zara keeps the tea stall open past midnight";
    }
    return text;
}

TEST(TextArea, TheWheelScrollsAFocusedAreaAwayFromItsCaretUntilTheNextKey) {
    auto h = area_harness(scenes(0, 20));
    h->click(inside);
    named(*h, ui::NamedKey::Home, ui::Modifiers::with_ctrl());
    const ui::Screenshot top = h->render();
    h->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, 0, -1});
    const ui::Screenshot scrolled = h->render();
    EXPECT_NE(scrolled.rgba, top.rgba);
    // The caret is out of sight and the view stays, blink after blink.
    h->advance(std::chrono::milliseconds(1200));
    EXPECT_EQ(h->render().rgba, scrolled.rgba);
    // A move brings the caret back into view.
    named(*h, ui::NamedKey::ArrowRight);
    // Gets to the same caret without ever scrolling, so equal pictures mean the view went all the
    // way back to the top.
    auto fresh = area_harness(scenes(0, 20));
    fresh->click(inside);
    named(*fresh, ui::NamedKey::Home, ui::Modifiers::with_ctrl());
    named(*fresh, ui::NamedKey::ArrowRight);
    EXPECT_EQ(h->render().rgba, fresh->render().rgba);
}

TEST(TextArea, FarDownALongTextTheViewMatchesAShortTextEndingAlike) {
    auto longer = area_harness(scenes(0, 300));
    auto shorter = area_harness(scenes(290, 300));
    // The two texts share their last ten scenes, more than the area can show, so at the end they
    // must look the same however much lies above.
    for (AreaHarness* h : {longer.get(), shorter.get()}) {
        h->click(inside);
        named(*h, ui::NamedKey::End, ui::Modifiers::with_ctrl());
    }
    EXPECT_EQ(longer->render().rgba, shorter->render().rgba);
    shot(*longer, "area_far_down");
    // Wheeled back up, the lines laid out on the way keep the view where the wheel puts it.
    for (AreaHarness* h : {longer.get(), shorter.get()}) {
        // Gives up the focus, so that no caret takes part in the comparison.
        named(*h, ui::NamedKey::Escape);
        // Three notches of four lines go up twelve lines, which is still within the scenes both
        // texts share.
        for (int i = 0; i < 3; ++i)
            h->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, 0, 1});
    }
    EXPECT_EQ(longer->render().rgba, shorter->render().rgba);
    // And back at the top, the same as a short text starting alike.
    auto start = area_harness(scenes(0, 10));
    // Clicked again because Escape took the focus from the long one; both then have their caret at
    // the very start.
    for (AreaHarness* h : {longer.get(), start.get()}) {
        h->click(inside);
        named(*h, ui::NamedKey::Home, ui::Modifiers::with_ctrl());
    }
    EXPECT_EQ(longer->render().rgba, start->render().rgba);
}

} // namespace
} // namespace darv::app
