// A writer with a long outline walks the board with the keyboard: to the last card, back to the
// first, a row at a time down the middle. The rail beside the board follows the selected card,
// so its highlighted row is always in sight, without the writer ever having scrolled the rail.
// On the pages it follows the writer's place the same way: to the script's end and back, to a
// page named in the command bar, a screen at a time.

#include "journeys/support/journey.h"
#include "panels/rail.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::app::journeys {
namespace {

constexpr int outline_scenes = 60;

void open_outline(Journey& j) {
    std::string text;
    for (int i = 1; i <= outline_scenes; ++i)
        text += "INT. ROOM " + std::to_string(i) + " - DAY\n\nSomething happens here.\n\n";
    const auto path = j.documents() / "outline.fountain";
    write_file(path, text);
    j.restart({path.string()});
}

// The scene whose card is selected on the board.
std::optional<std::uint64_t> selected_scene(Journey& j) {
    const auto& blocks = j.script().blocks;
    const std::size_t caret = j.app().editor.selection().caret.block;
    std::optional<std::uint64_t> scene;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i <= caret && i < blocks.size(); ++i)
        if (blocks[i].kind == core::BlockKind::SceneHeading)
            scene = seen++;
    return scene;
}

void expect_rail_row_in_sight(Journey& j, std::optional<std::uint64_t> scene) {
    ASSERT_TRUE(scene) << j.where();
    const ui::DumpNode frame = j.frame();
    const ui::DumpNode* rail = frame.find_id("rail-scenes");
    ASSERT_TRUE(rail) << j.where();
    // The list's rows stand where its content lays them out; the list shows them moved up by
    // its offset ("offset X,Y").
    const std::size_t comma = rail->text.find(',');
    ASSERT_NE(comma, std::string::npos) << rail->text;
    const float offset = std::stof(rail->text.substr(comma + 1));
    const std::string id = "rail-row-" + std::to_string(*scene);
    const ui::DumpNode* row = rail->find_id(id);
    ASSERT_TRUE(row) << j.where() << ": the rail has not built " << id << " (scrolled to "
                     << j.app().main.rail_scroll_y << ")";
    const float top = row->bounds.y - offset;
    EXPECT_GE(top, rail->bounds.y) << j.where() << ": " << id << " is above the rail's view";
    EXPECT_LE(top + row->bounds.height, rail->bounds.y + rail->bounds.height)
        << j.where() << ": " << id << " is below the rail's view";
}

void expect_rail_row_in_sight(Journey& j) { expect_rail_row_in_sight(j, selected_scene(j)); }

TEST(BoardRailJourney, TheRailFollowsTheSelectedCard) {
    for (const char* language : {"en", "ur"}) {
        SCOPED_TRACE(language);
        JourneyOptions options;
        options.language = language;
        Journey j(options);
        open_outline(j);
        j.press("Ctrl+Shift+B");
        ASSERT_NE(j.app().main.main_mode, BoardMode::Pages) << j.where();

        j.press("End");
        EXPECT_EQ(selected_scene(j), std::uint64_t(outline_scenes - 1)) << j.where();
        expect_rail_row_in_sight(j);
        j.snapshot(std::string("board-rail-last-") + language);

        j.press("Home");
        EXPECT_EQ(selected_scene(j), 0u) << j.where();
        expect_rail_row_in_sight(j);

        for (int i = 0; i < 8; ++i) {
            j.press("Down");
            expect_rail_row_in_sight(j);
        }
    }
}

// The window is made taller or shorter on the board: the rail's view is what the new window
// gives it, not what it was when the rail last scrolled.
TEST(BoardRailJourney, TheRailFollowsTheCardInAWindowOfAnotherSize) {
    Journey j;
    open_outline(j);
    j.press("Ctrl+Shift+B");
    j.resize({1360, 620});
    j.press("End");
    expect_rail_row_in_sight(j);
    j.resize({1360, 1000});
    j.press("Home");
    expect_rail_row_in_sight(j);
    j.resize({1360, 620});
    for (int i = 0; i < 6; ++i)
        j.press("Down");
    expect_rail_row_in_sight(j);
}

// On the pages the rail's highlighted row is the scene at the writer's place: the caret's while it
// is on screen, else the one a third of the way down the view.
TEST(BoardRailJourney, TheRailFollowsTheWritersPlaceOnThePages) {
    for (const char* language : {"en", "ur"}) {
        SCOPED_TRACE(language);
        JourneyOptions options;
        options.language = language;
        Journey j(options);
        open_outline(j);
        ASSERT_EQ(j.app().main.main_mode, BoardMode::Pages) << j.where();

        j.press("Ctrl+End");
        EXPECT_EQ(panels::current_rail_scene(j.app()), std::uint64_t(outline_scenes - 1))
            << j.where();
        expect_rail_row_in_sight(j, panels::current_rail_scene(j.app()));
        j.snapshot(std::string("pages-rail-last-") + language);

        j.press("Ctrl+Home");
        EXPECT_EQ(panels::current_rail_scene(j.app()), 0u) << j.where();
        expect_rail_row_in_sight(j, panels::current_rail_scene(j.app()));

        // A number in the command bar goes to that scene (or page): far below the rail's first
        // screen either way.
        j.press("Ctrl+K");
        j.commit_text("45");
        j.press("Enter");
        ASSERT_GE(panels::current_rail_scene(j.app()).value_or(0), 40u) << j.where();
        expect_rail_row_in_sight(j, panels::current_rail_scene(j.app()));

        for (int i = 0; i < 6; ++i) {
            j.press("PageDown");
            expect_rail_row_in_sight(j, panels::current_rail_scene(j.app()));
        }
    }
}

// The writer rests the pointer on a card and turns the wheel: the cards move under the still
// pointer, and the card lit as hovered (and its rail row) is the one now under it, not the one
// the pointer was over before the board moved.
TEST(BoardRailJourney, AWheelStepMovesTheHoverToTheCardUnderThePointer) {
    for (const char* language : {"en", "ur"}) {
        SCOPED_TRACE(language);
        JourneyOptions options;
        options.language = language;
        Journey j(options);
        open_outline(j);
        j.press("Ctrl+Shift+B");
        ASSERT_NE(j.app().main.main_mode, BoardMode::Pages) << j.where();
        const auto card = j.bounds_of("card-5");
        ASSERT_TRUE(card) << j.where();
        const ui::Point pointer{card->x + card->width / 2, card->y + card->height / 2};
        j.point_at(pointer);
        ASSERT_EQ(j.app().main.hovered_scene, std::optional<std::uint64_t>(5)) << j.where();

        j.scroll("card-5", -4);
        const std::optional<std::uint64_t> after_wheel = j.app().main.hovered_scene;
        // What the hover is once the pointer moves by a pixel: the card really under it.
        j.point_at({pointer.x + 1, pointer.y});
        const std::optional<std::uint64_t> under = j.app().main.hovered_scene;
        ASSERT_TRUE(under) << j.where();
        EXPECT_NE(*under, 5u) << j.where() << ": the wheel did not move the board";
        EXPECT_EQ(after_wheel, under) << j.where();
    }
}

} // namespace
} // namespace darv::app::journeys
