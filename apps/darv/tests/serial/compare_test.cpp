/*
 * Checks how a stored version is compared with the open script, from the list of rows up to the
 * drawn view and the message that opens it. The row test edits a copy of one fixed script and
 * reads the result back as short strings. The drawing tests render rows through the kit harness
 * and inspect the dumped node tree, in both interface languages. They pick the palette through a
 * global call, so each sets it before it renders. The last test saves a real document with a named
 * snapshot, then goes through App::update and a typed edit.
 */
#include "serial/compare.h"
#include "serial/compare_view.h"

#include "app/message.h"
#include "editing/refresh.h"
#include "app/app_fixture.h"
#include "kit/palette.h"
#include "kit/support/kit_harness.h"
#include "serial/support/serial_fixture.h"

#include <darv/store/document.h>
#include <darv/store/snapshots.h>

#include <gtest/gtest.h>

#include <functional>

namespace darv::app::serial {
namespace {

using core::BlockChange;
using core::BlockKind;
using testing::script_of;

// Blocks 0 and 3 are headings, and 1, 2 and 4 are action. The cases below address blocks by these
// indexes, so a block inserted here would shift their edits. Each call builds a new script, which
// lets a case edit its copy and still compare with the original.
core::Script version_script() {
    return script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                      {BlockKind::Action, "Zara pours tea."},
                      {BlockKind::Action, "The kettle sings."},
                      {BlockKind::SceneHeading, "EXT. ROOF - NIGHT"},
                      {BlockKind::Action, "The city hums."}});
}

// Flattens the rows so that a case can list them as strings. A heading becomes "# " and its text,
// a change becomes the number of its kind: in the cases below 1 is a rewrite, 2 a cut and 3 an
// addition. Reordering the kinds of BlockChange would break these expectations.
std::vector<std::string> row_texts(const CompareState& state) {
    std::vector<std::string> out;
    for (const auto& row : state.rows) {
        if (const auto* h = std::get_if<CompareHeading>(&row))
            out.push_back("# " + h->text);
        else
            out.push_back(std::to_string(int(std::get<BlockChange>(row).kind)));
    }
    return out;
}

// Headings appear only over scenes that hold a change, so the identical scripts give no rows at
// all.
TEST(CompareRows, GroupChangesUnderTheirScenes) {
    struct Case {
        std::string_view name;
        std::function<void(core::Script&)> edit;
        std::vector<std::string> rows;
        // Counts of change rows by kind; heading rows are left out, so two rewrites under one
        // heading give 2, 0, 0.
        std::uint64_t rewritten, added, cut;
    };
    const Case cases[] = {
        {"identical", [](core::Script&) {}, {}, 0, 0, 0},
        {"added before the first heading",
         [](core::Script& s) {
             // The new block stands before block 0 and so belongs to no scene. It still gets a
             // heading row, with empty text, which reads "# " here.
             s.blocks.insert(s.blocks.begin(), core::make_block(BlockKind::Centered, "TEASER"));
         },
         {"# ", "3"}, 0, 1, 0},
        {"two changes in one scene",
         [](core::Script& s) {
             s.blocks[1].text = "Zara pours chai.";
             s.blocks[2].text = "The kettle whistles.";
         },
         {"# INT. HOUSE - DAY", "1", "1"}, 2, 0, 0},
        {"a changed heading heads its own scene",
         [](core::Script& s) {
             // The heading itself is rewritten, so its change row takes the place of a heading
             // row: the result is "1", "1" with no "# " line.
             s.blocks[3].text = "EXT. ROOF - DAWN";
             s.blocks[4].text = "The city wakes.";
         },
         {"1", "1"}, 2, 0, 0},
        {"a cut paragraph",
         [](core::Script& s) { s.blocks.erase(s.blocks.begin() + 4); },
         {"# EXT. ROOF - NIGHT", "2"}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script open = version_script();
        c.edit(open);
        // The older script goes first. Swapping the last two arguments would turn additions into
        // cuts.
        const CompareState state = compare_rows(7, "Draft", 100, version_script(), open);
        EXPECT_EQ(row_texts(state), c.rows);
        EXPECT_EQ(state.rewritten, c.rewritten);
        EXPECT_EQ(state.added, c.added);
        EXPECT_EQ(state.cut, c.cut);
        // The state keeps the whole version, because the text of a cut paragraph is no longer in
        // the open script.
        EXPECT_EQ(state.version, version_script());
    }
    // A heading of spaces only counts as blank and gets the fallback wording, in the interface
    // language; a real heading is put in capitals.
    EXPECT_EQ(compare_heading_text(false, "  "), "Before the first scene");
    EXPECT_EQ(compare_heading_text(true, ""), "پہلے منظر سے پہلے");
    EXPECT_EQ(compare_heading_text(false, "int. house"), "INT. HOUSE");
}

// The drawn texts of a change row, looked up in its dump.
std::vector<const ui::DumpNode*> texts_of(const ui::DumpNode& node) {
    // A parent comes before its children, so joining the results gives the texts in tree order.
    // The pointers lead into the node passed in, which has to outlive them.
    std::vector<const ui::DumpNode*> out;
    if (!node.text.empty())
        out.push_back(&node);
    for (const auto& child : node.children)
        for (const auto* t : texts_of(child))
            out.push_back(t);
    return out;
}

// Strike-through is for English only. In a rewrite just the differing words are struck: "The
// kettle sings." against "The kettle whistles." strikes "sings.". The Urdu cases expect no struck
// text at all.
TEST(CompareRows, CutUrduIsMutedAndCutEnglishIsStruck) {
    set_palette_index(PaletteIndex::Light);
    struct Case {
        std::string_view name, old_text, new_text, struck;
    };
    const Case cases[] = {
        {"compare-row-cut-english", "The kettle sings.", "", "The kettle sings."},
        {"compare-row-cut-urdu", "کیتلی گاتی ہے۔", "", ""},
        {"compare-row-rewritten-english", "The kettle sings.", "The kettle whistles.", "sings."},
        {"compare-row-rewritten-urdu", "کیتلی گاتی ہے۔", "کیتلی بجتی ہے۔", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<core::Block> version = {
            core::make_block(BlockKind::Action, std::string(c.old_text))};
        // An empty new_text leaves this list empty, which makes the case a cut; otherwise block 0
        // is a rewrite of block 0.
        std::vector<core::Block> open;
        if (!c.new_text.empty())
            open.push_back(core::make_block(BlockKind::Action, std::string(c.new_text)));
        const BlockChange change =
            open.empty() ? BlockChange::removed(0) : BlockChange::changed(0, 0);
        auto h = testing::render_blocks(
            [&] { return compare_row_view(false, change, version, open); }, {800, 120});
        h->render();
        // The dump needs a name of its own, since texts_of returns pointers into it.
        const ui::DumpNode root = h->dump();
        std::string all, struck;
        for (const auto* t : texts_of(root)) {
            all += t->text;
            struck += t->struck_text;
        }
        EXPECT_EQ(struck, c.struck) << all;
        // The Urdu cut has no struck text, so this label is what tells the reader that the
        // paragraph is gone.
        if (open.empty()) {
            EXPECT_NE(all.find("Cut"), std::string::npos);
        }
        testing::save_shot(*h, std::string(c.name));
    }
}

// The side follows the script of the paragraph, while the interface language only decides which
// half of the row holds the new text. Each case therefore runs in both languages.
TEST(CompareRows, EachParagraphKeepsToItsScriptsLeadingSideAndCuesIndentFromIt) {
    set_palette_index(PaletteIndex::Light);
    struct Case {
        std::string_view name;
        BlockKind kind;
        std::string text;
        bool rtl;
        // Measured from the leading edge: from the left for ZARA, from the right for the Urdu cue.
        float indent;
    };
    const Case cases[] = {
        {"English action", BlockKind::Action, "The kettle sings.", false, 0},
        {"Urdu action", BlockKind::Action, "کیتلی گاتی ہے۔", true, 0},
        {"English cue", BlockKind::Character, "ZARA", false, 60},
        {"Urdu cue", BlockKind::Character, "زارا", true, 60},
    };
    for (const bool urdu_interface : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (urdu_interface ? " (Urdu interface)" : ""));
            const std::vector<core::Block> open = {core::make_block(c.kind, c.text)};
            auto h = testing::render_blocks(
                [&] {
                    return compare_row_view(urdu_interface, BlockChange::added(0), {}, open);
                },
                {800, 120});
            h->render();
            const ui::DumpNode root = h->dump();
            const ui::DumpNode* text = root.find_kind("rich_text");
            ASSERT_NE(text, nullptr);
            // The new paragraph stands in the "Now" cell: the right half in English, the left
            // half in Urdu, 12 px between the two.
            const float cell_left = urdu_interface ? 0 : 406;
            // A row of 800 less the gap of 12 leaves 394 for each cell. The Urdu cue should thus
            // end at 800 - 60 = 740 in the English interface and at 394 - 60 = 334 in the Urdu
            // one.
            const float cell_right = urdu_interface ? 394 : 800;
            // Right-to-left text is measured at its right edge, as its left edge moves with the
            // width of the words.
            if (c.rtl)
                EXPECT_NEAR(text->bounds.x + text->bounds.width, cell_right - c.indent, 1.5f);
            else
                EXPECT_NEAR(text->bounds.x, cell_left + c.indent, 1.5f);
        }
    }
}

// A node whose text ends with `wanted` (a right-to-left text is led by a thin space).
const ui::DumpNode* text_ending(const ui::DumpNode& node, std::string_view wanted) {
    // Every string ends with an empty one, so the second test keeps an empty `wanted` from
    // matching a node without text.
    if (node.text.ends_with(wanted) && !node.text.empty())
        return &node;
    for (const ui::DumpNode& child : node.children)
        if (const ui::DumpNode* found = text_ending(child, wanted))
            return found;
    return nullptr;
}

// A scene's heading row stands at its own script's leading side, as the paragraphs under it:
// an Urdu heading at the right in the English interface, an English one at the left in Urdu.
TEST(CompareRows, HeadingsStandAtTheirScriptsLeadingSide) {
    set_palette_index(PaletteIndex::Light);
    for (const bool urdu_interface : {false, true}) {
        SCOPED_TRACE(urdu_interface ? "Urdu interface" : "English interface");
        App app = testing::app_with(version_script());
        app.prefs.ui_language = urdu_interface ? UiLanguage::Urdu : UiLanguage::English;
        CompareState state;
        state.version_label = "First draft";
        state.version = version_script();
        // The rows are written by hand to put an Urdu and an English heading in one list. The
        // added rows point at blocks 1 and 2, which exist in the open script.
        state.rows = {CompareHeading{"اندرونی۔ گھر – دن"}, BlockChange::added(1),
                      CompareHeading{"INT. HOUSE - DAY"}, BlockChange::added(2)};
        app.document.compare_view = state;
        auto h = testing::render_blocks([&] { return compare_view(app); }, {1200, 700});
        h->render();
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* list = root.find_id("compare");
        ASSERT_NE(list, nullptr);
        const ui::DumpNode* urdu = text_ending(*list, "اندرونی۔ گھر – دن");
        const ui::DumpNode* english = text_ending(*list, "INT. HOUSE - DAY");
        ASSERT_NE(urdu, nullptr);
        ASSERT_NE(english, nullptr);
        // The rows span the centred list, so a short heading keeps to one half of it.
        const float middle = list->bounds.x + list->bounds.width / 2;
        EXPECT_GT(urdu->bounds.x, middle) << "Urdu at the right";
        EXPECT_LT(english->bounds.x + english->bounds.width, middle) << "English at the left";
        for (const PaletteIndex look : {PaletteIndex::Light, PaletteIndex::Dark}) {
            set_palette_index(look);
            auto shot = testing::render_blocks([&] { return compare_view(app); }, {1200, 700});
            shot->render();
            testing::save_shot(*shot, std::string("compare-headings-") +
                                          (urdu_interface ? "urdu" : "english") +
                                          (look == PaletteIndex::Dark ? "-dark" : "-light"));
        }
        // The shots end on the dark palette; the next pass measures before it picks one, so the
        // light one is put back.
        set_palette_index(PaletteIndex::Light);
    }
}

TEST(CompareWithVersion, OpensOverThePagesAndAnyEditDropsIt) {
    testing::TempFolder folder;
    const auto path = folder.path() / "Chai.darv";
    ASSERT_TRUE(store::save_document(path, version_script()));
    auto id = store::add_named_snapshot(path, version_script(), "First draft", 0);
    ASSERT_TRUE(id);
    core::Script open = version_script();
    // The saved file and the snapshot hold the same text, so the single rewrite expected below can
    // only come from the script in the editor.
    open.blocks[1].text = "Zara pours chai.";
    App app = testing::app_with(open);
    app.document.document_path = path;
    // Opened beforehand to show that starting a comparison closes the report.
    app.main.report_open = true;
    Task task = app.update(Message::CompareWithVersion{static_cast<versions::VersionId>(*id)});
    ASSERT_TRUE(app.document.compare_view);
    EXPECT_EQ(app.document.compare_view->version_label, "First draft");
    EXPECT_EQ(app.document.compare_view->rewritten, 1u);
    EXPECT_FALSE(app.main.report_open);
    ASSERT_EQ(task.widget_operations().size(), 1u);
    EXPECT_EQ(task.widget_operations()[0].id, "compare");

    // No snapshot has this id. Finding the text at position 0 means that the notice starts with
    // it, which leaves the reason after the colon free to vary.
    app.update(Message::CompareWithVersion{999});
    EXPECT_EQ(testing::notice_text(app).rfind("Couldn’t open “Chai.darv”: ", 0), 0u)
        << testing::notice_text(app);
    EXPECT_TRUE(app.document.compare_view) << "a failed comparison keeps the one shown";

    // Both values have to be taken before the edit. The text goes straight to the editor and not
    // through a message, so the test calls the refresh itself.
    const auto count = app.editor.change_count();
    const auto selection = app.editor.selection();
    app.editor.set_caret(1, 0, editor::SelectMode::Move);
    app.editor.type_text("x");
    editing::refresh_after_edit(app, count, selection);
    EXPECT_FALSE(app.document.compare_view);
}

} // namespace
} // namespace darv::app::serial
