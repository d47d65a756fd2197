#include "tour/qa.h"

#include "app/state.h"
#include "program/startup.h"
#include "app/app_fixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace darv::app {
namespace {

using testing::BootSetup;

// A booted tour: the sample script, DARV_QA naming a folder inside the test's home.
struct TourSetup {
    BootSetup setup;
    std::filesystem::path shots;
    App app;

    TourSetup() : shots(setup.home.path() / "shots"), app(boot_with_tour(setup, shots)) {}

    static App boot_with_tour(BootSetup& setup, const std::filesystem::path& shots) {
        setup.environment.set("DARV_QA", shots.string());
        return setup.boot().first;
    }
};

template <typename Leaf>
const Leaf* only_leaf(const Message& message) {
    return message.template get_if<Leaf>();
}

bool closes_window(const Task& task) {
    for (const auto* leaf : task.leaves())
        if (auto* window = std::get_if<Task::Window>(leaf))
            if (window->action.kind == ui::WindowAction::Kind::Close)
                return true;
    return false;
}

const Task::TakeScreenshot* screenshot_of(const Task& task) {
    for (const auto* leaf : task.leaves())
        if (auto* shot = std::get_if<Task::TakeScreenshot>(leaf))
            return shot;
    return nullptr;
}

ui::Screenshot small_picture() {
    ui::Screenshot shot;
    shot.width = 2;
    shot.height = 2;
    shot.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return shot;
}

TEST(QaTour, TableNamesEachPictureOnceInOrder) {
    const auto names = qa_picture_names();
    EXPECT_EQ(names.size(), 59u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.starts_with("04-typed-"); }),
              3);
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.starts_with("53-sepia-"); }),
              2);
    EXPECT_EQ(qa_step_picture(4), "01-start");
    EXPECT_EQ(qa_step_picture(88), "56-comments-panel");
    EXPECT_FALSE(qa_step_picture(5));
    EXPECT_FALSE(qa_step_picture(qa_step_count));
}

TEST(QaTour, KeyAndTextHelpersSendOneMessagePerCharacter) {
    const auto keys = qa_collect_key_presses("aنی ");
    ASSERT_EQ(keys.size(), 4u);
    const auto* urdu = only_leaf<Message::EditorKey>(keys[1]);
    ASSERT_TRUE(urdu);
    EXPECT_EQ(urdu->key, ui::Key::character("ن"));
    EXPECT_EQ(urdu->text, "ن");
    EXPECT_TRUE(urdu->modifiers.is_empty());
    EXPECT_EQ(only_leaf<Message::EditorKey>(keys[3])->text, " ");

    std::vector<Message> extended = keys;
    qa_extend_key_presses(extended, "b");
    EXPECT_EQ(extended.size(), 5u);

    const auto note = qa_type_text("یہ");
    ASSERT_EQ(note.size(), 2u);
    const auto* edit = only_leaf<Message::SceneNoteEdited>(note[0]);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->action, (panels::AreaAction{panels::AreaAction::Insert{"ی"}, std::nullopt}));
    const auto comment = qa_type_text_b("ok");
    ASSERT_EQ(comment.size(), 2u);
    EXPECT_TRUE(only_leaf<Message::CommentEdited>(comment[1]));
}

TEST(QaTour, ClicksLandWhereTheyAreAimed) {
    TourSetup tour;
    App& app = tour.app;
    const auto h0 = qa_scene_heading(app, 0);
    const auto h1 = qa_scene_heading(app, 1);
    EXPECT_EQ(app.editor.script().blocks[h0].kind, core::BlockKind::SceneHeading);
    EXPECT_EQ(app.editor.script().blocks[h1].kind, core::BlockKind::SceneHeading);
    EXPECT_LT(h0, h1);

    struct Case {
        std::uint64_t block, offset;
    };
    for (Case c : {Case{h0 + 1, 10}, Case{h1 + 1, 0}, Case{h0 + 4, 5}}) {
        SCOPED_TRACE(c.block);
        auto point = qa_click_point(app, c.block, c.offset);
        ASSERT_TRUE(point);
        app.update(Message::PageClick{*point});
        EXPECT_EQ(app.editor.selection().caret.block, c.block);
        EXPECT_EQ(app.editor.selection().caret.byte, c.offset);
    }
    EXPECT_FALSE(qa_click_point(app, app.editor.script().blocks.size() + 3, 0));
}

TEST(QaTour, StepsAimAtTheSample) {
    TourSetup tour;
    const App& app = tour.app;
    // The drag step clicks and drags inside the first action; the tags go on every scene there
    // is (the sample has three, fewer than the five the step would tag).
    const auto drag = qa_step_plan(app, 11);
    ASSERT_EQ(drag.messages.size(), 2u);
    EXPECT_TRUE(only_leaf<Message::PageClick>(drag.messages[0]));
    EXPECT_TRUE(only_leaf<Message::PageDrag>(drag.messages[1]));
    EXPECT_EQ(drag.picture, "05-drag-select");

    std::vector<std::uint8_t> colours;
    for (const Message& m : qa_step_plan(app, 67).messages)
        if (const auto* tag = only_leaf<Message::SetSceneTag>(m)) {
            EXPECT_EQ(app.editor.script().blocks[tag->block].kind, core::BlockKind::SceneHeading);
            colours.push_back(tag->colour);
        }
    EXPECT_EQ(colours, (std::vector<std::uint8_t>{0, 1, 2}));

    const auto save = qa_step_plan(app, 30);
    const auto* path = only_leaf<Message::SaveAsPathChosen>(save.messages.at(0));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->path, tour.shots / "qa-versions.darv");
    EXPECT_TRUE(qa_step_plan(app, 0).messages.empty());
    EXPECT_TRUE(qa_step_plan(app, 93).messages.empty());
}

// The whole tour through the update cycle, with a tiny picture standing in for each window
// capture: every picture is written, the tour ends by closing the window, and it leaves no
// recovery file and no preferences behind.
TEST(QaTour, WholeTourWritesEveryPictureAndCleansUp) {
    TourSetup tour;
    App& app = tour.app;
    ASSERT_TRUE(app.qa);
    ASSERT_TRUE(app.document.recovery_file);
    const auto recovery = *app.document.recovery_file;

    // Steps 0-3 only wait; step 4 asks for the first picture, which the next tick takes
    // without moving on.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(app.update(Message::QaStep{}).leaves().empty());
    app.update(Message::QaStep{});
    EXPECT_EQ(app.qa->pending_shot, "01-start");
    EXPECT_EQ(app.qa->step, 5u);
    Task first = app.update(Message::QaStep{});
    const auto* take = screenshot_of(first);
    ASSERT_TRUE(take);
    EXPECT_FALSE(app.qa->pending_shot);
    EXPECT_EQ(app.qa->step, 5u);
    app.update(take->to_message(small_picture()));
    EXPECT_TRUE(std::filesystem::exists(tour.shots / "01-start.png"));

    ::testing::internal::CaptureStdout();
    bool closed = false;
    int ticks = 6;
    for (; ticks < 400 && !closed; ++ticks) {
        Task task = app.update(Message::QaStep{});
        if (const auto* capture = screenshot_of(task))
            app.update(capture->to_message(small_picture()));
        closed = closes_window(task);
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    EXPECT_EQ(ticks, 154) << "one tick per step, one per picture and the closing one";
    EXPECT_NE(out.find("QA screenshots in " + tour.shots.string() + "\n"), std::string::npos);
    EXPECT_FALSE(app.qa);
    EXPECT_TRUE(app.update(Message::QaStep{}).is_none());

    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(tour.shots))
        if (entry.path().extension() == ".png")
            written.insert(entry.path().stem().string());
    const auto names = qa_picture_names();
    EXPECT_EQ(written, std::set<std::string>(names.begin(), names.end()));
    EXPECT_FALSE(std::filesystem::exists(recovery));
    EXPECT_FALSE(std::filesystem::exists(tour.setup.prefs_path()));
}

// Reads a PNG the tour wrote: its size and its pixels.
struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Png&) const = default;
};

std::optional<Png> read_png(const std::filesystem::path& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    std::optional<Png> png;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        png.emplace();
        png->width = cairo_image_surface_get_width(surface);
        png->height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // A picture without an alpha channel leaves the top byte undefined: it is opaque.
        const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
        for (int y = 0; y < png->height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < png->width; ++x)
                png->pixels.push_back(opaque ? row[x] | 0xff000000u : row[x]);
        }
    }
    cairo_surface_destroy(surface);
    return png;
}

// The pictures of a run of the real program (the tour test's script runs it and then this test
// with DARV_QA_CHECK naming the folder): every name of the table, each the window's size,
// opaque and of more than one colour, and each picture whose steps changed something differs from the one
// before it (DARV_QA_UNCHANGED names a list of pictures excused from that while their screens
// are missing from the build).
TEST(QaTour, PicturesOfARealRun) {
    const char* folder = std::getenv("DARV_QA_CHECK");
    if (!folder)
        GTEST_SKIP() << "checks the pictures of a real run; DARV_QA_CHECK names their folder";
    const std::filesystem::path shots(folder);
    const ui::Size size = window_settings(fonts_dir()).size;

    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(shots))
        if (entry.path().extension() == ".png")
            written.insert(entry.path().stem().string());
    const auto names = qa_picture_names();
    EXPECT_EQ(written, std::set<std::string>(names.begin(), names.end()));

    // Pictures whose screens this build does not have yet may still equal the one before.
    std::set<std::string> may_repeat;
    if (const char* list = std::getenv("DARV_QA_UNCHANGED")) {
        std::istringstream lines(testing::read_file(list));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] != '#')
                may_repeat.insert(line);
    }

    // A step changes the screen when it sends a message; a picture is compared with the one
    // before it when any step since that one did.
    TourSetup plans;
    std::optional<Png> previous;
    bool changed = false;
    bool full_screen = false;
    for (std::uint64_t step = 0; step < qa_step_count; ++step) {
        const auto plan = qa_step_plan(plans.app, step);
        changed = changed || !plan.messages.empty();
        for (const Message& m : plan.messages)
            if (m == Message(Message::ToggleFocusMode{}))
                full_screen = !full_screen;
        auto name = qa_step_picture(step);
        if (!name)
            continue;
        SCOPED_TRACE(std::string(*name));
        auto png = read_png(shots / (std::string(*name) + ".png"));
        ASSERT_TRUE(png);
        if (full_screen) {
            // Taken while focus mode has the window full screen: the screen's size.
            EXPECT_GE(png->width, int(size.width));
            EXPECT_GE(png->height, int(size.height));
        } else {
            EXPECT_EQ(png->width, int(size.width));
            EXPECT_EQ(png->height, int(size.height));
        }
        EXPECT_TRUE(std::any_of(png->pixels.begin(), png->pixels.end(),
                                [&](std::uint32_t p) { return p != png->pixels.front(); }))
            << "the picture is blank";
        // The window paints every pixel: a see-through band is a frame drawn for another size
        // than the window has on the screen (full screen where no window manager made it).
        EXPECT_TRUE(std::all_of(png->pixels.begin(), png->pixels.end(),
                                [](std::uint32_t p) { return (p >> 24) == 0xff; }))
            << "part of the picture is see-through";
        if (previous && changed && !may_repeat.contains(std::string(*name))) {
            EXPECT_NE(*png, *previous) << "the step changed nothing on the screen";
        }
        previous = std::move(png);
        changed = false;
    }
}

} // namespace
} // namespace darv::app
