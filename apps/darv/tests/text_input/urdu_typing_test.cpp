// The built-in Urdu keyboard types Urdu wherever the writer types: the page and every text field
// and area, driven through the whole program (boot, update, view and the window-wide key
// listener) as a writer without an Urdu keyboard of the operating system would use it.

#include "program/boot.h"
#include "app/state.h"
#include "program/subscription.h"
#include "program/view.h"
#include "app/app_fixture.h"

#include <darv/core/urdu_keyboard.h>
#include <darv/ui/harness.h>

#include <gtest/gtest.h>

namespace darv::app {
namespace {

using Program = ui::Program<App, Message>;

std::unique_ptr<ui::Harness<App, Message>> program_harness(const testing::BootSetup& setup) {
    Program p;
    p.boot = [&setup] { return setup.boot(); };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    p.view = [](const App& a) { return app_view(a); };
    p.subscription = [](const App& a) { return app_subscription(a); };
    p.theme = [](const App& a) { return app_theme(a); };
    ui::HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    auto h = std::make_unique<ui::Harness<App, Message>>(ui::Size{1360, 880}, std::move(p), o);
    h->render();
    return h;
}

void click_id(ui::Harness<App, Message>& h, const std::string& id) {
    const ui::DumpNode root = h.dump();
    const ui::DumpNode* n = root.find_id(id);
    ASSERT_NE(n, nullptr) << "no widget " << id << " on screen";
    h.click({n->bounds.x + n->bounds.width / 2, n->bounds.y + n->bounds.height / 2});
}

std::vector<std::string> page_texts(const App& app) {
    std::vector<std::string> texts;
    for (const core::Block& b : app.editor.script().blocks)
        texts.push_back(b.text);
    return texts;
}

TEST(UrduTyping, EveryFieldAndAreaTypesThroughThePhoneticLayout) {
    struct Case {
        std::string_view name;
        Message open;
        std::string id;
    };
    const Case cases[] = {
        {"find", Message::ShowFind{false}, "find-input"},
        {"replace", Message::ShowFind{true}, "replace-input"},
        {"command bar", Message::ToggleCommandBar{}, "command-input"},
        {"rename a character", Message::StartRename{"ZARA"}, "rename"},
        {"title page", Message::EditTitlePage{}, "title-field-0"},
        {"scene note", Message::EditSceneNote{std::nullopt}, "scene-note"},
    };
    for (const core::UrduLayout layout : {core::UrduLayout::Crulp, core::UrduLayout::InPage}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (layout == core::UrduLayout::InPage ? " (InPage)"
                                                                                    : " (CRULP)"));
            testing::BootSetup setup;
            auto h = program_harness(setup);
            h->send(Message::SetUrduLayout{UrduLayout(layout)});
            h->send(Message::ToggleUrduKeys{});
            ASSERT_TRUE(h->state().prefs.urdu_keys);
            const std::vector<std::string> page_before = page_texts(h->state());
            h->send(c.open);
            h->render();
            click_id(*h, c.id);
            // Whatever the field held goes, so the field holds just what was typed.
            h->key(ui::Key::character("a"), ui::Modifiers::with_ctrl());
            // The harness keeps the last modifiers held, so Ctrl is let go before typing.
            h->event(ui::ModifiersChanged{ui::Modifiers{}});
            h->type("salam");
            h->render();
            const std::string urdu = core::urdu_key_text(layout, "salam");
            ASSERT_NE(urdu, "salam");
            EXPECT_EQ(h->text_of(c.id).value_or("(none)"), urdu);
            // The keys went to the field alone: the page reads as it did (a scene note is kept
            // on its heading's block, so whole blocks may differ by the note).
            EXPECT_EQ(page_texts(h->state()), page_before);
        }
    }
}

// Ctrl+Shift+U works in whatever has focus, the title page's fields among them; a word with ؤ
// («جاؤں») is typed with the built-in keyboard alone.
TEST(UrduTyping, CtrlShiftUTurnsTheKeyboardOnAndOffInEveryField) {
    struct Case {
        std::string_view name;
        Message open;
        std::string id;
    };
    const Case cases[] = {
        {"title page", Message::EditTitlePage{}, "title-field-0"},
        {"find", Message::ShowFind{false}, "find-input"},
        {"command bar", Message::ToggleCommandBar{}, "command-input"},
        {"rename a character", Message::StartRename{"ZARA"}, "rename"},
        {"scene note", Message::EditSceneNote{std::nullopt}, "scene-note"},
    };
    ui::Modifiers ctrl_shift = ui::Modifiers::with_ctrl();
    ctrl_shift.bits |= ui::Modifiers::shift_bit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::BootSetup setup;
        auto h = program_harness(setup);
        h->send(c.open);
        h->render();
        click_id(*h, c.id);
        h->key(ui::Key::character("a"), ui::Modifiers::with_ctrl());
        h->event(ui::ModifiersChanged{ui::Modifiers{}});
        h->key(ui::Key::character("U"), ctrl_shift, std::string("U"));
        h->event(ui::ModifiersChanged{ui::Modifiers{}});
        h->render();
        ASSERT_TRUE(h->state().prefs.urdu_keys) << "Ctrl+Shift+U turned the keyboard on";
        h->type("ja`N");
        h->render();
        EXPECT_EQ(h->text_of(c.id).value_or("(none)"), "جاؤں");
        h->key(ui::Key::character("U"), ctrl_shift, std::string("U"));
        h->event(ui::ModifiersChanged{ui::Modifiers{}});
        h->render();
        EXPECT_FALSE(h->state().prefs.urdu_keys) << "and off again";
        h->type("x");
        h->render();
        EXPECT_EQ(h->text_of(c.id).value_or("(none)"), "جاؤںx");
    }
}

TEST(UrduTyping, FieldsTypeLatinWhileTheKeyboardIsOff) {
    testing::BootSetup setup;
    auto h = program_harness(setup);
    h->send(Message::ShowFind{false});
    h->render();
    click_id(*h, "find-input");
    h->type("salam");
    EXPECT_EQ(h->state().find.query, "salam");
}

} // namespace
} // namespace darv::app
