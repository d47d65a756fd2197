/*
 * Checks a timed writing sprint: the line shown while it runs, how it ends, and what a restart
 * resets. Most calls are handed an instant computed from one clock reading, so minutes pass
 * without waiting. Words are counted against the total at the start, and the tests change that
 * total by editing the script between calls.
 */
#include "sprint/sprint.h"

#include "app/message.h"
#include "input/support/app_fixture.h"

#include <gtest/gtest.h>

namespace darv::app::sprint {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;
using namespace std::chrono_literals;

App app_with_words(std::string text) {
    return app_with(script_of({{BlockKind::Action, std::move(text)}}));
}

void set_words(App& app, std::string text) {
    // Selects the whole first block, so that the insertion replaces its text instead of adding to
    // it. The end offset is the text's size in bytes.
    app.editor.set_selection(editor::TextPos{0, 0},
                             editor::TextPos{0, app.editor.script().blocks[0].text.size()});
    app.editor.insert_str(text, editor::EditKind::Typing);
}

TEST(Sprint, TheRunningLineCountsAPartSecondAsOneAndNeverShowsNegativeWords) {
    App app = app_with_words("one two");
    const ui::Instant start = ui::Clock::now();
    start_sprint(app, 25, start);
    ASSERT_TRUE(app.sprint);
    EXPECT_EQ(app.sprint->start_words, 2);
    EXPECT_EQ(sprint_line(app, start), "25:00 left  ·  0 words");
    EXPECT_EQ(sprint_line(app, start + 500ms), "25:00 left  ·  0 words");
    EXPECT_EQ(sprint_line(app, start + 1s + 10ms), "24:59 left  ·  0 words")
        << "the first tick, a little after a second, shows the second that began";
    EXPECT_EQ(sprint_line(app, start + 25min - 500ms), "0:01 left  ·  0 words");
    std::string forty_more = "one two";
    for (int i = 0; i < 40; ++i)
        forty_more += " w";
    // The text now has 42 words against 2 at the start, hence +40; at 65 s, 1500 - 65 = 1435
    // seconds, or 23:55. Cutting down to one word would give -1, which is shown as 0.
    set_words(app, forty_more);
    EXPECT_EQ(sprint_line(app, start + 65s), "23:55 left  ·  +40 words");
    set_words(app, "one");
    EXPECT_EQ(sprint_line(app, start + 65s), "23:55 left  ·  0 words");
    EXPECT_EQ(time_left_text(false, 5), "0:05");
    EXPECT_EQ(time_left_text(true, 65), "۱:۰۵");
}

TEST(Sprint, RunningOutGivesTheNoticeAndStoppingGivesNone) {
    App app = app_with_words("one two");
    const ui::Instant start = ui::Clock::now();
    start_sprint(app, 25, start);
    sprint_tick(app, start + 25min - 1s);
    EXPECT_TRUE(app.sprint) << "time remains";
    // One millisecond still counts as time left, so the sprint ends at the full 25 minutes and no
    // sooner.
    sprint_tick(app, start + 25min - 1ms);
    EXPECT_TRUE(app.sprint) << "less than a second remains, and it is still the writer's";
    EXPECT_FALSE(app.notice);
    set_words(app, "one"); // fewer words than at the start
    sprint_tick(app, start + 25min);
    EXPECT_FALSE(app.sprint);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Sprint done: 0 words in 25 minutes.");
    EXPECT_EQ(app.notice->kind, NoticeKind::Success);

    App stopped = app_with_words("one");
    stopped.update(Message::StartSprint{15});
    ASSERT_TRUE(stopped.sprint);
    stopped.update(Message::StopSprint{});
    EXPECT_FALSE(stopped.sprint);
    EXPECT_FALSE(stopped.notice);
}

TEST(Sprint, StartingAgainRestartsFromTheWordsThereAreNow) {
    App app = app_with_words("one two");
    start_sprint(app, 25, ui::Clock::now());
    set_words(app, "one two three four");
    const ui::Instant later = ui::Clock::now();
    // Starting over a running sprint replaces both its length and its word base. Passing `later`
    // to both calls leaves no time between them, so exactly 15 × 60 = 900 seconds remain.
    start_sprint(app, 15, later);
    EXPECT_EQ(app.sprint->start_words, 4);
    EXPECT_EQ(app.sprint->seconds, 900u);
    EXPECT_EQ(seconds_left(*app.sprint, later), 900u);
}

} // namespace
} // namespace darv::app::sprint
