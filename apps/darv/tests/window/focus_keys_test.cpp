// Keys follow the focus: after Tab (or a click) moves it, the field left takes no more keys.
// Driven through the whole window with its window-wide key listener, as the program runs.

#include "input/support/app_fixture.h"
#include "window/support/window_harness.h"

#include <gtest/gtest.h>

namespace darv::app::window {
namespace {

using core::BlockKind;
using testing::live_window_harness;

App two_scenes() {
    return app::testing::app_with(app::testing::script_of(
        {{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
         {BlockKind::Action, "Zara pours tea."},
         {BlockKind::SceneHeading, "EXT. ROAD - NIGHT"},
         {BlockKind::Action, "Rain."}}));
}

std::string title_value(const App& app, std::string_view key) {
    return app.editor.script().title_value(key).value_or("");
}

TEST(FocusKeys, TabInTheTitlePageEditorMovesTheKeysToTheNextField) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(language == UiLanguage::Urdu ? "Urdu" : "English");
        App app = two_scenes();
        app.prefs.ui_language = language;
        auto h = live_window_harness(std::move(app), {1360, 880});
        h->send(Message::EditTitlePage{});
        h->advance(std::chrono::milliseconds(50));
        h->type("A");
        h->key(ui::Key::named(ui::NamedKey::Tab));
        h->type("B");
        h->key(ui::Key::named(ui::NamedKey::Tab), ui::Modifiers::with_shift());
        h->event(ui::ModifiersChanged{ui::Modifiers{}});
        h->type("C");
        const App& state = h->state();
        EXPECT_EQ(title_value(state, "Title"), "AC");
        EXPECT_EQ(title_value(state, "Credit"), "B");
        EXPECT_EQ(title_value(state, "Contact"), "");
        EXPECT_EQ(state.editor.script().blocks[0].text, "INT. TEA STALL - DAY")
            << "no key reached the script";
    }
}

TEST(FocusKeys, TabInTheFindBarMovesBetweenItsFieldsAndKeepsEachText) {
    auto h = live_window_harness(two_scenes(), {1360, 880});
    h->send(Message::ShowFind{true}); // with nothing to find yet, the query field takes the keys
    h->type("ab");
    h->key(ui::Key::named(ui::NamedKey::Tab));
    h->type("cd");
    h->key(ui::Key::named(ui::NamedKey::Tab), ui::Modifiers::with_shift());
    h->event(ui::ModifiersChanged{ui::Modifiers{}});
    h->type("e");
    EXPECT_EQ(h->state().find.query, "abe");
    EXPECT_EQ(h->state().find.replacement, "cd");
    EXPECT_EQ(h->text_of("find-input"), "abe");
    EXPECT_EQ(h->text_of("replace-input"), "cd");

    // With the query field alone, Tab leaves the keys there, at the end of the text.
    auto alone = live_window_harness(two_scenes(), {1360, 880});
    alone->send(Message::ShowFind{false});
    alone->type("ab");
    alone->key(ui::Key::named(ui::NamedKey::Tab));
    alone->type("cd");
    EXPECT_EQ(alone->state().find.query, "abcd");
}

} // namespace
} // namespace darv::app::window
