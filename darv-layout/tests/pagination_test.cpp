/*
 * Builds small scripts, runs them through paginate() and checks where each piece lands. The result
 * holds pages of items; an item names a layout by index and, for script text, a range of that
 * layout's lines, and a block's own layout sits at the block's index. Helpers pick items off a
 * page and turn them into page positions, which the tests compare with sums done by hand. Those
 * sums rest on a Letter page: text runs from 72 to 720 points, 648 in all, or 54 lines of 12
 * points. Filler action blocks use up a known number of lines so that the block under test meets
 * the page end with a chosen amount of room. The last tests vary the worker count or watch the
 * progress and expect the same pages.
 */
#include "support/fonts.h"
#include "support/same_layout.h"
#include "support/scripts.h"

#include <darv/layout/locate.h>
#include <darv/layout/pagination.h>
#include <darv/layout/shape_cache.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace darv::layout {
namespace {

using core::BlockKind;
using testing::action_lines;
using testing::block;
using testing::dialogue_lines;
using testing::make_typesetter;
using testing::script_of;

// The copies keep the order of the page's items, so tests may index the result: the left scene
// number comes before the right one, the title before the author. A page without such items gives
// an empty vector.
std::vector<PlacedItem> items_of(const LaidPage& page, PlacedItemKind kind) {
    std::vector<PlacedItem> out;
    std::copy_if(page.items.begin(), page.items.end(), std::back_inserter(out),
                 [&](const PlacedItem& item) { return item.kind == kind; });
    return out;
}

// Items are read by value: the one found is held for the caller.
std::shared_ptr<const PlacedItem> lines_of_block(const PaginatedScript& p, std::size_t page,
                                                 std::uint64_t block) {
    // A block broken over pages has an item on each of them, so the caller names the page by
    // index, counting a title page if there is one. Repeated cues and "(MORE)" have kinds of their
    // own and are passed over here.
    for (const PlacedItem& item : p.pages[page].items) {
        if (item.kind == PlacedItemKind::Lines && item.block == block) {
            return std::make_shared<const PlacedItem>(item);
        }
    }
    // Null tells that the block has no lines on this page. Tests use it to show that a block moved
    // on whole.
    return nullptr;
}

// Top of an item's first line on its page.
float item_top(const PaginatedScript& p, const PlacedItem& item) {
    return item.y + p.layouts[item.layout]->lines[item.first_line].top;
}

// The test framework builds a new fixture for each test, so the typesetter's counters and cached
// layouts belong to one test. Calls to paginate() within a test share them.
class Pagination : public ::testing::Test {
protected:
    Typesetter ts = make_typesetter();
};

// Even without blocks there is a page to write on. Adding a title field puts a page in front of
// it, and the script's page keeps number 1.
TEST_F(Pagination, EmptyScriptHasOneNumberedPage) {
    core::Script script;
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_TRUE(p.pages[0].items.empty());
    EXPECT_EQ(p.pages[0].number, 1u);
    EXPECT_TRUE(p.pages[0].numbered);
    EXPECT_EQ(p.page_width, 612);
    EXPECT_EQ(p.page_height, 792);

    script.title.fields.push_back({"Title", "BIG FISH", {}});
    p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_FALSE(p.pages[0].numbered);
    // The title page takes no number from the script: it carries 0 and is marked as not numbered.
    EXPECT_EQ(p.pages[0].number, 0u);
    EXPECT_EQ(p.pages[1].number, 1u);
}

// With 50 filler lines the second block starts at 72 + 600 + 12 = 684, so 36 points or three lines
// are left. Three of its four lines would fit, but that would leave one alone on the next page, so
// it splits 2 + 2. Six lines can fill the room and split 3 + 3. With 51 filler lines a three-line
// block has no split that leaves two on each side, and it moves whole.
TEST_F(Pagination, ActionBlocksBreakWithTwoLinesOnEachSide) {
    struct Case {
        const char* name;
        std::size_t filler_lines; // lines of the first action block
        std::size_t lines;        // lines of the block that may break
        std::size_t on_first_page;
    };
    // After the blank line, 50 filler lines leave 3 lines of room, 51 leave 2 and 52 leave 1.
    const Case cases[] = {
        {"four lines split two and two", 50, 4, 2},
        {"three lines move whole", 51, 3, 0},
        {"one line of room moves four whole", 52, 4, 0},
        {"six lines keep two for the next page", 50, 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script script = script_of({{BlockKind::Action, action_lines(c.filler_lines)},
                                         {BlockKind::Action, action_lines(c.lines)}});
        PaginatedScript p = paginate(ts, script);
        ASSERT_EQ(p.layouts[0]->lines.size(), c.filler_lines);
        ASSERT_EQ(p.layouts[1]->lines.size(), c.lines);
        ASSERT_EQ(p.pages.size(), 2u);
        const auto first = lines_of_block(p, 0, 1);
        const auto second = lines_of_block(p, 1, 1);
        ASSERT_NE(second, nullptr);
        // Zero stands for a block that moves whole: it must be absent from page 1, not present
        // with an empty range of lines.
        if (c.on_first_page == 0) {
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(second->first_line, 0u);
        } else {
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->end_line, c.on_first_page);
            EXPECT_EQ(second->first_line, c.on_first_page);
            // The first part keeps its blank line: with 50 filler lines it starts at 684.
            EXPECT_FLOAT_EQ(item_top(p, *first), 72 + 12.0f * c.filler_lines + 12);
        }
        // The continued part starts at the top margin, without blank lines.
        EXPECT_FLOAT_EQ(item_top(p, *second), 72);
    }
}

TEST_F(Pagination, SceneHeadingStaysWithTheStartOfItsScene) {
    // 50 lines leave 48 points: the heading and its two blank lines fit, its action does not.
    core::Script script = script_of({{BlockKind::Action, action_lines(50)},
                                     {BlockKind::SceneHeading, "int. house - day"},
                                     {BlockKind::Action, action_lines(3)}});
    // The filler ends at 672. Blank line, heading and the next blank line take it to 720 exactly,
    // which leaves no line for the action, so the heading goes along to page 2.
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(lines_of_block(p, 0, 1), nullptr);
    const auto heading = lines_of_block(p, 1, 1);
    ASSERT_NE(heading, nullptr);
    // The blank line before a heading is dropped at the top of a page, otherwise this would be 84.
    EXPECT_FLOAT_EQ(item_top(p, *heading), 72);
    // Layout text is the displayed text: upper-cased, with a direction mark in front that the
    // source does not have.
    EXPECT_EQ(p.layouts[1]->text, "\u200EINT. HOUSE - DAY");
    // One entry per block, holding the index of the page where the block starts.
    EXPECT_EQ(p.first_page, (std::vector<std::uint64_t>{0, 1, 1}));
}

TEST_F(Pagination, BrokenSpeechEndsWithMoreAndResumesUnderContinuedCue) {
    core::Script script = script_of({{BlockKind::Action, action_lines(44)},
                                     {BlockKind::Character, "Edward"},
                                     {BlockKind::Dialogue, dialogue_lines(10)}});
    // The filler ends at 600, blank line and cue at 624. That leaves 96 points, of which 12 are
    // kept for "(MORE)", so seven of the ten lines stay and three move on.
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.layouts[2]->lines.size(), 10u);
    ASSERT_EQ(p.pages.size(), 2u);
    // Page 1: 44 + blank + cue leave 84 points under the cue once "(MORE)" is reserved.
    const auto dialogue = lines_of_block(p, 0, 2);
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ(dialogue->end_line, 7u);
    const auto more = items_of(p.pages[0], PlacedItemKind::More);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(p.layouts[more[0].layout]->text, "\u200E(MORE)");
    EXPECT_FLOAT_EQ(more[0].x, 266.4f);
    // The sum is 708, so the marker takes the last line of the page and ends on the bottom margin
    // at 720.
    EXPECT_FLOAT_EQ(item_top(p, more[0]), 72 + 44 * 12 + 12 + 12 + 7 * 12);
    // Page 2: the repeated cue, then the rest.
    const auto cue = items_of(p.pages[1], PlacedItemKind::ContinuedCue);
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_EQ(p.layouts[cue[0].layout]->text, "\u200EEDWARD (CONT'D)");
    EXPECT_FLOAT_EQ(item_top(p, cue[0]), 72);
    const auto rest = lines_of_block(p, 1, 2);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->first_line, 7u);
    // The repeated cue takes 72 to 84 and no blank line follows it, so the eighth line comes
    // directly below.
    EXPECT_FLOAT_EQ(item_top(p, *rest), 84);
    // A caret in the cue is on the cue's first piece.
    EXPECT_EQ(caret_rect(p, 1, 0).page, 0u);
    // The end of the source text falls in the dialogue's last line, which moved to page 2. The
    // lookup has to choose the piece that holds the offset, not the block's first piece.
    EXPECT_EQ(caret_rect(p, 2, p.offset_maps[2].source_len).page, 1u);
}

TEST_F(Pagination, SpeechNeverEndsAPageOnAParenthetical) {
    // Seven speech lines: the last line that would stay (the 5th) is a parenthetical.
    core::Script script = script_of({{BlockKind::Action, action_lines(46)},
                                     {BlockKind::Character, "Edward"},
                                     {BlockKind::Dialogue, dialogue_lines(4)},
                                     {BlockKind::Parenthetical, "(beat)"},
                                     {BlockKind::Dialogue, dialogue_lines(2)}});
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 2u);
    // Room under the cue: 720 - 624 - 12 - 12 - 12 = 60, five lines; the fifth is "(beat)".
    const auto first = lines_of_block(p, 0, 2);
    ASSERT_NE(first, nullptr);
    // The break is moved up one line, from after "(beat)" to before it. Four lines stay and three
    // follow, so both sides still have at least two, and the parenthetical opens the rest of the
    // speech.
    EXPECT_EQ(first->end_line, 4u);
    EXPECT_EQ(lines_of_block(p, 0, 3), nullptr);
    EXPECT_NE(lines_of_block(p, 1, 3), nullptr);
}

TEST_F(Pagination, ShortSpeechMovesWhole) {
    // A cue and a 3-line dialogue that do not fit: fewer than four lines never break.
    core::Script script = script_of({{BlockKind::Action, action_lines(50)},
                                     {BlockKind::Character, "Edward"},
                                     {BlockKind::Dialogue, dialogue_lines(3)}});
    // Blank line and cue end at 696, which leaves 24 points for 36 points of dialogue. Three lines
    // cannot be split with two on each side, so the cue must move with them.
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(lines_of_block(p, 0, 1), nullptr);
    EXPECT_FLOAT_EQ(item_top(p, *lines_of_block(p, 1, 1)), 72);
    // A speech that moves whole is not a broken one, so page 1 gets no marker.
    EXPECT_TRUE(items_of(p.pages[0], PlacedItemKind::More).empty());
}

TEST_F(Pagination, TransitionStaysWithTheEndOfASpeech) {
    // The speech alone fits on page 1; with the transition after it, it breaks 2 + 2 so that
    // the transition starts page 2 below the speech's last lines.
    core::Script script = script_of({{BlockKind::Action, action_lines(47)},
                                     {BlockKind::Character, "Edward"},
                                     {BlockKind::Dialogue, dialogue_lines(4)},
                                     {BlockKind::Transition, "cut to:"}});
    // The cue ends at 660 and four lines of dialogue at 708. The transition needs a blank line and
    // a line of its own, up to 732, which is past 720. Moving it alone would part it from the
    // speech, so two lines go with it.
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(lines_of_block(p, 0, 2)->end_line, 2u);
    EXPECT_EQ(lines_of_block(p, 1, 2)->first_line, 2u);
    EXPECT_NE(lines_of_block(p, 1, 3), nullptr);

    // The same speech without the transition ends at 708 and stays on one page, which shows that
    // the transition caused the break above.
    script.blocks.pop_back();
    p = paginate(ts, script);
    EXPECT_EQ(p.pages.size(), 1u);
}

TEST_F(Pagination, ContinuedMarkerIsNotRepeated) {
    // The source cue already ends in the marker, in lower case. The repeated cue must recognise it
    // whatever its case, or it would read "(CONT'D) (CONT'D)".
    core::Script script = script_of({{BlockKind::Action, action_lines(44)},
                                     {BlockKind::Character, "Edward (cont'd)"},
                                     {BlockKind::Dialogue, dialogue_lines(10)}});
    PaginatedScript p = paginate(ts, script);
    const auto cue = items_of(p.pages[1], PlacedItemKind::ContinuedCue);
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_EQ(p.layouts[cue[0].layout]->text, "\u200EEDWARD (CONT'D)");
}

TEST_F(Pagination, UrduSpeechContinuesWithUrduMarkers) {
    core::Script script = script_of({{BlockKind::Action, action_lines(44)},
                                     {BlockKind::Character, "ندیم"},
                                     {BlockKind::Dialogue, std::string("یہ ایک بہت لمبی بات ہے ") +
                                                               "جو کئی سطروں پر پھیلی ہوئی ہے۔ "}});
    // Five doublings make 32 copies of the sentence, far more than the room left on page 1,
    // without relying on where the Urdu words wrap.
    for (int i = 0; i < 5; ++i) {
        script.blocks[2].text += script.blocks[2].text;
    }
    PaginatedScript p = paginate(ts, script);
    ASSERT_GE(p.pages.size(), 2u);
    const auto more = items_of(p.pages[0], PlacedItemKind::More);
    ASSERT_EQ(more.size(), 1u);
    // The marker follows the direction of the speech: Urdu wording, a right-to-left mark in front
    // and a layout that is itself right to left. The script's language setting is left at its
    // default here.
    EXPECT_EQ(p.layouts[more[0].layout]->text, "\u200F(مزید)");
    EXPECT_TRUE(p.layouts[more[0].layout]->rtl);
    const auto cue = items_of(p.pages[1], PlacedItemKind::ContinuedCue);
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_EQ(p.layouts[cue[0].layout]->text, "\u200Fندیم (جاری)");
    // Right-to-left boxes are mirrored: the cue's right edge lies at 612 - 266.4.
    EXPECT_FLOAT_EQ(cue[0].x, 612 - 266.4f - 237.6f);
    // Urdu lines are 22.8 points apart.
    const TextLayout& dialogue = *p.layouts[2];
    ASSERT_GE(dialogue.lines.size(), 2u);
    // This is 1.9 times the 12-point size, so sums in steps of 12 do not hold for Urdu blocks.
    EXPECT_FLOAT_EQ(dialogue.lines[1].top - dialogue.lines[0].top, 22.8f);
}

TEST_F(Pagination, RightToLeftDialogueIsMirrored) {
    // The dialogue column is 252 points wide and starts at 180. On Letter its mirror image starts
    // at 612 - 180 - 252 = 180, the same place, so that paper alone could not show mirroring. A4
    // is 595 points wide and gives 595 - 180 - 252 = 163.
    for (auto [paper, x] : {std::pair{core::Paper::UsLetter, 180.0f}, {core::Paper::A4, 163.0f}}) {
        core::Script script = script_of({{BlockKind::Character, "ندیم"},
                                         {BlockKind::Dialogue, "یہ ایک مثال ہے"},
                                         {BlockKind::Action, "Plain action."}});
        script.settings.paper = paper;
        PaginatedScript p = paginate(ts, script);
        const auto dialogue = lines_of_block(p, 0, 1);
        ASSERT_NE(dialogue, nullptr);
        EXPECT_FLOAT_EQ(dialogue->x, x);
        // Mirroring goes by the direction of each block's text: the English action keeps its left
        // edge although Urdu stands before it.
        EXPECT_FLOAT_EQ(lines_of_block(p, 0, 2)->x, 108);
    }
}

TEST_F(Pagination, DualDialogueSitsInTwoColumns) {
    core::Script script = script_of({{BlockKind::Character, "Edward"},
                                     {BlockKind::Dialogue, "Hello."},
                                     {BlockKind::Character, "Will"},
                                     {BlockKind::Dialogue, dialogue_lines(3)},
                                     {BlockKind::Character, "Sandra"},
                                     {BlockKind::Dialogue, "And me."},
                                     {BlockKind::Action, "After."}});
    // The flag sits on the second cue and pairs its speech with the one before it.
    script.blocks[2].dual = true;
    script.blocks[4].dual = true; // a third dual speech is an ordinary one
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 1u);
    // Cue and dialogue of the left, the right and then the ordinary speech. The right column is
    // the left one moved by 223.2 points: 172.8 becomes 396 and 108 becomes 331.2.
    const float xs[] = {172.8f, 108, 396, 331.2f, 266.4f, 180};
    for (std::size_t b = 0; b < 6; ++b) {
        SCOPED_TRACE(b);
        const auto item = lines_of_block(p, 0, b);
        ASSERT_NE(item, nullptr);
        EXPECT_FLOAT_EQ(item->x, xs[b]);
    }
    // Both cues start on the same line, so the second speech does not advance the page below the
    // first.
    EXPECT_FLOAT_EQ(item_top(p, *lines_of_block(p, 0, 0)), 72);
    EXPECT_FLOAT_EQ(item_top(p, *lines_of_block(p, 0, 2)), 72);
    // Dual widths: dialogue 208.8 points wraps the 35-character lines.
    EXPECT_GT(p.layouts[3]->lines.size(), 3u);
    // The pair takes the height of its taller side; then a blank line before the next cue.
    const float right_height = 12 + p.layouts[3]->height;
    EXPECT_FLOAT_EQ(item_top(p, *lines_of_block(p, 0, 4)), 72 + right_height + 12);
}

TEST_F(Pagination, DualDialogueAdvancesByBlankThenHeight) {
    // Urdu line heights are not exact in floats: after the pair, y is (y + blank) + height,
    // evaluated in that order.
    const std::string sentence = "یہ ایک بہت لمبی بات ہے جو کئی سطروں پر پھیلی ہوئی ہے۔ ";
    core::Script script = script_of({{BlockKind::Action, sentence + sentence},
                                     {BlockKind::Character, "ندیم"},
                                     {BlockKind::Dialogue, sentence + sentence},
                                     {BlockKind::Character, "ندیم"},
                                     {BlockKind::Dialogue, "ہاں"},
                                     {BlockKind::Action, "x"}});
    script.blocks[3].dual = true;
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 1u);
    const float y = 72.0f + p.layouts[0]->height;
    // Each side is the sum of its cue and its dialogue, and the taller one decides how far the
    // page advances.
    const float h = std::max(p.layouts[1]->height + p.layouts[2]->height,
                             p.layouts[3]->height + p.layouts[4]->height);
    const float after = y + 12.0f + h;
    // If both orders gave the same float, the last check would pass for either and prove nothing.
    // A change of text or font that loses the difference stops the test here.
    ASSERT_NE(after, y + (12.0f + h)); // the fixture shows the difference
    // Compared exactly on purpose: EXPECT_FLOAT_EQ allows a few units in the last place and could
    // hide the very difference this test is about. The added 12 is the blank line before the
    // action.
    EXPECT_EQ(item_top(p, *lines_of_block(p, 0, 5)), after + 12.0f);
}

TEST_F(Pagination, ForcedBreaksNeverMakeEmptyPages) {
    core::Script script = script_of(
        {{BlockKind::Action, "One."}, {BlockKind::Action, "Two."}, {BlockKind::Action, "Three."}});
    script.blocks[0].page_break_before = true;
    script.blocks[1].page_break_before = true;
    script.blocks[2].page_lock = core::PageLock{"5", true};
    PaginatedScript p = paginate(ts, script);
    // The break before the first block finds the page still empty and adds none. The one before
    // the second block starts page 2, and the third block joins it there.
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_NE(lines_of_block(p, 0, 0), nullptr);
    EXPECT_NE(lines_of_block(p, 1, 1), nullptr);
    EXPECT_NE(lines_of_block(p, 1, 2), nullptr); // a continued lock starts no page
}

TEST_F(Pagination, LockedPagesAreLabelledAndNumbered) {
    core::Script script = script_of({{BlockKind::Action, "Before."},
                                     {BlockKind::Action, "Locked."},
                                     {BlockKind::Action, "After."}});
    script.blocks[1].page_lock = core::PageLock{"12", false};
    script.blocks[2].page_break_before = true;
    // A lock that is not continued starts a page by itself, and the forced break starts a third.
    // Pages without a lock take their label from the lock before them plus a letter, so the page
    // after "12" is "12A"; the one ahead of the first lock counts from 0 and is "0A".
    PaginatedScript p = paginate(ts, script);
    ASSERT_EQ(p.pages.size(), 3u);
    EXPECT_EQ(p.pages[0].label, "0A");
    EXPECT_EQ(p.pages[1].label, "12");
    EXPECT_EQ(p.pages[2].label, "12A");
    EXPECT_EQ(page_label_of_block(p, 2), "12A");
    const auto number = items_of(p.pages[2], PlacedItemKind::PageNumber);
    ASSERT_EQ(number.size(), 1u);
    // The printed number is made from the label, not from the page's count, and ends in a full
    // stop.
    EXPECT_EQ(p.layouts[number[0].layout]->text, "\u200E12A.");
    EXPECT_EQ(page_labels(p).size(), 3u);
    EXPECT_EQ(page_labels(p)[1], (PageLabelEntry{1, "12", false}));
}

TEST_F(Pagination, PageNumbersFollowNumeralsAndLanguage) {
    core::Script script = script_of({{BlockKind::Action, "One."}, {BlockKind::Action, "Two."}});
    script.blocks[1].page_break_before = true;
    PaginatedScript p = paginate(ts, script);
    // The first page of the script has a number but does not print it.
    EXPECT_TRUE(items_of(p.pages[0], PlacedItemKind::PageNumber).empty());
    auto number = items_of(p.pages[1], PlacedItemKind::PageNumber);
    ASSERT_EQ(number.size(), 1u);
    EXPECT_EQ(p.layouts[number[0].layout]->text, "\u200E2.");
    EXPECT_FLOAT_EQ(number[0].x, 612 - 144);
    EXPECT_FLOAT_EQ(item_top(p, number[0]), 36);

    // The two settings act apart: numerals choose the digits, language chooses the side of the
    // page. With both set to Urdu the number loses its full stop and its box moves from 468 to 72.
    script.settings.numerals = core::Numerals::Urdu;
    script.settings.language = core::Language::Urdu;
    p = paginate(ts, script);
    number = items_of(p.pages[1], PlacedItemKind::PageNumber);
    ASSERT_EQ(number.size(), 1u);
    EXPECT_EQ(p.layouts[number[0].layout]->text, "\u200F\u06F2");
    EXPECT_FLOAT_EQ(number[0].x, 72);

    // Western digits on an Urdu page read "2.", at the same outer edge as the Urdu number.
    script.settings.numerals = core::Numerals::Western;
    p = paginate(ts, script);
    number = items_of(p.pages[1], PlacedItemKind::PageNumber);
    ASSERT_EQ(number.size(), 1u);
    const TextLayout& western = *p.layouts[number[0].layout];
    EXPECT_EQ(western.text, "\u200E2.");
    EXPECT_FLOAT_EQ(number[0].x, 72);
    ASSERT_FALSE(western.lines.empty());
    // The line's x is measured from the box, so the box at 72 is not enough: text aligned to the
    // far side of the box would pass the check above and still stand away from the margin.
    EXPECT_NEAR(western.lines[0].x, 0, 0.5f) << "flush with the left margin";
}

TEST_F(Pagination, RevisionMarksAndHeader) {
    core::Script script = script_of({{BlockKind::Action, action_lines(2)},
                                     {BlockKind::Action, "   "},
                                     {BlockKind::Action, "Unchanged."}});
    script.blocks[0].revision = 2;
    script.blocks[1].revision = 2;
    script.settings.revision = 2;
    // The two revised blocks match the script's current revision. The third is left unmarked, so
    // its line gets no star.
    PaginatedScript p = paginate(ts, script);
    const auto marks = items_of(p.pages[0], PlacedItemKind::RevisionMark);
    ASSERT_EQ(marks.size(), 2u); // one per line of block 0; none for the blank block
    const TextLayout& star = *p.layouts[marks[0].layout];
    EXPECT_EQ(star.text, "\u200E*");
    EXPECT_FLOAT_EQ(marks[0].x, 612 - 39.6f);
    const auto lines = lines_of_block(p, 0, 0);
    EXPECT_FLOAT_EQ(marks[1].y + star.lines[0].baseline,
                    lines->y + p.layouts[0]->lines[1].baseline);
    const auto header = items_of(p.pages[0], PlacedItemKind::RevisionHeader);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_FLOAT_EQ(header[0].x, 108);
}

TEST_F(Pagination, SceneNumbersSitInBothMargins) {
    core::Script script =
        script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"}, {BlockKind::Action, "Quiet."}});
    script.settings.scene_numbers = true;
    PaginatedScript p = paginate(ts, script);
    const auto numbers = items_of(p.pages[0], PlacedItemKind::SceneNumber);
    // One heading gives two items, left margin first.
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(p.layouts[numbers[0].layout]->text, "\u200E1");
    EXPECT_FLOAT_EQ(numbers[0].x, 36);
    EXPECT_FLOAT_EQ(numbers[1].x, 612 - 64.8f);
    const auto heading = lines_of_block(p, 0, 0);
    const float baseline = heading->y + p.layouts[0]->lines[0].baseline;
    for (const PlacedItem& n : numbers) {
        // Baselines are compared instead of y because number and heading are separate layouts,
        // each with its own origin.
        EXPECT_FLOAT_EQ(n.y + p.layouts[n.layout]->lines[0].baseline, baseline);
    }
    // The left number is end-aligned: its text ends at the box's right edge.
    const auto& left = *p.layouts[numbers[0].layout];
    // Line positions are relative to the box. On the page the number ends at 36 + 61.2 = 97.2,
    // just short of the text at 108, and longer numbers grow to the left.
    EXPECT_NEAR(left.lines[0].x + left.lines[0].width, 61.2f, 0.01f);
}

TEST_F(Pagination, TitlePagePlacesKeyedAndOtherFields) {
    core::Script script = script_of({{BlockKind::Action, "Start."}});
    // Keys match whatever their case, and the items come out in the order of the places on the
    // page: the title is first although the author is listed before it. Of two fields with the
    // same key the first one wins.
    script.title.fields = {{"AUTHOR", "John August", {}},
                           {"title", "Big Fish", {}},
                           {"Title", "Second title", {}},
                           {"Contact", "Somewhere\nLos Angeles", {}}};
    PaginatedScript p = paginate(ts, script);
    const auto titles = items_of(p.pages[0], PlacedItemKind::TitleText);
    ASSERT_EQ(titles.size(), 3u); // the second "title" is not placed
    EXPECT_EQ(p.layouts[titles[0].layout]->text, "\u200EBig Fish");
    EXPECT_FLOAT_EQ(item_top(p, titles[0]), 216);
    EXPECT_FLOAT_EQ(titles[0].x, 72);
    // "Author" follows the title's line and its four blank lines.
    EXPECT_FLOAT_EQ(item_top(p, titles[1]), 216 + 12 + 48);
    // The contact block ends at the bottom margin.
    const TextLayout& contact = *p.layouts[titles[2].layout];
    // The contact block is placed from below: its y is 720 less its height, so more lines push its
    // top up and leave its end where it is.
    EXPECT_FLOAT_EQ(titles[2].y + contact.height, 792 - 72);
    EXPECT_FLOAT_EQ(titles[2].x, 108);
}

TEST_F(Pagination, RepaginationReshapesOnlyChangedBlocks) {
    core::Script script = script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                                     {BlockKind::Action, "Quiet."},
                                     {BlockKind::Character, "Edward"},
                                     {BlockKind::Dialogue, "Hello."}});
    // The first call only fills the typesetter's cache. The counts taken after it are the base for
    // the checks that follow.
    paginate(ts, script);
    const std::uint64_t built = ts.layouts_built();
    const std::size_t cached = ts.cache_size();
    paginate(ts, script);
    EXPECT_EQ(ts.layouts_built(), built);
    // A changed text needs one new layout, and the other blocks are served from the cache. Since
    // the old layout goes as the new one comes, the cache does not grow with each edit.
    script.blocks[1].text = "Quiet!";
    paginate(ts, script);
    EXPECT_EQ(ts.layouts_built(), built + 1);
    EXPECT_EQ(ts.cache_size(), cached); // the old layout of block 1 was evicted
}

TEST_F(Pagination, EveryBlockGetsAFirstPage) {
    core::Script script = script_of({{BlockKind::Character, "Edward"},
                                     {BlockKind::Dialogue, "Hi."},
                                     {BlockKind::Character, "Will"},
                                     {BlockKind::Dialogue, "Hi."},
                                     {BlockKind::Character, "Lonely cue"},
                                     {BlockKind::Transition, "cut to:"}});
    script.blocks[2].dual = true;
    // The blocks include the two cases most easily left out of the page index: a speech in the
    // right column of a pair, and a cue with no dialogue after it.
    PaginatedScript p = paginate(ts, script);
    for (std::size_t b = 0; b < script.blocks.size(); ++b) {
        EXPECT_EQ(page_of_block(p, b), 0u) << b;
    }
    // A block past the end of the script has no page, and the lookup says so instead of giving
    // page 0.
    EXPECT_EQ(page_of_block(p, 99), std::nullopt);
    const TextLayout& transition = *p.layouts[5];
    // End alignment: the transition's text ends at the right edge of its 432-point box.
    EXPECT_NEAR(transition.lines[0].x + transition.lines[0].width, 432, 0.01f);
}

} // namespace
} // namespace darv::layout

namespace darv::layout {
namespace {

// Nothing may lie below the paper: a cue taller than a page is broken over pages like a tall
// block, and its speech follows where it ends.
TEST(PaginationTallCue, EveryLineLiesInTheTextAreaOfSomePage) {
    std::string cue;
    std::string urdu_cue;
    // A cue column of 237.6 points holds four of these words, so 400 of them make about 100 lines
    // or 1200 points, nearly twice the 648 of a page.
    for (int i = 0; i < 400; ++i) {
        cue += "NASREEN ";
        urdu_cue += "نسرین ";
    }
    struct Case {
        const char* name;
        std::vector<std::pair<core::BlockKind, std::string>> blocks;
    };
    const Case cases[] = {
        {"tall cue, short speech",
         {{BlockKind::Action, "Before."},
          {BlockKind::Character, cue},
          {BlockKind::Dialogue, "Hello."},
          {BlockKind::Action, "After."}}},
        {"tall cue, long speech",
         {{BlockKind::Character, cue},
          {BlockKind::Parenthetical, "(quietly)"},
          {BlockKind::Dialogue, dialogue_lines(90)}}},
        {"tall cue alone", {{BlockKind::Character, cue}}},
        {"tall Urdu cue", {{BlockKind::Character, urdu_cue}, {BlockKind::Dialogue, "ہاں۔"}}},
    };
    Typesetter ts = make_typesetter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script script;
        for (const auto& [kind, text] : c.blocks) {
            script.blocks.push_back(block(kind, text));
        }
        const PaginatedScript p = paginate(ts, script);
        // For each block, the line that has to come next. It starts at 0 and moves to the end of
        // each piece found, over all the pages in turn.
        std::vector<std::uint64_t> placed(script.blocks.size(), 0);
        for (std::size_t page = 0; page < p.pages.size(); ++page) {
            for (const PlacedItem& item : p.pages[page].items) {
                // Page numbers, markers and repeated cues are passed over: a page number stands at
                // 36, above the text area, and none of them hold lines of a block.
                if (item.kind != PlacedItemKind::Lines) {
                    continue;
                }
                const TextLayout& l = *p.layouts[item.layout];
                for (std::uint64_t line = item.first_line; line < item.end_line; ++line) {
                    // The hundredth of a point allows for rounding where line heights such as the
                    // Urdu ones are added up as floats.
                    EXPECT_GE(item.y + l.lines[line].top, p.top_margin - 0.01f) << page;
                    EXPECT_LE(item.y + l.lines[line].bottom,
                              p.page_height - p.bottom_margin + 0.01f)
                        << "page " << page << " block " << item.block;
                }
                // A piece that starts later than expected means lost lines, one that starts
                // earlier means lines placed twice.
                EXPECT_EQ(item.first_line, placed[item.block]) << "lines in order, once each";
                placed[item.block] = item.end_line;
            }
        }
        for (std::size_t b = 0; b < script.blocks.size(); ++b) {
            // The check above cannot see a block that stops short or is left out altogether; this
            // one does, as its count would stay below the number of lines laid out.
            EXPECT_EQ(placed[b], p.layouts[b]->lines.size()) << "block " << b;
        }
        // Guards the fixture: on a single page the cue would not be tall and the checks above
        // would say little.
        EXPECT_GE(p.pages.size(), 2u);
    }
}

// The workers of a fresh typesetter (each with a font map and FreeType faces of its own) shape
// a script into the very pagination one thread makes: the same pages, items and layouts.
TEST(PaginationOnWorkers, EqualsThePaginationOfOneThread) {
    core::Script script;
    for (int scene = 0; scene < 30; ++scene) {
        const std::string n = std::to_string(scene);
        script.blocks.push_back(block(BlockKind::SceneHeading, "INT. HOUSE " + n + " - DAY"));
        // The scene number makes every heading and action a different text, so the workers have
        // that many separate layouts to make.
        script.blocks.push_back(block(BlockKind::Action, action_lines(1 + scene % 5) + n));
        // Every third scene, from 0 on, speaks Urdu, so both scripts and both directions are
        // shaped side by side.
        core::Block cue = block(BlockKind::Character, scene % 3 ? "EDWARD" : "عمران");
        script.blocks.push_back(cue);
        core::Block line = block(BlockKind::Dialogue, scene % 3 ? dialogue_lines(2 + scene % 7)
                                                                : "یہ ایک مثال ہے " + n);
        // The three flags run in steps of 2, 4 and 5 scenes and so mix differently from one scene
        // to the next: scene 0 sets the first, scene 2 the first and third, scene 11 none.
        line.marks.push_back({{0, 6}, {scene % 2 == 0, scene % 4 == 1, scene % 5 == 2}});
        script.blocks.push_back(line);
    }
    auto paginated_on = [&](unsigned threads) {
        // Each shapes everything itself rather than take the other's results from the cache.
        clear_shape_cache();
        // A typesetter of its own for each run, as one that is used again would hand back the
        // layouts it has kept. The worker count is set before it lays anything out.
        Typesetter ts = make_typesetter();
        ts.set_worker_threads(threads);
        return paginate(ts, script);
    };
    const PaginatedScript one = paginated_on(1);
    const PaginatedScript many = paginated_on(8);
    ASSERT_GE(one.pages.size(), 6u);
    EXPECT_EQ(many.pages, one.pages);
    // Must hold before the loop, which uses the indices of one vector to read the other.
    ASSERT_EQ(many.layouts.size(), one.layouts.size());
    for (std::size_t i = 0; i < one.layouts.size(); ++i) {
        SCOPED_TRACE(i);
        // The two runs built their layouts separately, so it is the contents that are compared,
        // not the pointers.
        testing::expect_same_layout(*one.layouts[i], *many.layouts[i]);
    }
}

// A watched pagination counts every block twice, laid out and placed, while shaping in pieces:
// its pages are those of an unwatched one, and it ends at twice the number of blocks having only
// ever grown.
TEST_F(Pagination, AWatchedPaginationCountsItsBlocksAndPlacesTheSame) {
    core::Script script;
    // The number in each text keeps the 1300 blocks distinct, so none can borrow the layout of
    // another.
    for (int i = 0; i < 1300; ++i) {
        script.blocks.push_back(block(i % 7 == 0 ? BlockKind::SceneHeading : BlockKind::Action,
                                      (i % 7 == 0 ? "INT. ROOM " : "She waits, ") +
                                          std::to_string(i)));
    }
    PaginationProgress progress;
    std::atomic<bool> done{false};
    std::vector<std::uint64_t> seen;
    // The watcher reads the counter while paginate() runs on the test's own thread. Both values it
    // shares with that thread during the run are atomic; the vector is its own until it ends.
    std::thread watcher([&] {
        while (!done.load()) {
            seen.push_back(progress.done.load());
            std::this_thread::yield();
        }
    });
    Typesetter watched_ts = make_typesetter();
    const PaginatedScript watched = paginate(watched_ts, script, &progress);
    done = true;
    // Joining comes before the vector is read: until then the watcher may still be adding to it.
    watcher.join();
    const PaginatedScript plain = paginate(ts, script);
    EXPECT_EQ(watched.pages, plain.pages);
    // 1300 blocks laid out and 1300 placed make 2600.
    EXPECT_EQ(progress.done.load(), 2 * script.blocks.size());
    // Equal neighbours are fine, as the watcher often reads the same count twice. If it gets no
    // turn before the work is done the list is empty, which also counts as sorted, so the test
    // does not depend on timing.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

} // namespace
} // namespace darv::layout
