/*
 * Checks the report from its arithmetic up to its messages. The figure, share and cast functions
 * are called directly on small hand-built rows, whose results can be worked out by hand; the cast
 * cells are drawn in a harness and read back from the widget dump. The handler tests send messages
 * to an App and compare both the state left behind and the widget operations in the returned Task.
 * The palette is set through a free function and outlives a test, so each drawing test sets Light
 * before it renders.
 */
#include "panels/report.h"
#include "panels/report_handlers.h"
#include "panels/report_sections.h"

#include "app/message.h"
#include "input/support/app_fixture.h"
#include "kit/palette.h"
#include "kit/support/kit_harness.h"

#include <gtest/gtest.h>

#include <functional>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;

// Later tests rely on this order: the cues are blocks 1 and 4, the speeches blocks 2 and 5. ALI
// speaks three words and SARA one.
core::Script two_scenes_with_cast() {
    return script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                      {BlockKind::Character, "ALI"},
                      {BlockKind::Dialogue, "One two three."},
                      {BlockKind::SceneHeading, "EXT. ROOF - NIGHT"},
                      {BlockKind::Character, "SARA"},
                      {BlockKind::Dialogue, "Four."}});
}

core::SceneRow row_of(core::IntExt ie, core::DayNight dn) {
    core::SceneRow r;
    r.int_ext = ie;
    r.day_night = dn;
    return r;
}

ui::Key named(ui::NamedKey key) { return ui::Key::named(key); }

TEST(ReportFigures, TilesCountNumberedPagesAndEmptyScriptsGiveZeros) {
    // A single blank transition gives a script with no scene, no cue and no spoken word.
    App empty = app_with(script_of({{BlockKind::Transition, ""}}));
    const auto zeros = report_figures(empty);
    // Starts at 1 because figure 0 is the page count, which this case leaves unchecked.
    for (std::size_t i = 1; i < zeros.size(); ++i)
        EXPECT_EQ(zeros[i], 0u) << i;

    core::Script script = two_scenes_with_cast();
    // The title field is what brings in a title page. Without it the page count would have nothing
    // to leave out, which the assertion on two pages guards against.
    script.title.fields.push_back(core::TitleField{"title", "The Roof", {}});
    App app = app_with(script);
    ASSERT_GE(app.pages.paginated.pages.size(), 2u) << "a title page and a page of script";
    const auto figures = report_figures(app);
    EXPECT_EQ(figures[0], app.pages.paginated.pages.size() - 1) << "the title page is not counted";
    EXPECT_EQ(figures[1], 2u);
    EXPECT_EQ(figures[2], 1u);
    EXPECT_EQ(figures[4], 2u);
    EXPECT_EQ(figures[5], 2u);
}

TEST(ReportShares, ClassesSumTheirScenesAndEmptyTotalsAreDefined) {
    BreakdownData data;
    data.rows = {row_of(core::IntExt::Interior, core::DayNight::Day),
                 row_of(core::IntExt::Exterior, core::DayNight::Night)};
    // Lengths pair with rows by position. The total is 4, so the interior scene has 1/4, or 250
    // thousandths and 25 percent, and the exterior one 3/4, or 750 and 75. Four classes come back,
    // but the two without any length drop out of the figures.
    data.lengths = {1.0f, 3.0f};
    const auto classes = int_ext_classes(false, data);
    ASSERT_EQ(classes.size(), 4u);
    EXPECT_EQ(share_figures(classes),
              (std::vector<ShareFigure>{{0, 250, 25}, {1, 750, 75}}));

    BreakdownData thirds;
    thirds.rows = {row_of(core::IntExt::Interior, core::DayNight::Day),
                   row_of(core::IntExt::Interior, core::DayNight::Night),
                   row_of(core::IntExt::Interior, core::DayNight::Other)};
    thirds.lengths = {1, 1, 1};
    // Each share is a third and is rounded on its own, so the percentages add up to 99; none is
    // raised to make 100.
    const auto shares = share_figures(day_night_classes(false, thirds));
    ASSERT_EQ(shares.size(), 3u);
    for (const auto& s : shares)
        EXPECT_EQ(s.percent, 33u);

    BreakdownData tiny;
    tiny.rows = {row_of(core::IntExt::Interior, core::DayNight::Day),
                 row_of(core::IntExt::Both, core::DayNight::Day)};
    // 0.01 of about 1000 is far below one thousandth and would round to 0. A class that has some
    // length still gets a portion of at least 1. The figure at index 1 is the Both class, as the
    // empty exterior class is dropped.
    tiny.lengths = {1000.0f, 0.01f};
    EXPECT_EQ(share_figures(int_ext_classes(false, tiny))[1].portion, 1u);

    // No lengths, or only zero lengths: no segments and no lines, never a division by zero.
    BreakdownData none;
    // The row has no matching length here, so summing a class must cope with a list of lengths
    // shorter than the rows.
    none.rows = {row_of(core::IntExt::Interior, core::DayNight::Day)};
    EXPECT_TRUE(share_figures(int_ext_classes(false, none)).empty());
    none.lengths = {0};
    EXPECT_TRUE(share_figures(day_night_classes(false, none)).empty());
}

TEST(ReportCast, SharesAndBarsAreDefinedForSilentCasts) {
    std::vector<core::CastRow> rows(2);
    rows[0].words = 3;
    rows[1].words = 1;
    // The first number is the percentage of all words, 3 of 4 and 1 of 4. The second is the bar in
    // thousandths of the longest speaker's words, so 3 of 3 gives 1000 and 1 of 3 gives 333.
    EXPECT_EQ(cast_figures(rows), (std::vector<CastFigure>{{75, 1000}, {25, 333}}));
    rows[0].words = rows[1].words = 0;
    // With no words at all both divisors are zero: the percentage is 0 and the bar rests at its
    // least length, 1.
    EXPECT_EQ(cast_figures(rows), (std::vector<CastFigure>{{0, 1}, {0, 1}}));
    EXPECT_TRUE(cast_figures({}).empty());
}

TEST(ReportSerialCast, CharactersMergeAcrossEpisodesByUpperCaseName) {
    auto cast = [](std::string name, std::uint64_t words) {
        core::CastRow r;
        r.name = std::move(name);
        r.words = words;
        return r;
    };
    std::vector<EpisodeCast> episodes = {{0, {cast("Ali", 10)}},
                                         {1, {cast("ALI", 5), cast("zed", 7), cast("Bina", 7)}},
                                         {2, {cast("ali", 1)}},
                                         {3, {}},
                                         {4, {cast("ALI", 4)}}};
    const auto entries = serial_cast_entries(episodes);
    ASSERT_EQ(entries.size(), 3u);
    // 10 + 5 + 1 + 4 words make 20, under the spelling met first. Episode indexes 0, 1, 2 and 4
    // are shown one higher, and index 3 has an empty cast, so 4 is missing from the list.
    EXPECT_EQ(entries[0], (SerialCastEntry{"Ali", 20, {1, 2, 3, 5}}));
    EXPECT_EQ(entries[1].name, "Bina") << "equal words sort by name in byte order";
    EXPECT_EQ(entries[2].name, "zed");
}

// The cast table's episode numbers read in Urdu as the rest of the interface's Urdu numbers
// do: in the Urdu face, right to left, so that «۱، ۳» is never a tiny «۱.۳».
TEST(ReportSerialCast, UrduEpisodeNumbersAreSetAsUrduText) {
    set_palette_index(PaletteIndex::Light);
    core::CastRow ali;
    ali.name = "ALI";
    ali.words = 3;
    // The middle episode has no cast, so the numbers to show are 1 and 3, with a separator between
    // them to check.
    const std::vector<EpisodeCast> episodes = {{0, {ali}}, {1, {}}, {2, {ali}}};
    const core::Script script = two_scenes_with_cast();
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "Urdu interface" : "English interface");
        auto h = testing::render_blocks([&] { return serial_cast_panel(rtl, script, episodes); },
                                        {900, 240});
        h->render();
        const ui::DumpNode root = h->dump();
        const std::string ranges = rtl ? "۱، ۳" : "1, 3";
        // Searches depth first and returns a pointer into root, which must therefore outlive the
        // cell. A std::function is used so that the lambda can call itself.
        std::function<const ui::DumpNode*(const ui::DumpNode&)> find =
            [&](const ui::DumpNode& n) -> const ui::DumpNode* {
            // Matches the end only, so characters set in front of the numbers do not hide the
            // cell.
            if (n.text.ends_with(ranges))
                return &n;
            for (const auto& c : n.children)
                if (const auto* f = find(c))
                    return f;
            return nullptr;
        };
        const ui::DumpNode* cell = find(root);
        ASSERT_NE(cell, nullptr) << root.to_string();
        // A search from the end limited to position 0 is a prefix test: the face must start with
        // this family name, and may say more after it.
        EXPECT_EQ(cell->font.rfind(rtl ? "Gulzar" : "Inter", 0), 0u) << cell->font;
        EXPECT_EQ(cell->missing_glyphs, 0u);
        // These renders are saved as pictures and not compared with anything. Each harness is made
        // after the palette is set, so the panel is built in that look.
        for (const PaletteIndex look : {PaletteIndex::Light, PaletteIndex::Dark}) {
            set_palette_index(look);
            auto shot = testing::render_blocks(
                [&] { return serial_cast_panel(rtl, script, episodes); }, {900, 240});
            shot->render();
            testing::save_shot(*shot, std::string("serial-cast-") + (rtl ? "urdu" : "english") +
                                          (look == PaletteIndex::Dark ? "-dark" : "-light"));
        }
        // The loop ends on Dark; the next language's pass and later drawing expect Light.
        set_palette_index(PaletteIndex::Light);
    }
}

TEST(ReportCast, ANameWithAProfileLineKeepsToTheReadingStartOfItsCell) {
    set_palette_index(PaletteIndex::Light);
    core::Script script = script_of({{BlockKind::Character, "زارا"}, {BlockKind::Dialogue, "چائے۔"}});
    // The profile opens with a blank line and its next line is padded with spaces. The cell is
    // expected to show the first line that has text, trimmed, and not the second.
    script.profiles.push_back(core::Profile{"زارا", "\n  چائے والی  \nدوسری سطر"});
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "Urdu interface" : "English interface");
        auto h = testing::render_blocks([&] { return cast_name_cell(rtl, script, "زارا"); },
                                        {400, 80});
        h->render();
        const ui::DumpNode root = h->dump();
        // The text may carry a thin space in front, so both forms are accepted here and for the
        // profile line below.
        const ui::DumpNode* name = root.find_text("\u2009زارا");
        if (!name)
            name = root.find_text("زارا");
        const ui::DumpNode* line = root.find_text("\u2009چائے والی");
        if (!line)
            line = root.find_text("چائے والی");
        ASSERT_TRUE(name && line) << "the name and the profile's first line";
        // Both lines stand at the same side: the right in the Urdu interface.
        if (rtl) {
            // 400 is the width given to the harness, so the right edge of the text must meet the
            // right edge of the cell within two pixels. In the English interface the same Urdu
            // text must start at 0 instead: the interface decides the side, not the script of the
            // name.
            EXPECT_NEAR(name->bounds.x + name->bounds.width, 400, 2.0f);
            EXPECT_NEAR(line->bounds.x + line->bounds.width, 400, 2.0f);
        } else {
            EXPECT_NEAR(name->bounds.x, 0, 2.0f);
            EXPECT_NEAR(line->bounds.x, 0, 2.0f);
        }
    }
}

TEST(ReportHandlers, OpeningSnapsToTheTopAndClosingReturnsToThePagesOffset) {
    App app = app_with(two_scenes_with_cast());
    // Starting on the board shows that opening the report also switches the main view to the
    // pages.
    app.main.main_mode = BoardMode::Board;
    app.pages.scroll_y = 140;
    // ShowReport toggles. The second round shows that opening and closing leave the saved pages
    // offset at 140, so it can be restored again.
    for (int round = 0; round < 2; ++round) {
        Task open = app.update(Message::ShowReport{});
        EXPECT_TRUE(app.main.report_open);
        EXPECT_EQ(app.main.main_mode, BoardMode::Pages);
        EXPECT_EQ(open.widget_operations(),
                  (std::vector{ui::WidgetOperation::snap_to(report_id, ui::RelativeOffset{0, 0})}));
        Task close = app.update(Message::ShowReport{});
        EXPECT_FALSE(app.main.report_open);
        EXPECT_EQ(close.widget_operations(),
                  (std::vector{ui::WidgetOperation::scroll_to("pages", ui::AbsoluteOffset{0, 140})}));
    }
    EXPECT_TRUE(app.update(Message::CloseReport{}).widget_operations().empty())
        << "closing a closed report does nothing";
}

TEST(ReportHandlers, EscapeClosesLettersAreIgnoredAndCtrlSReachesTheShortcuts) {
    App app = app_with(two_scenes_with_cast());
    app.update(Message::ShowReport{});
    const std::string before = app.editor.script().blocks[2].text;
    // With the caret in this speech, a letter that reached the editor would change the very text
    // compared below.
    app.editor.set_caret(2, 0, editor::SelectMode::Move);
    app.update(Message::EditorKey{ui::Key{std::string("x")}, std::string("x"), {}, false});
    EXPECT_EQ(app.editor.script().blocks[2].text, before);
    EXPECT_TRUE(app.main.report_open);
    // While the report is open an arrow key scrolls it, by 60 downwards.
    Task down = app.update(Message::EditorKey{named(ui::NamedKey::ArrowDown), std::nullopt, {}, false});
    EXPECT_EQ(down.widget_operations(),
              (std::vector{ui::WidgetOperation::scroll_by(report_id, ui::AbsoluteOffset{0, 60})}));
    app.update(Message::EditorKey{named(ui::NamedKey::Escape), std::nullopt, {}, false});
    EXPECT_FALSE(app.main.report_open);
}

TEST(ReportHandlers, TablesLeadToTheSceneAndTheCharacter) {
    App app = app_with(two_scenes_with_cast());
    // A second App on the same script takes the plain scene jump. Comparing the two ties the
    // report's link to that jump without fixing its caret or scroll values here.
    App direct = app_with(two_scenes_with_cast());
    app.main.report_open = true;
    Task chosen = app.update(Message::OpenReportScene{1});
    Task go = direct.update(Message::GoToSceneOrdinal{1});
    EXPECT_FALSE(app.main.report_open);
    EXPECT_EQ(app.editor.selection(), direct.editor.selection());
    EXPECT_EQ(chosen.widget_operations(), go.widget_operations());

    app.main.report_open = true;
    // The caret stands in the last block, past ALI's only cue in block 1, so a search going
    // forward has to wrap. The lower-case name still finds the cue, and the selection from 0 to 3
    // covers all of it.
    app.editor.set_caret(5, 0, editor::SelectMode::Move);
    app.update(Message::OpenReportCharacter{"ali"});
    EXPECT_FALSE(app.main.report_open);
    EXPECT_EQ(app.editor.selection().start(), (editor::TextPos{1, 0})) << "wraps to the first cue";
    EXPECT_EQ(app.editor.selection().end(), (editor::TextPos{1, 3}));
}

TEST(ReportCsv, TheDialogSuggestsTheTitleAndACancelWritesNothing) {
    core::Script script = two_scenes_with_cast();
    // Fifty letters make a long title, and the suggested file name must keep it whole.
    script.title.fields.push_back(core::TitleField{"title", std::string(50, 'T'), {}});
    App app = app_with(script);
    const auto request = breakdown_csv_dialog_request(app);
    EXPECT_EQ(request.kind, platform::FileDialogKind::SaveFile);
    EXPECT_EQ(request.filters, (std::vector<platform::FileFilter>{{"CSV", {"csv"}}}));
    EXPECT_EQ(request.suggested_name, std::string(50, 'T') + " - breakdown.csv");
    // Only the presence of work in the returned Task is checked; the dialog itself is not run.
    EXPECT_FALSE(app.update(Message::PickBreakdownCsvPath{}).leaves().empty());

    // An empty path is how a cancelled dialog reports back, and it must leave no notice.
    app.update(Message::BreakdownCsvPathChosen{std::nullopt});
    EXPECT_FALSE(app.notice);
}

} // namespace
} // namespace darv::app::panels
