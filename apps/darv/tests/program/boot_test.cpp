/*
 * Starts the App in a temporary home with a chosen environment, arguments and preferences, then
 * checks what the first window would hold. Each test fills the setup, calls boot and gets back the
 * App together with the task it wants run first; the helpers search that task's leaves without
 * running them. What boot opens, offers or warns about is read from the App. The last tests go on
 * past the start, sending messages to see how pages left undrawn at first are drawn later.
 */
#include "program/boot.h"

#include "app/builtin_scripts.h"
#include "program/subscription.h"
#include "program/title.h"
#include "app/app_fixture.h"
#include "documents/recovery.h"
#include "overlays/templates.h"
#include "pages/geometry.h"

#include <darv/formats/fountain.h>
#include <darv/render/page_renderer.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace darv::app {
namespace {

using testing::BootSetup;

// Joins the blocks with line feeds, so a search can find words in any block but does not match
// across two of them.
std::string all_text(const App& app) {
    std::string out;
    for (const auto& block : app.editor.script().blocks)
        out += block.text + "\n";
    return out;
}

bool has_leaf_query_appearance(const Task& task) {
    for (const auto* leaf : task.leaves())
        if (std::holds_alternative<Task::QueryAppearance>(*leaf))
            return true;
    return false;
}

// The request is a message the task already holds, ready to deliver, so it can be recognised
// without running the task or reaching the network.
bool asks_for_update_check(const Task& task) {
    for (const auto* leaf : task.leaves())
        if (auto* done = std::get_if<Task::Done>(leaf))
            if (done->message.is<Message::CheckForUpdates>())
                return true;
    return false;
}

TEST(Boot, WithNothingToOpenTheWelcomeScriptShowsThisKeyboardsShortcuts) {
    BootSetup setup;
    auto [app, task] = setup.boot();
    const std::string text = all_text(app);
    EXPECT_NE(text.find("INT. THE COMMAND BAR - ANYWHERE"), std::string::npos);
    EXPECT_NE(text.find("Ctrl+K"), std::string::npos);
    // Finding "Ctrl+K" is not enough by itself: these two make sure that no label was left in its
    // stored form.
    EXPECT_EQ(text.find("Cmd+"), std::string::npos);
    EXPECT_EQ(text.find("Option+"), std::string::npos);
    EXPECT_FALSE(app.document.document_path);
    EXPECT_EQ(window_title(app), "Welcome to Darv — Darv");
    EXPECT_TRUE(has_leaf_query_appearance(task));
    EXPECT_GE(app.pages.paginated.pages.size(), 3u);
}

TEST(Boot, ShortcutLabelsAreRewrittenLongestFirst) {
    // The order of replacement shows in the first label. Were "Shift+Cmd+" replaced before the
    // longer form, "Option+Shift+Cmd+S" would come out as "Option+Ctrl+Shift+S".
    EXPECT_EQ(rewrite_shortcut_labels("Option+Shift+Cmd+S, Option+Cmd+N, Shift+Cmd+F, Cmd+B"),
              "Ctrl+Alt+Shift+S, Ctrl+Alt+N, Ctrl+Shift+F, Ctrl+B");
    const std::string stored(welcome_script_fountain_stored());
    EXPECT_NE(stored.find("Option+Shift+Cmd+S"), std::string::npos);
    EXPECT_NE(welcome_script_fountain().find("Ctrl+Alt+Shift+S"), std::string::npos);
}

TEST(Boot, TheSampleHasWhatTheTourUses) {
    BootSetup setup(false); // no per-user folders: the sample stays open
    auto [app, task] = setup.boot();
    const auto& script = app.editor.script();
    std::vector<std::size_t> headings;
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].kind == core::BlockKind::SceneHeading)
            headings.push_back(i);
    // Checked before headings[0] is read; the blocks that follow are then addressed by their
    // distance from that first heading.
    ASSERT_GE(headings.size(), 3u);
    const std::size_t h = headings[0];
    EXPECT_NE(script.blocks[h].text.find("TEA"), std::string::npos);
    EXPECT_GE(script.blocks[h + 1].text.size(), 40u); // the tour drags to offset 40
    EXPECT_EQ(script.blocks[h + 2].kind, core::BlockKind::Character);
    EXPECT_EQ(script.blocks[h + 2].text, "ZARA");
    EXPECT_EQ(script.blocks[h + 4].kind, core::BlockKind::Dialogue);
    ASSERT_GE(script.title.fields.size(), 5u);
    EXPECT_EQ(script.title.fields[4].key, "Draft date");
    const std::string text = all_text(app);
    EXPECT_NE(text.find("AHMED"), std::string::npos); // "ah" completes to a name
    EXPECT_NE(text.find("EXT. TEA STALL"), std::string::npos);
    EXPECT_FALSE(app.prefs.prefs_path);
    EXPECT_FALSE(app.document.recovery_file);
}

TEST(Boot, TheFirstDocumentIsTheArgumentThenTheRecentFile) {
    BootSetup setup;
    const auto argument = setup.home.path() / "argument.fountain";
    const auto recent = setup.home.path() / "recent.fountain";
    testing::write_file(argument, "Title: From the argument\n\nINT. A - DAY\n");
    testing::write_file(recent, "Title: From the recent list\n\nINT. B - DAY\n");

    struct Case {
        std::string_view name;
        std::string argument;
        std::string_view title;
    };
    const Case cases[] = {
        {"existing argument", argument.string(), "From the argument"},
        {"missing argument", (setup.home.path() / "gone.fountain").string(), "From the recent list"},
        {"folder as argument", setup.home.path().string(), "From the recent list"},
        {"no argument", "", "From the recent list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each start writes back the recent list with the file it opened first.
        testing::write_file(setup.prefs_path(), "recent=" + recent.string() + "\n");
        // The first argument is the program's own name, so a file to open comes second and the
        // case with no argument leaves the list at one entry.
        setup.context.arguments = {"darv"};
        if (!c.argument.empty())
            setup.context.arguments.push_back(c.argument);
        auto [app, task] = setup.boot();
        EXPECT_EQ(document_title(app), c.title);
        ASSERT_FALSE(app.prefs.recent_files.empty());
        // Whether it came from the argument or from the recent list, the opened file ends up at
        // the head of the list.
        EXPECT_EQ(app.prefs.recent_files.front(), app.document.document_path);
    }
}

TEST(Boot, AnArgumentThatIsNoFileIsNamedInANotice) {
    BootSetup setup;
    const auto loop = setup.home.path() / "loop.fountain";
    // The link points to itself, so following it never arrives at a file.
    std::filesystem::create_symlink(loop, loop);
    const auto pipe = setup.home.path() / "pipe.fountain";
    // Opening a pipe to read waits for a writer, and none comes here: a boot that tried to read it
    // would hang instead of failing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string_view name;
        std::filesystem::path argument;
        std::string text;
    };
    // /dev/zero has no end, so it too has to be recognised by its kind before anything is read
    // from it.
    const Case cases[] = {
        {"a folder", setup.home.path() / "docs",
         "Couldn’t open “docs”: it is a folder. Open a script file inside it."},
        {"a loop of links", loop,
         "Couldn’t open “loop.fountain”: it is a link that leads back to itself, never to a "
         "file."},
        {"nothing there", setup.home.path() / "gone.fountain",
         "Couldn’t open “gone.fountain”: it is no longer there; it may have been moved, renamed "
         "or deleted."},
        {"a pipe", pipe,
         "Couldn’t open “pipe.fountain”: it is a device or a pipe, not a saved file. Open a "
         "script file."},
        {"a device", "/dev/zero",
         "Couldn’t open “zero”: it is a device or a pipe, not a saved file. Open a script file."},
    };
    // The cases above hold only paths, so the folder can be made after them, but it has to exist
    // before the first boot.
    std::filesystem::create_directories(setup.home.path() / "docs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup.context.arguments = {"darv", c.argument.string()};
        auto [app, task] = setup.boot();
        EXPECT_FALSE(app.document.document_path);
        ASSERT_TRUE(app.notice);
        EXPECT_EQ(app.notice->text, c.text);
        EXPECT_EQ(app.notice->kind, NoticeKind::Warning);
    }
}

TEST(Boot, TourModeShowsTheSampleAndTouchesNothing) {
    BootSetup setup;
    // Neither of the two nested folders exists yet, so boot has to create both.
    const auto shots = setup.home.path() / "shots" / "deep";
    setup.environment.set("DARV_QA", shots.string());
    const auto argument = setup.home.path() / "argument.fountain";
    testing::write_file(argument, "INT. A - DAY\n");
    // The argument and the recovery file written next would each change an ordinary start, one by
    // opening a document and the other by raising a notice. Tour mode has to pass over both.
    setup.context.arguments = {"darv", argument.string()};
    testing::write_file(setup.home.path() / "data" / "recovery" / "session-1-1.darv", "x");
    auto [app, task] = setup.boot();
    ASSERT_TRUE(app.qa);
    EXPECT_TRUE(std::filesystem::is_directory(shots));
    EXPECT_FALSE(app.prefs.prefs_path);
    EXPECT_FALSE(app.notice);
    EXPECT_NE(all_text(app).find("ZARA"), std::string::npos);
    // The query for the system's appearance is the only thing asked for, which also rules out an
    // update check.
    EXPECT_EQ(task.leaves().size(), 1u);
    EXPECT_TRUE(has_leaf_query_appearance(task));
    // Changing a preference would normally lead to a save. With no preferences path set there is
    // nowhere to write, so the file must still be absent afterwards.
    app.update(Message::SetDailyGoal{300});
    EXPECT_FALSE(std::filesystem::exists(setup.prefs_path()));
}

TEST(Boot, UnsavedWorkOfAnotherRunIsOffered) {
    BootSetup setup;
    const auto folder = setup.home.path() / "data" / "recovery";
    // Built from the same time and process id that boot is given, so this is the name the run
    // would use for its own recovery file.
    const auto own =
        documents::session_file_name(folder, setup.context.unix_now, setup.context.process_id);
    testing::write_file(own, "x");
    {
        auto [app, task] = setup.boot();
        EXPECT_FALSE(app.notice) << "only this run's own file";
    }
    ASSERT_TRUE(store::save_document(folder / "session-100-7.darv",
                                     formats::read_fountain("INT. ROOM - DAY\n")));
    // A file in the recovery folder that is not a session must not be offered.
    testing::write_file(folder / "notes.txt", "z");
    auto [app, task] = setup.boot();
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Darv found unsaved changes from your last session.");
    // With no expiry time the offer does not go away by itself before the writer has answered it.
    EXPECT_FALSE(app.notice->expires_at);
    EXPECT_EQ(app.notice->kind, NoticeKind::Success);
    ASSERT_TRUE(app.notice->action);
    EXPECT_EQ(std::get<NoticeAction::RestoreRecovery>(app.notice->action->value).path,
              folder / "session-100-7.darv");
}

TEST(Boot, TheDailyUpdateCheckIsDueAfterADay) {
    const std::int64_t now = 1'800'000'000;
    EXPECT_TRUE(update_check_due(0, now));
    EXPECT_FALSE(update_check_due(now - 86399, now));
    // The limit counts as due: 86400 seconds is exactly one day, and one second less is still too
    // soon.
    EXPECT_TRUE(update_check_due(now - 86400, now));
    // A plain difference would be -10 here, less than a day, and would hold the check back until
    // the clock had caught up.
    EXPECT_TRUE(update_check_due(now + 10, now)) << "a clock set back";

    BootSetup setup;
    testing::write_file(setup.prefs_path(),
                        "last_update_check=" + std::to_string(now - 100) + "\n");
    EXPECT_FALSE(asks_for_update_check(setup.boot().second));
    testing::write_file(setup.prefs_path(), "last_update_check=0\n");
    EXPECT_TRUE(asks_for_update_check(setup.boot().second));
    // The same last check of 0 that was due a moment ago now asks for nothing, because the
    // writer's setting comes first.
    testing::write_file(setup.prefs_path(), "last_update_check=0\ncheck_updates=0\n");
    EXPECT_FALSE(asks_for_update_check(setup.boot().second));
}

TEST(Boot, PreferencesApplyBeforeTheFirstFrame) {
    BootSetup setup;
    testing::write_file(setup.prefs_path(),
                        "ui=ur\nappearance=dark\nnight_page=1\nzoom=1.5\nrail=0\n");
    auto [app, task] = setup.boot();
    EXPECT_EQ(app.prefs.ui_language, UiLanguage::Urdu);
    // 1.5 has an exact float value, so comparing with == is sound here.
    EXPECT_EQ(app.pages.zoom, 1.5f);
    EXPECT_FALSE(app.main.rail_visible);
    ASSERT_TRUE(app.pages.page_colours);
    EXPECT_EQ(app.pages.page_colours->background, (render::Rgb{42, 41, 39}));
    ASSERT_TRUE(app.prefs.saved_prefs);
    EXPECT_EQ(app.prefs.saved_prefs->zoom, 1.5f);
}

TEST(Boot, TheSystemLanguagePicksTheInterfaceLanguage) {
    BootSetup setup;
    setup.environment.set("LANG", "ur_PK.UTF-8");
    EXPECT_EQ(setup.boot().first.prefs.ui_language, UiLanguage::Urdu);
    setup.environment.set("LANG", "en_GB.UTF-8");
    EXPECT_EQ(setup.boot().first.prefs.ui_language, UiLanguage::English);
}

TEST(Boot, ResetForANewScriptLeavesNothingOfTheOldDocument) {
    BootSetup setup;
    auto [app, task] = setup.boot();
    // Each of these is set by hand to something a new script must not inherit.
    app.document.document_path = "/scripts/old.darv";
    app.document.compare_view = CompareState{};
    app.main.report_open = true;
    app.pages.scroll_y = 500;
    const auto generation = app.document.document_generation;
    overlays::reset_for_new_script(app);
    EXPECT_FALSE(app.document.document_path);
    EXPECT_FALSE(app.document.compare_view);
    EXPECT_FALSE(app.main.report_open);
    EXPECT_EQ(app.pages.scroll_y, 0);
    // The generation goes up by one and is not set back, so the new document's number differs from
    // the old one's.
    EXPECT_EQ(app.document.document_generation, generation + 1);
}


// Tells whether the App still wants to be called after frames, which it does only as long as pages
// wait to be drawn.
bool asks_after_frames(const App& app) {
    for (const auto& source : app_subscription(app).sources)
        if (std::holds_alternative<ui::Subscription<Message>::AfterFrames>(source))
            return true;
    return false;
}

// A start draws the page in view for its first frame and the pages kept ready below it only
// after frames, one a frame: once they are drawn the writer sees what a start that drew them
// all at once showed, and the document is as it was.
TEST(Boot, PagesBelowTheViewAreDrawnAfterTheFirstFrames) {
    BootSetup setup;
    auto [app, task] = setup.boot();
    const pages::PageGeometry g = pages::page_geometry(app.pages);
    // Two ranges at the same scroll position: the pages kept ready, and the smaller range that is
    // actually in view. Both count their last page in, so the loops below run up to and including
    // it.
    const pages::PageRange drawn =
        pages::rendered_pages(g, app.pages.scroll_y, app.pages.viewport_height);
    const pages::PageRange shown =
        pages::pages_in_view(g, app.pages.scroll_y, app.pages.viewport_height);
    // Without at least one page between the two ranges nothing would be left to draw later, and
    // the loop below would prove nothing.
    ASSERT_GT(drawn.last, shown.last);
    ASSERT_GT(app.pages.slots.size(), drawn.last) << "the welcome script is long enough";
    for (std::size_t page = 0; page <= drawn.last; ++page)
        EXPECT_EQ(bool(app.pages.slots[page].raster), page <= shown.last) << "page " << page;
    EXPECT_TRUE(asks_after_frames(app));

    // A copy and not a reference, since the script is compared with itself after the messages have
    // run.
    const core::Script before = app.editor.script();
    const std::uint64_t changes = app.editor.change_count();
    std::size_t frames = 0;
    // The limit is set for as long as pages are waiting. The cap of 10 ends the loop if it is
    // never cleared, and the count below then fails.
    while (app.pages.ahead_limit && frames < 10) {
        (void)app.update(Message(Message::DrawPagesAhead{}));
        ++frames;
        // Frames are counted from 1, so after frame n the page n below the last one in view has to
        // be there. With page 0 alone in view, the first message draws page 1.
        EXPECT_TRUE(app.pages.slots[shown.last + frames].raster) << "after frame " << frames;
    }
    EXPECT_EQ(frames, drawn.last - shown.last);
    EXPECT_FALSE(asks_after_frames(app));
    for (std::size_t page = 0; page <= drawn.last; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        ASSERT_TRUE(app.pages.slots[page].raster);
        // Draws the same page again at the same scale, outside the App, so the kept picture can be
        // compared with it byte by byte.
        const render::BandImage fresh =
            render::render_page(app.pages.page_renderer, app.pages.paginated, page, g.render_scale);
        EXPECT_TRUE(app.pages.slots[page].raster->rgba == fresh.rgba);
    }
    EXPECT_EQ(app.editor.script(), before);
    EXPECT_EQ(app.editor.change_count(), changes);
    // The saved count equals the current one, so drawing pages has not made the document look
    // unsaved.
    EXPECT_EQ(app.editor.saved_change_count(), changes);

    // A late message changes nothing.
    (void)app.update(Message(Message::DrawPagesAhead{}));
    EXPECT_FALSE(app.pages.ahead_limit);
}

// Scrolling before the held-back pages are drawn draws what comes into view at once.
TEST(Boot, AScrollBeforeThePagesAheadAreDrawnStillDrawsThePagesInView) {
    BootSetup setup;
    auto [app, task] = setup.boot();
    const pages::PageGeometry g = pages::page_geometry(app.pages);
    ASSERT_GT(app.pages.slots.size(), 3u);
    ui::Viewport viewport;
    // Ten below the top of page 2, counting from 0, puts that page first in view and leaves pages
    // 0 and 1 above it.
    viewport.offset.y = g.page_top(2) + 10;
    viewport.bounds.width = app.pages.viewport_width;
    viewport.bounds.height = app.pages.viewport_height;
    // The top of the page after the last one serves as the height of the whole content.
    viewport.content_bounds.height = g.page_top(app.pages.slots.size());
    (void)app.update(Message(Message::PagesScrolled{viewport}));
    const pages::PageRange shown =
        pages::pages_in_view(g, app.pages.scroll_y, app.pages.viewport_height);
    ASSERT_EQ(shown.first, 2u);
    for (std::size_t page = shown.first; page <= shown.last; ++page)
        EXPECT_TRUE(app.pages.slots[page].raster) << "page " << page;
    // The scroll drew what it needed without clearing the limit, so later frames still have pages
    // to draw.
    EXPECT_TRUE(app.pages.ahead_limit) << "the pages below are still to come";
}

} // namespace
} // namespace darv::app
