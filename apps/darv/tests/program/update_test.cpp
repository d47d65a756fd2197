/*
 * Sends messages through program_update and App::update and checks the state, the returned tasks
 * and the preferences file they leave. program_update compares the preferences with the last ones
 * saved and returns a job for the write, which touches the disk only when it is run. The tests
 * therefore run the jobs at once, out of order or not at all, to cover what job threads can do.
 * The last test checks the message type itself.
 */
#include "program/update.h"

#include "app/state.h"
#include "app/app_fixture.h"

#include <gtest/gtest.h>

namespace darv::app {
namespace {

using testing::BootSetup;

// The jobs of a task, run as the window's job threads would, and their messages handled.
void run_jobs(App& app, const Task& task) {
    // Jobs run here one after another. Their messages go to App::update, not program_update, and
    // the tasks it returns are dropped, so a job's result starts no further jobs and queues no
    // write.
    for (const auto* leaf : task.leaves())
        if (const auto* perform = std::get_if<Task::Perform>(leaf))
            app.update(perform->job());
}

// The preferences write among a task's jobs; none when the update wrote nothing.
const Task::Perform* write_job(const Task& task) {
    // Takes the first job it meets. The pointer leads into the task, so a caller that uses it must
    // keep the task alive; a temporary will do only for a null check.
    for (const auto* leaf : task.leaves())
        if (const auto* perform = std::get_if<Task::Perform>(leaf))
            return perform;
    return nullptr;
}

std::string written_zoom(const BootSetup& setup) {
    const std::string text = testing::read_file(setup.prefs_path());
    const auto at = text.find("zoom=");
    // With the key at 10 and the line end at 19, the length is 19 - 10 - 5 = 4, as in "1.25".
    // Without a line end the count is huge and substr stops at the end of the text.
    return at == std::string::npos ? "" : text.substr(at + 5, text.find('\n', at) - at - 5);
}

TEST(Update, APreferenceChangeIsWrittenOnceByAJobOfTheUpdateThatMadeIt) {
    BootSetup setup;
    auto [app, task] = setup.boot();
    ASSERT_FALSE(std::filesystem::exists(setup.prefs_path()));
    // The defaults were read: nothing differs.
    run_jobs(app, program_update(app, Message::NoticeTick{}));
    EXPECT_FALSE(std::filesystem::exists(setup.prefs_path()));

    // The value is set directly and the message has nothing to do with it: the write comes from
    // comparing preferences after an update, whatever message caused it.
    app.pages.zoom = 1.25f;
    const Task write = program_update(app, Message::CaretBlink{});
    EXPECT_FALSE(std::filesystem::exists(setup.prefs_path())) << "not on the main thread";
    run_jobs(app, write);
    EXPECT_EQ(written_zoom(setup), "1.25");
    // With the file removed, a second write would show by bringing it back.
    std::filesystem::remove(setup.prefs_path());
    run_jobs(app, program_update(app, Message::CaretBlink{}));
    EXPECT_FALSE(std::filesystem::exists(setup.prefs_path())) << "the same zoom is not written twice";

    // This list is written first to become the saved state, so that the next one differs from it
    // in order only.
    app.prefs.recent_files = {"/a.darv", "/b.darv"};
    run_jobs(app, program_update(app, Message::CaretBlink{}));
    std::filesystem::remove(setup.prefs_path());
    app.prefs.recent_files = {"/b.darv", "/a.darv"};
    run_jobs(app, program_update(app, Message::CaretBlink{}));
    EXPECT_TRUE(std::filesystem::exists(setup.prefs_path())) << "a new order is a change";
}

// Writes finish in any order on the job threads; the file always ends with the last change, and
// a change whose job never ran (the program ended first) is written at the end.
TEST(Update, TheLastPreferenceChangeWinsAndTheEndWritesWhatIsLeft) {
    BootSetup setup;
    auto [app, task] = setup.boot();
    app.pages.zoom = 1.25f;
    const Task first = program_update(app, Message::CaretBlink{});
    app.pages.zoom = 1.5f;
    const Task second = program_update(app, Message::CaretBlink{});
    // The newer job runs first, so the older one finds its values out of date when its turn comes.
    run_jobs(app, second);
    EXPECT_EQ(written_zoom(setup), "1.5");
    run_jobs(app, first);
    EXPECT_EQ(written_zoom(setup), "1.5") << "a late write never puts older values back";

    app.pages.zoom = 2.0f;
    const Task never_run = program_update(app, Message::CaretBlink{});
    // Stands in for the end of the program: it writes the queued 2.0 itself, and the job that runs
    // later must find the queue empty.
    EXPECT_TRUE(write_queued_prefs());
    EXPECT_EQ(written_zoom(setup), "2");
    std::filesystem::remove(setup.prefs_path());
    run_jobs(app, never_run);
    EXPECT_FALSE(std::filesystem::exists(setup.prefs_path())) << "nothing was left to write";
}

TEST(Update, AFailedWriteIsNotRetriedUntilAValueChanges) {
    BootSetup setup;
    auto [app, task] = setup.boot();
    // The config folder is a file, so nothing can be written below it.
    testing::write_file(setup.home.path() / "config", "");
    app.prefs.daily_goal = 400;
    const Task write = program_update(app, Message::CaretBlink{});
    const Task::Perform* perform = write_job(write);
    ASSERT_TRUE(perform);
    // The job is run by hand to see its message; false says that the write failed.
    const Message written = perform->job();
    EXPECT_EQ(written, Message(Message::PreferencesWritten{false}));
    EXPECT_TRUE(app.update(written).is_none());
    // The failed values are still kept as the saved ones. That is why the next update sees no
    // difference and makes no job.
    ASSERT_TRUE(app.prefs.saved_prefs);
    EXPECT_EQ(app.prefs.saved_prefs->daily_goal, 400u);
    EXPECT_FALSE(app.notice);
    EXPECT_FALSE(write_job(program_update(app, Message::CaretBlink{}))) << "no second attempt";
}

TEST(Update, ZoomComparesAsAFloatAndNotANumberAlwaysDiffers) {
    Preferences a;
    EXPECT_TRUE(preferences_differ(a, std::nullopt));
    EXPECT_FALSE(preferences_differ(a, a));
    Preferences b = a;
    // Not-a-number is unequal even to itself, so preferences holding it differ from their own
    // copy.
    b.zoom = std::nanf("");
    EXPECT_TRUE(preferences_differ(b, b));
    b = a;
    // Plain std::filesystem::path equality keeps "." as a component and would call these two
    // unequal, so the comparison has to skip it.
    b.recent = {"/x//y.darv"};
    Preferences c = a;
    c.recent = {"/x/./y.darv"};
    EXPECT_FALSE(preferences_differ(b, c)) << "paths compare by their components";
}

TEST(Update, KeysAndPageInputCountAsActivityButTimersDoNot) {
    BootSetup setup;
    auto [app, task] = setup.boot();
    const auto long_ago = ui::Clock::now() - std::chrono::minutes(5);
    struct Case {
        std::string_view name;
        Message message;
        bool activity;
    };
    const Case cases[] = {
        {"key", Message::EditorKey{ui::Key::character("a"), "a", {}, false}, true},
        {"click", Message::PageClick{{0, 100, 100}}, true},
        {"drag", Message::PageDrag{{0, 100, 100}}, true},
        {"double click", Message::PageDoubleClick{{0, 100, 100}}, true},
        {"triple click", Message::PageTripleClick{{0, 100, 100}}, true},
        {"caret blink", Message::CaretBlink{}, false},
        {"notice tick", Message::NoticeTick{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One app serves all rows, so both values are put back each time; otherwise an earlier key
        // would hide a row that records nothing.
        app.input.last_activity = long_ago;
        app.input.caret_shown = false;
        app.update(c.message);
        EXPECT_EQ(app.input.last_activity != long_ago, c.activity);
        if (c.activity) {
            EXPECT_TRUE(app.input.caret_shown);
        }
    }
}

TEST(Update, EveryFamilyReachesItsHandler) {
    BootSetup setup(false);
    auto [app, task] = setup.boot();
    // One message of each family that no handler acts on yet: the state stays and no task comes.
    const Message messages[] = {
        Message::GoToEpisodeOffset{1}, Message::OpenLink{"https://example.invalid"},
        Message::OpenPath{std::nullopt}, Message::CloseCompare{}, Message::CloseReport{},
        Message::CloseFind{}, Message::StopSprint{}, Message::UpdateCheckTick{},
    };
    for (const Message& m : messages)
        EXPECT_TRUE(app.update(m).is_none());
}

TEST(Message, KeepsEveryNameAndItsPayload) {
    Message m = Message::RenameInputChanged{"NADIA"};
    // Both names are one type, so a message made under one is found under the other.
    ASSERT_TRUE(m.is<Message::RenameTextChanged>()) << "another name of the same message";
    EXPECT_EQ(m.get_if<Message::RenameInputChanged>()->text, "NADIA");
    EXPECT_EQ(m.get_if<Message::Save>(), nullptr);
    EXPECT_TRUE(std::holds_alternative<editing::EditingMessage>(m.family));
    EXPECT_EQ(Message(Message::GoToSceneOrdinal{3}), Message(Message::GoToScene{3}));
    // Equality covers the payload, not just the kind of message.
    EXPECT_NE(Message(Message::GoToScene{3}), Message(Message::GoToScene{4}));
}

} // namespace
} // namespace darv::app
