/*
 * Checks the find bar from two sides: the pure functions that make its labels and input from the
 * app's state, and the drawn panel in a pane harness. The panel tests put the state straight into
 * an App, render it, look widgets up by id in a dump of the tree, and click at their centres. The
 * harness collects the messages that the clicks send without applying them, so a test sees what
 * the bar asks for and not what the app then does.
 */
#include "find/find_bar.h"
#include "kit/count_labels.h"

#include "app/message.h"
#include "field/text_field.h"
#include "input/support/app_fixture.h"
#include "pages/support/page_fixture.h"
#include "pages/support/shots.h"
#include "pane/support/pane_harness.h"

#include <gtest/gtest.h>

namespace darv::app::find {
namespace {

using testing::pane_harness;
using testing::sent_of;

// Opens the bar by setting the state directly, without the message that normally does it. The
// viewport width is the same 1000 as the width of the harness windows below.
App find_app(bool urdu, bool replace = false) {
    App app = testing::app_with(pages::testing::one_scene_per_page(1));
    app.pages.viewport_width = 1000;
    app.prefs.ui_language = urdu ? UiLanguage::Urdu : UiLanguage::English;
    app.find.open = true;
    app.find.replace_open = replace;
    return app;
}

// The result refers into the dumped tree, so a caller keeps the dump alive for as long as it uses
// the node. A missing id records a failure and yields an empty node, which lets the test go on
// without a null pointer.
const ui::DumpNode& find_id(const ui::DumpNode& root, std::string_view id) {
    const ui::DumpNode* n = root.find_id(std::string(id));
    if (!n) {
        ADD_FAILURE() << "no widget " << id;
        // Static because a reference to it is returned.
        static const ui::DumpNode none;
        return none;
    }
    return *n;
}

// Joins a node's own text and then its children's, depth first, so a label made of several nodes
// can be compared as one string.
std::string texts_under(const ui::DumpNode& n) {
    std::string out = n.text;
    for (const ui::DumpNode& c : n.children)
        out += texts_under(c);
    return out;
}

// Takes a new dump for each click, so the position is the current one. The harness must have been
// rendered before.
void press(testing::PaneHarness& h, std::string_view id) {
    const ui::DumpNode root = h.dump();
    const ui::DumpNode& n = find_id(root, id);
    h.click({n.bounds.x + n.bounds.width / 2, n.bounds.y + n.bounds.height / 2});
}

TEST(FindBar, CountText) {
    struct Case {
        std::string_view name;
        std::string query;
        std::size_t matches;
        // Counted from zero, while the label counts from one: 3 of 12 matches reads "4 of 12".
        std::optional<std::size_t> current;
        bool urdu;
        std::string expected;
    };
    // The first two cases both have no matches; only the query tells a blank label from "No
    // matches".
    const Case cases[] = {
        {"an empty query shows nothing", "", 0, std::nullopt, false, ""},
        {"an unmatched query", "zzz", 0, std::nullopt, false, "No matches"},
        {"an unmatched query in Urdu", "zzz", 0, std::nullopt, true, "کچھ نہیں ملا"},
        {"matches without a current one", "tea", 12, std::nullopt, false, "12"},
        {"the fourth of twelve", "tea", 12, 3, false, "4 of 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindBarInput in;
        in.urdu = c.urdu;
        in.query = c.query;
        in.match_count = c.matches;
        in.current = c.current;
        EXPECT_EQ(find_count_text(in), c.expected);
    }
}

// Neighbouring numbers join into a run with an en dash, so 2, 3, 4, 7 becomes 2–4 and 7. Urdu
// changes both the digits and the comma.
TEST(FindBar, EpisodeRuns) {
    EXPECT_EQ(episode_ranges_text(false, {2, 3, 4, 7}), "2\u20134, 7");
    EXPECT_EQ(episode_ranges_text(false, {5}), "5");
    EXPECT_EQ(episode_ranges_text(true, {1, 2, 5}), "۱\u2013۲\u060C ۵");
}

TEST(FindBar, PanelSitsAtTheReadingEndTopCorner) {
    for (bool urdu : {false, true}) {
        SCOPED_TRACE(urdu ? "urdu" : "english");
        auto h = pane_harness(find_app(urdu, true), {1000, 600});
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode& bar = find_id(root, "find-bar");
        EXPECT_NEAR(bar.bounds.width, 420, 0.5);
        EXPECT_NEAR(bar.bounds.y, 16, 0.5);
        // The reading end is the right in English, at 1000 - 16 - 420 = 564, and the left in Urdu,
        // at the bare margin of 16.
        EXPECT_NEAR(bar.bounds.x, urdu ? 16 : 1000 - 16 - 420, 0.5);
        // The chips are as wide as their labels; the find field takes the room that is left.
        EXPECT_LT(find_id(root, "find-match-case").bounds.width, 40);
        EXPECT_GT(find_id(root, find_input_id).bounds.width, 150);
        pages::testing::save_shot(*h, urdu ? "find-bar-ur" : "find-bar-en");
    }
}

TEST(FindBar, UrduSearchRowIsMirrored) {
    auto h = pane_harness(find_app(true), {1000, 600});
    h->state().app->find.query = "چائے";
    // The match is made up, not searched for; together with the query it gives the count something
    // to show.
    h->state().app->find.matches = {{0, 0, 4}};
    h->send(Message::ZoomReset{});
    h->render();
    const ui::DumpNode root = h->dump();
    // The order expected from left to right on screen; read from the right it starts with the
    // input and ends with the close button.
    const char* from_left[] = {"find-close",     "find-next",   "find-previous", "find-whole-words",
                               "find-match-case", "find-count", "find-input"};
    // Below any position inside the window, so the first widget passes too.
    float last = -1;
    for (const char* id : from_left) {
        SCOPED_TRACE(id);
        const float x = find_id(root, id).bounds.x;
        EXPECT_GT(x, last);
        last = x;
    }
}

TEST(FindBar, ReplaceRowOnlyWhenReplacing) {
    auto plain = pane_harness(find_app(false, false), {1000, 600});
    plain->render();
    // Without replacing, the input is absent from the tree, not merely hidden.
    EXPECT_EQ(plain->dump().find_id(replace_input_id), nullptr);
    auto replacing = pane_harness(find_app(false, true), {1000, 600});
    replacing->render();
    EXPECT_NE(replacing->dump().find_id(replace_input_id), nullptr);
    press(*replacing, "find-replace");
    press(*replacing, "find-replace-all");
    EXPECT_EQ(sent_of<Message::Replace>(replacing->state()).size(), 1u);
    EXPECT_EQ(sent_of<Message::ReplaceAll>(replacing->state()).size(), 1u);
}

TEST(FindBar, ChipsFlipOneOptionAndKeepTheOthers) {
    App app = find_app(false);
    // Both settings start away from plain defaults, so a chip that rebuilt the options from
    // nothing would lose them and fail the checks.
    app.find.options.whole_words = true;
    app.find.options.filter = editor::KindFilter::Dialogue;
    auto h = pane_harness(std::move(app), {1000, 600});
    h->render();
    press(*h, "find-match-case");
    press(*h, "find-whole-words");
    press(*h, "find-previous");
    press(*h, "find-next");
    press(*h, "find-close");
    const auto options = sent_of<Message::FindOptionsChanged>(h->state());
    // A chip sends the whole set of options, not only the one it flips. The first message turns
    // match case on and keeps whole words.
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].options,
              (editor::FindOptions{true, true, editor::KindFilter::Dialogue}));
    // Match case is still off here because the first message was recorded, not applied. The second
    // click starts from the same state and only turns whole words off.
    EXPECT_EQ(options[1].options,
              (editor::FindOptions{false, false, editor::KindFilter::Dialogue}));
    const auto steps = sent_of<Message::FindNext>(h->state());
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].direction, -1);
    EXPECT_EQ(steps[1].direction, 1);
    EXPECT_EQ(sent_of<Message::CloseFind>(h->state()).size(), 1u);
}

TEST(FindBar, TypingSendsTheQueryAndUrduQueriesAlignRight) {
    auto h = pane_harness(find_app(false), {1000, 600});
    h->render();
    // The input needs the focus before it can receive typed text.
    press(*h, find_input_id);
    h->type("ب");
    const auto queries = sent_of<Message::FindQueryChanged>(h->state());
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].query, "ب");
    // The field's text aligns by its own direction, and neutral text by the interface's.
    EXPECT_EQ(field_alignment_for("چائے", false), FieldAlignment::Right);
    EXPECT_EQ(field_alignment_for("12 34", true), FieldAlignment::Right);
    EXPECT_EQ(field_alignment_for("12 34", false), FieldAlignment::Left);
}

TEST(FindBar, EpisodesRowOnlyInASerialWithOtherEpisodes) {
    App single = find_app(false);
    EXPECT_FALSE(find_bar_input(single).in_serial);

    App serial = find_app(false);
    serial.document.serial = store::Serial{};
    // Being in a serial is not enough: the scope is offered only once there is another episode to
    // search.
    EXPECT_FALSE(find_bar_input(serial).in_serial); // one episode
    serial.document.serial->after.push_back(store::Episode{});
    serial.find.query = "tea";
    serial.find.every_episode = true;
    // Each pair is an episode's position from zero and its number of matches. The counts add up to
    // 2 + 1 + 1 + 3 = 7, and the positions 1, 2, 3 and 6 are shown as episodes 2–4 and 7.
    serial.find.episode_counts = {{1, 2}, {2, 1}, {3, 1}, {6, 3}};
    // Taken before the app is moved into the harness below.
    FindBarInput in = find_bar_input(serial);
    EXPECT_TRUE(in.in_serial);
    auto h = pane_harness(std::move(serial), {1000, 600});
    h->render();
    EXPECT_EQ(texts_under(find_id(h->dump(), "find-episodes")), "7 more in episodes 2\u20134, 7");
    pages::testing::save_shot(*h, "find-bar-episodes");

    // With the scope off nothing is waiting, and the label is gone.
    h->state().app->find.every_episode = false;
    h->send(Message::ZoomReset{});
    EXPECT_EQ(h->dump().find_id("find-episodes"), nullptr);
}

} // namespace
} // namespace darv::app::find
