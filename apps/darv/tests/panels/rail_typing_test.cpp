// The side rail keeps every row, its tab strip and its episode bar as an earlier frame built
// them while what they show holds. A writer's session in the window, step by step; after each
// step the rail the window shows is compared, widget by widget and pixel by pixel, with the rail
// of a fresh window booted on the same state, which builds every part anew.

#include "app/message.h"
#include "input/messages.h"
#include "input/support/app_fixture.h"
#include "kit/palette.h"
#include "window/support/window_harness.h"

#include <darv/store/document.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using window::testing::centre_of;
using window::testing::live_window_harness;
using window::testing::WindowHarness;

constexpr ui::Size window_size{1360, 880};

// Two scenes, one speaker; the first heading has a colour and a note.
App session_start() {
    core::Script script = app::testing::script_of({
        {BlockKind::SceneHeading, "INT. HOUSE - DAY"},
        {BlockKind::Action, "Rain on the tin roof."},
        {BlockKind::Character, "ZARA"},
        {BlockKind::Dialogue, "Chai?"},
        {BlockKind::SceneHeading, "EXT. STREET - NIGHT"},
        {BlockKind::Action, "A cart passes."},
    });
    script.blocks[0].tag = core::TagColour::Green;
    script.blocks[0].note = "Keep it short.";
    App app = app::testing::app_with(std::move(script));
    app.editor.set_caret(5, app.editor.script().blocks[5].text.size(), editor::SelectMode::Move);
    app.prefs.ui_language = UiLanguage::English;
    app.prefs.appearance = Appearance::Light;
    app.main.rail_visible = true;
    return app;
}

// The rail as drawn: its widget tree and its pixels.
struct RailShot {
    std::string tree;
    ui::Rectangle bounds;
    std::vector<std::uint8_t> rgba; // row by row, the rail's width
};

RailShot rail_of(WindowHarness& h) {
    const ui::Screenshot frame = h.render();
    const ui::DumpNode root = h.dump();
    const ui::DumpNode* rail = root.find_id("rail");
    if (!rail) {
        ADD_FAILURE() << "no rail in the window";
        return {};
    }
    RailShot shot;
    shot.tree = rail->to_string();
    shot.bounds = rail->bounds;
    const auto x0 = static_cast<std::uint32_t>(rail->bounds.x);
    const auto y0 = static_cast<std::uint32_t>(rail->bounds.y);
    const std::uint32_t x1 =
        std::min(frame.width, static_cast<std::uint32_t>(rail->bounds.x + rail->bounds.width));
    const std::uint32_t y1 =
        std::min(frame.height, static_cast<std::uint32_t>(rail->bounds.y + rail->bounds.height));
    for (std::uint32_t y = y0; y < y1; ++y)
        shot.rgba.insert(shot.rgba.end(), frame.rgba.begin() + (y * frame.width + x0) * 4,
                         frame.rgba.begin() + (y * frame.width + x1) * 4);
    return shot;
}

// The first line where two dumps part, with the line of each.
std::string first_difference(const std::string& shown, const std::string& fresh) {
    std::istringstream a(shown);
    std::istringstream b(fresh);
    std::string la;
    std::string lb;
    for (int line = 1;; ++line) {
        const bool more_a = static_cast<bool>(std::getline(a, la));
        const bool more_b = static_cast<bool>(std::getline(b, lb));
        if (!more_a && !more_b)
            return "none";
        if (!more_a || !more_b || la != lb)
            return "line " + std::to_string(line) + "\n  shown: " + (more_a ? la : "(end)") +
                   "\n  fresh: " + (more_b ? lb : "(end)");
    }
}

// A new App in the state of `live`: the same script, selection and records, with none of the
// parts a window built for it. (An App holds an editor with its history and cannot be copied.)
App same_state(const App& live) {
    App app = app::testing::app_with(live.editor.script());
    app.editor.set_selection(live.editor.selection());
    app.document = live.document;
    app.pages = live.pages;
    app.main = live.main;
    app.overlays = live.overlays;
    app.side = live.side;
    app.find = live.find;
    app.completion = live.completion;
    app.prefs = live.prefs;
    app.input = live.input;
    app.sprint = live.sprint;
    app.notice = live.notice;
    return app;
}

// The rail the window shows against the rail a fresh window draws from the same state.
void expect_rail_as_built_fresh(WindowHarness& h) {
    const RailShot shown = rail_of(h);
    auto fresh = live_window_harness(same_state(h.state()), window_size);
    const RailShot built = rail_of(*fresh);
    // The dumps run to hundreds of lines: name the first that differs rather than print both.
    EXPECT_TRUE(shown.tree == built.tree) << "widgets differ from a freshly built rail at "
                                          << first_difference(shown.tree, built.tree);
    ASSERT_EQ(shown.bounds, built.bounds);
    ASSERT_EQ(shown.rgba.size(), built.rgba.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 3 < shown.rgba.size() && i + 3 < built.rgba.size(); i += 4)
        if (!std::equal(shown.rgba.begin() + i, shown.rgba.begin() + i + 4, built.rgba.begin() + i))
            ++differing;
    EXPECT_EQ(differing, 0u) << "pixels of the rail differ from a freshly built one";
}

// A writer at the keyboard and the pointer; every key and click draws its frame, as the
// window does, so each part the rail keeps has seen every state in between.
struct Writer {
    WindowHarness& h;

    void key(ui::Key k, std::optional<std::string> text) {
        h.send(Message(input::EditorKey{std::move(k), std::move(text), {}, false}));
        h.render();
    }
    void type(std::string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            std::size_t n = 1;
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
                ++n;
            const std::string c(text.substr(i, n));
            key(ui::Key::character(c), c);
            i += n;
        }
    }
    void enter() { key(ui::Key::named(ui::NamedKey::Enter), std::nullopt); }
    void backspace() { key(ui::Key::named(ui::NamedKey::Backspace), std::nullopt); }
    void new_block(BlockKind kind) {
        enter();
        send(Message::SetElement{kind});
    }
    void send(Message m) {
        h.send(std::move(m));
        h.render();
    }
    // Clicks a widget, then rests the pointer over the pages, so that nothing in the rail is
    // left lit up by the pointer.
    void click(std::string_view id) {
        const ui::DumpNode root = h.dump();
        const ui::DumpNode* node = root.find_id(id);
        ASSERT_TRUE(node) << "no widget " << id;
        h.click(centre_of(*node));
        h.render();
        h.move_cursor({680, 500});
        h.render();
    }
};

TEST(RailLazyParts, EveryStepOfASessionShowsWhatAFreshRailShows) {
    set_palette_index(PaletteIndex::Light);
    auto h = live_window_harness(session_start(), window_size);
    Writer w{*h};
    struct Step {
        std::string_view name;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"a scene heading typed key by key",
         [&] {
             w.new_block(BlockKind::SceneHeading);
             w.type("INT. DHABA - NIGHT");
         }},
        {"Enter and a cue",
         [&] {
             w.new_block(BlockKind::Character);
             w.type("BILAL");
         }},
        {"a speech under the cue",
         [&] {
             w.enter();
             ASSERT_EQ(h->state().editor.current_kind(), BlockKind::Dialogue);
             w.type("Two teas, please.");
         }},
        {"the Characters tab", [&] { w.click("rail-tab-characters"); }},
        {"more of the speech with the Characters tab shown", [&] { w.type(" Strong ones."); }},
        {"a word taken back",
         [&] {
             for (int i = 0; i < 5; ++i)
                 w.backspace();
         }},
        {"the Places tab and a new place",
         [&] {
             w.click("rail-tab-places");
             w.new_block(BlockKind::SceneHeading);
             w.type("EXT. ROOF - DAY");
         }},
        {"an Urdu heading on the Scenes tab",
         [&] {
             w.click("rail-tab-scenes");
             w.new_block(BlockKind::SceneHeading);
             w.type("اندرونی۔ گھر - رات");
         }},
        {"an Urdu speech",
         [&] {
             w.new_block(BlockKind::Character);
             w.type("زارا");
             w.enter();
             w.type("چائے؟");
         }},
        {"the Urdu interface", [&] { w.send(Message::SetUiLanguage{UiLanguage::Urdu}); }},
        {"the dark appearance", [&] { w.send(Message::SetAppearance{Appearance::Dark}); }},
        {"a scene chosen in the rail",
         [&] {
             w.click("rail-row-1");
             w.send(Message::DragEnded{});
             ASSERT_EQ(h->state().editor.selection().caret.block, 4u);
         }},
        {"the chosen scene's heading retyped",
         [&] {
             w.key(ui::Key::named(ui::NamedKey::End), std::nullopt);
             for (int i = 0; i < 5; ++i)
                 w.backspace();
             w.type("DAWN");
         }},
        {"the Characters tab in Urdu and dark", [&] { w.click("rail-tab-characters"); }},
        {"back to English and light",
         [&] {
             w.send(Message::SetUiLanguage{UiLanguage::English});
             w.send(Message::SetAppearance{Appearance::Light});
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        if (::testing::Test::HasFatalFailure())
            return;
        expect_rail_as_built_fresh(*h);
    }
}

// The episode bar of a serial is kept too: opening its sheet, and the interface's language,
// change how it looks.
TEST(RailLazyParts, TheEpisodeBarFollowsItsSheetAndTheLanguage) {
    set_palette_index(PaletteIndex::Light);
    App app = session_start();
    app.document.serial = store::Serial{};
    app.document.serial->after.resize(2);
    auto h = live_window_harness(std::move(app), window_size);
    Writer w{*h};
    expect_rail_as_built_fresh(*h);
    w.click("rail-episodes");
    ASSERT_TRUE(h->state().overlays.new_episode_sheet_open);
    expect_rail_as_built_fresh(*h);
    w.click("rail-episodes");
    w.send(Message::SetUiLanguage{UiLanguage::Urdu});
    expect_rail_as_built_fresh(*h);
}

} // namespace
} // namespace darv::app::panels
