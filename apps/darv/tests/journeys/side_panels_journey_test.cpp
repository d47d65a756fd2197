// The writing that never prints, done with the keyboard: a comment, a scene note, a character
// profile and the title page (Tab from field to field); and a line's alternates, kept, switched
// on the page and chosen from their list.

#include "journeys/support/journey.h"
#include "pages/geometry.h"

#include <darv/layout/locate.h>

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

void start_small_script(Journey& j) {
    j.press("Ctrl+N");
    j.press("Enter");
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    j.type("INT. GARAGE - NIGHT\n");
    j.type("A single bulb swings.\n");
    j.press("Tab");
    j.type("OMAR\n");
    j.type("Turn it off.");
}

std::size_t block_with(const core::Script& script, std::string_view text) {
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].text == text)
            return i;
    return script.blocks.size();
}

TEST(SidePanelsJourney, CommentNoteProfileAndTitlePageByKeyboard) {
    Journey j;
    start_small_script(j);
    const std::size_t line = block_with(j.script(), "Turn it off.");
    ASSERT_LT(line, j.script().blocks.size()) << j.blocks();

    // A comment on the line being written.
    j.press("Ctrl+Alt+M");
    ASSERT_TRUE(j.app().side.comment_composer.block) << j.where();
    j.type("Too blunt?");
    j.press("Ctrl+Enter");
    ASSERT_EQ(j.script().blocks[line].comments.size(), 1u) << j.where();
    EXPECT_EQ(j.script().blocks[line].comments[0].text, "Too blunt?");
    EXPECT_EQ(j.script().blocks[line].text, "Turn it off.") << "the comment's letters stay out of the script";
    if (j.app().side.comment_composer.block)
        j.press("Escape");

    // A scene note, from anywhere in the scene.
    j.press("Ctrl+Alt+N");
    ASSERT_TRUE(j.app().side.scene_note_target) << j.where();
    j.type("Omar is lying about the car.");
    j.press("Escape");
    EXPECT_FALSE(j.app().side.scene_note_target) << j.where();
    EXPECT_EQ(j.script().blocks[0].note, "Omar is lying about the car.") << j.where();

    // A profile for the character, from the rail.
    j.click("rail-tab-characters");
    j.hover("rail-character-0");
    j.click("rail-character-profile-0");
    ASSERT_TRUE(j.app().side.profile_target) << j.where();
    j.type("Mechanic, forty, owes money.");
    j.press("Escape");
    ASSERT_EQ(j.script().profiles.size(), 1u) << j.where();
    EXPECT_EQ(j.script().profiles[0].name, "OMAR");
    EXPECT_EQ(j.script().profiles[0].note, "Mechanic, forty, owes money.");

    // The title page: Title, Tab, Credit, Tab, Author.
    j.press("Ctrl+K");
    j.type("title page");
    j.press("Enter");
    ASSERT_TRUE(j.app().overlays.title_page_open) << j.where();
    j.type("The Garage");
    j.press("Tab");
    j.type("Written by");
    j.press("Tab");
    j.type("S. Malik");
    EXPECT_EQ(j.script().title_value("Title"), "The Garage") << j.where();
    EXPECT_EQ(j.script().title_value("Credit"), "Written by") << j.where();
    EXPECT_EQ(j.script().title_value("Author"), "S. Malik") << j.where();
    j.snapshot("title-page");
    j.press("Escape");
    EXPECT_FALSE(j.app().overlays.title_page_open);

    // None of it reached the script's text.
    EXPECT_EQ(j.script().blocks[0].text, "INT. GARAGE - NIGHT");
    EXPECT_EQ(j.script().blocks[1].text, "A single bulb swings.");
    EXPECT_EQ(j.script().blocks[2].text, "OMAR");
}

std::vector<std::string> version_texts(const core::Block& block) {
    std::vector<std::string> out;
    for (const core::TextVersion& v : block.versions())
        out.push_back(v.text);
    return out;
}

// Where a point of a page, in points, is in the frame.
std::optional<ui::Point> on_screen(Journey& j, std::uint64_t page, float x, float y) {
    const ui::DumpNode frame = j.frame();
    const ui::DumpNode* node = frame.find_text("page " + std::to_string(page));
    if (!node)
        return std::nullopt;
    const float scale = pages::page_geometry(j.app().pages).pixels_per_point;
    return ui::Point{node->bounds.x + x * scale, node->bounds.y + y * scale};
}

// The frame's pixels over the first line of a block, from where its text starts across as much
// of the column as either wording takes (the margin's markers stay outside). The caret is moved
// off the line first, so that only the text drawn there counts.
std::vector<std::uint8_t> line_pixels(Journey& j, std::uint64_t block) {
    j.press("Up");
    const layout::CaretRect r = layout::caret_rect(j.app().pages.paginated, block, 0);
    std::vector<std::uint8_t> out;
    const auto from = on_screen(j, r.page, r.x, r.top);
    const auto to = on_screen(j, r.page, r.x + 180, r.bottom);
    const ui::Screenshot& shot = j.pixels();
    if (r.found && from && to)
        for (auto y = std::uint32_t(from->y); y < std::uint32_t(to->y) && y < shot.height; ++y)
            for (auto x = std::uint32_t(from->x); x < std::uint32_t(to->x) && x < shot.width; ++x)
                for (int c = 0; c < 3; ++c)
                    out.push_back(shot.rgba[(std::size_t(y) * shot.width + x) * 4 + c]);
    j.press("Down");
    return out;
}

// A writer unsure of a line keeps its wording as an alternate and writes another over it, tries
// each on the page with the keys, then opens the line's alternates from the dots in the margin
// and chooses the first again: the page shows the wording in use each time.
TEST(SidePanelsJourney, AlternatesOfALineKeptSwitchedOnThePageAndChosenFromTheirList) {
    Journey j;
    start_small_script(j);
    const std::size_t line = block_with(j.script(), "Turn it off.");
    ASSERT_LT(line, j.script().blocks.size()) << j.blocks();
    const std::vector<std::uint8_t> first_drawn = line_pixels(j, line);
    ASSERT_FALSE(first_drawn.empty()) << j.where() << ": the line is not on a page";

    j.press("Ctrl+Alt+L");
    EXPECT_EQ(j.notice().value_or(""), "Kept as alternate 1 of 2. Write the new one over it; "
                                       "Ctrl Alt ← and Ctrl Alt → switch between them.")
        << j.where();
    j.type("Leave it on."); // over the whole line, which keeping selected
    const core::Block* block = &j.script().blocks[line];
    EXPECT_EQ(block->text, "Leave it on.") << j.where() << "\n" << j.blocks();
    EXPECT_EQ(version_texts(*block), (std::vector<std::string>{"Turn it off.", "Leave it on."}));
    const std::vector<std::uint8_t> second_drawn = line_pixels(j, line);
    EXPECT_NE(second_drawn, first_drawn) << j.where() << ": the page still shows the first wording";

    // The keys step through the wordings on the page, the page showing each.
    j.press("Ctrl+Alt+Left");
    EXPECT_EQ(j.script().blocks[line].text, "Turn it off.") << j.where();
    EXPECT_EQ(line_pixels(j, line), first_drawn) << j.where();
    j.press("Ctrl+Alt+Right");
    EXPECT_EQ(j.script().blocks[line].text, "Leave it on.") << j.where();
    EXPECT_EQ(line_pixels(j, line), second_drawn) << j.where();

    // The dots in the margin beside the line open the list of its wordings.
    const layout::CaretRect r = layout::caret_rect(j.app().pages.paginated, line, 0);
    ASSERT_TRUE(r.found);
    const auto dots = on_screen(j, r.page, j.app().pages.paginated.page_width - 52,
                                (r.top + r.bottom) / 2);
    ASSERT_TRUE(dots) << j.where();
    j.click_at(*dots);
    ASSERT_EQ(j.app().overlays.alternates_target, line) << j.where();
    EXPECT_TRUE(j.shows("Alternates of this line")) << j.where() << "\n" << j.screen_texts();
    EXPECT_TRUE(j.shows("OMAR")) << j.screen_texts(); // who speaks it, beside the title
    ASSERT_TRUE(j.bounds_of("alternate-0") && j.bounds_of("alternate-1")) << j.screen_texts();
    j.snapshot("alternates-list");
    const auto row_texts = [&](std::string_view id) {
        std::string out;
        const ui::DumpNode frame = j.frame();
        std::vector<const ui::DumpNode*> stack{frame.find_id(id)};
        while (!stack.empty()) {
            const ui::DumpNode* n = stack.back();
            stack.pop_back();
            if (!n)
                continue;
            if (!n->text.empty())
                out += n->text + "|";
            for (const ui::DumpNode& c : n->children)
                stack.push_back(&c);
        }
        return out;
    };
    EXPECT_NE(row_texts("alternate-0").find("Turn it off."), std::string::npos) << row_texts("alternate-0");
    EXPECT_NE(row_texts("alternate-1").find("Leave it on."), std::string::npos) << row_texts("alternate-1");
    EXPECT_NE(row_texts("alternate-1").find("In use"), std::string::npos) << row_texts("alternate-1");
    EXPECT_EQ(row_texts("alternate-0").find("In use"), std::string::npos) << row_texts("alternate-0");

    // Choosing the first from the list puts it on the page and marks it in use.
    j.click("alternate-0");
    EXPECT_EQ(j.script().blocks[line].text, "Turn it off.") << j.where();
    EXPECT_NE(row_texts("alternate-0").find("In use"), std::string::npos) << row_texts("alternate-0");
    j.press("Escape");
    EXPECT_FALSE(j.app().overlays.alternates_target) << j.where();
    EXPECT_EQ(line_pixels(j, line), first_drawn) << j.where();
    // Both wordings are kept, and only one is the line.
    EXPECT_EQ(version_texts(j.script().blocks[line]),
              (std::vector<std::string>{"Turn it off.", "Leave it on."}));
    EXPECT_EQ(j.script().blocks.size(), 4u) << j.blocks();
}

} // namespace
} // namespace darv::app::journeys
