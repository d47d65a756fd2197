/*
 * Draws the versions panel without a window and checks its element tree, its words and the
 * messages its clicks send. Tests put rows straight into the app's panel state, so ids, times and
 * word counts are known and no versions need to be stored. State has to be set before `render`.
 * Clicks are collected as messages and not applied to the app, so the rows stay as they were.
 */
#include "../documents/flow_fixture.h"
#include "../documents/support/panel_harness.h"
#include "versions/versions_panel.h"

#include <darv/store/snapshots.h>

#include <gtest/gtest.h>

#include <chrono>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;
using store::SnapshotKind;

// Whole seconds, for rows placed a given time before now, so that day captions come out right
// whenever the test runs.
std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The buttons over one row. Every row's hover buttons are in the tree; only the hovered row's
// are drawn and take clicks.
std::vector<const ui::DumpNode*> row_buttons(const ui::DumpNode& root, std::string_view row_id) {
    // The pointers lead into `root`, so the caller has to keep that dump. The list and the row
    // must both exist, since neither lookup is checked.
    std::vector<const ui::DumpNode*> all;
    collect_kind(*root.find_id("versions-list"), "button", all);
    // Buttons are matched to a row by place: one belongs to it if its centre lies inside the row's
    // bounds.
    const ui::Rectangle row = root.find_id(row_id)->bounds;
    std::vector<const ui::DumpNode*> over;
    for (const ui::DumpNode* b : all)
        if (row.contains(b->bounds.center()))
            over.push_back(b);
    return over;
}

// Starts with a Fountain document, which cannot hold versions. Tests that need the normal panel
// call `make_darv` before they show rows.
struct VersionsPanelView : DocumentFlow {
    VersionsPanelView() {
        write_file(file("play.fountain"), "INT. ROOM - DAY\n\nShe waits by the door.\n");
        drive(Message::OpenPath{file("play.fountain")});
    }
    void make_darv() {
        answer_path(file("play.darv"));
        drive(Message::SaveAs{});
    }
    // A panel showing these rows, as the store would list them.
    void show(std::vector<store::SnapshotInfo> rows, bool read_only = false) {
        // The empty second and third values mean that no row is being renamed.
        app.overlays.versions_panel = VersionsPanel{std::move(rows), std::nullopt, "", read_only};
    }
    std::unique_ptr<PanelHarness> render() {
        return render_panel([this] { return versions::versions_panel(app); });
    }
    // Three rows cover the cases of the details line: the same word count as now, two words fewer,
    // and no count at all. The first two are a minute or two old; the third is a minute more than
    // a day old.
    std::vector<store::SnapshotInfo> sample_rows() const {
        const std::int64_t now = unix_now();
        // Taken from the open script, so the differences hold even if its text changes. It needs
        // at least two words, as `words - 2` is unsigned.
        const std::uint32_t words = std::uint32_t(app.editor.word_count());
        return {
            {3, now - 60, "Before the big rewrite", SnapshotKind::Named, words},
            {2, now - 120, "Exported PDF · today", SnapshotKind::Export, words - 2},
            {1, now - 86400 - 60, "Start of yesterday", SnapshotKind::Daily, std::nullopt},
        };
    }
};

TEST_F(VersionsPanelView, AFountainDocumentGetsTheExplanationAndSaveAsDarv) {
    // An empty list is enough, because the document's kind decides which panel is drawn.
    show({});
    auto h = render();
    const ui::DumpNode root = h->dump();
    EXPECT_TRUE(root.find_id("versions-need-darv"));
    EXPECT_FALSE(root.find_id("versions-save"));
    EXPECT_FALSE(root.find_id("versions-list"));
    h->click(root.find_id("versions-save-as")->bounds.center());
    // The message also dismisses a notice, so a plain save-as message would not pass here.
    EXPECT_EQ(h->messages().back(), Message(Message::DismissNoticeAndSaveAs{}));
    save_panel_shots("versions-fountain", app.prefs.ui_language,
                     [this] { return versions::versions_panel(app); });
}

TEST_F(VersionsPanelView, RowsAreGroupedByDayWithTheirDetails) {
    make_darv();
    show(sample_rows());
    auto h = render();
    const ui::DumpNode root = h->dump();
    // A caption for each row would give 2 here.
    EXPECT_EQ(count_text(root, "Today"), 1u) << "two versions of today share one caption";
    EXPECT_EQ(count_text(root, "Yesterday"), 1u);
    ASSERT_TRUE(root.find_id("version-3"));
    EXPECT_TRUE(root.find_id("version-3")->find_text("Before the big rewrite"));
    EXPECT_NE(root.find_id("version-3")->to_string().find("Same length as now"), std::string::npos);
    // The version has two words fewer than the script, so words - (words - 2) gives +2.
    EXPECT_NE(root.find_id("version-2")->to_string().find("+2 words since"), std::string::npos);
    EXPECT_EQ(root.find_id("version-1")->to_string().find("words since"), std::string::npos)
        << "no word count, no comparison";
    EXPECT_TRUE(root.find_id("versions-save"));
    EXPECT_TRUE(root.find_id("versions-note")
                    ->find_text("Darv keeps the last 10 automatic copies. Rename one to keep it."));
    h->click(root.find_id("versions-save")->bounds.center());
    EXPECT_EQ(h->messages().back(), Message(Message::SaveVersion{}));

    // The row's buttons appear under the pointer; Delete is the last of four.
    h->move_cursor(root.find_id("version-3")->bounds.center());
    // A fresh dump is needed, since `root` was taken before the pointer moved. It also has to stay
    // in a variable, because the buttons below point into it.
    const ui::DumpNode hovered = h->dump();
    const std::vector<const ui::DumpNode*> buttons = row_buttons(hovered, "version-3");
    ASSERT_EQ(buttons.size(), 4u);
    h->click(buttons.back()->bounds.center());
    // Carries the row's own id, so a button tied to the wrong row would fail here.
    EXPECT_EQ(h->messages().back(), Message(Message::DeleteVersion{3}));

    save_panel_shots("versions-list", app.prefs.ui_language,
                     [this] { return versions::versions_panel(app); });
}

TEST_F(VersionsPanelView, AReadOnlyFileOffersOnlyCompare) {
    make_darv();
    show(sample_rows(), true);
    auto h = render();
    const ui::DumpNode root = h->dump();
    EXPECT_FALSE(root.find_id("versions-save"));
    EXPECT_TRUE(root.find_id("versions-note")
                    ->find_text("This file is read-only: versions can be compared, not changed."));
    h->move_cursor(root.find_id("version-2")->bounds.center());
    const ui::DumpNode hovered = h->dump();
    const std::vector<const ui::DumpNode*> buttons = row_buttons(hovered, "version-2");
    // The same hover gives four buttons in a file that can be written. Here only the one that
    // changes nothing is left.
    ASSERT_EQ(buttons.size(), 1u);
    h->click(buttons.front()->bounds.center());
    EXPECT_EQ(h->messages().back(), Message(Message::CompareWithVersion{2}));
}

TEST_F(VersionsPanelView, RenamingShowsTheFieldAndNoButtons) {
    make_darv();
    show(sample_rows());
    // Set by hand to the id of the first sample row, so just that row shows the field.
    app.overlays.versions_panel->renaming = 3;
    app.overlays.versions_panel->rename_text = "Before the big rewrite";
    auto h = render();
    const ui::DumpNode root = h->dump();
    ASSERT_TRUE(root.find_id("version-name"));
    // The pointer rests on the row being renamed, where its buttons would normally show.
    h->move_cursor(root.find_id("version-name")->bounds.center());
    std::vector<const ui::DumpNode*> buttons;
    const ui::DumpNode hovered = h->dump();
    // Searches inside the row's own node, so buttons of other rows do not count.
    collect_kind(*hovered.find_id("version-3"), "button", buttons);
    EXPECT_TRUE(buttons.empty());
    save_panel_shots("versions-rename", app.prefs.ui_language,
                     [this] { return versions::versions_panel(app); });
}

TEST_F(VersionsPanelView, ThePanelSitsAtTheReadingEndAndTheTitleNamesTheEpisode) {
    make_darv();
    // With a .darv file and no rows, the panel shows its empty message, whose place gives the
    // panel's side.
    show({});
    const auto english = render()->dump();
    EXPECT_TRUE(english.find_id("versions-empty"));
    const float english_x = english.find_id("versions-empty")->bounds.x;
    EXPECT_GT(english_x, 680) << "right side in English";

    app.prefs.ui_language = UiLanguage::Urdu;
    // One episode before and one after make this the second, which the title shows with the Urdu
    // digit for 2.
    app.document.serial = store::Serial{};
    app.document.serial->before.resize(1);
    app.document.serial->after.resize(1);
    const auto urdu = render()->dump();
    // The same limit of 680 is used from the other side, so the panel must really have changed
    // sides.
    EXPECT_LT(urdu.find_id("versions-empty")->bounds.x, 680) << "left side in Urdu";
    EXPECT_NE(urdu.to_string().find("قسط ۲"), std::string::npos);
}

} // namespace
} // namespace darv::app::testing
