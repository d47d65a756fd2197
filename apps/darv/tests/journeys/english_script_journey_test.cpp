// A writer starts a new screenplay and writes two pages with the keyboard alone: headings,
// action, cues (the second time through completion), a parenthetical, a dual-dialogue exchange,
// a transition and a bold word; saves it, and finds it again whole in the next run.

#include "journeys/support/journey.h"

#include <darv/layout/locate.h>

#include <gtest/gtest.h>

#include <string>

namespace darv::app::journeys {
namespace {

using core::BlockKind;

// Everything the page shows of a block, so that a reopened script can be compared whole.
struct BlockLook {
    BlockKind kind;
    std::string text;
    bool dual;
    std::size_t marks;
    bool operator==(const BlockLook&) const = default;
};

std::vector<BlockLook> looks(const core::Script& script) {
    std::vector<BlockLook> out;
    for (const core::Block& b : script.blocks)
        out.push_back({b.kind, b.text, b.dual, b.marks.size()});
    return out;
}

// How many of the frame's pixels over a stretch of a block's text are ink (dark on the paper).
std::size_t ink_over(Journey& j, std::uint64_t block, std::size_t start, std::size_t end) {
    const std::vector<layout::Highlight> rects =
        layout::selection_rects(j.app().pages.paginated, block, start, block, end);
    const PagePixels pixels(j);
    const float step = 1 / pixels.pixels_per_point();
    std::size_t ink = 0;
    for (const layout::Highlight& r : rects)
        for (float y = r.y0; y < r.y1; y += step)
            for (float x = r.x0; x < r.x1; x += step)
                if (const auto c = pixels.colour(r.page, x, y))
                    ink += (*c)[0] < 128 && (*c)[1] < 128 && (*c)[2] < 128;
    return ink;
}

// A scene's start typed as a writer types it: the heading and an action line.
void write_scene(Journey& j, std::string_view heading, std::string_view action) {
    j.type(std::string(heading) + "\n");
    j.type(std::string(action) + "\n");
}

TEST(EnglishScriptJourney, TwoPagesByKeyboardSavedAndReopenedWhole) {
    Journey j;
    j.press("Ctrl+N");
    ASSERT_TRUE(j.app().overlays.new_script_open) << j.where();
    j.press("Enter"); // the first template: a screenplay
    ASSERT_FALSE(j.app().overlays.new_script_open) << j.where();

    // Whatever the template starts with, the writer begins from an empty first block.
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    ASSERT_EQ(j.script().blocks.size(), 1u) << j.blocks();
    EXPECT_EQ(j.script().blocks[0].kind, BlockKind::SceneHeading) << j.where();

    // Heading, action, a cue, a parenthetical and dialogue.
    write_scene(j, "INT. KITCHEN - NIGHT", "Rain hammers the window. ANNA (30s) waits by the door.");
    j.press("Tab"); // action -> character
    j.type("ANNA\n");
    j.press("Tab"); // an empty line of dialogue becomes a parenthetical
    j.type("whispering");
    j.press("Enter"); // out of the parenthetical into dialogue
    j.type("Who's there?\n");
    // The second cue through completion: two letters and Enter.
    j.type("BE");
    j.type("N\n");
    j.type("Only me.\n");
    j.type("AN");
    ASSERT_TRUE(j.app().completion.completions.has_value()) << j.where() << "\n" << j.blocks();
    j.press("Enter"); // takes ANNA from the list
    EXPECT_EQ(j.script().blocks.back().text, "ANNA") << j.where();
    j.press("Enter");
    j.type("You're soaked.");
    j.press("Ctrl+D"); // the two speeches side by side
    j.press("Enter");
    j.press("Enter"); // an empty cue becomes action

    // A bold word inside action.
    j.type("She opens the door ");
    j.press("Ctrl+B");
    j.type("wide");
    j.press("Ctrl+B");
    j.type(".\n");

    // A transition from an empty action line: Tab twice (character, then transition).
    j.press("Tab");
    j.press("Tab");
    j.type("CUT TO:\n");
    EXPECT_EQ(j.script().blocks.back().kind, BlockKind::SceneHeading) << j.where() << "\n"
                                                                      << j.blocks();

    // Enough for a second page: scenes typed, and a long description pasted from notes.
    for (int scene = 0; scene < 3; ++scene) {
        j.type("EXT. STREET - NIGHT\n");
        j.type("Water runs in the gutters.\n");
        j.press("Tab");
        j.type("BEN\n");
        j.type("Keep walking.\n");
        j.press("Enter");
        j.press("Ctrl+1");
    }
    std::string notes;
    for (int i = 0; i < 40; ++i)
        notes += "A car passes, its lights smeared by the rain, and is gone; the street is empty again. ";
    j.press("Ctrl+2");
    j.paste(notes);
    j.press("Enter");
    j.press("Ctrl+1");
    j.type("INT. KITCHEN - LATER\n");
    j.type("The kettle boils.");

    // What the page holds.
    const core::Script& script = j.script();
    std::size_t heading_count = 0;
    for (const core::Block& b : script.blocks)
        heading_count += b.kind == BlockKind::SceneHeading;
    EXPECT_EQ(heading_count, 5u) << j.blocks();
    EXPECT_EQ(script.blocks[0].text, "INT. KITCHEN - NIGHT");
    EXPECT_EQ(script.blocks[1].kind, BlockKind::Action);
    EXPECT_EQ(script.blocks[2].kind, BlockKind::Character);
    EXPECT_EQ(script.blocks[3].kind, BlockKind::Parenthetical);
    EXPECT_EQ(script.blocks[3].text, "(whispering)");
    EXPECT_EQ(script.blocks[4].kind, BlockKind::Dialogue);
    EXPECT_EQ(script.blocks[5].text, "BEN");
    EXPECT_EQ(script.blocks[7].text, "ANNA");
    EXPECT_TRUE(script.blocks[7].dual) << j.blocks();
    EXPECT_EQ(script.blocks[9].text, "She opens the door wide.");
    ASSERT_EQ(script.blocks[9].marks.size(), 1u);
    EXPECT_EQ(script.blocks[10].kind, BlockKind::Transition);
    EXPECT_EQ(script.blocks[10].text, "CUT TO:");
    EXPECT_GE(j.app().pages.paginated.pages.size(), 2u);
    j.snapshot("english-two-pages");
    // The frame shows what was typed: back at the top, the first heading is drawn in ink where
    // the page puts it, and so is the bold word.
    j.press("Ctrl+Home");
    const std::size_t heading = script.blocks[0].text.size();
    EXPECT_GT(ink_over(j, 0, 0, heading), 40u) << j.where();
    const std::string& door = script.blocks[9].text;
    const std::size_t wide = door.find("wide");
    ASSERT_NE(wide, std::string::npos);
    EXPECT_GT(ink_over(j, 9, wide, wide + 4), 10u) << j.where();


    // Saved under a name the writer gives.
    const auto path = j.documents() / "rain.darv";
    j.dialogs().path_answers.push_back(std::optional<std::filesystem::path>(path));
    j.press("Ctrl+S");
    ASSERT_TRUE(std::filesystem::exists(path)) << j.where() << ": " << j.notice().value_or("");
    EXPECT_EQ(j.app().editor.change_count(), j.app().editor.saved_change_count()) << j.where();
    EXPECT_NE(j.title().find("rain"), std::string::npos) << j.title();
    const auto written = looks(j.script());

    // The next run opens it (the most recent file) exactly as it was.
    j.restart();
    ASSERT_EQ(j.app().document.document_path, path) << j.where();
    EXPECT_EQ(looks(j.script()), written) << j.blocks();
    EXPECT_GE(j.app().pages.paginated.pages.size(), 2u);
}

} // namespace
} // namespace darv::app::journeys
