// The serial's commands reached the way a writer reaches them: Ctrl+K, a few words, Enter, or
// the episode keys; then the serial's order, the open episode and what the window shows.

#include "app/counts.h"
#include "kit/ui_message.h"
#include "overlays/command_bar.h"
#include "serial/support/serial_fixture.h"
#include "serial/support/serial_window.h"

#include <darv/store/script_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace darv::app::serial {
namespace {

using testing::chord;
using testing::episode_script;
using testing::modifiers;
using testing::notice_text;
using testing::run_from_bar;
using testing::serial_app;
using testing::serial_ids;
using testing::serial_window;

// Episode ids 0, 1, 2 open on KITCHEN, ROOF and CAR.
std::vector<core::Script> three_episodes() {
    return {episode_script("INT. KITCHEN - DAY", "Tea boils."),
            episode_script("EXT. ROOF - NIGHT", "Zara waits."),
            episode_script("INT. CAR - DAY", "Rain on glass.")};
}

std::string opening_heading(const App& app) { return app.editor.script().blocks.at(0).text; }

// The toolbar names the open episode by its place in the serial.
bool shows_episode(testing::WindowHarness& h, std::uint64_t number) {
    return h.dump().find_text(episode_label(false, number)) != nullptr;
}

TEST(SerialCommands, EachRowFromItsWordsToTheSerialChangedAndBack) {
    struct Case {
        std::string_view name;
        std::string_view words;
        std::vector<std::int64_t> order;
        std::string_view open;
        std::uint64_t shown;
        std::string_view notice;
        std::string_view back; // the words that put the serial back as it was
    };
    const Case cases[] = {
        {"next", "next episode", {0, 1, 2}, "INT. CAR - DAY", 3, "", "previous episode"},
        {"previous", "previous episode", {0, 1, 2}, "INT. KITCHEN - DAY", 1, "", "next episode"},
        {"an episode row by its number", "episode 3", {0, 1, 2}, "INT. CAR - DAY", 3, "",
         "episode 2"},
        {"an episode row by its heading", "kitchen", {0, 1, 2}, "INT. KITCHEN - DAY", 1, "",
         "roof"},
        {"move later", "move episode later", {0, 2, 1}, "EXT. ROOF - NIGHT", 3, "Now episode 3.",
         "move episode earlier"},
        {"move earlier", "move episode earlier", {1, 0, 2}, "EXT. ROOF - NIGHT", 1,
         "Now episode 1.", "move episode later"},
        {"cut", "cut this episode", {0, 2}, "INT. CAR - DAY", 2, "Episode 2 cut from the serial.",
         "restore episode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = serial_window(serial_app(three_episodes(), 1));
        run_from_bar(*h, c.words);
        const App& app = h->state();
        EXPECT_FALSE(app.overlays.command_query) << "the bar closes when a row runs";
        EXPECT_EQ(serial_ids(app), c.order);
        EXPECT_EQ(opening_heading(app), c.open);
        EXPECT_TRUE(shows_episode(*h, c.shown));
        EXPECT_EQ(notice_text(app), c.notice);
        if (!c.notice.empty()) {
            // As the bar shows it: led by the interface's direction mark.
            EXPECT_TRUE(h->dump().find_text(
                in_interface_direction(UiLanguage::English, std::string(c.notice))))
                << "the notice is on screen";
        }

        run_from_bar(*h, c.back);
        EXPECT_EQ(serial_ids(h->state()), (std::vector<std::int64_t>{0, 1, 2}));
        EXPECT_EQ(opening_heading(h->state()), "EXT. ROOF - NIGHT");
        EXPECT_TRUE(shows_episode(*h, 2));
    }
}

TEST(SerialCommands, CtrlAltBracketsStepThroughTheEpisodes) {
    auto h = serial_window(serial_app(three_episodes(), 0));
    chord(*h, "]", modifiers(true, true));
    EXPECT_EQ(opening_heading(h->state()), "EXT. ROOF - NIGHT");
    chord(*h, "]", modifiers(true, true));
    chord(*h, "]", modifiers(true, true));
    EXPECT_EQ(opening_heading(h->state()), "INT. CAR - DAY") << "the last episode stays open";
    EXPECT_TRUE(shows_episode(*h, 3));
    chord(*h, "[", modifiers(true, true));
    EXPECT_EQ(opening_heading(h->state()), "EXT. ROOF - NIGHT");
    for (const auto& block : h->state().editor.script().blocks)
        EXPECT_EQ(block.text.find_first_of("[]"), std::string::npos) << "nothing typed";
}

// The titles of the serial rows the bar lists for this state, in list order.
std::vector<std::string> serial_rows(const App& app) {
    using overlays::CommandKind;
    std::vector<std::string> titles;
    for (const auto& entry : overlays::command_list(app))
        switch (entry.command.kind) {
        case CommandKind::StepEpisode:
        case CommandKind::GoToEpisode:
        case CommandKind::CutEpisode:
        case CommandKind::MoveEpisode:
            titles.push_back(entry.title);
            break;
        default:
            break;
        }
    return titles;
}

TEST(SerialCommands, RowsAreListedOnlyWhileTheyWouldDoSomething) {
    const auto episodes = three_episodes();
    EXPECT_TRUE(serial_rows(testing::app_with(episodes[0])).empty()) << "a plain script";
    EXPECT_TRUE(serial_rows(serial_app({episodes[0]}, 0)).empty()) << "a serial of one";

    EXPECT_EQ(serial_rows(serial_app(episodes, 0)),
              (std::vector<std::string>{"Next episode", "Episode 2 · EXT. ROOF - NIGHT",
                                        "Episode 3 · INT. CAR - DAY", "Cut this episode",
                                        "Move episode later"}));
    EXPECT_EQ(serial_rows(serial_app(episodes, 2)),
              (std::vector<std::string>{"Previous episode", "Episode 1 · INT. KITCHEN - DAY",
                                        "Episode 2 · EXT. ROOF - NIGHT", "Cut this episode",
                                        "Move episode earlier"}));

    // An episode without a heading, or with an empty one, is listed by its label alone.
    App blank = serial_app({episodes[0], testing::script_of({{core::BlockKind::SceneHeading, ""}}),
                            testing::script_of({{core::BlockKind::Action, "Only words."}})},
                           0);
    blank.prefs.ui_language = UiLanguage::Urdu;
    EXPECT_EQ(serial_rows(blank),
              (std::vector<std::string>{"اگلی قسط", "قسط ۲", "قسط ۳", "یہ قسط نکال دیں",
                                        "قسط کو بعد میں لے جائیں"}));

    // In Urdu the heading follows the Urdu comma: a middle dot after «۲» reads as «۲۰».
    App urdu = serial_app(episodes, 0);
    urdu.prefs.ui_language = UiLanguage::Urdu;
    EXPECT_EQ(serial_rows(urdu).at(1), "قسط ۲، EXT. ROOF - NIGHT");

    App cut = serial_app(episodes, 1);
    (void)cut_episode(cut);
    EXPECT_EQ(serial_rows(cut),
              (std::vector<std::string>{"Previous episode", "Episode 1 · INT. KITCHEN - DAY",
                                        "Cut this episode", "Restore episode 2",
                                        "Move episode earlier"}));
}

TEST(SerialCommands, TheCutEpisodeStaysWithinReachAfterItsNoticeIsGone) {
    auto h = serial_window(serial_app(three_episodes(), 2));
    run_from_bar(*h, "cut this episode");
    EXPECT_EQ(serial_ids(h->state()), (std::vector<std::int64_t>{0, 1}));
    run_from_bar(*h, "move episode earlier");
    EXPECT_EQ(notice_text(h->state()), "Now episode 1.") << "the cut notice is replaced";
    run_from_bar(*h, "restore");
    EXPECT_EQ(serial_ids(h->state()), (std::vector<std::int64_t>{1, 0, 2}));
    EXPECT_EQ(opening_heading(h->state()), "INT. CAR - DAY");
    EXPECT_TRUE(shows_episode(*h, 3));
    EXPECT_FALSE(h->state().document.cut_episode);
}

// Each episode's title-page line in serial order, the open one from the editor.
std::vector<std::string> title_lines(const App& app) {
    std::vector<std::string> out;
    const auto line = [](const core::Script& script) {
        const core::TitleField* field = script.title.field("Source");
        return field ? field->value : std::string();
    };
    const auto stored = [&](const store::Episode& episode) {
        auto script = store::episode_script_from_image(*episode.image);
        out.push_back(script ? line(*script) : "(unreadable)");
    };
    for (const auto& episode : app.document.serial->before)
        stored(episode);
    out.push_back(line(app.editor.script()));
    for (const auto& episode : app.document.serial->after)
        stored(episode);
    return out;
}

// A writer's serial whose title pages name their episode: inserting, moving, cutting and
// restoring episodes keeps every title page at its episode's place in the serial, so the
// episode that became 3 no longer says «قسط ۲» on its title page and in its exports.
TEST(SerialCommands, TitlePagesKeepTheirEpisodesPlace) {
    std::vector<core::Script> episodes = three_episodes();
    const std::vector<std::string> lines = {"قسط ۱", "قسط ۲", "Episode 3"};
    for (std::size_t i = 0; i < episodes.size(); ++i)
        episodes[i].title.fields = {{"Title", "بارش", {}}, {"Source", lines[i], {}}};
    auto h = serial_window(serial_app(episodes, 0));

    run_from_bar(*h, "new episode");
    EXPECT_EQ(serial_ids(h->state()), (std::vector<std::int64_t>{0, 3, 1, 2}));
    EXPECT_EQ(title_lines(h->state()),
              (std::vector<std::string>{"قسط ۱", "قسط ۲", "قسط ۳", "Episode 4"}));
    EXPECT_EQ(h->state().document.episode_digests.at(1)->title_number, 3u);

    run_from_bar(*h, "move episode later");
    EXPECT_EQ(serial_ids(h->state()), (std::vector<std::int64_t>{0, 1, 3, 2}));
    EXPECT_EQ(title_lines(h->state()),
              (std::vector<std::string>{"قسط ۱", "قسط ۲", "قسط ۳", "Episode 4"}));

    run_from_bar(*h, "cut this episode");
    EXPECT_EQ(serial_ids(h->state()), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(title_lines(h->state()), (std::vector<std::string>{"قسط ۱", "قسط ۲", "Episode 3"}));

    run_from_bar(*h, "restore");
    EXPECT_EQ(serial_ids(h->state()), (std::vector<std::int64_t>{0, 1, 3, 2}));
    EXPECT_EQ(title_lines(h->state()),
              (std::vector<std::string>{"قسط ۱", "قسط ۲", "قسط ۳", "Episode 4"}));
    // The open episode's title page is what the writer sees and what the export names.
    run_from_bar(*h, "episode 4");
    EXPECT_EQ(h->state().editor.script().title.field("Source")->value, "Episode 4");
    EXPECT_TRUE(h->state().editor.has_unsaved_changes());
}

// A recurring character is offered in a new cue of any episode: the open episode's names first,
// then the serial's other speakers, the most speeches across the serial first.
TEST(SerialCommands, CuesAreOfferedTheWholeSerialsCast) {
    using core::BlockKind;
    const auto with_cues = [](std::vector<std::string> names) {
        core::Script script;
        script.blocks.push_back(core::make_block(BlockKind::SceneHeading, "INT. A - DAY"));
        for (auto& name : names) {
            script.blocks.push_back(core::make_block(BlockKind::Character, std::move(name)));
            script.blocks.push_back(core::make_block(BlockKind::Dialogue, "Yes."));
        }
        return script;
    };
    core::Script open = with_cues({"ZARA"});
    open.blocks.push_back(core::make_block(BlockKind::Character));
    App app = serial_app({with_cues({"ZAIN", "OMAR"}), open,
                          with_cues({"ZAFAR", "ZAFAR", "zain", "ZAFAR"})},
                         1);
    app.editor.set_caret(open.blocks.size() - 1, 0, editor::SelectMode::Move);
    auto h = serial_window(std::move(app));
    h->type("za");
    h->render();
    const auto& offer = h->state().completion.completions;
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->suggestions, (std::vector<std::string>{"ZARA", "ZAFAR", "ZAIN"}));
    h->key(ui::Key::named(ui::NamedKey::Enter), ui::Modifiers{}, std::string("\r"));
    h->render();
    EXPECT_EQ(h->state().editor.script().blocks.at(open.blocks.size() - 1).text, "ZARA");
}

// With the Urdu keyboard on, the bar's query arrives as Urdu letters whatever the interface:
// each command is found by its English and its Urdu name alike.
TEST(SerialCommands, TheBarFindsCommandsByEitherNameWithTheUrduKeyboardOn) {
    struct Case {
        std::string_view name;
        UiLanguage interface;
        bool urdu_keys;
        std::string_view typed; // keys pressed
        std::string_view first; // the first row's title
    };
    const Case cases[] = {
        {"English name, keys typed Urdu", UiLanguage::English, true, "next ep", "Next episode"},
        {"Urdu name typed in Urdu, English interface", UiLanguage::English, true, "agli qsv",
         "Next episode"},
        {"English name from the Urdu interface", UiLanguage::Urdu, false, "next ep", "اگلی قسط"},
        {"Urdu interface with the keyboard on", UiLanguage::Urdu, true, "next ep", "اگلی قسط"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = serial_app(three_episodes(), 1);
        app.prefs.ui_language = c.interface;
        app.prefs.urdu_keys = c.urdu_keys;
        auto h = serial_window(std::move(app));
        chord(*h, "k", modifiers(true));
        h->type(c.typed);
        h->render();
        const App& state = h->state();
        ASSERT_TRUE(state.overlays.command_query);
        if (c.urdu_keys) {
            EXPECT_EQ(state.overlays.command_query->find_first_of("nxtep"), std::string::npos)
                << "the bar received Urdu letters";
        }
        const auto results = overlays::filter_commands(state, *state.overlays.command_query);
        ASSERT_FALSE(results.order.empty());
        EXPECT_EQ(results.entries[results.order.front()].title, c.first);
        h->key(ui::Key::named(ui::NamedKey::Enter), ui::Modifiers{}, std::string("\r"));
        h->render();
        EXPECT_EQ(opening_heading(h->state()), "INT. CAR - DAY") << "Enter runs it";
    }
}

} // namespace
} // namespace darv::app::serial
