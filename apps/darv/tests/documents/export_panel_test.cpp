/*
 * Draws the export panel from the app's state, finds its parts by id in a dumped tree, and clicks
 * them to see which message comes out. Those messages are read back from the harness; where a test
 * needs a changed state it calls app.update itself and renders afterwards. Rows of chips and the
 * mirrored Urdu layout are checked by position. The last test leaves the panel's tree aside and
 * follows the shading on the pages as the format changes and the panel closes.
 */
#include "documents/export_panel.h"
#include "flow_fixture.h"
#include "support/panel_harness.h"

#include <gtest/gtest.h>

namespace darv::app::testing {
namespace {

using documents::ExportFormat;

struct ExportPanelView : DocumentFlow {
    void open(std::string_view fountain) {
        // The same file is rewritten on each call, so one test can open several scripts in turn.
        write_file(file("play.fountain"), fountain);
        drive(Message::OpenPath{file("play.fountain")});
        drive(Message::ShowExport{});
    }
    std::unique_ptr<PanelHarness> render() {
        // The lambda reads the app through this, so the harness must not outlive the fixture.
        return render_panel([this] { return documents::export_panel(app); });
    }
    void shots(const std::string& name) {
        save_panel_shots(name, app.prefs.ui_language,
                         [this] { return documents::export_panel(app); });
    }
};

// Eight speakers are more than the panel has room for: after the "none" chip come five names,
// AHMED to EHSAN, and the last three get no chip.
constexpr std::string_view eight_speakers =
    "INT. ROOM - DAY\n\nAHMED\nOne.\n\nBILAL\nTwo.\n\nCYRA\nThree.\n\nDINA\nFour.\n\n"
    "EHSAN\nFive.\n\nFARAH\nSix.\n\nGUL\nSeven.\n\nHINA\nEight.\n";

TEST_F(ExportPanelView, PdfShowsTheWatermarkAndSixChipsInTwoRows) {
    open(eight_speakers);
    auto h = render();
    const ui::DumpNode root = h->dump();
    ASSERT_TRUE(root.find_id("watermark"));
    ASSERT_TRUE(root.find_id("export-highlights"));
    std::vector<float> rows;
    for (const char* id : {"highlight-none", "highlight-0", "highlight-1", "highlight-2",
                           "highlight-3", "highlight-4"}) {
        // Stops the test at a missing chip, because the next line follows the pointer that find_id
        // returns.
        ASSERT_TRUE(root.find_id(id)) << id;
        rows.push_back(root.find_id(id)->bounds.y);
    }
    EXPECT_FALSE(root.find_id("highlight-5"));
    // rows holds the top edge of each chip in the order of the ids. Entries 0 to 2 share one
    // height, and entry 3 starts a lower row.
    EXPECT_EQ(rows[0], rows[2]);
    EXPECT_LT(rows[2], rows[3]) << "three to a row";
    EXPECT_TRUE(root.find_id("export-run")->find_text("Export PDF"));
    EXPECT_FALSE(root.find_id("export-scope")) << "a plain script has no scope";
    EXPECT_TRUE(root.find_id("export-format-0")
                    ->find_text("The pages exactly as you see them, to read, print or send"));

    // Chip numbers start at 0 with AHMED, so chip 1 stands for BILAL. Both clicks below aim with
    // positions from the one dump taken above.
    h->click(root.find_id("highlight-1")->bounds.center());
    EXPECT_EQ(h->messages().back(), Message(Message::SetHighlightCharacter{"BILAL"}));
    h->click(root.find_id("export-format-1")->bounds.center());
    EXPECT_EQ(h->messages().back(), Message(Message::SetExportFormat{ExportFormat::Word}));
    shots("export-pdf");
}

TEST_F(ExportPanelView, WordHidesThePdfBlocksAndNamesItsButton) {
    open(eight_speakers);
    // Applied before rendering, so the panel is already in its Word form when it is first drawn.
    app.update(Message::SetExportFormat{ExportFormat::Word});
    auto h = render();
    const ui::DumpNode root = h->dump();
    EXPECT_FALSE(root.find_id("watermark"));
    EXPECT_FALSE(root.find_id("export-highlights"));
    EXPECT_TRUE(root.find_id("export-run")->find_text("Export Word"));
    h->click(root.find_id("export-run")->bounds.center());
    // The button only sends a message. The export itself does not run here, so no dialog answer is
    // queued.
    EXPECT_EQ(h->messages().back(), Message(Message::RunExport{}));
    shots("export-word");
}

TEST_F(ExportPanelView, NoSpeakerNoHighlightBlock) {
    open("INT. ROOM - DAY\n\nShe waits.\n");
    // The temporary harness and dump live until the end of this full expression, long enough for
    // the lookup.
    EXPECT_FALSE(render()->dump().find_id("export-highlights"));
}

TEST_F(ExportPanelView, ASerialOfSeveralEpisodesOffersTheScopeAndUrduMirrors) {
    open(eight_speakers);
    // The serial is put straight into the document, since the panel reads the state when it is
    // drawn. Two entries in after are enough for a scope to be offered.
    app.document.serial = store::Serial{};
    app.document.serial->after.resize(2);
    app.prefs.ui_language = UiLanguage::Urdu;
    const ui::DumpNode root = render()->dump();
    ASSERT_TRUE(root.find_id("export-scope"));
    EXPECT_LT(root.find_id("export-run")->bounds.x, 680) << "the panel hugs the left edge";
    EXPECT_NE(root.find_id("export-run")->to_string().find("برآمد کریں"), std::string::npos);
    shots("export-serial");
}

// A short script still reads as a minute of screen time; only a script without words has no
// estimate at all.
TEST_F(ExportPanelView, TheSummaryNeverEstimatesZeroMinutes) {
    struct Case {
        std::string_view name, fountain;
        UiLanguage language;
        std::string_view estimate;
    };
    // The two one-line rows hold the same script, so the wording and the digits can differ only
    // through the interface language.
    const Case cases[] = {
        {"one line in English", "INT. ROOM - DAY\n\nShe waits.\n", UiLanguage::English, "≈ 1 min"},
        {"one line in Urdu", "INT. ROOM - DAY\n\nShe waits.\n", UiLanguage::Urdu, "تقریباً ۱ منٹ"},
        {"no words", "", UiLanguage::English, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.fountain);
        // Set after the open and before the render, because the language matters at the moment the
        // panel is drawn.
        app.prefs.ui_language = c.language;
        const ui::DumpNode root = render()->dump();
        const ui::DumpNode* summary = root.find_id("export-summary");
        ASSERT_TRUE(summary);
        const std::string text = summary->to_string();
        // Searching for an empty string succeeds at position 0 and would prove nothing, so the row
        // without words checks that neither language's unit appears.
        if (c.estimate.empty()) {
            EXPECT_EQ(text.find("min"), std::string::npos) << text;
            EXPECT_EQ(text.find("منٹ"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find(c.estimate), std::string::npos) << text;
            // This would also match inside "10 min", so it suits scripts as short as these.
            EXPECT_EQ(text.find("0 min"), std::string::npos) << text;
        }
    }
}

TEST_F(ExportPanelView, ChoosingPdfShadesTheCharactersLinesAndWordTakesTheShadeAway) {
    open(eight_speakers);
    app.update(Message::SetHighlightCharacter{"AHMED"});
    EXPECT_TRUE(app.overlays.export_highlights_shown);
    // The flag and the renderer's own list are checked together, because a flag that is set while
    // the list is empty would leave the pages unshaded.
    EXPECT_FALSE(app.pages.page_renderer.highlights().empty());
    app.update(Message::SetExportFormat{ExportFormat::Word});
    EXPECT_FALSE(app.overlays.export_highlights_shown);
    EXPECT_TRUE(app.pages.page_renderer.highlights().empty());
    // No character is chosen again, so the shade has to come back from the choice made before Word
    // was picked.
    app.update(Message::SetExportFormat{ExportFormat::Pdf});
    EXPECT_TRUE(app.overlays.export_highlights_shown);
    // The message does not mention the export panel. Showing the versions closes it, and the shade
    // must go with it.
    drive(Message::ShowVersions{});
    EXPECT_FALSE(app.overlays.export_panel_open);
    EXPECT_FALSE(app.overlays.export_highlights_shown) << "closing the panel takes it away";
}

} // namespace
} // namespace darv::app::testing
