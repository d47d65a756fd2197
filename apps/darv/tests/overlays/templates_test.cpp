/*
 * Builds scripts from templates and checks them as plain values, as the state of the app once one
 * is installed, and as the bars of the thumbnails drawn for them. A table of expected settings,
 * title fields and blocks judges new_script_from_template directly. The installing tests then take
 * that function's result as their reference, so they show that the app holds what the template
 * built, not that its content is right. The drawing test lays out real widgets through the sheet
 * harness and measures their boxes against fractions of the page width.
 */
#include "overlays/templates.h"

#include "app/message.h"
#include "app/state.h"
#include "input/support/app_fixture.h"
#include "overlays/support/sheet_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace darv::app::overlays {
namespace {

using core::BlockKind;
using core::Language;
using core::Numerals;
using core::Paper;

// What one template must yield. The title pairs are key then value, in the order of the page;
// page_breaks holds indices into blocks, and caret is such an index too. The serial flag is asked
// of the template itself, since it is not read from the script.
struct Expected {
    ScriptTemplate t;
    Language language;
    Numerals numerals;
    Paper paper;
    std::vector<std::pair<std::string, std::string>> title;
    std::vector<std::pair<BlockKind, std::string>> blocks;
    std::vector<std::size_t> page_breaks;
    std::size_t caret;
    bool serial;
};

// The test walks these rows rather than script_templates, so a template without a row here goes
// unchecked by it.
std::vector<Expected> expected_templates() {
    // An empty heading is where writing starts, so each row's caret is the index of its first one:
    // 0 when it opens the script, 1 when "FADE IN:" or "TEASER" stands before it. In the TV series
    // the breaks 3 and 6 are "ACT ONE" and "ACT TWO"; "TEASER" at 0 has none, as it opens the
    // script anyway.
    const std::pair<BlockKind, std::string> heading{BlockKind::SceneHeading, ""};
    return {
        {ScriptTemplate::Screenplay, Language::English, Numerals::Western, Paper::UsLetter, {}, {heading}, {}, 0, false},
        {ScriptTemplate::ShortFilm, Language::English, Numerals::Western, Paper::UsLetter, {},
         {{BlockKind::Transition, "FADE IN:"}, heading, {BlockKind::Transition, "FADE OUT."}}, {}, 1, false},
        {ScriptTemplate::TvSeries, Language::English, Numerals::Western, Paper::UsLetter,
         {{"Source", "Episode 1"}},
         {{BlockKind::Centered, "TEASER"}, heading, {BlockKind::Centered, "END OF TEASER"},
          {BlockKind::Centered, "ACT ONE"}, heading, {BlockKind::Centered, "END OF ACT ONE"},
          {BlockKind::Centered, "ACT TWO"}, heading, {BlockKind::Centered, "END OF ACT TWO"}},
         {3, 6}, 1, true},
        {ScriptTemplate::UrduScript, Language::Urdu, Numerals::Urdu, Paper::A4, {{"Credit", "تحریر"}}, {heading}, {}, 0, false},
        {ScriptTemplate::UrduDramaSerial, Language::Urdu, Numerals::Urdu, Paper::A4,
         {{"Credit", "تحریر"}, {"Source", "قسط ۱"}}, {heading}, {}, 0, true},
        {ScriptTemplate::Bilingual, Language::Bilingual, Numerals::Western, Paper::A4, {}, {heading}, {}, 0, false},
    };
}

TEST(Templates, EachYieldsItsSettingsTitleFieldsAndBlocks) {
    for (const Expected& e : expected_templates()) {
        // The template is traced as its number, which tells the failing row from the others.
        SCOPED_TRACE(int(e.t));
        const core::Script s = new_script_from_template(e.t);
        EXPECT_EQ(s.settings.language, e.language);
        EXPECT_EQ(s.settings.numerals, e.numerals);
        EXPECT_EQ(s.settings.paper, e.paper);
        EXPECT_FALSE(s.settings.scene_numbers);
        EXPECT_TRUE(s.settings.auto_continued);
        EXPECT_FALSE(s.settings.mark_revisions);
        EXPECT_EQ(s.settings.revision, 0);
        EXPECT_TRUE(s.profiles.empty());
        EXPECT_TRUE(s.writing.empty());
        // The size is asserted, not just expected, because the loop below indexes both lists by
        // the expected size. A failed assertion ends the whole test, so the later templates are
        // then not looked at.
        ASSERT_EQ(s.title.fields.size(), e.title.size());
        for (std::size_t i = 0; i < e.title.size(); ++i) {
            EXPECT_EQ(s.title.fields[i].key, e.title[i].first);
            EXPECT_EQ(s.title.fields[i].value, e.title[i].second);
            EXPECT_TRUE(s.title.fields[i].marks.empty());
        }
        ASSERT_EQ(s.blocks.size(), e.blocks.size());
        for (std::size_t i = 0; i < e.blocks.size(); ++i) {
            SCOPED_TRACE(i);
            // Starting from a default block and comparing whole blocks catches a stray note,
            // comment or lock without naming those fields.
            core::Block plain;
            plain.kind = e.blocks[i].first;
            plain.text = e.blocks[i].second;
            // For the TV series, i = 3 is found in {3, 6} and expects a break, while i = 4, the
            // heading below "ACT ONE", expects none.
            plain.page_break_before =
                std::find(e.page_breaks.begin(), e.page_breaks.end(), i) != e.page_breaks.end();
            // Every other field at its empty value.
            EXPECT_EQ(s.blocks[i], plain);
        }
        EXPECT_EQ(template_caret_block(s), e.caret);
        EXPECT_EQ(template_is_serial(e.t), e.serial);
    }
}

// Each case sets one rule against its neighbour. A written heading hands the caret on when the
// block after it is empty, and keeps it when that block has words. With no heading, or no blocks
// at all, the answer is 0, so for an empty script the result is not the index of a real block.
TEST(Templates, CaretGoesToTheFirstHeadingOrTheEmptyBlockAfterAWrittenOne) {
    using testing::script_of;
    struct Case {
        core::Script script;
        std::size_t caret;
    };
    const std::vector<Case> cases{
        {script_of({}), 0},
        {script_of({{BlockKind::Action, "No heading at all."}}), 0},
        {script_of({{BlockKind::Action, "Cold open."}, {BlockKind::SceneHeading, ""}}), 1},
        {script_of({{BlockKind::SceneHeading, "INT. ROOF - NIGHT"}, {BlockKind::Action, ""}}), 1},
        {script_of({{BlockKind::SceneHeading, "INT. ROOF - NIGHT"}, {BlockKind::Action, "Wind."}}), 0},
        // A written heading as the last block keeps the caret on it.
        {script_of({{BlockKind::Action, "x"}, {BlockKind::SceneHeading, "EXT. PIER - DAY"}}), 1},
    };
    // The scripts carry no names, so the position in the list is printed to tell which case
    // failed.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(template_caret_block(cases[i].script), cases[i].caret) << i;
}

TEST(Templates, InstallingReplacesTheDocumentAndScrollsToTheTop) {
    App app = testing::app_with(testing::script_of({{BlockKind::SceneHeading, "INT. OLD - DAY"},
                                                    {BlockKind::Action, "Old words."}}));
    // A path and an open comparison are planted first, so that finding them gone below proves the
    // install cleared them.
    app.document.document_path = "/tmp/old.darv";
    app.document.compare_view = CompareState{};
    // The test asks for a larger number later, not for exactly one more, so an install may count
    // more than one step.
    const auto generation = app.document.document_generation;

    Task task = install_template_script(app, ScriptTemplate::TvSeries);
    EXPECT_EQ(app.editor.script(), new_script_from_template(ScriptTemplate::TvSeries));
    // Block 1 is the empty heading under "TEASER". Caret and anchor are both checked because equal
    // positions mean that nothing is selected.
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{1, 0}));
    EXPECT_EQ(app.editor.selection().anchor, (editor::TextPos{1, 0}));
    EXPECT_FALSE(app.document.document_path);
    EXPECT_FALSE(app.document.compare_view);
    EXPECT_GT(app.document.document_generation, generation);
    // The new script has no path yet still counts as unchanged, so replacing it at once loses no
    // writing.
    EXPECT_FALSE(app.editor.has_unsaved_changes());
    // A serial of one episode: nothing before or after, episode 0 open, episode 1 next.
    ASSERT_TRUE(app.document.serial);
    EXPECT_EQ(*app.document.serial, (store::Serial{{}, {}, 0, 1}));
    // "ACT ONE" and "ACT TWO" each open a page.
    const auto& first_page = app.pages.paginated.first_page;
    // One entry for each of the nine blocks; asserted because the lines below index up to 6.
    ASSERT_EQ(first_page.size(), 9u);
    EXPECT_GT(first_page[3], first_page[2]);
    EXPECT_GT(first_page[6], first_page[5]);
    // The heading shares the page of "ACT ONE", so the break falls before the act and not again
    // after its title.
    EXPECT_EQ(first_page[4], first_page[3]);

    // The scroll is a request carried by the returned task, so it is read from there rather than
    // from the state of the app.
    const auto ops = task.widget_operations();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, ui::WidgetOperation::Kind::ScrollTo);
    EXPECT_EQ(ops[0].id, "pages");
    EXPECT_EQ(ops[0].absolute.y, 0);

    // A template that is not a serial drops the serial of the document before it.
    install_template_script(app, ScriptTemplate::UrduScript);
    EXPECT_FALSE(app.document.serial);
    EXPECT_EQ(app.editor.script().settings.language, Language::Urdu);
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{0, 0}));
}

TEST(Templates, ThumbnailLinesMirrorOnlyTheUrduLines) {
    const auto screenplay = thumbnail_lines(ScriptTemplate::Screenplay);
    const auto urdu = thumbnail_lines(ScriptTemplate::UrduScript);
    ASSERT_EQ(screenplay.size(), 10u);
    ASSERT_EQ(urdu.size(), screenplay.size());
    for (std::size_t i = 0; i < urdu.size(); ++i) {
        EXPECT_EQ(screenplay[i].rtl, 0) << i;
        EXPECT_EQ(urdu[i].rtl, 1) << i;
        // With the direction cleared on a copy, the whole lines must be equal: the Urdu page may
        // differ from the screenplay in direction and in nothing else.
        ThumbnailLine same = urdu[i];
        same.rtl = 0;
        EXPECT_EQ(same, screenplay[i]) << i;
    }
    const auto bilingual = thumbnail_lines(ScriptTemplate::Bilingual);
    // Of the nine lines, 0 to 3 run left to right and 4 to 8 right to left.
    ASSERT_EQ(bilingual.size(), 9u);
    for (std::size_t i = 0; i < bilingual.size(); ++i)
        EXPECT_EQ(bilingual[i].rtl, i >= 4 ? 1 : 0) << i;
    for (const auto t : {ScriptTemplate::ShortFilm, ScriptTemplate::TvSeries})
        for (const auto& line : thumbnail_lines(t))
            EXPECT_EQ(line.rtl, 0);
    for (const auto& line : thumbnail_lines(ScriptTemplate::UrduDramaSerial))
        EXPECT_EQ(line.rtl, 1);
    EXPECT_EQ(thumbnail_lines(ScriptTemplate::ShortFilm).size(), 8u);
    EXPECT_EQ(thumbnail_lines(ScriptTemplate::TvSeries).size(), 7u);
    EXPECT_EQ(thumbnail_lines(ScriptTemplate::UrduDramaSerial).size(), 4u);
}

// The miniature page's bars, drawn: a mirrored bar ends where the plain one starts from the
// other side, and the A4 pages are taller than the Letter ones.
TEST(Templates, ThumbnailBarsSitWhereTheirLinesSay) {
    // Each thumbnail gets an id from its place in script_templates, which is how the checks below
    // find it again.
    auto sheet = [](const App&) {
        std::vector<ui::Element> pages;
        for (std::size_t i = 0; i < script_templates.size(); ++i)
            pages.push_back(ui::container(template_thumbnail(script_templates[i], 78, PaletteIndex::Light))
                                .id("thumb-" + std::to_string(i)));
        return ui::Element(ui::container(ui::row(std::move(pages)).spacing(20)).padding(20));
    };
    // Six pages of 78 with five gaps of 20 and a padding of 20 at both ends take 608 of the 700
    // pixels, so no page is squeezed.
    auto h = testing::show_sheet(testing::app_with(core::Script{}), sheet, {700, 200});
    h->render();
    for (std::size_t i = 0; i < script_templates.size(); ++i) {
        const ScriptTemplate t = script_templates[i];
        const ui::DumpNode page = testing::node(*h, "thumb-" + std::to_string(i));
        EXPECT_NEAR(page.bounds.width, 78, 0.01) << i;
        EXPECT_NEAR(page.bounds.height, thumbnail_height(t, 78), 0.01) << i;
    }
    // The factors are height over width: 297 / 210 for A4 and 11 / 8.5 for Letter, so about 110.3
    // and 100.9 pixels here.
    EXPECT_NEAR(thumbnail_height(ScriptTemplate::UrduScript, 78), 78 * 1.4142857f, 0.01);
    EXPECT_NEAR(thumbnail_height(ScriptTemplate::Screenplay, 78), 78 * 1.2941177f, 0.01);

    // The first bar (x 0, width 0.5 of the text width T = 0.71 W, dark) starts at the wide left
    // margin on the screenplay; on the Urdu script it is mirrored and the wide margin is on the
    // right.
    const float w = 78, text_width = w - 0.29f * w;
    // Gives the bar's left edge, measured from the page's own, and its width. The walk goes parent
    // first and in child order, and the found check keeps the first match. The pointer leads into
    // the local page, so the numbers are copied out before it goes.
    auto first_bar = [&](std::size_t i) {
        const ui::DumpNode page = testing::node(*h, "thumb-" + std::to_string(i));
        const ui::DumpNode* found = nullptr;
        // A std::function, because the walk has to call itself by name.
        std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& n) {
            // The bar itself, not the full-width line that holds it.
            if (!found && n.kind == "container" && std::abs(n.bounds.height - 2.5f) < 0.01f &&
                n.bounds.width < w - 1)
                found = &n;
            for (const auto& c : n.children)
                walk(c);
        };
        walk(page);
        EXPECT_TRUE(found);
        return found ? std::pair{found->bounds.x - page.bounds.x, found->bounds.width} : std::pair{0.0f, 0.0f};
    };
    const auto [plain_x, plain_width] = first_bar(0);
    EXPECT_NEAR(plain_x, 0.18f * w, 0.01);
    EXPECT_NEAR(plain_width, 0.5f * text_width, 0.01);
    // Index 3 must be the Urdu script and 0 the screenplay, so reordering script_templates breaks
    // these checks. The mirrored bar starts at 8.58 + 27.69 = 36.27 and ends at 63.96, which is
    // 14.04 from the right edge, the same distance as the plain bar has from the left.
    const auto [urdu_x, urdu_width] = first_bar(3);
    EXPECT_NEAR(urdu_x, 0.11f * w + 0.5f * text_width, 0.01);
    EXPECT_NEAR(urdu_width, 0.5f * text_width, 0.01);
    testing::save_palette_shots(*h, "template-thumbnails");
}

} // namespace
} // namespace darv::app::overlays

namespace darv::app::overlays {
namespace {

// Choosing a card on a document without unsaved changes closes the chooser and opens the
// template's script at once.
TEST(Templates, ChoosingACardOpensTheTemplatesScript) {
    App app = testing::app_with(testing::script_of({{core::BlockKind::SceneHeading, "INT. OLD - DAY"}}));
    app.overlays.new_script_open = true;
    app.overlays.template_selection = 1;
    // Asserted because the test is about the path without unsaved changes.
    ASSERT_FALSE(app.editor.has_unsaved_changes());
    testing::send(app, Message::NewScriptFromTemplate{ScriptTemplate::ShortFilm});
    EXPECT_FALSE(app.overlays.new_script_open);
    EXPECT_EQ(app.editor.script(), new_script_from_template(ScriptTemplate::ShortFilm));
    // Block 1 is the empty heading after "FADE IN:".
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{1, 0}));
    EXPECT_FALSE(app.document.serial);
}

} // namespace
} // namespace darv::app::overlays
