// A keyboard writer on a desktop that keeps Ctrl+Alt and the arrows for its workspaces (and
// Ctrl+Alt+L for locking the screen) moves scenes with Alt+Up and Alt+Down, on the pages and on
// the board, keeps a line's alternate with Ctrl+Shift+L and steps through the alternates with
// Alt+Left and Alt+Right; the sheet of shortcuts, the command bar and the rail's tooltips name
// both keys of each.

#include "journeys/support/journey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darv::app::journeys {
namespace {

std::vector<std::string> scene_headings_in(const core::Script& script) {
    std::vector<std::string> out;
    for (const core::Block& b : script.blocks)
        if (b.kind == core::BlockKind::SceneHeading)
            out.push_back(b.text);
    return out;
}

void open_three_scenes(Journey& j) {
    const auto path = j.documents() / "three.fountain";
    write_file(path, "INT. ONE - DAY\n\nFirst.\n\nINT. TWO - DAY\n\nSecond.\n\n"
                     "INT. THREE - DAY\n\nThird.\n");
    j.restart({path.string()});
}

TEST(DesktopKeysJourney, AltAndAnArrowMovesTheSceneOnThePagesAndTheBoard) {
    Journey j;
    open_three_scenes(j);
    j.press("Ctrl+End");
    j.press("Alt+Up");
    EXPECT_EQ(scene_headings_in(j.script()),
              (std::vector<std::string>{"INT. ONE - DAY", "INT. THREE - DAY", "INT. TWO - DAY"}))
        << j.where();
    j.press("Alt+Down");
    EXPECT_EQ(scene_headings_in(j.script()),
              (std::vector<std::string>{"INT. ONE - DAY", "INT. TWO - DAY", "INT. THREE - DAY"}))
        << j.where();
    // The first keys still work where the desktop leaves them.
    j.press("Ctrl+Alt+Up");
    EXPECT_EQ(scene_headings_in(j.script()).at(1), "INT. THREE - DAY") << j.where();
    j.press("Ctrl+Z");
    // Alt+Shift and an arrow is the desktop's (openbox sends the window away with it).
    j.press("Alt+Shift+Up");
    EXPECT_EQ(scene_headings_in(j.script()).at(2), "INT. THREE - DAY") << j.where();

    // On the board the selected card's scene moves.
    j.press("Ctrl+Shift+B");
    ASSERT_NE(j.app().main.main_mode, BoardMode::Pages) << j.where();
    j.press("Alt+Up");
    EXPECT_EQ(scene_headings_in(j.script()).at(1), "INT. THREE - DAY") << j.where();
}

TEST(DesktopKeysJourney, CtrlShiftLKeepsTheAlternateAndAltArrowsStepThroughThem) {
    Journey j;
    open_three_scenes(j);
    j.press("Ctrl+Home");
    j.press("Down"); // "First."
    j.press("Ctrl+Shift+L");
    ASSERT_EQ(j.script().blocks[1].alternates.size(), 1u) << j.where();
    j.type("Another first."); // over the selected line
    EXPECT_EQ(j.script().blocks[1].text, "Another first.") << j.where();
    j.press("Alt+Left");
    EXPECT_EQ(j.script().blocks[1].text, "First.") << j.where();
    j.press("Alt+Right");
    EXPECT_EQ(j.script().blocks[1].text, "Another first.") << j.where();
}

TEST(DesktopKeysJourney, TheSheetTheCommandBarAndTheTooltipsNameBothKeys) {
    for (const char* language : {"en", "ur"}) {
        SCOPED_TRACE(language);
        JourneyOptions options;
        options.language = language;
        Journey j(options);
        open_three_scenes(j);

        // The sheet shows each key in a chip of its own.
        j.press("Ctrl+/");
        const ui::DumpNode sheet = j.frame();
        for (const char* key : {"Ctrl Alt ↑", "Alt ↑", "Alt ↓", "Ctrl Alt L", "Ctrl Shift L",
                                "Alt ←", "Alt →"})
            EXPECT_NE(sheet.find_text(key), nullptr) << key << "\n" << j.screen_texts();
        j.snapshot(std::string("shortcuts-sheet-") + language);
        j.press("Escape");

        j.press("Ctrl+K");
        j.type(std::string(language) == "en" ? "move scene" : "منظر");
        EXPECT_TRUE(j.shows("Ctrl Alt ↑  Alt ↑")) << j.screen_texts();
        j.press("Escape");

        j.hover("rail-row-1");
        j.hover("rail-move-down-1");
        EXPECT_TRUE(j.shows("Ctrl Alt ↓  Alt ↓")) << j.screen_texts();
        j.snapshot(std::string("rail-move-tooltip-") + language);
    }
}

} // namespace
} // namespace darv::app::journeys
